#include "Main/server/EditLock.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xml/XmlElement.h"
#include <QStringList>

namespace {
const QString kNameField = QStringLiteral("_name");

const QString kParentField = QStringLiteral("_parent_id");
const QString kDeletedField = QStringLiteral("_deleted");

// Fields named with "_" are the server's own (name, type, templates): a form
// shows them from the document's record, not from its fields, so only the
// document's name is compared, and that apart.
bool IsDocumentsOwnField(const QString& code) { return !code.isEmpty() && !code.startsWith(u'_'); }

// Whether the server's words say the object is no more (deleted for good):
// what it answers for an id it does not know.
bool SaysNoSuchObject(const QString& words)
{
    return words.contains(QLatin1String("no such document"), Qt::CaseInsensitive) ||
           words.contains(QLatin1String("no such template"), Qt::CaseInsensitive);
}

// Gives a lock back; the reply is not examined: a lock the server would not
// give up is one we no longer hold anyway.
void GiveLockBack(BusHandle session, int id, int blockId)
{
    QString ignored;
    Main::SessionRequest(session, u"UnblockTransaction", id, blockId, ignored);
}

void Release(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch)
{
    if (!watch.released) GiveLockBack(object.session, object.id, blockId);
    blockId = 0;
    watch.released = true;
}

// How many takes and checks are under way on the GUI thread: a login that
// one of their requests runs must not start another take of the same object.
int g_takesUnderWay = 0;

struct UnderWay {
    UnderWay() { ++g_takesUnderWay; }
    ~UnderWay() { --g_takesUnderWay; }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
};

// The copy read compared with the holder's: Held, or the lock given back
// and what differs said (somebody else's version is not ours to write
// over, nor to keep locked).
void Compare(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, const QString& copy,
             Main::LockedWrite& done)
{
    const Main::CopyCheck found = object.compare ? object.compare(copy) : Main::CopyCheck();
    if (found.state == Main::CopyState::Same) {
        done.state = Main::LockedWrite::Held;
        return;
    }
    Release(object, blockId, watch);
    done.state = found.state == Main::CopyState::Moved ? Main::LockedWrite::Moved : Main::LockedWrite::Changed;
    done.fields = found.fields;
    done.copy = copy;
}

// A read that brought nothing: the object deleted for good (no lock left to
// keep), or the server's refusal.
void Unread(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, const QString& words,
            Main::LockedWrite& done)
{
    done.refusal = words;
    if (!SaysNoSuchObject(words)) {
        done.state = Main::LockedWrite::Refused;
        return;
    }
    Release(object, blockId, watch);
    done.state = Main::LockedWrite::Gone;
}

// Takes the object anew under the session's present key: the old lock given
// back, the object read with the lock, and, when check is set, its copy
// compared with the holder's.
void TakeAnew(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, bool check, Main::LockedWrite& done)
{
    const UnderWay underWay;
    done = Main::LockedWrite();
    Release(object, blockId, watch);
    const int logins = Main::SessionLogins(object.session);
    QString text;
    const DataStruct reply =
        Main::SessionRequest(object.session, object.takeCommand, object.id, object.takeValue2, text);
    if (!Main::ReadSucceeded(reply.value)) {
        // Another holds it now (or the server would not say): the next write
        // tries again, since no lock is held.
        Unread(object, blockId, watch, text, done);
        return;
    }
    blockId = reply.value2;
    watch.released = false;
    watch.logins = logins;
    done.taken = text;
    if (!check) return;
    if (!object.readAfterTake) return Compare(object, blockId, watch, text, done);
    // Taken: the copy is read under the new lock, so nobody changes it
    // between the read and the write.
    QString copy;
    const DataStruct read =
        Main::SessionRequest(object.session, object.readCommand, object.id, object.readValue2, copy);
    if (!Main::ReadSucceeded(read.value)) {
        if (SaysNoSuchObject(copy)) return Unread(object, blockId, watch, copy, done);
        copy.clear();  // compared as a copy that does not read whole: changed
    }
    Compare(object, blockId, watch, copy, done);
}

// The check before a write: while the lock stands under the present login
// the copy is read without taking it; otherwise (no lock, an older login's,
// or a read that met a new login on its way) the object is taken anew.
void Check(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, Main::LockedWrite& done)
{
    if (!watch.released && Main::SessionLogins(object.session) == watch.logins) {
        QString copy;
        int status = 0;
        {
            const UnderWay underWay;
            status = Main::SessionRequestUnderLogin(object.session, watch.logins, object.readCommand, object.id,
                                                    object.readValue2, copy)
                         .value;
        }
        if (Main::SessionLogins(object.session) == watch.logins) {
            done = Main::LockedWrite();
            if (!Main::ReadSucceeded(status)) return Unread(object, blockId, watch, copy, done);
            return Compare(object, blockId, watch, copy, done);
        }
    }
    TakeAnew(object, blockId, watch, true, done);
}

// write run under the lock, checked first or on the user's word.
Main::LockedWrite Write(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch,
                        const std::function<int(int logins)>& write, bool check)
{
    Main::LockedWrite done;
    if (check)
        Check(object, blockId, watch, done);
    else if (watch.released || Main::SessionLogins(object.session) != watch.logins)
        TakeAnew(object, blockId, watch, false, done);
    if (done.state != Main::LockedWrite::Held) return done;
    const int logins = watch.logins;
    done.result = write(logins);
    // Met a new login on its way: nothing was written under the new key. The
    // window may have taken the object over as that login ended (watch
    // follows); else it is taken anew here.
    if (done.result == 1 || Main::SessionLogins(object.session) == logins) return done;
    if (watch.released || Main::SessionLogins(object.session) != watch.logins)
        TakeAnew(object, blockId, watch, check, done);
    if (done.state == Main::LockedWrite::Held) done.result = write(watch.logins);
    return done;
}
}  // namespace

