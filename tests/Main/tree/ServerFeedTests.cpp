// The feed against the fake server through the real Communicator: the root
// of the request by server version, the seed's folders with their links and
// rights, the server's row 0, a refused read, and plug-in trees grafted below
// their folders.
#include "Main/ErrorBox.h"
#include "tests/Main/tree/ServerFeedFixture.h"
#include <QPlainTextEdit>
#include <algorithm>

namespace {
using TestServer::ReplyPlan;

class ServerFeedTest : public ServerFeedFixture {};

TEST_F(ServerFeedTest, TheRootOfTheTreeFollowsTheServerVersion)
{
    LoadPlugins({QStringLiteral("MappedTree")});
    struct Case {
        int version;
        QStringList idLines;  // of the tree request
        int rootFlag;
    };
    const Case cases[] = {{102, {}, 0}, {103, {"1"}, 1}, {106, {"1"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        server.ClearLog();
        Connect(c.version);
        Load();
        ASSERT_EQ(TreeRequestIds(), QList<QStringList>({c.idLines}));
        EXPECT_KEY(Node(KeyOfName(QStringLiteral("Site"))).parent, Key(c.rootFlag));
        EXPECT_KEY(Node(KeyOfName(QStringLiteral("Settings"))).parent, Key(c.rootFlag));
        EXPECT_KEY(Node(KeyOfName(QStringLiteral("News"))).parent, Key(1)) << "a folder below Site";
        // The plug-in is told the same root, and its root row hangs there too.
        EXPECT_EQ(PluginLog(0).filter(QStringLiteral("GetRootMappedTree")).last(),
                  QStringLiteral("GetRootMappedTree:%1").arg(c.rootFlag));
        EXPECT_KEY(Node(Key(500, 0)).parent, Key(c.rootFlag));
    }
}

TEST_F(ServerFeedTest, TheSeedsFoldersComeWithTheirLinksRightsAndKinds)
{
    Connect(106);
    struct Case {
        const char* name;
        int id;
        int hasLinks;
        int rights;
        int kind;
    };
    // clang-format off
    const Case cases[] = {
        {"Site", 1, 0, 8208, 0},
        {"News", 2, 1, 16, 0},   // its type has links
        {"About", 3, 1, 0, 0},   // links of its own
        {"Recycle bin", 4, 0, 8192, -1},
        {"Settings", 1000, 0, 16, 5},
        {"Document types", 1010, 0, 16, 12},
        {"Images", 1011, 0, 0, 23},
        {"Statuses", 1015, 0, 0, 7},
    };
    // clang-format on
    // The document types as the window reads them: only what the feed needs.
    types[1002] = {QString(), QString()};
    types[1003] = {QStringLiteral("see_also"), QString()};
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKey key = KeyOfName(QLatin1String(c.name));
        EXPECT_KEY(key, Key(c.id));
        EXPECT_EQ(Node(key).hasLinks, c.hasLinks);
        EXPECT_EQ(rights[key], c.rights);
        EXPECT_EQ(feed.GetFolderType(key), c.kind);
    }
    EXPECT_EQ(Node(ServerKey(2)).grid, 30);
    EXPECT_EQ(Node(ServerKey(2)).path, QStringLiteral("site.news"));
    // Every folder reached the tree object, in list order.
    ASSERT_EQ(tree.items.size(), feed.Folders().size());
    for (size_t i = 0; i < tree.items.size(); ++i) EXPECT_KEY(tree.items[i].key, feed.Folders()[i].key);
}

TEST_F(ServerFeedTest, TheServersRowZeroIsNoFolder)
{
    Connect(103);
    server.EnqueueFor(QStringLiteral("readTreeXml"),
                      ReplyPlan::Data("<root><row><id>0</id><parent>0</parent><name>Top</name></row>"
                                      "<row><id>5</id><parent>0</parent><name>Five</name></row></root>"));
    Load();
    EXPECT_EQ(ListedIds(), std::vector<int>({5}));
    EXPECT_FALSE(feed.IsKnownNode(ServerKey(0)));
}

TEST_F(ServerFeedTest, ARefusedReadShowsTheServersTextAndKeepsTheTree)
{
    Connect(106);
    Load();
    const std::vector<int> before = ListedIds();
    ASSERT_FALSE(before.empty());
    const FolderRights rightsBefore = rights;
    QStringList shown;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        shown << r.kind << r.texts.join(u'|')
              << static_cast<QPlainTextEdit*>(ModalSeam::Control(r.dialog, CErrorBox::kDetailsId))->toPlainText();
        return int(IDOK);
    });
    server.EnqueueFor(QStringLiteral("readTreeXml"), ReplyPlan::Status(-2, QStringLiteral("tree is being rebuilt")));
    tree.commands.clear();
    Load();
    EXPECT_EQ(shown, QStringList({"IDD_MAIN_ERROR_EXTENDED", "error_folders_get", "tree is being rebuilt"}));
    EXPECT_EQ(ListedIds(), before);
    EXPECT_EQ(feed.GetFolderType(ServerKey(4)), -1) << "the nodes the view still shows answer as before";
    EXPECT_EQ(rights, rightsBefore);
    EXPECT_EQ(tree.commands, QStringList({"GetExpandedItems", "GetSelectedNodesId"})) << "the view is not fed";
}

