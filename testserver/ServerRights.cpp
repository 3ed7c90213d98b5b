#include "testserver/ServerRights.h"
#include "testserver/script/XmlScriptStore.h"
#include <QMap>
#include <set>

namespace TestServer {
namespace {

QMap<int, int> AccessList(ServerStore& s, const QString& login)
{
    QMap<int, int> acl;
    for (const XmlElement& u : s.Root().Child(QStringLiteral("users")).children) {
        if (u.name != QLatin1String("user") || u.ChildText("login") != login) continue;
        for (const QString& pair : u.ChildText("acl").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int colon = pair.indexOf(QLatin1Char(':'));
            if (colon > 0) acl.insert(pair.left(colon).trimmed().toInt(), pair.mid(colon + 1).trimmed().toInt());
        }
    }
    return acl;
}

int ParentOf(const Script::XmlScriptStore& objects, int id)
{
    return objects.Field(id, QStringLiteral("_parent_id")).value_or(QString()).toInt();
}

bool IsFolder(ServerStore& s, const Script::XmlScriptStore& objects, int id)
{
    if (!objects.IsFlat(id)) return objects.ObjectElement(id)->name == QLatin1String("folder");
    for (const XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
        if (f.ChildText("id").toInt() == id) return true;
    return false;
}

QString Describe(int right)
{
    switch (right) {
    case FolderRight::WriteAll: return QStringLiteral("change documents");
    case FolderRight::PublishAll: return QStringLiteral("publish documents");
    case FolderRight::Create: return QStringLiteral("create documents");
    case FolderRight::DeleteAll: return QStringLiteral("delete documents");
    case FolderRight::FolderWrite: return QStringLiteral("change the folder");
    case FolderRight::FolderDelete: return QStringLiteral("delete the folder");
    case FolderRight::FolderPublish: return QStringLiteral("publish the folder");
    default: return QStringLiteral("do that");
    }
}

std::optional<ReplyPlan> Refusal(ServerStore& s, const LoggedRequest& r, int folder, int right)
{
    if (FolderRightsOf(s, r.sessionLogin, folder) & right) return std::nullopt;
    const Script::XmlScriptStore objects(s.Root());
    const QString name = objects.Field(folder, QStringLiteral("_name")).value_or(QString::number(folder));
    return ReplyPlan::Status(
        -2, QStringLiteral("Access denied: you may not %1 in \"%2\" (%3).").arg(Describe(right), name).arg(folder));
}

}  // namespace

int FolderRightsOf(ServerStore& s, const QString& login, int folder)
{
    const QMap<int, int> acl = AccessList(s, login);
    const Script::XmlScriptStore objects(s.Root());
    std::set<int> seen;
    for (int at = folder; at > 0 && seen.insert(at).second; at = ParentOf(objects, at)) {
        const auto it = acl.find(at);
        if (it == acl.end()) continue;
        if ((it.value() & FolderRight::SelfOnly) && at != folder) continue;
        return it.value() & 0xFFFF;
    }
    return 0;
}

std::optional<ReplyPlan> RefuseUnlessAllowed(ServerStore& s, const LoggedRequest& r, int id, int right)
{
    const Script::XmlScriptStore objects(s.Root());
    if (!objects.Exists(id)) return std::nullopt;  // the caller names what is missing
    const bool folderRight =
        right == FolderRight::FolderWrite || right == FolderRight::FolderDelete || right == FolderRight::FolderPublish;
    if (!folderRight && IsFolder(s, objects, id)) {
        // A document right asked of a folder: the folder's own counterpart.
        if (right == FolderRight::WriteAll) return Refusal(s, r, id, FolderRight::FolderWrite);
        if (right == FolderRight::DeleteAll) return Refusal(s, r, id, FolderRight::FolderDelete);
        if (right == FolderRight::PublishAll) return Refusal(s, r, id, FolderRight::FolderPublish);
    }
    return Refusal(s, r, folderRight ? id : ParentOf(objects, id), right);
}

std::optional<ReplyPlan> RefuseUnlessMayCreateIn(ServerStore& s, const LoggedRequest& r, int folder)
{
    return Refusal(s, r, folder, FolderRight::Create);
}

}  // namespace TestServer
