// The splitters of a connection window: the preview's height, taken from
// where the user left it or the stored value, the collapsed bar, and the
// lower pane's view replaced in place.
#include "Main/LocalDataStore.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/frame/Splitters.h"

namespace {

class RightSplitterTest : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        Main::LocalDataSetValue(LocalDataStore::kLocalData, QStringLiteral("PreviewHeight"), QString());
    }
    // A splitter of that height with an upper and an empty lower pane.
    std::unique_ptr<CRightSplitter> Make(int height)
    {
        auto s = std::make_unique<CRightSplitter>();
        s->addWidget(new QWidget);
        s->addWidget(new CEmptyView);
        s->resize(400, height);
        return s;
    }
};

TEST_F(RightSplitterTest, ThePreviewTakesTheStoredHeightWhenItIsUsableElseHalf)
{
    struct Case {
        const char* stored;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"", 300},     // the first window ever: half of 600
        {"16", 300},   // too small to be a preview
        {"17", 17},
        {"250", 250},
        {"600", 300},  // not below the splitter's height
        {"abc", 300},
    };
    // clang-format on
    for (const Case& c : cases) {
        Main::LocalDataSetValue(LocalDataStore::kLocalData, QStringLiteral("PreviewHeight"),
                                QString::fromLatin1(c.stored));
        auto s = Make(600);
        EXPECT_FALSE(s->ShowPreview(true)) << c.stored;
        EXPECT_EQ(s->PreviewHeight(), c.expected) << c.stored;
        EXPECT_EQ(s->sizes().value(1), c.expected) << c.stored;
        s.reset();
    }
}

TEST_F(RightSplitterTest, ACollapsedPreviewLeavesAThinBarThatCannotBeDragged)
{
    auto s = Make(600);
    s->ShowPreview(true);
    EXPECT_TRUE(s->handle(1)->isEnabled());
    EXPECT_EQ(s->handleWidth(), 5);
    EXPECT_TRUE(s->ShowPreview(false));
    EXPECT_TRUE(s->PreviewHidden());
    EXPECT_EQ(s->sizes().value(1), 0);
    EXPECT_EQ(s->handleWidth(), 1);
    EXPECT_FALSE(s->handle(1)->isEnabled());
    EXPECT_EQ(s->PreviewHeight(), 300) << "collapsing keeps the height to come back to";
    EXPECT_FALSE(s->ShowPreview(true));
    EXPECT_EQ(s->sizes().value(1), 300);
}

TEST_F(RightSplitterTest, ShowingBeforeTheSplitterHasAHeightDoesNothing)
{
    auto s = Make(0);
    s->resize(400, 0);
    EXPECT_FALSE(s->ShowPreview(true));
    EXPECT_EQ(s->PreviewHeight(), 0);
}

// A window is laid out with its preview collapsed, often before it has its
// final height: that must not replace the height the user chose earlier.
TEST_F(RightSplitterTest, CollapsingSettlesNoHeightSoTheStoredOneSurvives)
{
    Main::LocalDataSetValue(LocalDataStore::kLocalData, QStringLiteral("PreviewHeight"), QStringLiteral("500"));
    auto s = Make(480);
    EXPECT_TRUE(s->ShowPreview(false));
    s.reset();
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, QStringLiteral("PreviewHeight")),
              QStringLiteral("500"));

    // Not yet given a size: the stored height is taken as it is.
    s = std::make_unique<CRightSplitter>();
    s->addWidget(new QWidget);
    s->addWidget(new CEmptyView);
    EXPECT_FALSE(s->ShowPreview(true));
    EXPECT_EQ(s->PreviewHeight(), 500);
}

TEST_F(RightSplitterTest, TheHeightTheUserLeavesIsStoredWhenTheWindowGoes)
{
    auto s = Make(600);
    s->ShowPreview(true);
    s->setSizes({415, 180});
    s->RecalcLayout();
    EXPECT_EQ(s->PreviewHeight(), 180);
    s.reset();
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, QStringLiteral("PreviewHeight")),
              QStringLiteral("180"));
}

TEST_F(RightSplitterTest, TheLowerViewIsReplacedOnlyByAnotherKind)
{
    auto s = Make(600);
    s->ShowPreview(true);
    QWidget* before = s->LowerView();
    int made = 0;
    auto empty = [&](QWidget* parent) {
        ++made;
        return new CEmptyView(parent);
    };
    EXPECT_FALSE(s->ReplaceLowerView("CEmptyView", empty));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(s->LowerView(), before);
    auto label = [&](QWidget* parent) {
        ++made;
        return new QLabel(parent);
    };
    EXPECT_TRUE(s->ReplaceLowerView("QLabel", label));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(s->LowerView()->inherits("QLabel"));
    EXPECT_EQ(s->sizes().value(1), 300) << "the new view keeps the height";
    auto noLower = std::make_unique<CRightSplitter>();
    noLower->addWidget(new QWidget);
    EXPECT_FALSE(noLower->ReplaceLowerView("QLabel", label));
}

}  // namespace
