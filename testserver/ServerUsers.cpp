/*
 * Handlers that create, change and delete the entries for users and groups, which share one list
 * in the store. Each handler works out what the request wants, puts it through the checks that
 * apply and only then touches the store, so a refused request leaves the entries as they were.
 * Record fields go in through one function, which translates the client's field names and turns a
 * password into a digest. The helpers hand out pointers and references into the store itself, so
 * writing through them changes the stored data.
 */
#include "testserver/ServerUsers.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerLogin.h"
#include <QRegularExpression>

namespace TestServer {
namespace {

XmlElement& Users(ServerStore& s) { return s.Root().Child(QStringLiteral("users")); }
bool IsGroup(const XmlElement& e) { return e.name == QLatin1String("group"); }

// A group's login is its name.
QString LoginOf(const XmlElement& e)
{
    const QString login = e.ChildText("login");
    // The && binds before the ?:, so only a group without a login falls back to its name; a user
    // without one yields an empty string.
    return login.isEmpty() && IsGroup(e) ? e.ChildText("name") : login;
}

// The pointer leads into the store's list, so use it before anything is added to or removed from
// that list.
XmlElement* FindEntry(ServerStore& s, int id)
{
    for (XmlElement& e : Users(s).children)
        if (e.ChildText("id").toInt() == id) return &e;
    return nullptr;
}

XmlElement* FindByLogin(ServerStore& s, const QString& login)
{
    // Without this, an empty session login would match the first user whose own login is empty and
    // act with that user's rights.
    if (login.isEmpty()) return nullptr;
    for (XmlElement& e : Users(s).children)
        if (!IsGroup(e) && e.ChildText("login") == login) return &e;
    return nullptr;
}

// Whether another entry than `self` goes by that login.
bool LoginTaken(ServerStore& s, const QString& login, const XmlElement* self)
{
    if (login.isEmpty()) return false;
    // Users and groups are compared alike through LoginOf, so a user "staff" blocks a group named
    // "staff" and the other way round. The entry itself is told apart by address, not by id.
    for (const XmlElement& e : Users(s).children)
        if (&e != self && LoginOf(e) == login) return true;
    return false;
}

// The login a record would give the entry: its "_login" (or "login"), a
// group's name when it has none.
QString RecordLogin(const XmlElement& record, bool group)
{
    // The underscored field wins over the plain one. A user record with neither gives an empty
    // string, which LoginTaken lets pass, so a record that leaves the login alone can still be
    // written.
    QString login = record.ChildText("_login");
    if (login.isEmpty()) login = record.ChildText("login");
    if (login.isEmpty() && group) login = record.ChildText("_name");
    return login;
}

ReplyPlan Refuse(const QString& why) { return ReplyPlan::Status(-2, why); }

// These are bit masks for the "rights" number: rights 3 covers both kinds, while rights 1 gives 1
// & 2 = 0 for a group and is refused.
int NeededRight(bool group) { return group ? 2 : 1; }

// Null when the session may write that kind of entry, else the refusal.
std::optional<ReplyPlan> RightsRefusal(ServerStore& s, const QString& sessionLogin, bool group)
{
    // An unknown session login finds no entry and counts as rights 0, so it is refused for both
    // kinds.
    const XmlElement* me = FindByLogin(s, sessionLogin);
    const int rights = me ? me->ChildText("rights").toInt() : 0;
    if (rights & NeededRight(group)) return std::nullopt;
    return Refuse(group ? QStringLiteral("You may not change groups.") : QStringLiteral("You may not change users."));
}

int IdOf(const LoggedRequest& r)
{
    // The last "id" line counts, so id=5 followed by id=7 gives 7. A missing or non-numeric id
    // becomes 0, which "writeUser" takes as the session user's own entry.
    const QStringList ids = r.request.Values(QStringLiteral("id"));
    return ids.isEmpty() ? 0 : ids.last().toInt();
}

}  // namespace

// Merges rather than replaces: fields the record does not mention stay as they are. Each field
// taken over first removes its namesakes, so a repeated write leaves one copy, and if a record
// holds both "name" and "_name" the later one wins.
void StoreUserFields(XmlElement& stored, const XmlElement& record)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const XmlElement& c : record.children) {
        // The id is given by the server and the kind is the element's own name, so a record can
        // change neither through these fields.
        if (c.name == QLatin1String("id") || c.name == QLatin1String("_id") || c.name == QLatin1String("_type"))
            continue;
        if (c.name == QLatin1String("_password")) {
            // Kept as its digest only: the plain password is gone for good.
            stored.RemoveChildren(QStringLiteral("password"));
            // An older digest goes too, or the entry would hold two after a password change.
            stored.RemoveChildren(QStringLiteral("digest"));
            // A text of exactly 32 hex digits is taken as a finished digest and only lowercased;
            // anything else is hashed here. A failed hash stores an empty digest.
            const QString d =
                digest.match(c.text).hasMatch() ? c.text.toLower() : ServerMd5OfText(c.text).value_or(QString());
            stored.Add(QStringLiteral("digest"), d);
            continue;
        }
        XmlElement field = c;
        static const QStringList plain = {QStringLiteral("_login"), QStringLiteral("_name"), QStringLiteral("_groups"),
                                          QStringLiteral("_rights"), QStringLiteral("_acl")};
        // Cuts the leading underscore, so "_login" is stored as "login". Other underscored names
        // are stored unchanged.
        if (plain.contains(c.name)) field.SetName(c.name.mid(1));
        stored.RemoveChildren(field.name);
        stored.AddChild(field);
    }
}

void AddUserActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf)
{
    // The handlers live on in the map after this function returns, so each captures its own copy
    // of loginOf.
    actions[QStringLiteral("createUser")] = [loginOf](const LoggedRequest& r, ServerStore& s) {
        const bool group = r.Value(QStringLiteral("type")) == QLatin1String("group");
        if (auto refusal = RightsRefusal(s, loginOf(r), group)) return *refusal;
        const XmlElement record(QString::fromUtf8(r.request.payload));
        if (record.name.isEmpty()) return Refuse(QStringLiteral("the user record is not XML"));
        const QString login = RecordLogin(record, group);
        // Checked before NextId, so a refused request does not ask for an id.
        if (LoginTaken(s, login, nullptr)) return Refuse(QStringLiteral("the login %1 is taken").arg(login));
        XmlElement entry;
        entry.SetName(group ? QStringLiteral("group") : QStringLiteral("user"));
        const int id = s.NextId();
        entry.AddInt(QStringLiteral("id"), id);
        // The entry is filled before it joins the list, so the store does not get a half-made one.
        StoreUserFields(entry, record);
        Users(s).AddChild(entry);
        ReplyPlan ok = ReplyPlan::Status(1);
        ok.head.push_back({QStringLiteral("id"), QString::number(id)});
        return ok;
    };
    actions[QStringLiteral("writeUser")] = [loginOf](const LoggedRequest& r, ServerStore& s) {
        const XmlElement record(QString::fromUtf8(r.request.payload));
        if (record.name.isEmpty()) return Refuse(QStringLiteral("the user record is not XML"));
        const int id = IdOf(r);
        // No rights bit is asked for here, since the entry comes from the session and not from the
        // request.
        if (id == 0) {
            // One's own password, and nothing else of one's record.
            XmlElement* me = FindByLogin(s, loginOf(r));
            if (!me) return Refuse(QStringLiteral("no user is logged in with this key"));
            // Only "_password" is carried over into a fresh element, so a login or rights sent
            // along never reach StoreUserFields. Without a password the element stays empty,
            // nothing changes and the answer is still status 1.
            XmlElement password;
            password.SetName(QStringLiteral("root"));
            if (const XmlElement* p = record.Find(QStringLiteral("_password"))) password.AddChild(*p);
            StoreUserFields(*me, password);
            return ReplyPlan::Status(1);
        }
        XmlElement* entry = FindEntry(s, id);
        if (!entry) return Refuse(QStringLiteral("no such user: %1").arg(id));
        // The kind comes from the stored entry, not from the request, so a client cannot pick
        // which right is tested.
        if (auto refusal = RightsRefusal(s, loginOf(r), IsGroup(*entry))) return *refusal;
        const QString login = RecordLogin(record, IsGroup(*entry));
        // Passing the entry itself lets a record repeat its present login without being refused.
        if (LoginTaken(s, login, entry)) return Refuse(QStringLiteral("the login %1 is taken").arg(login));
        StoreUserFields(*entry, record);
        return ReplyPlan::Status(1);
    };
    actions[QStringLiteral("deleteUser")] = [loginOf](const LoggedRequest& r, ServerStore& s) {
        XmlElement& users = Users(s);
        for (int i = 0; i < int(users.children.size()); ++i) {
            XmlElement& e = users.children[i];
            if (e.ChildText("id").toInt() != IdOf(r)) continue;
            if (auto refusal = RightsRefusal(s, loginOf(r), IsGroup(e))) return *refusal;
            // The recycle bin only marks the entry, which stays in the list. Real removal shifts
            // the later indexes and ends the use of e, which is harmless only because the handler
            // returns right after.
            if (r.Value(QStringLiteral("target")) == QLatin1String("recyclebin"))
                e.Set(QStringLiteral("deleted"), QStringLiteral("1"));
            else
                users.RemoveChildAt(i);
            return ReplyPlan::Status(1);
        }
        return Refuse(QStringLiteral("no such user: %1").arg(IdOf(r)));
    };
}

}  // namespace TestServer
