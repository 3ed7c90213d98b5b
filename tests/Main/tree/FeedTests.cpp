// The feed over rows a session stand-in answers: how a row becomes a node,
// where its roles, picture and links come from, the filter of FillTree, the
// look-ups, and what the tree object hears around a feed.
#include "tests/Main/tree/TreeTestSupport.h"

namespace {

class FeedTest : public FeedFixture {
protected:
    void SetUp() override
    {
        FeedFixture::SetUp();
        sessionHandle = HostBus::BusRegister(u"Session", &session);
        sources.session = sessionHandle;
        sources.serverVersion = 106;
    }
    // Rows given as the inner text of the reply's "root".
    void LoadRows(const QString& rows)
    {
        session.reply = QStringLiteral("<root>") + rows + QStringLiteral("</root>");
        Load();
    }

    SessionStandIn session;
    BusHandle sessionHandle = 0;
};

TEST_F(FeedTest, ARowsFieldsBecomeTheNode)
{
    LoadRows(QStringLiteral(
        "<row><id>7</id><parent>0</parent><name>Reports</name><grid>31</grid><type>4</type><path>site.reports</path>"
        "<$links> \t see_also\n\n</$links><defaultsubtype>9</defaultsubtype><subtypes> 3,,5, </subtypes>"
        "<access>8208</access><image>0</image></row>"
        "<row><id>8</id><parent>7</parent><name>Old</name><$links>\rback\r</$links><subtypes> \r\n</subtypes></row>"));
    const FolderNode& n = Node(ServerKey(7));
    EXPECT_KEY(n.key, Key(7));
    EXPECT_KEY(n.parent, Key(1)) << "a server of version 106 hangs its top folders below root 1";
    EXPECT_EQ(n.name, "Reports");
    EXPECT_EQ(n.grid, 31);
    EXPECT_EQ(n.type, 4);
    EXPECT_EQ(n.path, "site.reports");
    EXPECT_EQ(n.links, "see_also");
    EXPECT_EQ(n.hasLinks, 1);
    EXPECT_EQ(n.defaultSubtype, 9);
    EXPECT_EQ(n.subtypes, QList<int>({3, 0, 5, 0}));  // every piece counts, an empty one as 0
    EXPECT_EQ(n.pluginSettings.name, "_plugin");
    EXPECT_EQ(rights[ServerKey(7)], 8208);

    const FolderNode& old = Node(ServerKey(8));
    EXPECT_KEY(old.parent, Key(7));
    EXPECT_EQ(old.links, "\rback\r") << "carriage returns are not trimmed from links";
    EXPECT_TRUE(old.subtypes.isEmpty()) << "blank subtypes give no list";
    EXPECT_EQ(rights[ServerKey(8)], 0) << "a row without access still replaces the folder's rights";
    EXPECT_EQ(feed.GetFolderType(ServerKey(7)), 0);
}

TEST_F(FeedTest, ThePictureComesFromTheTypeBelowImageTwoElseFromTheImage)
{
    imagesByType = {{4, 40}, {5, 50}};
    imagesByImage = {{2, 20}, {6, 60}};
    struct Case {
        int id, type, image, picture;
    };
    const Case cases[] = {
        {1, 4, 0, 40}, {2, 5, 1, 50}, {3, 4, 2, 20}, {4, 4, 6, 60}, {5, 4, 7, 0}, {6, 9, 0, 0},
    };
    QString rows;
    for (const Case& c : cases)
        rows +=
            QStringLiteral("<row><id>%1</id><type>%2</type><image>%3</image></row>").arg(c.id).arg(c.type).arg(c.image);
    LoadRows(rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Node(ServerKey(c.id)).image, c.picture);
        EXPECT_EQ(Node(ServerKey(c.id)).selectedImage, c.picture);
    }
}

