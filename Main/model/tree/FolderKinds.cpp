#include "Main/model/tree/FolderKinds.h"
#include <QStringView>

namespace {
struct Rule {
    QStringView text;
    int kind;
    bool prefix;  // the path starts with the text; else it is the text
};

// Tried in this order after the rules for "settings" itself, the links and
// the document types; the first match decides.
// clang-format off
constexpr Rule kRules[] = {
    {u"settings.users",            FolderKind::Users,            true},
    {u"settings.mails",            FolderKind::Mails,            true},
    {u"settings.groups",           FolderKind::Groups,           true},
    {u"settings.statuses",         FolderKind::Statuses,         true},
    {u"settings.rolemaps",         FolderKind::RoleMaps,         true},
    {u"settings.contenttemplates", FolderKind::ContentTemplates, true},
    {u"settings.designtemplates",  FolderKind::DesignTemplates,  true},
    {u"settings.rules",            FolderKind::Rules,            true},
    {u"settings.publishtemplates", FolderKind::PublishTemplates, false},
    {u"settings.images",           FolderKind::Images,           false},
    {u"settings.trashcan",         FolderKind::Trash,            false},
    {u"settings.publishpoints",    FolderKind::PublishPoints,    false},
    {u"settings.mediablocks",      FolderKind::MediaBlocks,      false},
    {u"settings.database",         FolderKind::Database,         false},
};
// clang-format on
}  // namespace

int Main::FolderTypeFromPath(const QString& path)
{
    if (path == u"trashcan") return FolderKind::Trash;
    // Everything below is a settings path; anything else is a documents folder.
    if (path.isEmpty() || path.front() != u's') return FolderKind::Documents;
    if (path == u"settings") return FolderKind::Settings;
    if (path == u"settings.links") return FolderKind::Links;
    if (path == u"settings.types" || path.startsWith(u"settings.types.")) return FolderKind::DocumentTypes;
    for (const Rule& r : kRules)
        if (r.prefix ? path.startsWith(r.text) : path == r.text) return r.kind;
    if (path.startsWith(u"settings.")) return FolderKind::Settings;
    return FolderKind::Documents;
}
