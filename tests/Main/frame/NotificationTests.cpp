// A right click on a list's column header in a logged-in window: the
// folder's grid templates to choose from when it has some, else (or with
// Ctrl held, or when the server gives no list) the column choice of the
// selected folder's template; the list is refreshed only after an OK.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/HeldKeys.h"
#include "Main/lists/GridColumns.h"
#include "bus/BusGlue.h"

using namespace FrameTest;

namespace {

// Stands for the list that reports the click: it hears the "Refresh".
class Sender : public QObject, public CCatcher {
public:
    Sender() { handle = Bus::RegisterWindow(this, this); }
    ~Sender() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Refresh")) ++refreshes;
        return 1;
    }
    BusHandle handle = 0;
    int refreshes = 0;
};

class HeaderClickTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        ModalSeam::SetResponder({});
        frame.reset();
        FrameOnBus::TearDown();
    }
    void Select(int folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(folder);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        Settle();
    }
    // Until the shown list has its rows.
    void Settle()
    {
        auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(
            WaitFor([&] { return !list->Loading() && list->RunningWorkers() == 0 && !list->HasPendingRequest(); }));
        QCoreApplication::processEvents();
    }
    // The header click as the list forwards it; the column choice answered
    // with press, its grid noted.
    void Click(int folder, BusHandle from, int press)
    {
        ModalSeam::SetResponder([this, press](ModalRequest& r) {
            if (auto* d = qobject_cast<GridColumns*>(r.dialog)) {
                columnGrids << d->grid.id;
                return ModalSeam::PressButton(r.dialog, press);
            }
            return int(IDOK);
        });
        DataStruct d = MakeCommand(u"NotifyRClickHeader");
        d.handle = from;
        d.value = folder;
        d.value2 = -1;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    // Reads of the News list (the preview below it lists other folders).
    int ListReads() const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log())
            n += r.Action() == u"readGridXml" && r.Value(QStringLiteral("id")) == u"2";
        return n;
    }

    std::unique_ptr<CChildFrame> frame;
    QList<int> columnGrids;
};

struct Choice {
    BusHandle session = 0;
    int folder = 0, current = 0, version = 0;
    int runs = 0;
};

TEST_F(HeaderClickTest, AFolderWithTemplatesOffersThemAndRefreshesTheSenderOnlyAfterOk)
{
    Select(2);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Choice seen;
        frame->Notifications().SetTemplateChoice(
            [&seen, ok](BusHandle session, int folder, int current, int version, QWidget*) {
                seen = {session, folder, current, version, seen.runs + 1};
                return ok;
            });
        Sender sender;
        server.ClearLog();
        Click(2, sender.handle, IDOK);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.session, frame->Session().Handle());
        EXPECT_EQ(seen.folder, 2);
        EXPECT_EQ(seen.current, 30);  // the server's current template of News
        EXPECT_EQ(seen.version, frame->Session().ServerVersion());
        EXPECT_EQ(sender.refreshes, ok ? 1 : 0);
        EXPECT_TRUE(columnGrids.isEmpty());
        EXPECT_EQ(Actions(), QStringList{QStringLiteral("readGridList")});
    }
}

TEST_F(HeaderClickTest, CtrlNoTemplatesOrARefusedListOpenTheColumnChoiceOfTheSelectedFolder)
{
    Select(2);
    auto* list = frame->Panes().CurrentList();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));

    struct Case {
        const char* name;
        int folder;
        bool ctrl;
        bool refuseList;
        int press;
        bool refreshed;
    };
    // clang-format off
    const Case cases[] = {
        {"ctrl held, OK",            2, true,  false, IDOK,     true},
        {"ctrl held, cancel",        2, true,  false, IDCANCEL, false},
        {"no templates, OK",         3, false, false, IDOK,     true},
        {"list refused, OK",         2, false, true,  IDOK,     true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int choices = 0;
        frame->Notifications().SetTemplateChoice([&choices](BusHandle, int, int, int, QWidget*) {
            ++choices;
            return true;
        });
        Main::SetHeldModifiers([c] { return c.ctrl ? Qt::ControlModifier : Qt::NoModifier; });
        if (c.refuseList)
            server.EnqueueFor(QStringLiteral("readGridList"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
        columnGrids.clear();
        Sender sender;
        server.ClearLog();
        Click(c.folder, sender.handle, c.press);
        EXPECT_EQ(choices, 0);
        // The column choice is of the template the selected folder shows.
        EXPECT_EQ(columnGrids, QList<int>{30});
        // An OK refreshes the window's focused list, not the sender.
        EXPECT_EQ(sender.refreshes, 0);
        Settle();
        EXPECT_EQ(ListReads(), c.refreshed ? 1 : 0);
    }
}

}  // namespace