TEST_F(FeedTest, LinksComeFromTheRowOrElseFromItsType)
{
    types[1] = {QStringLiteral("  \n"), QString()};
    types[2] = {QStringLiteral("see_also"), QString()};
    struct Case {
        int id, type;
        const char* links;
        int hasLinks;
    };
    // clang-format off
    const Case cases[] = {
        {1, 1, "", 0},     // blank type links
        {2, 2, "", 1},     // the type's links
        {3, 3, "", 0},     // unknown type
        {4, 3, "own", 1},  // the folder's own
        {5, 1, " \t", 0},  // blank own links
    };
    // clang-format on
    QString rows;
    for (const Case& c : cases)
        rows += QStringLiteral("<row><id>%1</id><type>%2</type><$links>%3</$links></row>")
                    .arg(c.id)
                    .arg(c.type)
                    .arg(QLatin1String(c.links));
    LoadRows(rows);
    for (const Case& c : cases) EXPECT_EQ(Node(ServerKey(c.id)).hasLinks, c.hasLinks) << c.id;
}

// Roles the row names a plug-in for stay; the others come from the row's type.
TEST_F(FeedTest, RolesWithoutAPluginNameComeFromTheType)
{
    types[3] = {QString(), QStringLiteral("<_plugin><view><_name>TypeView</_name></view><grid><_name>TypeGrid</_name>"
                                          "<columns>4</columns></grid></_plugin>")};
    const auto roleName = [](const FolderNode& n, const char* role) {
        const XmlElement* r = n.pluginSettings.Find(QLatin1String(role));
        return r ? r->ChildText(u"_name", QStringLiteral("<none>")) : QStringLiteral("<none>");
    };
    LoadRows(QStringLiteral(
        // Roles as child elements.
        "<row><id>1</id><type>3</type><plugin><view><_name>RowView</_name></view>"
        "<grid><_name></_name><columns>9</columns></grid><edit><_name>RowEdit</_name></edit></plugin></row>"
        // Roles as an XML text.
        "<row><id>2</id><type>3</type><plugin>&lt;x&gt;&lt;grid&gt;&lt;_name&gt;TextGrid&lt;/_name&gt;"
        "&lt;/grid&gt;&lt;/x&gt;</plugin></row>"
        // A text that is no XML: every role from the type.
        "<row><id>3</id><type>3</type><plugin>not xml</plugin></row>"
        // No type either: no roles at all.
        "<row><id>4</id><type>8</type><plugin><grid><columns>2</columns></grid></plugin></row>"));

    const FolderNode& one = Node(ServerKey(1));
    EXPECT_EQ(roleName(one, "view"), "RowView");
    EXPECT_EQ(roleName(one, "edit"), "RowEdit");
    EXPECT_EQ(roleName(one, "grid"), "TypeGrid");
    EXPECT_EQ(one.pluginSettings.Find(QStringLiteral("grid"))->Find(QStringLiteral("columns"))->text, "4")
        << "the type's whole role replaces the row's";
    EXPECT_EQ(roleName(one, "tree"), "<none>");

    const FolderNode& two = Node(ServerKey(2));
    EXPECT_EQ(two.pluginSettings.name, "_plugin");
    EXPECT_EQ(roleName(two, "grid"), "TextGrid");
    EXPECT_EQ(roleName(two, "view"), "TypeView");

    const FolderNode& three = Node(ServerKey(3));
    EXPECT_EQ(roleName(three, "view"), "TypeView");
    EXPECT_EQ(roleName(three, "grid"), "TypeGrid");

    EXPECT_EQ(Node(ServerKey(4)).pluginSettings.ChildCount(), 0);
    // No plug-in is loaded: every folder stays a server folder and has rights.
    for (int id : {1, 2, 3, 4}) EXPECT_EQ(rights.count(ServerKey(id)), 1u) << id;
}

TEST_F(FeedTest, AFolderShownByAViewPluginGetsNoRightsFromTheTree)
{
    LoadPlugins({QStringLiteral("Alpha")});
    rights[ServerKey(1)] = 77;  // from the user's own list
    LoadRows(
        QStringLiteral("<row><id>1</id><access>16</access><plugin><view><_name>Alpha</_name></view></plugin></row>"
                       "<row><id>2</id><access>16</access><plugin><view><_name>Nobody</_name></view></plugin></row>"));
    EXPECT_EQ(rights[ServerKey(1)], 77);
    EXPECT_EQ(rights[ServerKey(2)], 16) << "a view no plug-in answers to is no view";
    EXPECT_KEY(Node(ServerKey(1)).key, Key(1)) << "a view plug-in does not make the folder the plug-in's";
}

