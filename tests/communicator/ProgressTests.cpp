// The connection progress window driven from the GUI thread: show and hide
// requests, the cycling bar, the watchdog, large transfers with their
// percentage, the parent's progress notifications and cancelling.
#include "tests/communicator/CommFixture.h"
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

class ProgressTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ConnectionProgress::Intervals iv;
        iv.poll = std::chrono::milliseconds(20);
        iv.cycle = std::chrono::milliseconds(30);
        iv.watchdog = std::chrono::milliseconds(200);
        iv.sync = std::chrono::milliseconds(10);
        ConnectionProgress::SetIntervals(iv);
    }
    void TearDown() override
    {
        app.reset();
        ConnectionProgress::SetIntervals(ConnectionProgress::Intervals());
        AppTest::TearDown();
    }
    void Command(const char16_t* name)
    {
        DataStruct in = MakeCommand(name);
        EXPECT_EQ(HostBus::BusSend(app->moduleHandle, &in, nullptr), 1);
    }
    CConnectionProgressDialog* Window() { return app->Progress().Dialog(); }

    static QByteArray Random(int n)
    {
        QByteArray bytes(n, '\0');
        for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }
    static void PressCtrlBreak()
    {
        QWidget target;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier);
        QCoreApplication::sendEvent(&target, &press);
    }
};

TEST_F(ProgressTest, AShowRequestOpensACyclingWindowThatClosesItselfWithoutNews)
{
    // Timed from the request: the window's own opening may be seen late on a
    // loaded machine, and then its life would look shorter than it was.
    QElapsedTimer open;
    open.start();
    Command(u"ShowConnectionProgress");
    EXPECT_TRUE(app->Progress().ShowRequested());
    EXPECT_EQ(Window(), nullptr) << "the window opens on the GUI timer, not at once";
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));

    CConnectionProgressDialog* w = Window();
    EXPECT_TRUE(app->Progress().Showing());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), "IDD_COMMUNICATOR_CONNECTION_PROGRESS");
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint) << "no caption";
    EXPECT_EQ(XWin::Text(w->GetDlgItem(CConnectionProgressDialog::IDC_PROGRESS_TEXT)), "sending_data_please_wait");
    EXPECT_NE(w->Item<QPushButton>(IDCANCEL), nullptr);
    ASSERT_NE(w->Bar(), nullptr);
    EXPECT_EQ(w->Bar()->maximum(), 20);
    EXPECT_TRUE(w->Cycling());

    // The bar steps 1, 2, … 20, 1, …
    QList<int> values;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!Window()) return true;
            const int v = Window()->Bar()->value();
            if (values.isEmpty() || values.last() != v) values << v;
            return false;
        },
        5000));
    ASSERT_GE(values.size(), 3);
    // A loaded machine may run two of the bar's ticks before the test looks:
    // each look finds it a step or two further, never back.
    for (int i = 1; i < values.size(); ++i) {
        EXPECT_TRUE(values[i] >= 1 && values[i] <= 20) << values[i];
        const int step = (values[i] - values[i - 1] + 20) % 20;
        EXPECT_TRUE(step >= 1 && step <= 3) << values[i - 1] << " -> " << values[i];
    }

    // A fresh window survives the first watchdog tick and closes at the second.
    EXPECT_GE(open.elapsed(), 300);
    EXPECT_LT(open.elapsed(), 5000) << "it closed itself";
    EXPECT_FALSE(app->Progress().Showing());
    EXPECT_FALSE(app->Progress().ShowRequested());

    // Opened again, the window keeps what it had: a plain bar, no cycling.
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    EXPECT_FALSE(Window()->Cycling());
    EXPECT_EQ(Window()->Bar()->maximum(), 20);
    EXPECT_EQ(Window()->Bar()->value(), 0);
    Command(u"HideConnectionProgress");
}

