// The connection window with the Archive's list searched, sorted by price
// and on page 2, saved where QUOR_LISTS_SCREENSHOT names (tests/support/screenshot.sh runs
// it under a virtual X screen); skipped without it.
#include "tests/Main/lists/ListTestSupport.h"
#include "tests/support/ShotReport.h"
#include "bus/BusGlue.h"
#include <QLineEdit>
#include <QTest>

using namespace ListTesting;

namespace {

// Takes the window through selecting the folder, searching, sorting and paging, and waits for the
// list to load after each of them, so that no step acts on the rows of an earlier request.
TEST_F(ListTest, ScreenshotOfASearchedSortedListOnPageTwo)
{
    const QString out = qEnvironmentVariable("QUOR_LISTS_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_LISTS_SCREENSHOT names no file";
    frame = Open();
    ASSERT_TRUE(frame);
    frame->resize(1000, 640);
    frame->show();
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = kArchive;
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    // The tree acts on the selection after a timer, so the current list is asked for only once
    // that has run.
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));

    list->SearchBox()->edit->setText(QStringLiteral("item%"));
    list->SearchBox()->OnOK();
    ASSERT_TRUE(Loaded(list));
    SortList byPrice{{2, 1}};
    DataStruct sort = MakeCommand(u"UpdateColumnSort");
    sort.payload = &byPrice;
    HostBus::BusSend(Bus::FindWindowHandle(list), &sort, nullptr);
    ASSERT_TRUE(Loaded(list));
    list->Navigator()->SetPage(2);
    // SetPage moves the navigator without sending a command, so the list is told by hand to load
    // the page.
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->CurrentPage(), 2);

    // Leaves time for pending painting before the window is grabbed.
    QTest::qWait(300);
    ASSERT_TRUE(frame->grab().save(out));
    EXPECT_TRUE(ShotReport::WriteBeside(out, &*frame));
}

}  // namespace
