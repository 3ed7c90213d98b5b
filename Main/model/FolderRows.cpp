#include "Main/model/FolderRows.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/FileHelpers.h"
#include <iterator>
#include <unordered_map>

namespace {
const QString kPluginElement = QStringLiteral("_plugin");
const QString kRoot = QStringLiteral("root");
const QString kRow = QStringLiteral("row");
const QString kRoles[] = {QStringLiteral("view"), QStringLiteral("grid"), QStringLiteral("tree"),
                          QStringLiteral("edit")};

// text without the given characters at either end.
QString TrimmedOf(const QString& text, QStringView chars)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && chars.contains(text[from])) ++from;
    while (to > from && chars.contains(text[to - 1])) --to;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}
constexpr QStringView kLinksBlanks = u" \t\n";
constexpr QStringView kFilterBlanks = u" \r\t\n";

QString TextOf(const XmlElement* e) { return e ? e->text : QString(); }
int IntOf(const XmlElement* e) { return e ? Main::StoredInt(e->text) : 0; }

// A settings element from an XML text; an empty one when the text is no XML.
XmlElement SettingsFromText(const QString& text)
{
    XmlElement settings(text);
    if (settings.name.isEmpty()) settings = XmlElement();
    settings.SetName(kPluginElement);
    return settings;
}

int IndexIn(const std::map<int, int>* map, int id)
{
    if (!map) return 0;
    const auto it = map->find(id);
    return it == map->end() ? 0 : it->second;
}

DocumentKey GraftedKey(int id, int pluginIndex, int rowId)
{
    DocumentKey k = ServerKey(id, pluginIndex);
    k.id2 = rowId;
    k.source2 = pluginIndex + 1;
    return k;
}

// A row's children, found in one pass: rows come by the thousand.
struct RowFields {
    const XmlElement* id = nullptr;
    const XmlElement* type = nullptr;
    const XmlElement* image = nullptr;
    const XmlElement* plugin = nullptr;
    const XmlElement* name = nullptr;
    const XmlElement* grid = nullptr;
    const XmlElement* parent = nullptr;
    const XmlElement* links = nullptr;
    const XmlElement* defaultSubtype = nullptr;
    const XmlElement* subtypes = nullptr;
    const XmlElement* path = nullptr;
    const XmlElement* access = nullptr;

    explicit RowFields(const XmlElement& row)
    {
        // clang-format off
        static const std::pair<QString, const XmlElement* RowFields::*> kFields[] = {
            {QStringLiteral("id"), &RowFields::id},
            {QStringLiteral("type"), &RowFields::type},
            {QStringLiteral("image"), &RowFields::image},
            {QStringLiteral("plugin"), &RowFields::plugin},
            {QStringLiteral("name"), &RowFields::name},
            {QStringLiteral("grid"), &RowFields::grid},
            {QStringLiteral("parent"), &RowFields::parent},
            {QStringLiteral("$links"), &RowFields::links},
            {QStringLiteral("defaultsubtype"), &RowFields::defaultSubtype},
            {QStringLiteral("subtypes"), &RowFields::subtypes},
            {QStringLiteral("path"), &RowFields::path},
            {QStringLiteral("access"), &RowFields::access},
        };
        // clang-format on
        for (const XmlElement& c : row.children)
            for (const auto& [fieldName, field] : kFields)
                if (c.name == fieldName) {
                    // The first child of a name counts, as with a look-up by name.
                    if (!(this->*field)) this->*field = &c;
                    break;
                }
    }
};

// What the nodes take from their document type, worked out once per type and feed.
class TypeSettings {
public:
    explicit TypeSettings(const DocumentTypeLookup& lookup) : m_lookup(lookup) {}

