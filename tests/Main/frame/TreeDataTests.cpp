// "GetTreeData" through a logged-in window: the folders of its tree feed,
// its tree pictures, the expanded list emptied; "FillTree" refusing what it
// cannot feed.
#include "bus/TreeDataRequest.h"
#include "tests/Main/frame/FrameTestSupport.h"

using namespace FrameTest;

namespace {

class TreeDataTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        frame.reset();  // before the modules it holds views of go
        FrameOnBus::TearDown();
    }
    int Ask(TreeDataRequest* request)
    {
        DataStruct d = MakeCommand(u"GetTreeData");
        d.payload = request;
        DataStruct reply = d;
        reply.value = -99;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, &reply), 1);
        return reply.value;
    }
    std::unique_ptr<CChildFrame> frame;
};

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

}  // namespace

TEST_F(TreeDataTest, TheWindowHandsOutItsFoldersAndPictures)
{
    AnswerDialogs();
    frame = Open();
    ASSERT_TRUE(frame);
    const std::vector<FolderNode>& folders = frame->Tree().Feed().Folders();
    ASSERT_GT(folders.size(), 2u);
    ASSERT_FALSE(frame->Tree().TreeImages().isEmpty());

    TreeItemList items(3);  // stale content is replaced
    TreeDataRequest request;
    request.items = &items;
    request.expanded = {Key(1), Key(2)};
    EXPECT_EQ(Ask(&request), 1);
    ASSERT_EQ(items.size(), folders.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].key, folders[i].key);
        EXPECT_EQ(items[i].parent, folders[i].parent);
        EXPECT_EQ(items[i].name, folders[i].name);
        EXPECT_EQ(items[i].image, folders[i].image);
    }
    EXPECT_EQ(request.images, &frame->Tree().TreeImages());
    EXPECT_TRUE(request.expanded.empty());

    // Without a node list only the pictures are handed out.
    TreeDataRequest picturesOnly;
    EXPECT_EQ(Ask(&picturesOnly), 1);
    EXPECT_EQ(picturesOnly.items, nullptr);
    EXPECT_EQ(picturesOnly.images, &frame->Tree().TreeImages());

    // Without a record: 0.
    EXPECT_EQ(Ask(nullptr), 0);
}

TEST_F(TreeDataTest, FillTreeNeedsARecordAndAView)
{
    AnswerDialogs();
    frame = Open();
    ASSERT_TRUE(frame);
    FillTreeRequest noView;
    for (FillTreeRequest* request : {static_cast<FillTreeRequest*>(nullptr), &noView}) {
        SCOPED_TRACE(request ? "no view" : "no record");
        DataStruct d = MakeCommand(u"FillTree");
        d.payload = request;
        DataStruct reply = d;
        reply.value = -99;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, &reply), 1);
        EXPECT_EQ(reply.value, 0);
    }
}
