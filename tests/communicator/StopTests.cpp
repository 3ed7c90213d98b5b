// Every wait for a server ends when its window's Cancel is pressed or Escape
// typed in it, and every transfer ends when the program ends, whichever
// thread runs it: the GUI thread's own request, one inside the work the GUI
// thread waits for (RunAway: the log view's read, the folder tree's), and a
// worker's for a connection window (a list's read). Against a server that
// stalls and one that never stops sending; the session stays usable after.
// While the program ends, what is still sent has a short bound of its own.
#include "tests/communicator/CommFixture.h"
#include "tests/support/EndDuringWait.h"
#include "tests/support/QueuedInput.h"
#include "bus/BusReply.h"
#include "bus/CommGui.h"
#include "bus/ServerWait.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <optional>
#include <thread>

namespace {
using QueuedInput::Click;
using QueuedInput::TypeKey;

enum class Runner { GuiThread, WorkTheGuiThreadWaitsFor, Worker };
enum class Stop { CancelButton, Escape, ProgramEnd };
enum class Server { Stalls, NeverEnds };

const char* Name(Runner r)
{
    switch (r) {
    case Runner::GuiThread: return "the GUI thread's request";
    case Runner::WorkTheGuiThreadWaitsFor: return "a request in the work the GUI thread waits for";
    case Runner::Worker: return "a worker's request for a connection window";
    }
    return "";
}
const char* Name(Stop s)
{
    switch (s) {
    case Stop::CancelButton: return "Cancel pressed";
    case Stop::Escape: return "Escape typed";
    case Stop::ProgramEnd: return "the program ends";
    }
    return "";
}
const char* Name(Server s) { return s == Server::Stalls ? "a server that stalls" : "a server that never ends"; }

class StopTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectionWindow.resize(500, 300);
        connectionWindow.show();
        connection.window = &connectionWindow;
        connectionHandle = HostBus::BusRegister(u"Connection", &connection);
        h = Open();
        session = app->FindSession(h);
        session->SetSessionKey("k");
        session->SetParent(connectionHandle);
        // A transfer counts as slow, and its window opens, within a fraction of a second.
        ConnectionProgress::Intervals iv = ConnectionProgress::CurrentIntervals();
        iv.poll = std::chrono::milliseconds(20);
        iv.sync = std::chrono::milliseconds(10);
        iv.slowTransfer = std::chrono::milliseconds(200);
        ConnectionProgress::SetIntervals(iv);
    }
    void TearDown() override
    {
        ServerWait::ForgetEnd();
        server.ReleaseStalled();
        session->SetParent(0);
        session.reset();
        app.reset();
        ConnectionProgress::SetIntervals(ConnectionProgress::Intervals());
        AppTest::TearDown();
    }

    // The wait window the runner's transfer shows; null while none shows.
    CConnectionProgressDialog* WaitWindow(Runner runner)
    {
        CConnectionProgressDialog* shown = runner == Runner::Worker
                                               ? ProgressPump::DialogOf(*app->Progress().WorkerWait(connectionHandle))
                                               : app->Progress().Dialog();
        return shown && shown->isVisible() ? shown : nullptr;
    }

    // Stops the transfer as the case says; false while it cannot yet (its
    // window not shown).
    bool StopNow(Runner runner, Stop stop)
    {
        if (stop == Stop::ProgramEnd) {
            ServerWait::BeginEnd();
            return true;
        }
        CConnectionProgressDialog* shown = WaitWindow(runner);
        if (!shown) return false;
        auto* cancel = qobject_cast<QPushButton*>(shown->GetDlgItem(IDCANCEL));
        if (!cancel) return false;
        QWidget* top = cancel->window();
        if (!top->windowHandle()) return false;
        if (stop == Stop::CancelButton) {
            Click(top->windowHandle(), cancel->mapTo(top, cancel->rect().center()));
        } else {
            // Typed where the user's keys go: the window's own keys, or the
            // wait's inside its connection window once the user is in it.
            if (!shown->isWindow()) cancel->setFocus();
            TypeKey(top->windowHandle(), Qt::Key_Escape);
        }
        return true;
    }

    // The server holds the request, or streams its reply.
    bool Held(Server kind) const
    {
        return kind == Server::Stalls ? server.StalledCount() > 0 : server.EndlessStreams() > 0;
    }

    static ReplyPlan Plan(Server kind)
    {
        if (kind == Server::NeverEnds) return ReplyPlan::Endless(5);
        ReplyPlan held = ReplyPlan::Status(1);
        held.stall = true;
        return held;
    }

    // One request run as runner says; the stop comes once the server holds
    // it. Whether it was cancelled, and how long it took from the stop.
    struct Outcome {
        bool returned = false;
        bool cancelled = false;
        int status = -99;
        QString error;
        qint64 msAfterStop = -1;
    };
    Outcome RunStopped(Runner runner, Stop stop, Server kind)
    {
        server.EnqueueFor("echo", Plan(kind));
        Outcome o;
        QElapsedTimer sinceStop;
        bool stopped = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stopped || !Held(kind)) return;
            stopped = StopNow(runner, stop);
            if (stopped) sinceStop.start();
        });
        poll.start();
        const auto request = [&] {
            QString reply;
            const CommRequest r = session->RunReadAction(RequestText("echo"), 0, reply, false);
            o.cancelled = r.Cancelled();
            o.status = r.GetStatus();
            o.error = r.Error();
        };
        switch (runner) {
        case Runner::GuiThread: request(); break;
        case Runner::WorkTheGuiThreadWaitsFor: CommGui::RunAway(request); break;
        case Runner::Worker: {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                request();
                done = true;
            });
            // A generous bound: the stall itself would never end.
            PumpUntil([&] { return done.load(); }, 20000);
            if (!done) server.ReleaseStalled();
            worker.join();
            break;
        }
        }
        poll.stop();
        o.returned = stopped;
        if (stopped) o.msAfterStop = sinceStop.elapsed();
        return o;
    }

    QWidget connectionWindow;
    ConnectionParent connection;
    BusHandle connectionHandle = 0;
    BusHandle h = 0;
    std::shared_ptr<CommSession> session;
};