    struct Facts {
        XmlElement settings;  // the type's "_plugin", parsed; empty for an unknown type
        bool hasLinks = false;
    };
    const Facts& Of(int typeId)
    {
        const auto found = m_facts.find(typeId);
        if (found != m_facts.end()) return found->second;
        Facts facts;
        const std::optional<DocumentTypeTraits> traits = m_lookup ? m_lookup(typeId) : std::nullopt;
        facts.settings = SettingsFromText(traits ? traits->plugin : QString());
        facts.hasLinks = traits && !TrimmedOf(traits->links, kLinksBlanks).isEmpty();
        return m_facts.emplace(typeId, std::move(facts)).first->second;
    }

private:
    const DocumentTypeLookup& m_lookup;
    std::unordered_map<int, Facts> m_facts;
};

struct FilterPair {
    QString exact;
    QString prefix;  // empty: the exact path only
};

std::vector<FilterPair> ParseFilter(const QString& filter)
{
    std::vector<FilterPair> pairs;
    for (const QString& raw : filter.split(u',')) {
        const QString piece = TrimmedOf(raw, kFilterBlanks);
        FilterPair pair;
        if (piece.endsWith(u'*')) {
            // "settings.*": "settings" itself and everything below "settings.".
            pair.exact = piece.left(piece.size() - 2);
            pair.prefix = piece.left(piece.size() - 1);
        } else if (piece.endsWith(u'$')) {
            pair.exact = piece.left(piece.size() - 2);  // "settings.types.$": that folder alone
        } else {
            pair.exact = piece;
        }
        if (!pair.exact.isEmpty()) pairs.push_back(std::move(pair));
    }
    return pairs;
}

bool Matches(const std::vector<FilterPair>& pairs, const QString& path)
{
    for (const FilterPair& p : pairs)
        if (path == p.exact || (!p.prefix.isEmpty() && path.startsWith(p.prefix))) return true;
    return false;
}
}  // namespace

void Main::FolderList::Append(FolderNode node)
{
    index.insert_or_assign(node.key, int(folders.size()));
    folders.push_back(std::move(node));
}

Main::FolderList Main::BuildFolderNodes(const XmlElement& rows, int rootFlag, int serverRows,
                                        const FolderRowSources& sources)
{
    FolderList built;
    BuildFolderNodes(rows, rootFlag, serverRows, sources, built);
    return built;
}