// A folder mapped to a plug-in's tree, the plug-in's own root row, and the
// sub-tree the plug-in builds below each of them.
TEST_F(ServerFeedTest, PluginTreesAreGraftedBelowTheirFolders)
{
    LoadPlugins({QStringLiteral("Alpha"), QStringLiteral("MappedTree")});
    ASSERT_EQ(plugins->FindIndex(QStringLiteral("MappedTree")), 1);
    server.WithStore([](TestServer::ServerStore& s) {
        XmlElement& folders = s.Root().Child(QStringLiteral("folders"));
        folders.AddChild(XmlElement(
            QStringLiteral("<folder><id>50</id><parent>1</parent><name>Mail</name>"
                           "<plugin><tree><_name>MappedTree</_name><box>in</box></tree></plugin></folder>")));
        folders.AddChild(
            XmlElement(QStringLiteral("<folder><id>51</id><parent>50</parent><name>Drafts</name></folder>")));
    });
    Connect(106);
    Load();

    struct Case {
        const char* name;
        DocumentKey key;
        DocumentKey parent;
        int hasLinks;
    };
    // clang-format off
    const Case cases[] = {
        // The mapped folder keeps its place below Site; its server child hangs below it.
        {"Mail", Key(50, 1), Key(1), 0},
        {"Drafts", Key(51), Key(50, 1), 0},
        // The plug-in's root row, at the top.
        {"MappedTree root", Key(500, 1), Key(1), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_KEY(KeyOfName(QLatin1String(c.name)), c.key);
        EXPECT_KEY(Node(c.key).parent, c.parent);
    }
    // Below each: (id, index, 0, folder id, index + 1, 0).
    for (int folder : {50, 500}) {
        SCOPED_TRACE(folder);
        const FolderNode& inbox = Node(Key(1, 1, folder, 2));
        EXPECT_EQ(inbox.name, "Inbox");
        EXPECT_KEY(inbox.parent, Key(folder, 1));
        EXPECT_EQ(inbox.hasLinks, 0);
        EXPECT_EQ(inbox.image, 1);
        EXPECT_EQ(inbox.selectedImage, 0);
        const FolderNode& archive = Node(Key(2, 1, folder, 2));
        EXPECT_KEY(archive.parent, Key(1, 1, folder, 2));
        EXPECT_EQ(archive.hasLinks, 1);
    }
    // Grafted right after their folder, which the plug-in got with its settings.
    const std::vector<int> ids = ListedIds();
    const auto mail = std::find(ids.begin(), ids.end(), 50);
    ASSERT_NE(mail, ids.end());
    EXPECT_EQ(std::vector<int>(mail, mail + 3), std::vector<int>({50, 1, 2}));
    EXPECT_EQ(PluginLog(1).filter(QStringLiteral("GetTree")),
              QStringList({"GetTree:MappedTree", "GetTree:MappedTree"}));
    EXPECT_EQ(rights.count(ServerKey(50)), 1u) << "a tree plug-in's folder is still the server's for rights";
}

}  // namespace