TEST_F(ProgressTest, HideClosesAtOnceAndDropsARequestNotYetTakenUp)
{
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    Command(u"HideConnectionProgress");
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(app->Progress().Showing());

    Command(u"ShowConnectionProgress");
    Command(u"HideConnectionProgress");
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(Window(), nullptr);

    // Closing a session closes the window too.
    const BusHandle h = Open();
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = 1;
    HostBus::BusSend(h, &close, nullptr);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ProgressTest, ExitEndsTheWindowForGood)
{
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    Command(u"Exit");
    EXPECT_EQ(Window(), nullptr);
    Command(u"ShowConnectionProgress");
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(app->Progress().ShowRequested());
}

TEST_F(ProgressTest, ALargePayloadShowsItsPercentageWhileItRunsOnTheGuiThread)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey("k");

    // What the window looked like while the transfer ran (the parent hears
    // of the transfer on its thread, here the GUI thread).
    struct Seen {
        bool requested = false;
        int maximum = -1;
        int value = -1;
        qint64 range = 0;
        qint64 position = 0;
    };
    Seen seen;
    parent.onCommand = [&](const QString&) {
        seen.requested |= app->Progress().ShowRequested() || app->Progress().Showing();
        if (CConnectionProgressDialog* w = Window(); w && !w->Cycling()) {
            seen.maximum = w->Bar()->maximum();
            seen.value = std::max(seen.value, w->Bar()->value());
        }
    };

    struct Case {
        const char* name;
        QByteArray payload;
        bool shows;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"0x8000 bytes: no window", QByteArray(0x8000, 'x'), false},
        {"0x8001 bytes: the window with the percentage", Random(0x8001), true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen();
        ReplyPlan slow = ReplyPlan::Status(1);
        slow.delayMs = 700;
        server.EnqueueFor("writeDocument", slow);
        int id = 0;
        // An upload sends the bytes as they are.
        const CommRequest r = session->RunUploadAction(RequestText("writeDocument"), id, c.payload);
        EXPECT_EQ(r.GetStatus(), 1);
        EXPECT_EQ(seen.requested, c.shows);
        if (c.shows) {
            EXPECT_EQ(seen.maximum, 100);
            EXPECT_EQ(seen.value, 100) << "all sent while the answer was awaited";
        }
        EXPECT_EQ(Window(), nullptr) << "a window the request opened closes with it";
        EXPECT_EQ(server.LastRequest().request.payload, c.payload);
    }
}

TEST_F(ProgressTest, TheParentHearsTheTransfersSizeAndPosition)
{
    struct Recorder : ParentWindow {
        int OnBusCommand(BusHandle, const DataStruct* in, void*) override
        {
            std::lock_guard lock(m);
            if (in->Is(u"SetProgressbarRange")) ranges << in->value;
            if (in->Is(u"SetProgressbarPosition")) positions << in->value;
            received << in->Command();
            return 1;
        }
        QList<int> ranges, positions;
    };
    Recorder recorder;
    const BusHandle recorderHandle = HostBus::BusRegister(u"Recorder", &recorder);
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetParent(recorderHandle);
    session->SetSessionKey("k");
    QString reply;
    const QString data = QString(5000, QLatin1Char('d'));
    session->RunExchangeAction(RequestText("echo"), data, reply);
    ASSERT_FALSE(recorder.ranges.isEmpty());
    ASSERT_EQ(recorder.ranges.size(), recorder.positions.size());
    EXPECT_GE(recorder.ranges.last(), server.LastRequest().body.size()) << "sent plus received";
    EXPECT_EQ(recorder.positions.last(), recorder.ranges.last()) << "all of it moved";
    for (int i = 0; i < recorder.ranges.size(); ++i) EXPECT_LE(recorder.positions[i], recorder.ranges[i]);

    // A session without a parent tells nobody.
    recorder.ranges.clear();
    session->SetParent(0);
    session->RunExchangeAction(RequestText("echo"), data, reply);
    EXPECT_TRUE(recorder.ranges.isEmpty());
}

