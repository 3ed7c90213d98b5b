#include "Main/tree/FolderTreeFeed.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/ErrorBox.h"
#include "Main/model/FileHelpers.h"
#include "Main/model/tree/FolderKinds.h"
#include "Main/model/FolderRows.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/tree/TreeState.h"
#include "bus/CommGui.h"
#include <QGuiApplication>
#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {
const QString kName = QStringLiteral("_name");
const QString kRoot = QStringLiteral("root");
const QString kRow = QStringLiteral("row");

// The feed waits for the server and for the work beside the GUI thread.
class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { End(); }
    void End()
    {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// Runs fn on the GUI thread, where the plug-ins and the window's catalogues
// live, and waits for it: the feed's work beside it asks them this way.
void OnGui(const std::function<void()>& fn)
{
    if (!CommGui::RunOnGui(fn)) fn();  // no widget application: all runs on this thread
}

// One plug-in command with a text; nullopt when the plug-in did not take it.
std::optional<QString> CallPlugin(const PluginHost& host, int index, const QString& command, const QString& text)
{
    const PluginHost::Reply reply = host.Ask(index, command, text);
    return reply.result ? std::optional<QString>(reply.text) : std::nullopt;
}

DocumentKeyList AskKeys(BusHandle tree, const char16_t* command, bool* answered = nullptr)
{
    DocumentKeyList keys;
    DataStruct d = MakeCommand(command);
    d.payload = &keys;
    const int result = Bus::Send(tree, &d, nullptr);
    if (answered) *answered = result != 0;
    return keys;
}

void SendKeys(BusHandle tree, const char16_t* command, DocumentKeyList& keys)
{
    DataStruct d = MakeCommand(command);
    d.payload = &keys;
    Bus::Send(tree, &d, nullptr);
}

}  // namespace

void FolderTreeFeed::LoadFolderTree()
{
    WaitCursor wait;
    if (m_sources.dropDocumentCache) m_sources.dropDocumentCache();
    const int rootFlag = m_sources.serverVersion >= 103 ? 1 : 0;
    // What the user had open and selected, to be found again in the new tree.
    DocumentKeyList expanded = AskKeys(m_sources.tree, u"GetExpandedItems");
    DocumentKeyList selected = AskKeys(m_sources.tree, u"GetSelectedNodesId");

    if (!m_sources.session) {
        m_folders.clear();
        m_index.clear();
        return;
    }
    // The reply is checked, parsed and made into nodes beside the GUI thread,
    // which paints and runs its timers meanwhile (user input waits): a tree
    // of a hundred thousand folders takes a second or more. The parsed reply
    // goes there too, before the view is fed: it is several times the size
    // of the nodes, and a large tree would hold both. Built into what the
    // worker alone touches: the list is taken out (a feed started meanwhile
    // builds into fresh memory) and the rights are a copy.
    Main::FolderList built = std::exchange(m_spare, Main::FolderList());
    FolderRights rights = m_sources.folderRights ? *m_sources.folderRights : FolderRights();
    const std::map<int, int> byImage =
        m_sources.imageIndexByImage ? *m_sources.imageIndexByImage : std::map<int, int>();
    const std::map<int, int> byType = m_sources.imageIndexByType ? *m_sources.imageIndexByType : std::map<int, int>();
    TreeItemList items = std::exchange(m_handed, TreeItemList());
    bool read = false;
    QString failure;
    CommGui::RunAway([&] {
        {
            XmlElement rows;
            read = ReadServerRows(rows, rootFlag, failure);
            if (!read) return;
            const int serverRows = rows.ChildCount();
            OnGui([&] { AddPluginRoots(rows, rootFlag); });
            BuildNodes(rows, rootFlag, serverRows, {&byImage, &byType, m_sources.folderRights ? &rights : nullptr},
                       built);
        }
        // The items the view is fed, a copy of every node, once the parsed
        // reply has gone.
        Main::FilteredFolderItems(built.folders, QString(), items);
    });
    if (!read) {
        m_spare = std::move(built);
        m_handed = std::move(items);
        // The box is no busy moment. The tree the user sees and the list
        // behind it stay alike: both keep what they had.
        wait.End();
        Main::ShowErrorBox(m_sources.window, QStringLiteral("error_folders_get"), failure);
        return;
    }
    if (m_sources.folderRights) m_sources.folderRights->swap(rights);
    m_folders.swap(built.folders);
    m_index.swap(built.index);
    built.folders.clear();
    built.index.clear();
    m_spare = std::move(built);

    Hand(m_sources.tree, items);
    SendKeys(m_sources.tree, u"SetExpandedItems", expanded);
    SendKeys(m_sources.tree, u"SelectNodesById", selected);
}

bool FolderTreeFeed::ReadServerRows(XmlElement& rows, int rootFlag, QString& failure) const
{
    QString reply = QStringLiteral("<root></root>");
    DataStruct d = MakeCommand(u"ReadTree");
    d.value = rootFlag;
    d.payload = &reply;
    DataStruct out = MakeCommand(u"ReadTree");  // value 0 unless the session answers
    Bus::Send(m_sources.session, &d, &out);
    if (out.value != 1) {
        failure = reply;
        return false;
    }
    rows.Parse(reply);
    return true;
}

