#include "Main/server/EditLock.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xml/XmlElement.h"
#include <QScopeGuard>

namespace {
const QString kNameField = QStringLiteral("_name");

const QString kParentField = QStringLiteral("_parent_id");
const QString kDeletedField = QStringLiteral("_deleted");

// A value as one text to compare: its text, or, for one with elements
// inside, those elements written out (the same form shows them the same
// way each time it is read).
QString ValueText(const XmlElement* value)
{
    if (!value) return QString();
    if (value->ChildCount() == 0) return value->text;
    QString out = value->text;
    for (const XmlElement& child : value->children) out += child.ToString();
    return out;
}

// Fields named with "_" are the server's own (name, type, templates): a form
// shows them from the document's record, not from its fields, so only the
// document's name is compared, and that apart.
bool IsDocumentsOwnField(const QString& code) { return !code.isEmpty() && !code.startsWith(u'_'); }

// Gives a lock back; the reply is not examined: a lock the server would not
// give up is one we no longer hold anyway.
void GiveLockBack(BusHandle session, int id, int blockId)
{
    QString ignored;
    Main::SessionRequest(session, u"UnblockTransaction", id, blockId, ignored);
}

// How many takes are under way on the GUI thread: a login that one of
// their requests runs must not start another take of the same object.
int g_takesUnderWay = 0;

// Takes the object anew under the session's present key: the old lock given
// back, the object read with the lock, the read compared with the holder's
// copy.
Main::LockedWrite::State TakeAnew(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch,
                                  QString& refusal)
{
    ++g_takesUnderWay;
    const auto done = qScopeGuard([] { --g_takesUnderWay; });
    if (!watch.released) GiveLockBack(object.session, object.id, blockId);
    blockId = 0;
    watch.released = true;
    const int logins = Main::SessionLogins(object.session);
    QString text;
    const DataStruct reply =
        Main::SessionRequest(object.session, object.takeCommand, object.id, object.takeValue2, text);
    if (!Main::ReadSucceeded(reply.value)) {
        // Another holds it now (or the server would not say): the next write
        // tries again, since the login count still differs.
        refusal = text;
        return Main::LockedWrite::Refused;
    }
    blockId = reply.value2;
    watch.released = false;
    watch.logins = logins;
    if (object.unchanged && !object.unchanged(text)) {
        // Somebody else's version: not ours to write over, nor to keep locked.
        GiveLockBack(object.session, object.id, blockId);
        blockId = 0;
        watch.released = true;
        watch.changed = true;
        return Main::LockedWrite::Changed;
    }
    if (object.record) {
        // Taken: the record is read under the new lock, so nobody changes it
        // between the read and the write. One that does not come whole is
        // no proof of anything.
        QString record;
        const DataStruct read = Main::SessionRequest(object.session, u"ReadDocument", object.id, 0, record);
        const Main::CopyState found = Main::ReadSucceeded(read.value) && Main::IsWholeReply(record)
                                          ? object.record(record)
                                          : Main::CopyState::Changed;
        if (found != Main::CopyState::Same) {
            GiveLockBack(object.session, object.id, blockId);
            blockId = 0;
            watch.released = true;
            watch.changed = true;
            watch.moved = found == Main::CopyState::Moved;
            return found == Main::CopyState::Moved ? Main::LockedWrite::Moved : Main::LockedWrite::Changed;
        }
    }
    return Main::LockedWrite::Held;
}

// The holder's lock made the present login's when it is an older one's.
Main::LockedWrite::State Hold(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, QString& refusal)
{
    if (watch.changed) return watch.moved ? Main::LockedWrite::Moved : Main::LockedWrite::Changed;
    if (Main::SessionLogins(object.session) == watch.logins) return Main::LockedWrite::Held;
    return TakeAnew(object, blockId, watch, refusal);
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
    done.state = Hold(object, blockId, watch, done.refusal);
    return done;
}

bool Main::TakeOverUnderWay() { return g_takesUnderWay > 0; }

Main::LockedWrite Main::WriteUnderLock(const HeldObject& object, int& blockId, LockWatch& watch,
                                       const std::function<int(int logins)>& write)
{
    LockedWrite done;
    done.state = Hold(object, blockId, watch, done.refusal);
    if (done.state != LockedWrite::Held) return done;
    const int logins = watch.logins;
    done.result = write(logins);
    // Met a new login on its way: nothing was written under the new key. The
    // window may have taken the object over as that login ended (watch
    // follows); else it is taken anew here.
    if (done.result == 1 || SessionLogins(object.session) == logins) return done;
    done.state = Hold(object, blockId, watch, done.refusal);
    if (done.state == LockedWrite::Held) done.result = write(watch.logins);
    return done;
}

QString Main::LockedWrite::Why() const
{
    switch (state) {
    case Changed: return GetTranslation(QStringLiteral("document_changed_meanwhile"));
    case Moved: return GetTranslation(QStringLiteral("document_moved_meanwhile"));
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
        if (IsDocumentsOwnField(code)) m_shown.insert(code, ValueText(control.Find(QStringLiteral("value"))));
    }
}

void Main::FormSnapshot::Placed(const XmlElement& record)
{
    m_parent = record.ChildText(kParentField);
    m_deleted = record.ChildText(kDeletedField) == u"1";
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
            m_written.insert(field.name, ValueText(&field));
        else if (field.name == kParentField && m_parent)
            m_parent = field.text;  // the holder moved it itself
    }
}

bool Main::FormSnapshot::Same(const XmlElement& form) const
{
    if (m_name && !m_written.contains(kNameField) && form.ChildText(kNameField) != *m_name) return false;
    for (const XmlElement& control : form.children) {
        const QString code = control.ChildText("code");
        if (!IsDocumentsOwnField(code) || m_written.contains(code)) continue;
        // A control the form did not have when it was read: the document had no value for it.
        if (ValueText(control.Find(QStringLiteral("value"))) != m_shown.value(code)) return false;
    }
    return true;
}

bool Main::FormSnapshot::Same(const QString& formText) const
{
    // A form that does not read whole is no proof of anything: taken as changed.
    if (!Main::IsWholeReply(formText)) return false;
    return Same(XmlElement(formText));
}

Main::CopyState Main::FormSnapshot::Record(const XmlElement& record) const
{
    // Deleted into the recycle bin (a server may say so, or move it there).
    if (record.ChildText(kDeletedField) == u"1" && !m_deleted) return CopyState::Moved;
    if (m_parent && record.ChildText(kParentField) != *m_parent) return CopyState::Moved;
    for (auto field = m_written.constBegin(); field != m_written.constEnd(); ++field)
        if (ValueText(record.Find(field.key())) != field.value()) return CopyState::Changed;
    return CopyState::Same;
}

Main::CopyState Main::FormSnapshot::Record(const QString& recordText) const
{
    if (!Main::IsWholeReply(recordText)) return CopyState::Changed;
    return Record(XmlElement(recordText));
}

void Main::ReadPlace(BusHandle session, int id, FormSnapshot& snapshot)
{
    QString record;
    if (Main::ReadSucceeded(Main::SessionRequest(session, u"ReadDocument", id, 0, record).value) &&
        Main::IsWholeReply(record))
        snapshot.Placed(XmlElement(record));
}