TEST_F(StopTest, EveryWaitEndsAtItsCancelItsEscapeAndTheProgramsEndAndTheSessionGoesOn)
{
    for (const Runner runner : {Runner::GuiThread, Runner::WorkTheGuiThreadWaitsFor, Runner::Worker})
        for (const Stop stop : {Stop::CancelButton, Stop::Escape, Stop::ProgramEnd})
            for (const Server kind : {Server::Stalls, Server::NeverEnds}) {
                SCOPED_TRACE(std::string(Name(runner)) + ", " + Name(stop) + ", " + Name(kind));
                const Outcome o = RunStopped(runner, stop, kind);
                ASSERT_TRUE(o.returned) << "the stop came while the server held the request";
                EXPECT_TRUE(o.cancelled) << o.error.toStdString();
                EXPECT_EQ(o.status, 0) << "a stopped transfer is no reply";
                // Within a second as a person sees it; the bound leaves a loaded machine its room.
                EXPECT_LT(o.msAfterStop, 5000);
                if (stop == Stop::ProgramEnd) {
                    EXPECT_EQ(o.error, QStringLiteral("The transfer was stopped: the program is ending."));
                } else {
                    EXPECT_EQ(o.error, QStringLiteral("The transfer was cancelled."));
                }
                if (kind == Server::NeverEnds) {
                    EXPECT_TRUE(server.WaitForEndlessStreams(0, 5000)) << "the client hung up";
                }
                ASSERT_TRUE(PumpUntil([&] { return WaitWindow(runner) == nullptr; }, 5000))
                    << "the wait's window closed with it";
                // The session goes on (a program that did not end).
                ServerWait::ForgetEnd();
                server.ReleaseStalled();
                QString reply;
                const CommRequest next = session->RunExchangeAction(RequestText("echo"), "next", reply);
                EXPECT_EQ(next.GetStatus(), 1);
                EXPECT_EQ(reply, "next");
            }
}

// A wait's input goes through only while its window shows: what the user
// typed before is handled after the request, as ever.
TEST_F(StopTest, AKeyTypedBeforeTheWindowOfWorkTheGuiThreadWaitsForShowsWaitsForTheWaitToEnd)
{
    QWidget typedInto;
    typedInto.setFocusPolicy(Qt::StrongFocus);
    typedInto.resize(100, 100);
    typedInto.show();
    typedInto.activateWindow();
    typedInto.setFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &typedInto; }, 5000));
    struct Keys : QObject {
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) ++escapes;
            return false;
        }
    } keys;
    typedInto.installEventFilter(&keys);
    // The window shows three seconds into a transfer, long after this one has ended: a key
    // that went to a window it then blocks would be dropped by Qt.
    ConnectionProgress::SetIntervals(ConnectionProgress::Intervals());
    ReplyPlan slow = ReplyPlan::Status(1);
    slow.delayMs = 100;
    server.EnqueueFor("echo", slow);
    bool typed = false;
    int escapesDuringTheWait = -1;
    QTimer::singleShot(20, &typedInto, [&] {
        typed = true;
        TypeKey(typedInto.windowHandle(), Qt::Key_Escape);
    });
    CommGui::RunAway([&] {
        QString reply;
        EXPECT_EQ(session->RunReadAction(RequestText("echo"), 0, reply, false).GetStatus(), 1);
    });
    escapesDuringTheWait = keys.escapes;
    EXPECT_TRUE(typed);
    EXPECT_EQ(escapesDuringTheWait, 0);
    EXPECT_TRUE(PumpUntil([&] { return keys.escapes == 1; }, 5000)) << "handled once the wait had ended";
}

