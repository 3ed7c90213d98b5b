// The expanded folders a connection window leaves behind: kept for each
// connection apart, read back as server folder keys, and exchanged with the
// tree object at layout and destruction.
#include "Main/LocalDataStore.h"
#include "Main/tree/TreeState.h"
#include "tests/Main/tree/TreeTestSupport.h"

namespace {

class TreeStateTest : public FeedFixture {};

TEST_F(TreeStateTest, EachConnectionKeepsItsOwnFolders)
{
    Main::StoreTreeState(QStringLiteral("conn-a"), QStringLiteral("5,7"));
    Main::StoreTreeState(QStringLiteral("conn-b"), QStringLiteral("9"));
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "5,7");
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-b")), "9");
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-c")), "");

    Main::StoreTreeState(QStringLiteral("conn-a"), QStringLiteral("8"));
    Main::StoreTreeState(QStringLiteral("conn-b"), QString());
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "8");
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-b")), "");
    // Written through at once, as the store keeps everything.
    EXPECT_TRUE(LocalDataStore::StoredText().contains(QStringLiteral("conn-a")));
    EXPECT_FALSE(LocalDataStore::StoredText().contains(QStringLiteral("conn-b")));
}

TEST_F(TreeStateTest, TheListOlderProgramsSharedByAllServersOpensNothing)
{
    Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, QStringLiteral("5,7"));
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "");
    Main::StoreTreeState(QStringLiteral("conn-a"), QStringLiteral("3"));
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "3");
}

TEST_F(TreeStateTest, IdsBecomeServerFolderKeysAndOnlyServerFoldersAreSaved)
{
    const DocumentKeyList keys = Main::TreeStateKeys(QStringLiteral("5,,7, 8,x"));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_KEY(keys[0], Key(5));
    EXPECT_KEY(keys[1], Key(7));
    EXPECT_KEY(keys[2], Key(8));
    EXPECT_KEY(keys[3], Key(0));
    EXPECT_TRUE(Main::TreeStateKeys(QString()).empty());

    EXPECT_EQ(Main::TreeStateText({Key(5), Key(1, 1, 50, 2), Key(500, 0), Key(7)}), "5,7");
    EXPECT_EQ(Main::TreeStateText({}), "");
}

TEST_F(TreeStateTest, LayoutExpandsTheSavedFoldersAndReportsTheFirstSelected)
{
    feed.SetSources(sources);
    EXPECT_FALSE(feed.RestoreTreeState().has_value());
    EXPECT_TRUE(tree.commands.isEmpty()) << "nothing saved: nothing is sent";

    Main::StoreTreeState(QStringLiteral("conn-a"), QStringLiteral("5,7"));
    Main::StoreTreeState(QStringLiteral("conn-b"), QStringLiteral("9"));
    tree.selected = {Key(7), Key(5)};
    const std::optional<DocumentKey> first = feed.RestoreTreeState();
    EXPECT_EQ(tree.commands, QStringList({"SetExpandedItems", "GetSelectedNodesId"}));
    ASSERT_EQ(tree.expandedGiven.size(), 2u);
    EXPECT_KEY(tree.expandedGiven[0], Key(5));
    EXPECT_KEY(tree.expandedGiven[1], Key(7));
    ASSERT_TRUE(first.has_value());
    EXPECT_KEY(*first, Key(7));

    tree.selected.clear();
    EXPECT_FALSE(feed.RestoreTreeState().has_value());
}

TEST_F(TreeStateTest, DestructionSavesTheExpandedServerFoldersUnlessThereIsNoTree)
{
    tree.expanded = {Key(1000), Key(1, 1, 50, 2), Key(1)};
    feed.SetSources(sources);
    feed.SaveTreeState();
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "1000,1");

    tree.expanded.clear();
    feed.SaveTreeState();
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "") << "nothing open: nothing to open next time";

    Main::StoreTreeState(QStringLiteral("conn-a"), QStringLiteral("4"));
    sources.tree = 0;  // the layout never made a tree
    feed.SetSources(sources);
    feed.SaveTreeState();
    EXPECT_EQ(Main::LoadTreeState(QStringLiteral("conn-a")), "4");
}

}  // namespace