// Every plug-in may add root rows of its own; each is mapped to its plug-in's tree.
void FolderTreeFeed::AddPluginRoots(XmlElement& rows, int rootFlag) const
{
    if (!m_sources.plugins) return;
    const PluginHost& host = *m_sources.plugins;
    XmlElement request;
    request.SetName(kRoot);
    request.AddInt(kRoot, rootFlag);
    const QString text = request.ToString();
    for (int index = 0; index < host.PluginCount(); ++index) {
        const std::optional<QString> answer = CallPlugin(host, index, QStringLiteral("GetRootMappedTree"), text);
        if (!answer) continue;
        const QString name = host.GetName(index);
        XmlElement roots(*answer);
        for (XmlElement& row : roots.children) {
            row.SetName(kRow);
            row.Child(QStringLiteral("plugin")).Child(QStringLiteral("tree")).Child(kName).text = name;
            rows.AddChild(row);
        }
    }
}

void FolderTreeFeed::BuildNodes(const XmlElement& rows, int rootFlag, int serverRows, const BuildTargets& targets,
                                Main::FolderList& into) const
{
    Main::FolderRowSources sources;
    sources.imageIndexByImage = targets.imageIndexByImage;
    sources.imageIndexByType = targets.imageIndexByType;
    sources.folderRights = targets.folderRights;
    // What the window and the plug-ins answer is asked on the GUI thread:
    // once a type (the rows' types are looked up once a feed) and once a
    // plug-in name here.
    if (const DocumentTypeLookup& lookup = m_sources.documentType) {
        sources.documentType = [&lookup](int id) {
            std::optional<DocumentTypeTraits> traits;
            OnGui([&] { traits = lookup(id); });
            return traits;
        };
    }
    if (const PluginHost* host = m_sources.plugins) {
        auto known = std::make_shared<QHash<QString, int>>();
        sources.pluginIndex = [host, known](const QString& name) {
            const auto it = known->constFind(name);
            if (it != known->constEnd()) return *it;
            int index = -1;
            OnGui([&] { index = host->FindIndex(name); });
            known->insert(name, index);
            return index;
        };
        sources.pluginTree = [host](int index, const QString& request) {
            std::optional<QString> answer;
            OnGui([&] { answer = CallPlugin(*host, index, QStringLiteral("GetTree"), request); });
            return answer;
        };
    }
    Main::BuildFolderNodes(rows, rootFlag, serverRows, sources, into);
}

TreeItemList FolderTreeFeed::FilteredItems(const QString& filter) const
{
    return Main::FilteredFolderItems(m_folders, filter);
}

void FolderTreeFeed::FillTree(BusHandle tree, const QString& filter) const
{
    // The list's memory is kept for the next fill (one asked for while the
    // view answers takes fresh memory).
    TreeItemList items = std::exchange(m_handed, TreeItemList());
    Main::FilteredFolderItems(m_folders, filter, items);
    Hand(tree, items);
}

void FolderTreeFeed::Hand(BusHandle tree, TreeItemList& items) const
{
    // The view copies the items at once.
    DataStruct d = MakeCommand(u"SetTreeData");
    d.payload = &items;
    Bus::Send(tree, &d, nullptr);
    d.SetCommand(u"PasteControls");
    Bus::Send(tree, &d, nullptr);
    items.clear();
    m_handed.swap(items);
}

const FolderNode* FolderTreeFeed::FindNode(const DocumentKey& key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_folders[size_t(it->second)];
}

bool FolderTreeFeed::IsKnownNode(const DocumentKey& key) const { return m_index.count(key) != 0; }

FolderNode FolderTreeFeed::GetNode(const DocumentKey& key) const
{
    const FolderNode* node = FindNode(key);
    return node ? *node : FolderNode();
}

int FolderTreeFeed::GetFolderType(const DocumentKey& key) const
{
    const FolderNode* node = FindNode(key);
    return node ? Main::FolderTypeFromPath(node->path) : FolderKind::Documents;
}

int FolderTreeFeed::SelectNodeByPath(const QString& path) const
{
    int found = 0;
    for (const FolderNode& n : m_folders) {
        if (n.path != path) continue;
        DataStruct d = MakeCommand(u"SelectNodeById");
        d.key = n.key;
        Bus::Send(m_sources.tree, &d, nullptr);
        found = 1;
    }
    return found;
}

DocumentKey FolderTreeFeed::FindKeyByPath(const QString& path) const
{
    for (const FolderNode& n : m_folders)
        if (n.path == path) return n.key;
    return DocumentKey();
}

int FolderTreeFeed::GetGridId(const DocumentKey& key) const
{
    const FolderNode* node = FindNode(key);
    return node ? node->grid : 0;
}

void FolderTreeFeed::SetGridId(const DocumentKey& key, int grid)
{
    const auto it = m_index.find(key);
    if (it != m_index.end()) m_folders[size_t(it->second)].grid = grid;
}

std::optional<DocumentKey> FolderTreeFeed::RestoreTreeState() const
{
    DocumentKeyList keys = Main::TreeStateKeys(Main::LoadTreeState(m_sources.connectionId));
    if (keys.empty()) return std::nullopt;
    SendKeys(m_sources.tree, u"SetExpandedItems", keys);
    const DocumentKeyList selected = AskKeys(m_sources.tree, u"GetSelectedNodesId");
    if (selected.empty()) return std::nullopt;
    return selected.front();
}

void FolderTreeFeed::SaveTreeState() const
{
    bool answered = false;
    const DocumentKeyList expanded = AskKeys(m_sources.tree, u"GetExpandedItems", &answered);
    // A window whose tree never came up has nothing to say about this connection.
    if (!answered) return;
    Main::StoreTreeState(Main::TreeStateText(expanded));
}
