#include "Main/server/EditLock.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xml/XmlElement.h"
#include <QScopeGuard>

namespace {
const QString kNameField = QStringLiteral("_name");

// A value as text; nothing for one with elements inside, which a form may
// show in another shape than the record that wrote it.
std::optional<QString> FormValueText(const XmlElement* value)
{
    if (!value) return QString();
    if (value->ChildCount() > 0) return std::nullopt;
    return value->text;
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
    return Main::LockedWrite::Held;
}

// The holder's lock made the present login's when it is an older one's.
Main::LockedWrite::State Hold(const Main::HeldObject& object, int& blockId, Main::LockWatch& watch, QString& refusal)
{
    if (watch.changed) return Main::LockedWrite::Changed;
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
    return state == Changed ? GetTranslation(QStringLiteral("document_changed_meanwhile")) : refusal;
}

Main::FormSnapshot::FormSnapshot(const XmlElement& form)
{
    if (const XmlElement* name = form.Find(kNameField)) m_name = name->text;
    for (const XmlElement& control : form.children) {
        const QString code = control.ChildText("code");
        if (IsDocumentsOwnField(code)) m_values.insert(code, FormValueText(control.Find(QStringLiteral("value"))));
    }
}

void Main::FormSnapshot::Wrote(const XmlElement& record)
{
    for (const XmlElement& field : record.children) {
        if (field.name == kNameField)
            m_name.reset();
        else if (IsDocumentsOwnField(field.name))
            m_values.insert(field.name, std::nullopt);
    }
}

bool Main::FormSnapshot::Same(const XmlElement& form) const
{
    if (m_name && form.ChildText(kNameField) != *m_name) return false;
    for (const XmlElement& control : form.children) {
        const QString code = control.ChildText("code");
        if (!IsDocumentsOwnField(code)) continue;
        // A control the form did not have when it was read: the document had no value for it.
        const std::optional<QString> known = m_values.value(code, QString());
        const std::optional<QString> now = FormValueText(control.Find(QStringLiteral("value")));
        if (known && now && *now != *known) return false;
    }
    return true;
}

bool Main::FormSnapshot::Same(const QString& formText) const
{
    // A form that does not read whole is no proof of anything: taken as changed.
    if (!Main::IsWholeReply(formText)) return false;
    return Same(XmlElement(formText));
}