int Main::SessionLogins(BusHandle session)
{
    if (!session) return 0;
    DataStruct ask = MakeCommand(u"GetLoginCount");
    DataStruct reply = Bus::FreshReply();
    Bus::Send(session, &ask, &reply);
    return reply.value;
}

Main::LockedWrite Main::TakeOver(const HeldObject& object, int& blockId, LockWatch& watch)
{
    LockedWrite done;
    if (watch.released || SessionLogins(object.session) == watch.logins) return done;
    TakeAnew(object, blockId, watch, true, done);
    return done;
}

bool Main::TakeOverUnderWay() { return g_takesUnderWay > 0; }

Main::LockedWrite Main::WriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                                       const std::function<int(int logins)>& write)
{
    return Write(object, blockId, watch, write, true);
}

Main::LockedWrite Main::OverwriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                                           const std::function<int(int logins)>& write)
{
    return Write(object, blockId, watch, write, false);
}

Main::LockedWrite Main::TakeAgain(const HeldObject& object, int& blockId, LockWatch& watch)
{
    LockedWrite done;
    TakeAnew(object, blockId, watch, false, done);
    return done;
}

QString Main::LockedWrite::Why() const
{
    switch (state) {
    case Changed: return GetTranslation(QStringLiteral("document_changed_meanwhile"));
    case Moved: return GetTranslation(QStringLiteral("document_moved_meanwhile"));
    case Gone: return GetTranslation(QStringLiteral("document_deleted_meanwhile"));
    case Held:
    case Refused: break;
    }
    return refusal;
}

Main::FormSnapshot::FormSnapshot(const XmlElement& form)
{
    if (const XmlElement* name = form.Find(kNameField)) m_name = name->text;
    for (const XmlElement& control : form.children) {
        const QString code = control.ChildText("code");
        if (!IsDocumentsOwnField(code) || m_shown.contains(code)) continue;
        m_codes << code;
        m_shown.insert(code, Main::FieldValue(control, QStringLiteral("value")));
        if (const QString label = control.ChildText("description"); !label.isEmpty()) m_labels.insert(code, label);
        // A password field ("isPassword" any number but 0): its values are never shown.
        if (const XmlElement* extra = control.Find(QStringLiteral("extra")))
            if (Main::ReplyInt(extra->ChildText("isPassword")) != 0) m_secret.insert(code);
    }
}