TEST_F(ProgressTest, CancelDuringAGuiThreadTransferAbortsIt)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey("k");
    // Pressed once the window shows, from inside the transfer.
    bool pressed = false;
    parent.onCommand = [&](const QString&) {
        if (CConnectionProgressDialog* w = Window(); w && !pressed) {
            pressed = true;
            ModalSeam::PressButton(w, IDCANCEL);
        }
    };
    ReplyPlan slow = ReplyPlan::Status(1);
    slow.delayMs = 5000;
    server.EnqueueFor("uploadFile", slow);
    int id = 0;
    QElapsedTimer t;
    t.start();
    const CommRequest r = session->RunUploadAction(RequestText("uploadFile"), id, Random(0x9000));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(r.GetStatus(), 0) << "cancelled: no status";
    EXPECT_FALSE(r.GetReplyText().isEmpty()) << "the transfer's own message";
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(Window(), nullptr);
}

// A reply that trickles in a byte at a time never trips the low-speed
// limit and is far below the size that shows the window: the window comes
// because the transfer runs long, and its Cancel ends the login.
TEST_F(ProgressTest, ATrickledLoginShowsTheWindowAndItsCancelEndsIt)
{
    ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
    iv.slowTransfer = std::chrono::milliseconds(300);
    ConnectionProgress::SetIntervals(iv);
    ScriptDialogs({});
    const BusHandle h = Open();
    server.EnqueueFor("challenge",
                      ReplyPlan::Drip(ReplyPlan::Raw("status=1\nuserkey=abcdef\nversion=106\nbuild=1000"), 250));
    bool pressed = false;
    parent.onCommand = [&](const QString&) {
        if (CConnectionProgressDialog* w = Window(); w && !pressed) {
            pressed = true;
            ModalSeam::PressButton(w, IDCANCEL);
        }
    };
    const Outcome o = Login(h, "editor", "s3cret");
    EXPECT_TRUE(pressed) << "the window came up for a small, slow transfer";
    EXPECT_EQ(o.value, -1);
    EXPECT_EQ(o.statusText, QStringLiteral("The transfer was cancelled."));
    EXPECT_EQ(Actions(), QStringList{"challenge"}) << "not asked again";
    EXPECT_TRUE(Dialogs().isEmpty());
    EXPECT_EQ(Window(), nullptr) << "the window the transfer opened closed with it";
}

// A quick small transfer shows nothing; a slow one shows the window while
// it runs, also when it is a plain fetch outside a request.
TEST_F(ProgressTest, OnlyATransferThatRunsLongShowsTheWindow)
{
    // The quick transfer is given far more than it needs even on a loaded
    // machine; the slow one's reply comes well after its threshold.
    struct Case {
        const char* name;
        int delayMs;
        int slowAfterMs;
        bool shows;
    };
    const std::vector<Case> cases = {{"quick", 0, 10000, false}, {"slow", 1200, 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
        iv.slowTransfer = std::chrono::milliseconds(c.slowAfterMs);
        ConnectionProgress::SetIntervals(iv);
        ReplyPlan plan = ReplyPlan::Raw("file bytes");
        plan.delayMs = c.delayMs;
        server.Enqueue(plan);
        bool seen = false;
        parent.onCommand = [&](const QString&) { seen |= Window() != nullptr; };
        // A bare transfer, as "GetFile" makes it; the parent hears its
        // progress, which is when the window is looked at.
        CommRequest r = Request();
        EXPECT_EQ(r.PerformTransfer(QByteArray(), QString(), parentHandle, true), QByteArray("file bytes"));
        EXPECT_EQ(seen, c.shows);
        EXPECT_EQ(Window(), nullptr);
    }
}

TEST_F(ProgressTest, APressBeforeARequestDoesNotCancelIt)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey("k");
    QString reply;
    session->RunReadAction(RequestText("echo"), 0, reply, false);  // the GUI side is there now
    const quint64 before = app->Progress().CancelMark();
    PressCtrlBreak();
    EXPECT_EQ(app->Progress().CancelMark(), before + 1) << "the press was seen";
    const CommRequest r = session->RunReadAction(RequestText("echo"), 0, reply, false);
    EXPECT_EQ(r.GetStatus(), 1);
}