// The GUI thread's waits for a worker take events meanwhile (a worker may
// wait for the GUI thread): the session's close waiting for a worker's
// request, a login waiting for a worker's login. To the program's end each is
// a wait for a server: the end does not close the windows around it but ends
// it first, its worker's transfer stopped, whatever the server does.
TEST_F(StopTest, TheGuiThreadsWaitsForAWorkerAreServerWaitsThatTheProgramsEndEnds)
{
    enum class GuiWait { SessionClose, Login };
    for (const GuiWait wait : {GuiWait::Login, GuiWait::SessionClose})
        for (const Server kind : {Server::Stalls, Server::NeverEnds}) {
            SCOPED_TRACE(std::string(wait == GuiWait::Login ? "a login" : "the session's close") + ", " + Name(kind));
            const BusHandle own = Open();
            std::shared_ptr<CommSession> held = app->FindSession(own);
            held->SetSessionKey("k");
            server.EnqueueFor("echo", Plan(kind));
            CommRequest workersRequest;
            std::thread worker([&] {
                const auto request = [&] {
                    QString reply;
                    workersRequest = held->RunReadAction(RequestText("echo"), 0, reply, false);
                };
                if (wait == GuiWait::Login) {
                    held->RunExclusiveLogin([&] {
                        request();
                        return 1;
                    });
                } else {
                    request();
                }
            });
            ASSERT_TRUE(PumpUntil([&] { return Held(kind); }, 20000));
            // The program's end, as it comes while the GUI thread waits: it looks whether a wait is
            // under way, then ends every wait.
            EndDuringWait end;
            if (wait == GuiWait::Login) {
                EXPECT_EQ(held->RunExclusiveLogin([] { return 1; }), 1);
            } else {
                DataStruct close = MakeCommand(u"CloseSession");
                HostBus::BusSend(own, &close, nullptr);
            }
            ServerWait::Abandon(false);
            server.ReleaseStalled();
            worker.join();
            EXPECT_TRUE(end.Looked()) << "the wait took events";
            EXPECT_TRUE(end.SawAWait()) << "the end would have closed the windows around the wait";
            EXPECT_TRUE(workersRequest.Cancelled()) << workersRequest.Error().toStdString();
            EXPECT_TRUE(server.WaitForEndlessStreams(0, 5000)) << "the client hung up";
            if (wait == GuiWait::Login) {
                DataStruct close = MakeCommand(u"CloseSession");
                close.value = 1;  // no logout
                HostBus::BusSend(own, &close, nullptr);
            }
        }
}

// While every wait is being ended nothing goes out; once the program ends,
// what is still sent (documents given back, the logout) ends within the
// end's bound whatever the server does, and the logout is heard.
TEST_F(StopTest, WhileTheProgramEndsNothingWaitsLongerThanTheEndsBound)
{
    LogIn(h);
    ServerWait::Abandon(true);
    QElapsedTimer t;
    t.start();
    QString reply;
    const CommRequest refused = session->RunExchangeAction(RequestText("echo"), "held", reply);
    ServerWait::Abandon(false);
    EXPECT_TRUE(refused.Failed());
    EXPECT_EQ(refused.Error(), QStringLiteral("The request was not sent: the program is ending."));
    EXPECT_FALSE(Actions().contains("echo")) << "nothing went out";
    EXPECT_LT(t.elapsed(), 1000);

    // The session's close: the profile and the logout, each within the bound.
    ServerWait::BeginEnd();
    session->SetCachedProfile(QStringLiteral("<root><a>1</a></root>"));
    server.EnqueueFor("writeProfile", Plan(Server::Stalls));
    server.EnqueueFor("logout", Plan(Server::NeverEnds));
    server.ClearLog();
    t.restart();
    DataStruct close = MakeCommand(u"CloseSession");
    HostBus::BusSend(h, &close, nullptr);
    EXPECT_LT(t.elapsed(), 2 * ServerWait::kEndTransfer.count() + 3000);
    EXPECT_EQ(Actions(), (QStringList{"writeProfile", "logout"})) << "the logout is heard";
    server.ReleaseStalled();

    // Another session's request, whatever its server does.
    ServerWait::ForgetEnd();
    const BusHandle other = Open();
    std::shared_ptr<CommSession> second = app->FindSession(other);
    second->SetSessionKey("k2");
    ServerWait::BeginEnd();
    for (const Server kind : {Server::Stalls, Server::NeverEnds}) {
        SCOPED_TRACE(Name(kind));
        server.EnqueueFor("echo", Plan(kind));
        t.restart();
        const CommRequest bounded = second->RunExchangeAction(RequestText("echo"), "late", reply);
        EXPECT_TRUE(bounded.Failed());
        EXPECT_EQ(bounded.Error(),
                  QStringLiteral("The server did not answer in the short time left while the program ends."));
        EXPECT_GE(t.elapsed(), ServerWait::kEndTransfer.count() - 100);
        EXPECT_LT(t.elapsed(), ServerWait::kEndTransfer.count() + 3000);
        server.ReleaseStalled();
    }
}

}  // namespace
