#include "Main/tree/FolderKinds.h"
#include <QStringView>

namespace {
struct Rule {
    QStringView text;
    int kind;
};

// Tried in this order after the rules for "settings" itself, the links and
// the document types; the first match decides.
// clang-format off
constexpr Rule kPrefixes[] = {
    {u"settings.users", FolderKind::Users},
    {u"settings.mails", FolderKind::Mails},
    {u"settings.groups", FolderKind::Groups},
    {u"settings.statuses", FolderKind::Statuses},
    {u"settings.rolemaps", FolderKind::RoleMaps},
    {u"settings.contenttemplates", FolderKind::ContentTemplates},
    {u"settings.designtemplates", FolderKind::DesignTemplates},
    {u"settings.rules", FolderKind::Rules},
};
// clang-format on
// clang-format off
constexpr Rule kExact[] = {
    {u"settings.publishtemplates", FolderKind::PublishTemplates},
    {u"settings.images", FolderKind::Images},
    {u"settings.trashcan", FolderKind::Trash},
    {u"settings.publishpoints", FolderKind::PublishPoints},
    {u"settings.mediablocks", FolderKind::MediaBlocks},
    {u"settings.database", FolderKind::Database},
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
    for (const Rule& r : kPrefixes)
        if (path.startsWith(r.text)) return r.kind;
    for (const Rule& r : kExact)
        if (path == r.text) return r.kind;
    if (path.startsWith(u"settings.")) return FolderKind::Settings;
    return FolderKind::Documents;
}
