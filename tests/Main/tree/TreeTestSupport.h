#pragma once
// The connection window's side of the folder tree feed, without the window:
// a tree object that records what it is told, a session that answers
// "ReadTree" from memory, and a fixture that owns what a window would own
// and hands it to a FolderTreeFeed.
#include "Main/tree/FolderTreeFeed.h"
#include "Main/LocalDataStore.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include "Main/plugins/PluginHost.h"
#include "Main/tree/TreeState.h"
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <memory>

inline void PrintTo(const DocumentKey& k, std::ostream* os)
{
    *os << '(' << k.id << ", " << k.source << ", " << k.extra << ", " << k.id2 << ", " << k.source2 << ", " << k.extra2
        << ')';
}

// A key with every word given, for comparing all six.
inline DocumentKey Key(int id, int source = -1, int id2 = 0, int source2 = -1)
{
    DocumentKey k = ServerKey(id, source);
    k.id2 = id2;
    k.source2 = source2;
    return k;
}
inline bool SameWords(const DocumentKey& a, const DocumentKey& b)
{
    return !DocumentKeyLess()(a, b) && !DocumentKeyLess()(b, a);
}
#define EXPECT_KEY(actual, expected) EXPECT_PRED2(SameWords, actual, expected)

// The tree object of the left pane: answers the key questions from its
// fields and records everything else.
struct TreeObjectStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        commands << in->Command();
        auto* keys = static_cast<DocumentKeyList*>(in->payload);
        if (in->Is(u"GetExpandedItems") && keys)
            *keys = expanded;
        else if (in->Is(u"GetSelectedNodesId") && keys)
            *keys = selected;
        else if (in->Is(u"SetExpandedItems") && keys)
            expandedGiven = *keys;
        else if (in->Is(u"SelectNodesById") && keys)
            selectedGiven = *keys;
        else if (in->Is(u"SelectNodeById"))
            selectedOne.push_back(in->key);
        else if (in->Is(u"SetTreeData") && in->payload)
            items = *static_cast<const TreeItemList*>(in->payload);
        return 1;
    }
    QStringList commands;
    DocumentKeyList expanded, selected;            // what the tree answers
    DocumentKeyList expandedGiven, selectedGiven;  // what it was told
    DocumentKeyList selectedOne;
    TreeItemList items;
};

// A session that answers "ReadTree" with a given status and text.
struct SessionStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ReadTree")) return 0;
        values << in->value;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorsDuringRead << (cursor ? cursor->shape() : Qt::ArrowCursor);
        if (auto* text = static_cast<QString*>(in->payload)) *text = reply;
        DataStruct answer = *in;
        answer.value = status;
        if (out) *static_cast<DataStruct*>(out) = answer;
        return 1;
    }
    int status = 1;
    QString reply;
    QList<int> values;
    QList<Qt::CursorShape> cursorsDuringRead;
};

// What a connection window owns for its tree, and the feed it hands it to.
class FeedFixture : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        // Main's store keeps its values in memory across a new profile.
        Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, QString());
        treeHandle = HostBus::BusRegister(u"TreeObject", &tree);
        ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
        ModalSeam::ClearShown();
        sources.tree = treeHandle;
        sources.imageIndexByImage = &imagesByImage;
        sources.imageIndexByType = &imagesByType;
        sources.folderRights = &rights;
        sources.documentType = [this](int id) -> std::optional<DocumentTypeTraits> {
            const auto it = types.find(id);
            if (it == types.end()) return std::nullopt;
            return it->second;
        };
        sources.dropDocumentCache = [this] { ++cacheDrops; };
        sources.connectionId = QStringLiteral("conn-a");
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        plugins.reset();
        MainOnBus::TearDown();
    }

    // Loads copies of the test plug-in under these names (their index is
    // their place in name order).
    void LoadPlugins(const QStringList& names)
    {
        plugins = std::make_unique<PluginHost>();
        plugins->LoadAll(TestPluginProgram(names));
        sources.plugins = plugins.get();
    }
    // What a plug-in was asked about its tree ("GetRootMappedTree:1", "GetTree:MappedTree" …).
    QStringList PluginLog(int index) const
    {
        PluginDataStruct in;
        PluginDataStruct out;
        in.Prepare(QStringLiteral("GetLog"));
        out.Prepare(QString());
        plugins->Call(index, &in, &out);
        const XmlElement log(out.GetText());
        in.FreeBuffers();
        out.FreeBuffers();
        const XmlElement* entries = log.Find(QStringLiteral("log"));
        return entries && !entries->text.isEmpty() ? entries->text.split(u'|') : QStringList();
    }

    void Load()
    {
        feed.SetSources(sources);
        feed.LoadFolderTree();
    }
    const FolderNode& Node(const DocumentKey& key) const
    {
        static const FolderNode none;
        const FolderNode* node = feed.FindNode(key);
        EXPECT_NE(node, nullptr) << "no node " << key.id << "," << key.source;
        return node ? *node : none;
    }
    std::vector<int> ListedIds() const
    {
        std::vector<int> ids;
        for (const FolderNode& n : feed.Folders()) ids.push_back(n.key.id);
        return ids;
    }

    TreeObjectStandIn tree;
    BusHandle treeHandle = 0;
    std::map<int, int> imagesByImage;
    std::map<int, int> imagesByType;
    std::map<int, DocumentTypeTraits> types;
    FolderRights rights;
    std::unique_ptr<PluginHost> plugins;
    int cacheDrops = 0;
    FolderFeedSources sources;
    FolderTreeFeed feed;
};