void Main::FormSnapshot::Placed(const XmlElement& record)
{
    m_parent = record.ChildText(kParentField);
    m_deleted = record.ChildText(kDeletedField) == u"1";
    m_read.clear();
    QStringList shown = m_codes;
    if (m_name) shown << kNameField;
    for (const QString& code : shown)
        if (record.Find(code)) m_read.insert(code, Main::FieldValue(record, code));
}

void Main::FormSnapshot::PlacedIn(int parent)
{
    m_parent = QString::number(parent);
    m_deleted = false;
}

void Main::FormSnapshot::Wrote(const XmlElement& record)
{
    for (const XmlElement& field : record.children) {
        if (field.name == kNameField || IsDocumentsOwnField(field.name))
            m_written.insert(field.name, Main::FieldValue(record, field.name));
        else if (field.name == kParentField && m_parent)
            m_parent = field.text;  // the holder moved it itself
    }
}

Main::CopyCheck Main::FormSnapshot::Check(const XmlElement& record) const
{
    CopyCheck found;
    // Deleted into the recycle bin (a server may say so, or move it there),
    // or moved to another folder.
    if ((record.ChildText(kDeletedField) == u"1" && !m_deleted) ||
        (m_parent && record.ChildText(kParentField) != *m_parent))
        found.state = CopyState::Moved;
    QStringList codes;
    if (m_name) codes << kNameField;
    codes << m_codes;
    for (auto written = m_written.constBegin(); written != m_written.constEnd(); ++written)
        if (!codes.contains(written.key())) codes << written.key();
    for (const QString& code : codes) {
        const bool wrote = m_written.contains(code);
        // A field the record does not hold tells nothing, unless the holder
        // put it there.
        if (!wrote && !record.Find(code)) continue;
        const QString known = wrote                   ? m_written.value(code)
                              : m_read.contains(code) ? m_read.value(code)
                              : code == kNameField    ? m_name.value_or(QString())
                                                      : m_shown.value(code);
        const QString now = Main::FieldValue(record, code);
        if (now != known) found.fields.append({code, m_labels.value(code), now, std::nullopt, m_secret.contains(code)});
    }
    if (found.state == CopyState::Same && !found.fields.isEmpty()) found.state = CopyState::Changed;
    return found;
}

Main::CopyCheck Main::FormSnapshot::Check(const QString& recordText) const
{
    // A record that does not read whole is no proof of anything: taken as changed.
    if (!Main::IsWholeReply(recordText)) return {CopyState::Changed, {}};
    return Check(XmlElement(recordText));
}

void Main::ReadPlace(BusHandle session, int id, FormSnapshot& snapshot)
{
    QString record;
    if (Main::ReadSucceeded(Main::SessionRequest(session, u"ReadDocument", id, 0, record).value) &&
        Main::IsWholeReply(record))
        snapshot.Placed(XmlElement(record));
}

Main::HeldObject Main::HeldDocument(BusHandle session, int id, const FormSnapshot& snapshot)
{
    HeldObject held;
    held.session = session;
    held.id = id;
    held.takeCommand = u"ReadContentTemplateExt";
    held.readCommand = u"ReadDocument";
    held.readAfterTake = true;
    held.compare = [&snapshot](const QString& record) { return snapshot.Check(record); };
    return held;
}

Main::HeldObject Main::HeldTemplate(BusHandle session, int id, const char16_t* command, const QString& known)
{
    HeldObject held;
    held.session = session;
    held.id = id;
    held.takeCommand = command;
    held.takeValue2 = 1;
    held.readCommand = command;
    held.readValue2 = 0;
    held.compare = [&known](const QString& text) {
        CopyCheck found;
        if (text == known) return found;
        found.state = CopyState::Changed;
        found.fields.append({QString(), QString(), text, std::nullopt});
        return found;
    };
    return held;
}
