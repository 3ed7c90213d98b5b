// The GUI thread waiting for a request it sent: its window paints and its
// timers run while the exchange goes on elsewhere; the user's input waits
// until the request has returned; failures stay failures and Cancel still
// ends a transfer; what a timer or posted call starts inside the wait
// cannot re-enter the half-done command.
#include "tests/communicator/CommFixture.h"
#include "tests/support/QueuedInput.h"
#include "bus/BusReply.h"
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <optional>
#include <thread>

namespace {
using QueuedInput::Click;
using QueuedInput::TypeKey;

// A window that counts its paints and notes each press with whether the
// request was still under way when the press was handled.
class Watched : public QWidget {
public:
    Watched()
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(200, 100);
    }
    struct Press {
        QEvent::Type type;
        bool duringRequest;
    };
    int paints = 0;
    int paintsDuringRequest = 0;
    bool requestUnderWay = false;
    QList<Press> presses;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), paints % 2 ? Qt::white : Qt::gray);
        ++paints;
        if (requestUnderWay) ++paintsDuringRequest;
    }
    void keyPressEvent(QKeyEvent* e) override { presses << Press{e->type(), requestUnderWay}; }
    void mousePressEvent(QMouseEvent* e) override { presses << Press{e->type(), requestUnderWay}; }
};

class WaitTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window.show();
        window.activateWindow();
        window.setFocus();
        ASSERT_TRUE(PumpUntil([&] { return window.paints > 0 && QApplication::activeWindow() == &window; }, 5000));
        h = Open();
        session = app->FindSession(h);
    }
    void TearDown() override
    {
        session.reset();
        app.reset();
        ConnectionProgress::SetIntervals(ConnectionProgress::Intervals());
        AppTest::TearDown();
    }

    // A transfer counts as slow, and its window opens, within a fraction of a second.
    static void ShowSlowTransfersSoon()
    {
        ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
        iv.poll = std::chrono::milliseconds(20);
        iv.sync = std::chrono::milliseconds(10);
        iv.slowTransfer = std::chrono::milliseconds(200);
        ConnectionProgress::SetIntervals(iv);
    }

    // A request of the GUI thread, marked on the window while it runs.
    template <class F>
    auto Requesting(F request)
    {
        window.requestUnderWay = true;
        auto result = request();
        window.requestUnderWay = false;
        return result;
    }

    Watched window;
    BusHandle h = 0;
    std::shared_ptr<CommSession> session;
};

TEST_F(WaitTest, TimersRunAndTheWindowPaintsWhileASlowRequestWaits)
{
    server.SetLatency(300);
    int ticks = 0;
    int ticksDuringRequest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        ++ticks;
        if (window.requestUnderWay) ++ticksDuringRequest;
        window.update();
    });
    heartbeat.start();

    // The login (a challenge, the wait before the login, the login) and a
    // read of a logged-in session, each synchronous as ever.
    const Outcome o = Requesting([&] { return Login(h, "editor", "s3cret"); });
    EXPECT_EQ(o.value, 1);
    EXPECT_GT(ticksDuringRequest, 10) << "the heartbeat went on through the login";
    EXPECT_GT(window.paintsDuringRequest, 2);

    ticksDuringRequest = 0;
    window.paintsDuringRequest = 0;
    QString reply;
    const CommRequest r = Requesting([&] { return session->RunExchangeAction(RequestText("echo"), "seven", reply); });
    EXPECT_EQ(r.GetStatus(), 1) << "the answer is there when the call returns";
    EXPECT_EQ(reply, "seven");
    EXPECT_GT(ticksDuringRequest, 5);
    EXPECT_GT(window.paintsDuringRequest, 0);
}

// A reply of a few packed kilobytes can unpack to megabytes: the timers go on
// while it unpacks, as they do while it is carried, and the text is whole.
TEST_F(WaitTest, TimersRunWhileASmallPackedReplyUnpacksToMegabytes)
{
    ASSERT_EQ(Login(h, "editor", "s3cret").value, 1);
    // A kilobyte of text again and again: bzip2 keeps 12 MB of it in a few
    // kilobytes, and undoing that takes a good part of a second.
    QByteArray unit;
    for (int i = 0; i < 1024; ++i) unit += char('a' + (i * 7919) % 26);
    const QByteArray raw = unit.repeated(12 * 1024);
    // Packed here, not by the server while the request waits.
    const QByteArray body = TestServer::BuildReplyBody(ReplyPlan::Data(raw));
    ASSERT_LT(body.size(), ConnectionProgress::kLargeTransfer) << "a reply small on the wire";
    int ticksDuringRequest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ticksDuringRequest += window.requestUnderWay; });
    heartbeat.start();

    server.Enqueue(ReplyPlan::Raw(body));
    QString reply;
    const CommRequest r = Requesting([&] { return session->RunExchangeAction(RequestText("echo"), "x", reply); });
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(reply.size(), raw.size());
    EXPECT_TRUE(reply.toLatin1() == raw);
    EXPECT_GT(ticksDuringRequest, 15) << "the heartbeat went on while the reply was unpacked";
}

