// The expanded folders the last connection window leaves behind: one comma
// list for the program, read back as server folder keys (also from the
// per-connection form earlier versions wrote), and exchanged with the tree
// object at layout and destruction.
#include "Main/LocalDataStore.h"
#include "Main/tree/TreeState.h"
#include "tests/Main/tree/TreeTestSupport.h"

namespace {

// Follows the saved tree state round its whole path: text in the local data store, folder keys
// made from that text, the tree object that is told to expand them, and the text written back from
// what the tree reports as expanded. Stored and Store reach the raw value directly, so a test can
// see exactly what a save wrote or plant a value no current save would write. The feed tests talk
// to the recording tree object of the base fixture, whose connection id is conn-a.
class TreeStateTest : public FeedFixture {
protected:
    static QString Stored() { return Main::LocalDataGetValue(LocalDataStore::kLocalData, kTreeStateKey); }
    static void Store(const QString& value)
    {
        Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, value);
    }
};

TEST_F(TreeStateTest, TheStateIsOneCommaListTheLastSaveDecides)
{
    Main::StoreTreeState(QStringLiteral("5,7"));
    EXPECT_EQ(Stored(), "5,7");
    // Written through at once: other programs reading the settings see it.
    EXPECT_TRUE(LocalDataStore::StoredText().contains(QStringLiteral("5,7")));
    // A plain list belongs to no connection, so each id, even the empty one, reads the same text.
    for (const char* connection : {"conn-a", "conn-b", ""}) {
        SCOPED_TRACE(connection);
        EXPECT_EQ(Main::LoadTreeState(QString::fromLatin1(connection)), "5,7");
    }

    Main::StoreTreeState(QStringLiteral("9"));
    EXPECT_EQ(Stored(), "9");
    // Saving an empty text overwrites the old list; it does not mean "keep what was there".
    Main::StoreTreeState(QString());
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "");
}

TEST_F(TreeStateTest, TheFormEarlierVersionsSavedIsReadUntilTheNextSave)
{
    // One stored text, the connection that reads it and the list expected back. Markup without a
    // matching entry, of another kind or cut off reads as an empty list, while text that is no
    // markup is returned as it is.
    struct Row {
        const char* label;
        const char* stored;
        const char* connection;
        const char* read;
    };
    // clang-format off
    const Row rows[] = {
        {"own entry",        "<treeState><connection id=\"conn-a\">5,7</connection>"
                             "<connection id=\"conn-b\">9</connection></treeState>", "conn-a", "5,7"},
        {"other's entry",    "<treeState><connection id=\"conn-a\">5,7</connection>"
                             "<connection id=\"conn-b\">9</connection></treeState>", "conn-b", "9"},
        {"no entry",         "<treeState><connection id=\"conn-a\">5,7</connection></treeState>", "conn-c", ""},
        {"empty form",       "<treeState/>",                                              "conn-a", ""},
        {"other markup",     "<config><connection id=\"conn-a\">5</connection></config>", "conn-a", ""},
        {"broken markup",    "<treeState><connection id=",                               "conn-a", ""},
        {"plain list",       "3,4",                                                      "conn-a", "3,4"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Store(QString::fromLatin1(r.stored));
        EXPECT_EQ(Main::LoadTreeState(QString::fromLatin1(r.connection)), QString::fromLatin1(r.read));
        // Loading must not convert the old form: the entries of other connections would be lost
        // with it.
        EXPECT_EQ(Stored(), QString::fromLatin1(r.stored)) << "reading changes nothing";
    }

    // The next save writes the plain list in its place.
    Store(QStringLiteral("<treeState><connection id=\"conn-a\">5,7</connection></treeState>"));
    // The save replaces the whole markup, not just the entry of one connection.
    Main::StoreTreeState(QStringLiteral("8"));
    EXPECT_EQ(Stored(), "8");
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "8");
}

TEST_F(TreeStateTest, IdsBecomeServerFolderKeysAndOnlyServerFoldersAreSaved)
{
    // The empty piece between the two commas gives no key and the blank before 8 is ignored, but x
    // is kept as id 0, so five pieces make four keys.
    const DocumentKeyList keys = Main::TreeStateKeys(QStringLiteral("5,,7, 8,x"));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_KEY(keys[0], Key(5));
    EXPECT_KEY(keys[1], Key(7));
    EXPECT_KEY(keys[2], Key(8));
    EXPECT_KEY(keys[3], Key(0));
    EXPECT_TRUE(Main::TreeStateKeys(QString()).empty());

    // Only keys with the default source -1 are written: the second has source 1 and the third
    // source 0, which leaves 5 and 7 in their given order.
    EXPECT_EQ(Main::TreeStateText({Key(5), Key(1, 1, 50, 2), Key(500, 0), Key(7)}), "5,7");
    EXPECT_EQ(Main::TreeStateText({}), "");
}

TEST_F(TreeStateTest, LayoutExpandsTheSavedFoldersAndReportsTheFirstSelected)
{
    feed.SetSources(sources);
    EXPECT_FALSE(feed.RestoreTreeState().has_value());
    EXPECT_TRUE(tree.commands.isEmpty()) << "nothing saved: nothing is sent";

    Main::StoreTreeState(QStringLiteral("5,7"));
    // The selection is in the opposite order to the saved list, so the result 7 can only come from
    // the tree's answer.
    tree.selected = {Key(7), Key(5)};
    const std::optional<DocumentKey> first = feed.RestoreTreeState();
    // The folders are expanded before the tree is asked for its selection.
    EXPECT_EQ(tree.commands, QStringList({"SetExpandedItems", "GetSelectedNodesId"}));
    ASSERT_EQ(tree.expandedGiven.size(), 2u);
    EXPECT_KEY(tree.expandedGiven[0], Key(5));
    EXPECT_KEY(tree.expandedGiven[1], Key(7));
    ASSERT_TRUE(first.has_value());
    EXPECT_KEY(*first, Key(7));

    // The list 5,7 is still saved, yet without a selection there is no key to return.
    tree.selected.clear();
    EXPECT_FALSE(feed.RestoreTreeState().has_value());

    // Saved by an earlier version for this connection.
    tree.commands.clear();
    tree.expandedGiven.clear();
    Store(
        QStringLiteral("<treeState><connection id=\"conn-b\">9</connection>"
                       "<connection id=\"conn-a\">3</connection></treeState>"));
    // The feed's connection is conn-a, so it takes 3 from the second entry and not 9 from the
    // first.
    feed.RestoreTreeState();
    ASSERT_EQ(tree.expandedGiven.size(), 1u);
    EXPECT_KEY(tree.expandedGiven[0], Key(3));
}

TEST_F(TreeStateTest, DestructionSavesTheExpandedServerFoldersUnlessThereIsNoTree)
{
    // The middle key has source 1 and is dropped; the other two keep the tree's order, giving
    // "1000,1".
    tree.expanded = {Key(1000), Key(1, 1, 50, 2), Key(1)};
    feed.SetSources(sources);
    feed.SaveTreeState();
    EXPECT_EQ(Stored(), "1000,1");

    tree.expanded.clear();
    feed.SaveTreeState();
    EXPECT_EQ(Stored(), "") << "nothing open: nothing to open next time";

    Main::StoreTreeState(QStringLiteral("4"));
    // An empty tree clears the saved list, but a missing one, handle 0, must leave it alone, so 4
    // survives.
    sources.tree = 0;  // the layout never made a tree
    feed.SetSources(sources);
    feed.SaveTreeState();
    EXPECT_EQ(Stored(), "4");
}

}  // namespace
