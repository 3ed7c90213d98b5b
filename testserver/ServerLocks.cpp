#include "testserver/ServerLocks.h"

namespace TestServer {
namespace {
const QString kBlockId = QStringLiteral("blockId");
const QString kBlockKey = QStringLiteral("blockKey");
const QString kBlockLogin = QStringLiteral("blockLogin");
}  // namespace

LockHolder HolderOf(const XmlElement& object, const LoggedRequest& r)
{
    if (!object.Find(kBlockId)) return LockHolder::Nobody;
    const XmlElement* key = object.Find(kBlockKey);
    if (!key) return LockHolder::Another;
    if (key->text == r.Value(QStringLiteral("userkey"))) return LockHolder::ThisSession;
    const bool live = r.keyLive ? r.keyLive(key->text) : true;
    if (!live && !r.sessionLogin.isEmpty() && object.ChildText(kBlockLogin) == r.sessionLogin)
        return LockHolder::EndedLoginOfThisUser;
    return LockHolder::Another;
}

bool LockedByOther(const XmlElement& object, const LoggedRequest& r)
{
    const XmlElement* key = object.Find(kBlockKey);
    return object.Find(kBlockId) && key && key->text != r.Value(QStringLiteral("userkey"));
}

QString LockerWords(ServerStore& s, const XmlElement& object, const QString& unnamed)
{
    const XmlElement* login = object.Find(kBlockLogin);
    if (!login || login->text.isEmpty()) return unnamed;
    const QString who = login->text;
    QString name = who;
    for (const XmlElement& u : s.Root().Child(QStringLiteral("users")).children) {
        const XmlElement* l = u.Find(QStringLiteral("login"));
        const XmlElement* n = u.Find(QStringLiteral("name"));
        if (l && n && l->text == who) name = n->text;
    }
    return QStringLiteral("The document is being edited by %1 (%2).").arg(name, who);
}

QString LockerWords(ServerStore& s, const XmlElement& object)
{
    return LockerWords(s, object, QStringLiteral("The document is being edited."));
}

int TakeLock(ServerStore& s, XmlElement& object, const LoggedRequest& r)
{
    const int block = s.NextId();
    object.Set(kBlockId, QString::number(block));
    object.Set(kBlockKey, r.Value(QStringLiteral("userkey")));
    object.Set(kBlockLogin, r.sessionLogin);
    return block;
}

void ClearLock(XmlElement& object)
{
    for (const QString& name : {kBlockId, kBlockKey, kBlockLogin}) object.RemoveChildren(name);
}

std::optional<QString> TakeRefusal(ServerStore& s, XmlElement& object, const LoggedRequest& r, const QString& ownWords)
{
    switch (HolderOf(object, r)) {
    case LockHolder::Nobody: return std::nullopt;
    case LockHolder::EndedLoginOfThisUser: ClearLock(object); return std::nullopt;
    case LockHolder::ThisSession: return ownWords;
    case LockHolder::Another: break;
    }
    return LockerWords(s, object, ownWords);
}

}  // namespace TestServer