// Keys and clicks given while the request waits are held in the window
// system's queue and handled, in order, once it has returned: nothing the
// user typed is lost, and no command starts inside the one under way.
TEST_F(WaitTest, InputGivenDuringTheWaitIsHandledAfterTheRequestReturned)
{
    LogIn(h);
    server.SetLatency(300);
    bool typed = false;
    QTimer::singleShot(60, &window, [&] {
        typed = true;
        TypeKey(window.windowHandle(), Qt::Key_A);
        Click(window.windowHandle(), QPointF(20, 20));
    });
    QString reply;
    const CommRequest r = Requesting([&] { return session->RunReadAction(RequestText("echo"), 0, reply, false); });
    EXPECT_EQ(r.GetStatus(), 1);
    ASSERT_TRUE(typed) << "the timer ran inside the wait";
    EXPECT_TRUE(window.presses.isEmpty()) << "nothing was handled while the request waited";
    ASSERT_TRUE(PumpUntil([&] { return window.presses.size() == 2; }, 5000));
    EXPECT_EQ(window.presses[0].type, QEvent::KeyPress);
    EXPECT_EQ(window.presses[1].type, QEvent::MouseButtonPress);
    for (const Watched::Press& p : window.presses) EXPECT_FALSE(p.duringRequest);
}

TEST_F(WaitTest, AFailedOrCutTransferOnTheGuiThreadIsStillAFailure)
{
    session->SetSessionKey("k");
    struct Case {
        const char* name;
        ReplyPlan plan;
    };
    const std::vector<Case> cases = {
        {"cut short", ReplyPlan::Cut(ReplyPlan::Raw(QByteArray(4000, 'x')), 100)},
        {"an HTTP error page", ReplyPlan::HttpError(500)},
        {"a payload that does not unpack",
         [] {
             ReplyPlan p = ReplyPlan::Data(QByteArray(100, 'p'));
             p.corruptPayload = true;
             return p;
         }()},
    };
    server.SetLatency(150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.plan);
        QString reply;
        const CommRequest r = session->RunReadAction(RequestText("echo"), 0, reply, false);
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_TRUE(r.GetReplyBytes().isEmpty()) << "nothing of what arrived is kept";
        EXPECT_EQ(reply, r.Error());
    }
    // A server that is gone.
    server.Stop();
    QString reply;
    const CommRequest r = session->RunReadAction(RequestText("echo"), 0, reply, false);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.GetStatus(), 0);
}

// Ctrl+Break typed while a slow request's window shows reaches the window
// (it takes input then: it is application-modal) and ends the transfer.
TEST_F(WaitTest, CtrlBreakTypedIntoTheWindowOfASlowRequestCancelsIt)
{
    ShowSlowTransfersSoon();
    session->SetSessionKey("k");
    ReplyPlan held = ReplyPlan::Status(1);
    held.delayMs = 8000;
    server.EnqueueFor("echo", held);
    bool typed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CConnectionProgressDialog* w = app->Progress().Dialog();
        if (typed || !w || !w->windowHandle()) return;
        typed = true;
        TypeKey(w->windowHandle(), Qt::Key_Pause, Qt::ControlModifier);
    });
    poll.start();
    QElapsedTimer t;
    t.start();
    QString reply;
    const CommRequest r = session->RunReadAction(RequestText("echo"), 0, reply, false);
    EXPECT_TRUE(typed) << "the window came up during the wait";
    EXPECT_TRUE(r.Cancelled());
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(app->Progress().Dialog(), nullptr) << "the window the transfer opened closed with it";
}

// A worker's slow transfer for one connection window waits inside that
// window: the program's other windows keep their keys and clicks, Ctrl+Break
// typed elsewhere leaves the transfer alone, and typed in its window ends it.
// (The GUI thread's own request above still holds everything while it waits.)
TEST_F(WaitTest, AWorkersSlowTransferWaitsInItsOwnWindowAndHoldsNoOtherInput)
{
    QWidget connectionWindow;
    connectionWindow.resize(500, 300);
    connectionWindow.show();
    ConnectionParent connection;
    connection.window = &connectionWindow;
    const BusHandle connectionHandle = HostBus::BusRegister(u"Connection", &connection);
    ShowSlowTransfersSoon();
    session->SetSessionKey("k");
    session->SetParent(connectionHandle);
    ReplyPlan held = ReplyPlan::Status(1);
    held.stall = true;
    server.EnqueueFor("echo", held);
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::thread worker([&] {
        QString reply;
        cancelled = session->RunReadAction(RequestText("echo"), 0, reply, false).Cancelled();
        done = true;
    });
    const std::shared_ptr<ConnectionProgress> wait = app->Progress().WorkerWait(connectionHandle);
    ASSERT_TRUE(PumpUntil([&] { return ProgressPump::DialogOf(*wait) != nullptr; }, 5000));
    CConnectionProgressDialog* shown = ProgressPump::DialogOf(*wait);
    EXPECT_EQ(shown->parentWidget(), &connectionWindow) << "inside the connection window";
    EXPECT_FALSE(shown->isWindow());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(app->Progress().Dialog(), nullptr) << "the program's own window stays closed";

    TypeKey(window.windowHandle(), Qt::Key_Down);
    Click(window.windowHandle(), QPointF(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return window.presses.size() == 2; }, 5000)) << "the other window took its input";
    TypeKey(window.windowHandle(), Qt::Key_Pause, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return window.presses.size() == 3; }, 5000));
    EXPECT_FALSE(done) << "Ctrl+Break in another window";

    TypeKey(connectionWindow.windowHandle(), Qt::Key_Pause, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(PumpUntil([&] { return ProgressPump::DialogOf(*wait) == nullptr; }, 2000));
    server.ReleaseStalled();
    session->SetParent(0);
    HostBus::BusReleaseHandle(connectionHandle);
}