void Main::BuildFolderNodes(const XmlElement& rows, int rootFlag, int serverRows, const FolderRowSources& sources,
                            FolderList& built)
{
    built.folders.clear();
    built.index.clear();
    built.folders.reserve(size_t(rows.ChildCount()));
    built.index.reserve(size_t(rows.ChildCount()));
    TypeSettings types(sources.documentType);
    const auto pluginIndex = [&sources](const QString& name) {
        return sources.pluginIndex && !name.isEmpty() ? sources.pluginIndex(name) : -1;
    };
    // A row names its parent by id alone; the parent's key (its source says
    // whether a plug-in maps it) is known once every server row was read.
    std::unordered_map<int, DocumentKey> keyById;
    keyById.reserve(size_t(serverRows > 0 ? serverRows : 0));
    std::vector<std::pair<size_t, int>> parentIds;  // position in the list, parent id
    // Rows come in the order of their ids as a rule, and the rights hold the
    // folders of the last feed: the entry after the last one written is
    // where the next goes, and the map is not searched from its top.
    FolderRights::iterator rightsAt;
    if (sources.folderRights) rightsAt = sources.folderRights->begin();

    for (int i = 0; i < rows.ChildCount(); ++i) {
        const XmlElement& row = rows.children[i];
        if (row.name != kRow) continue;
        const RowFields f(row);
        const int id = IntOf(f.id);
        const int typeId = IntOf(f.type);
        const int imageNumber = IntOf(f.image);
        const TypeSettings::Facts& type = types.Of(typeId);

        FolderNode node;
        if (f.plugin && !f.plugin->children.empty()) {
            node.pluginSettings = *f.plugin;
            node.pluginSettings.SetName(kPluginElement);
        } else {
            node.pluginSettings = SettingsFromText(TextOf(f.plugin));
        }
        node.pluginSettings.text.clear();  // a parsed copy of its children's markup: they are what counts
        // A role the folder does not name a plug-in for comes from its type.
        for (const QString& role : kRoles) {
            if (!node.PluginFor(role).isEmpty()) continue;
            node.pluginSettings.RemoveChildren(role);
            if (const XmlElement* fromType = type.settings.Find(role)) node.pluginSettings.AddChild(*fromType);
        }
        const int viewIndex = pluginIndex(node.PluginFor(kRoles[0]));
        const int treeIndex = pluginIndex(node.PluginFor(kRoles[2]));

        node.name = TextOf(f.name);
        node.grid = IntOf(f.grid);
        node.key = ServerKey(id, treeIndex);
        const int parentId = IntOf(f.parent);
        node.parent = parentId != 0 ? ServerKey(parentId, treeIndex) : ServerKey(rootFlag);
        node.links = TrimmedOf(TextOf(f.links), kLinksBlanks);
        node.defaultSubtype = IntOf(f.defaultSubtype);
        if (!TrimmedOf(TextOf(f.subtypes), kFilterBlanks).isEmpty())
            Main::SplitInts(QStringLiteral(","), f.subtypes->text, node.subtypes);
        node.hasLinks = !node.links.isEmpty() || type.hasLinks ? 1 : 0;
        node.path = TextOf(f.path);
        if (viewIndex == -1 && sources.folderRights)
            rightsAt = std::next(sources.folderRights->insert_or_assign(rightsAt, ServerKey(id), IntOf(f.access)));
        node.image = imageNumber < 2 ? IndexIn(sources.imageIndexByType, typeId)
                                     : IndexIn(sources.imageIndexByImage, imageNumber);
        node.selectedImage = node.image;
        node.type = typeId;

        if (i < serverRows) keyById.insert_or_assign(id, node.key);
        const DocumentKey rowKey = node.key;
        const XmlElement settings = treeIndex != -1 ? node.pluginSettings : XmlElement();
        // The server's row 0 stands for the top of the tree, not for a folder.
        if (id != 0 || treeIndex != -1) {
            if (parentId != 0) parentIds.emplace_back(built.folders.size(), parentId);
            built.Append(std::move(node));
        }
        if (treeIndex == -1) continue;

        // The plug-in builds the sub-tree of a folder mapped to it.
        XmlElement request;
        request.SetName(kRoot);
        request.AddChild(settings);
        const std::optional<QString> answer =
            sources.pluginTree ? sources.pluginTree(treeIndex, request.ToString()) : std::nullopt;
        // What the plug-in did meanwhile is its own: only the end of the rights stays sure.
        if (sources.folderRights) rightsAt = sources.folderRights->end();
        if (!answer) continue;
        const XmlElement grafted(*answer);
        for (const XmlElement& child : grafted.children) {
            const RowFields g(child);
            FolderNode n;
            n.name = TextOf(g.name);
            n.key = GraftedKey(IntOf(g.id), treeIndex, id);
            const int childParent = IntOf(g.parent);
            n.parent = childParent == 0 ? rowKey : GraftedKey(childParent, treeIndex, id);
            n.hasLinks = TextOf(g.links).isEmpty() ? 0 : 1;
            n.image = 1;
            n.selectedImage = 0;
            built.Append(std::move(n));
        }
    }
    for (const auto& [position, parentId] : parentIds) {
        const auto parent = keyById.find(parentId);
        if (parent != keyById.end()) built.folders[position].parent = parent->second;
    }
}

TreeItemList Main::FilteredFolderItems(const std::vector<FolderNode>& folders, const QString& filter)
{
    TreeItemList items;
    FilteredFolderItems(folders, filter, items);
    return items;
}

void Main::FilteredFolderItems(const std::vector<FolderNode>& folders, const QString& filter, TreeItemList& items)
{
    items.clear();
    items.reserve(folders.size());
    if (filter.isEmpty()) {
        for (const FolderNode& n : folders) items.push_back(n);
        return;
    }
    const std::vector<FilterPair> pairs = ParseFilter(filter);
    for (const FolderNode& n : folders)
        if (Matches(pairs, n.path)) items.push_back(n);
}