TEST_F(FeedTest, TheServersRowZeroIsNoFolderAndTheLaterOfTwoKeysIsIndexed)
{
    LoadRows(
        QStringLiteral("<row><id>0</id><name>Top</name><access>5</access></row>"
                       "<row><id>4</id><name>First</name></row>"
                       "<other><id>6</id></other>"
                       "<row><id>4</id><name>Second</name></row>"));
    EXPECT_EQ(ListedIds(), std::vector<int>({4, 4}));
    EXPECT_FALSE(feed.IsKnownNode(ServerKey(0)));
    EXPECT_EQ(feed.GetNode(ServerKey(4)).name, "Second");
    EXPECT_EQ(tree.items.size(), 2u) << "both reach the view";
}

struct FilterCase {
    const char* filter;
    std::vector<const char*> paths;
};

TEST_F(FeedTest, TheFilterTakesWholePathsAndPathsBelowAPrefix)
{
    const char* const paths[] = {"settings", "settings.types", "settings.types.article", "settingsX", "settings.typesX",
                                 "site",     "trashcan",       "settings.trashcan"};
    QString rows;
    int id = 1;
    for (const char* p : paths)
        rows += QStringLiteral("<row><id>%1</id><path>%2</path></row>").arg(id++).arg(QLatin1String(p));
    LoadRows(rows);

    // clang-format off
    const FilterCase cases[] = {
        {"", {"settings", "settings.types", "settings.types.article", "settingsX", "settings.typesX", "site", "trashcan",
              "settings.trashcan"}},
        {"settings.*, settings.types.$",
         {"settings", "settings.types", "settings.types.article", "settings.typesX", "settings.trashcan"}},
        {"settings.types.$", {"settings.types"}},
        {"settings.types.*", {"settings.types", "settings.types.article"}},
        {" trashcan\r\n,\tsettings.trashcan ", {"trashcan", "settings.trashcan"}},
        {"site,site", {"site"}},
        {"*,$, ,x", {}},  // pieces whose exact text is empty are dropped
        {"setting", {}},
    };
    // clang-format on
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        tree.items.clear();
        tree.commands.clear();
        feed.FillTree(treeHandle, QLatin1String(c.filter));
        EXPECT_EQ(tree.commands, QStringList({"SetTreeData", "PasteControls"}));
        QStringList shown;
        for (const TreeItem& item : tree.items) shown << feed.GetNode(item.key).path;
        QStringList expected;
        for (const char* p : c.paths) expected << QLatin1String(p);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(FeedTest, NodesAreFoundByKeyAndByPath)
{
    LoadRows(
        QStringLiteral("<row><id>1</id><path>settings.types</path><grid>5</grid></row>"
                       "<row><id>2</id><path>trashcan</path></row>"
                       "<row><id>3</id><path>settings.types</path></row>"));
    EXPECT_EQ(feed.GetFolderType(ServerKey(1)), 12);
    EXPECT_EQ(feed.GetFolderType(ServerKey(2)), -1);
    EXPECT_EQ(feed.GetFolderType(ServerKey(9)), 0);
    EXPECT_EQ(feed.GetFolderType(Key(1, -1, 4, 2)), 0) << "the index tells keys apart by all six words";

    EXPECT_EQ(feed.GetNode(ServerKey(9)).path, "");
    EXPECT_TRUE(feed.GetNode(ServerKey(9)).key.IsEmpty());
    EXPECT_KEY(feed.FindKeyByPath(QStringLiteral("settings.types")), Key(1));
    EXPECT_TRUE(feed.FindKeyByPath(QStringLiteral("settings")).IsEmpty());

    EXPECT_EQ(feed.SelectNodeByPath(QStringLiteral("settings.types")), 1);
    ASSERT_EQ(tree.selectedOne.size(), 2u);
    EXPECT_KEY(tree.selectedOne[0], Key(1));
    EXPECT_KEY(tree.selectedOne[1], Key(3));
    EXPECT_EQ(feed.SelectNodeByPath(QStringLiteral("settings.trashcan")), 0);
    EXPECT_EQ(tree.selectedOne.size(), 2u);

    EXPECT_EQ(feed.GetGridId(ServerKey(1)), 5);
    feed.SetGridId(ServerKey(1), 8);
    feed.SetGridId(ServerKey(9), 8);
    EXPECT_EQ(feed.GetGridId(ServerKey(1)), 8);
    EXPECT_EQ(feed.GetGridId(ServerKey(9)), 0);
}

TEST_F(FeedTest, TheTreeKeepsWhatWasOpenAndSelectedAcrossAFeed)
{
    tree.expanded = {Key(1), Key(2)};
    tree.selected = {Key(3)};
    LoadRows(
        QStringLiteral("<row><id>1</id></row><row><id>2</id><parent>1</parent></row>"
                       "<row><id>3</id><parent>2</parent></row>"));
    EXPECT_EQ(tree.commands, QStringList({"GetExpandedItems", "GetSelectedNodesId", "SetTreeData", "PasteControls",
                                          "SetExpandedItems", "SelectNodesById"}));
    EXPECT_TRUE(KeyListsEqual(tree.expandedGiven, tree.expanded));
    EXPECT_TRUE(KeyListsEqual(tree.selectedGiven, tree.selected));
    EXPECT_EQ(cacheDrops, 1);
    EXPECT_EQ(session.values, QList<int>({1}));
}

TEST_F(FeedTest, TheWaitCursorShowsWhileTheTreeIsReadButNotOverTheErrorBox)
{
    std::vector<bool> busyAtBox;
    ModalSeam::SetResponder([&](ModalRequest&) {
        busyAtBox.push_back(QGuiApplication::overrideCursor() != nullptr);
        return int(IDOK);
    });
    LoadRows(QStringLiteral("<row><id>1</id></row>"));
    session.status = -2;
    session.reply = QStringLiteral("no tree today");
    Load();
    EXPECT_EQ(session.cursorsDuringRead, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(busyAtBox, std::vector<bool>({false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ListedIds(), std::vector<int>({1}));
}

// Each feed builds into the memory of the list before the last one: what a
// feed finds is its own rows only, whether the tree shrank or grew.
TEST_F(FeedTest, EachFeedHoldsItsOwnRowsOnly)
{
    struct Feed {
        int from, to;  // ids of the rows
    };
    const Feed feeds[] = {{1, 40}, {30, 35}, {1, 2}, {100, 400}, {5, 6}};
    for (const Feed& f : feeds) {
        SCOPED_TRACE(f.from);
        QString rows;
        std::vector<int> ids;
        for (int id = f.from; id <= f.to; ++id) {
            rows += QStringLiteral("<row><id>%1</id><name>n%1</name><grid>%1</grid></row>").arg(id);
            ids.push_back(id);
        }
        LoadRows(rows);
        EXPECT_EQ(ListedIds(), ids);
        ASSERT_EQ(tree.items.size(), ids.size());
        EXPECT_EQ(tree.items.back().name, QStringLiteral("n%1").arg(f.to));
        for (const int id : {1, 2, 5, 6, 30, 35, 40, 100, 400}) {
            const bool listed = id >= f.from && id <= f.to;
            EXPECT_EQ(feed.IsKnownNode(ServerKey(id)), listed) << id;
            EXPECT_EQ(feed.GetGridId(ServerKey(id)), listed ? id : 0) << id;
        }
        feed.SetGridId(ServerKey(f.from), -1);  // changed in this list only
    }
}

TEST_F(FeedTest, WithoutASessionTheListEmptiesAndNothingIsAsked)
{
    LoadRows(QStringLiteral("<row><id>1</id></row>"));
    ASSERT_EQ(feed.Folders().size(), 1u);
    tree.commands.clear();
    sources.session = 0;
    Load();
    EXPECT_TRUE(feed.Folders().empty());
    EXPECT_FALSE(feed.IsKnownNode(ServerKey(1)));
    EXPECT_EQ(session.values.size(), 1);
    EXPECT_EQ(tree.commands, QStringList({"GetExpandedItems", "GetSelectedNodesId"})) << "the view is not fed";
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

}  // namespace