// What a timer starts inside the wait into the same half-done command: a
// second login of the session is refused at once and sends nothing; closing
// the session whose request waits lower on the stack does not wait for that
// request (it could never end), which still returns its answer.
TEST_F(WaitTest, ATimerInsideTheWaitCannotReEnterTheHalfDoneCommand)
{
    server.SetLatency(200);
    std::optional<Outcome> second;
    QTimer::singleShot(50, &window, [&] { second = Login(h, "editor", "s3cret"); });
    EXPECT_EQ(Login(h, "editor", "s3cret").value, 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->value, CommStatus::LoginAlreadyRunning);
    EXPECT_EQ(LoginsLogged(), 1);

    // An object a timer lets go of inside the wait goes once the wait has
    // returned, as inside a modal dialog: the command below may still use it.
    QPointer<QObject> held = new QObject;
    QTimer::singleShot(50, &window, [&] { held->deleteLater(); });
    QString echoed;
    EXPECT_EQ(session->RunExchangeAction(RequestText("echo"), "held", echoed).GetStatus(), 1);
    EXPECT_FALSE(held.isNull()) << "not deleted inside the wait";
    // Asked for again: it goes when the loop outside takes it up (this test
    // runs outside any event loop, so it takes it up here explicitly).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());

    bool closed = false;
    QTimer::singleShot(50, &window, [&] {
        DataStruct close = MakeCommand(u"CloseSession");
        close.value = 1;  // no logout
        HostBus::BusSend(h, &close, nullptr);
        closed = true;
    });
    QString reply;
    const CommRequest r = session->RunExchangeAction(RequestText("echo"), "nine", reply);
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(reply, "nine");
    EXPECT_FALSE(session->IsAlive());
    EXPECT_EQ(session->BusySlots(), 0);
    EXPECT_EQ(app->FindSession(h), nullptr);
}

// A timer inside a wait may send a request of its own (a list shown by its
// timer): it is answered while the first still waits, and the first's answer
// is its own. Chains of such waits run one after another too.
TEST_F(WaitTest, ARequestSentByATimerInsideAnotherRequestsWaitIsAnsweredAndEachGetsItsOwnReply)
{
    server.SetLatency(150);
    for (int round = 0; round < 3; ++round) {
        std::optional<CommRequest> inner;
        QString innerReply;
        bool innerEndedFirst = false;
        QTimer::singleShot(30, &window, [&] {
            inner = session->RunExchangeAction(RequestText("echo"), QStringLiteral("inner %1").arg(round), innerReply);
            innerEndedFirst = true;
        });
        QString outerReply;
        const CommRequest outer =
            session->RunExchangeAction(RequestText("echo"), QStringLiteral("outer %1").arg(round), outerReply);
        EXPECT_EQ(outer.GetStatus(), 1);
        EXPECT_EQ(outerReply, QStringLiteral("outer %1").arg(round));
        ASSERT_TRUE(inner.has_value()) << "the timer's request ran inside the wait";
        EXPECT_TRUE(innerEndedFirst);
        EXPECT_EQ(inner->GetStatus(), 1);
        EXPECT_EQ(innerReply, QStringLiteral("inner %1").arg(round));
    }
    server.SetLatency(0);
    for (int i = 0; i < 50; ++i) {
        QString reply;
        ASSERT_EQ(session->RunExchangeAction(RequestText("echo"), QString::number(i), reply).GetStatus(), 1);
        ASSERT_EQ(reply, QString::number(i));
    }
}

// Windows close their sessions from their destructors: the logout then
// waits as a plain call, delivering no event to a window half torn down.
TEST_F(WaitTest, ClosingASessionLogsOutWithoutTakingEvents)
{
    LogIn(h);
    server.SetLatency(200);
    bool fired = false;
    QTimer::singleShot(20, &window, [&] { fired = true; });
    DataStruct close = MakeCommand(u"CloseSession");
    HostBus::BusSend(h, &close, nullptr);
    EXPECT_FALSE(fired) << "no timer ran inside the logout";
    EXPECT_TRUE(Actions().contains("logout"));
    EXPECT_TRUE(PumpUntil([&] { return fired; }, 2000));
}

}  // namespace