TEST_F(ProgressTest, TheLoginDialogTakesThePlaceOfTheWindowForAWhile)
{
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    bool windowDuringDialog = true;
    ScriptDialogs({{true, "typed", "typed-pw"}});
    const ModalResponder scripted = ModalSeam::SetResponder({});
    ModalSeam::SetResponder([&, scripted](ModalRequest& r) {
        windowDuringDialog = Window() != nullptr;
        return scripted(r);
    });
    const BusHandle h = Open();
    EXPECT_EQ(Login(h, "typed", "").value, 1);
    EXPECT_FALSE(windowDuringDialog) << "closed before the login dialog";
    EXPECT_TRUE(app->Progress().ShowRequested()) << "asked for again after the login";
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));

    // A login that fails does not bring it back.
    Command(u"HideConnectionProgress");
    Command(u"ShowConnectionProgress");
    ASSERT_TRUE(PumpUntil([&] { return Window() != nullptr; }, 2000));
    ScriptDialogs({{false, {}, {}}});
    EXPECT_EQ(Login(h, "typed", "").value, CommStatus::LoginCancelled);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(app->Progress().ShowRequested());
}

// ---------------------------------------------------------------- progress of a worker's transfer
// (Here rather than with the threaded tests: a showing window paints through
// Qt's own raster threads, which ThreadSanitizer cannot follow.)

class WorkerProgressTest : public ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
        iv.watchdog = std::chrono::milliseconds(5000);
        ConnectionProgress::SetIntervals(iv);
    }
    void TearDown() override
    {
        server.ReleaseStalled();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        ProgressTest::TearDown();
    }
    std::vector<std::thread> threads;
};

TEST_F(WorkerProgressTest, TheWindowShowsTheWorkersPercentageAndCtrlBreakCancelsIt)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey("k");
    ReplyPlan held = ReplyPlan::Status(1);
    held.stall = true;
    server.EnqueueFor("uploadFile", held);
    std::atomic<bool> done{false};
    int status = -99;
    threads.emplace_back([&] {
        int id = 0;
        status = session->RunUploadAction(RequestText("uploadFile"), id, Random(0x8001)).GetStatus();
        done = true;
    });
    // Everything sent, the answer held back: 100 %, in the wait of the
    // session's window (which names no window of its own here).
    const std::shared_ptr<ConnectionProgress> wait = app->Progress().WorkerWait(parentHandle);
    ASSERT_TRUE(PumpUntil([&] {
        CConnectionProgressDialog* w = ProgressPump::DialogOf(*wait);
        return w && !w->Cycling() && w->Bar()->maximum() == 100 && w->Bar()->value() == 100;
    }));
    EXPECT_TRUE(server.WaitForStalled(1, 5000));
    EXPECT_FALSE(done);

    PressCtrlBreak();
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
    threads[0].join();
    threads.clear();
    EXPECT_EQ(status, 0) << "cancelled: no status";
    EXPECT_TRUE(PumpUntil([&] { return ProgressPump::DialogOf(*wait) == nullptr; }, 2000));
    EXPECT_EQ(app->Progress().Dialog(), nullptr) << "the program's own window never showed";
}

TEST_F(WorkerProgressTest, APressBeforeTheTransferDoesNotCancelIt)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey("k");
    // The window up (and with it the GUI side that sees the keys), then the press.
    const std::shared_ptr<ConnectionProgress> wait = app->Progress().WorkerWait(parentHandle);
    wait->RequestShow();
    ASSERT_TRUE(PumpUntil([&] { return ProgressPump::DialogOf(*wait) != nullptr; }));
    PressCtrlBreak();
    ReplyPlan slow = ReplyPlan::Status(1);
    slow.delayMs = 1500;  // long enough for libcurl to look at the progress
    server.EnqueueFor("uploadFile", slow);
    std::atomic<bool> done{false};
    int status = -99;
    threads.emplace_back([&] {
        int id = 0;
        status = session->RunUploadAction(RequestText("uploadFile"), id, Random(0x8001)).GetStatus();
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    threads[0].join();
    threads.clear();
    EXPECT_EQ(status, 1);
}

}  // namespace
