// Many threads on one session: the pool of 20 connections, closing a session
// while its requests run, plain concurrent traffic, and logins needed by
// several threads at once or by a worker whose dialog the GUI thread shows.
// Also what the ThreadSanitizer build runs.
#include "tests/communicator/CommFixture.h"

namespace {

// Runs real threads against a scripted test server and checks what they leave behind: statuses,
// replies, boxes, dialogs and the server's log. Most tests fix the interleaving by having the
// server hold a reply, waiting until it reports that request as held, acting, then releasing it
// and joining the threads. The test's own thread plays the GUI thread, so whenever a worker needs
// a box or dialog it has to pump events, or be inside a call that does, before it can join.
// Threads go into the fixture's vector so that teardown can finish them when an assertion leaves a
// test early.
class PoolTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        app = std::make_unique<CCommApp>();
        // No keep-alive pass of the module's own: it would add requests to the
        // logs these tests read. Its tests put it back.
        app->SetKeepAliveBody({});
        app->moduleHandle = HostBus::BusRegister(u"Communicator", app.get());
    }
    void TearDown() override
    {
        // Releasing comes before joining, since a thread waiting for a held reply would never
        // return. Joining comes before the module is destroyed, since the threads still use its
        // sessions.
        server.ReleaseStalled();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        app.reset();
        ServerTest::TearDown();
    }
    // Opens a session over the bus: the value carries the byte size of the parameter block, the
    // payload points to it, and the handle in the reply is the one FindSession takes.
    BusHandle Open()
    {
        OpenSessionParams p = Params();
        DataStruct in = MakeCommand(u"OpenSession");
        in.value = int(sizeof p);
        in.payload = &p;
        DataStruct out;
        HostBus::BusSend(app->moduleHandle, &in, &out);
        return out.handle;
    }
    std::unique_ptr<CCommApp> app;
    std::vector<std::thread> threads;
};

TEST_F(PoolTest, TheTwentyFirstRequestIsRefusedWhileTwentyRun)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    ReplyPlan stall = ReplyPlan::Data("done");
    stall.stall = true;
    server.SetDefaultPlan(stall);

    // Sized before any thread starts, and each thread writes only its own element, so no lock is
    // needed. The values are read after the join; a -99 left over would mean that a request never
    // stored a status.
    std::vector<int> status(CommSession::kSlotCount, -99);
    for (int i = 0; i < CommSession::kSlotCount; ++i) {
        threads.emplace_back([&, i] {
            status[size_t(i)] =
                session
                    ->ExecuteRequest(RequestText(QStringLiteral("readDocument")).Add(QStringLiteral("id"), i), {},
                                     nullptr, true)
                    .GetStatus();
        });
    }
    // Started threads are not enough: all twenty requests must be held at the server, or the extra
    // one could still find a free slot.
    ASSERT_TRUE(server.WaitForStalled(CommSession::kSlotCount, 10000));
    EXPECT_EQ(session->BusySlots(), CommSession::kSlotCount);

    // The 21st, from a worker: its box is carried to the GUI thread (this one).
    std::atomic<bool> finished{false};
    int extraStatus = -99;
    std::thread extra([&] {
        extraStatus =
            session->ExecuteRequest(RequestText(QStringLiteral("readDocument")), {}, nullptr, false).GetStatus();
        finished = true;
    });
    // Joining straight away would deadlock: the worker waits for its box, which only this thread's
    // event handling can show.
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    extra.join();
    EXPECT_EQ(extraStatus, 0);
    const auto shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("ERROR: Out of Connections Limit!\n"));
    EXPECT_EQ(shown[0].buttons, QStringList{"OK"});
    EXPECT_EQ(server.RequestCount(), CommSession::kSlotCount) << "the 21st never reached the server";

    // The stalling default goes before the release, so that the echo request at the end is
    // answered at once.
    server.SetDefaultPlan(std::nullopt);
    server.ReleaseStalled();
    for (std::thread& t : threads) t.join();
    threads.clear();
    for (int s : status) EXPECT_EQ(s, 1);
    EXPECT_EQ(session->BusySlots(), 0);

    // Slots are free again.
    EXPECT_EQ(session->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, nullptr, true).GetStatus(), 1);
}

TEST_F(PoolTest, ClosingASessionWaitsForItsRequests)
{
    const BusHandle h = Open();
    ReplyPlan stall = ReplyPlan::Data("late but whole");
    stall.stall = true;
    server.Enqueue(stall);

    QString reply;
    std::atomic<bool> requestDone{false};
    // With a key set, the read goes straight out. Without one it would log in first, and the held
    // reply would no longer meet readDocument.
    app->FindSession(h)->SetSessionKey(QStringLiteral("logged-in"));
    threads.emplace_back([&] {
        std::shared_ptr<CommSession> s = app->FindSession(h);
        s->RunReadAction(RequestText(QStringLiteral("readDocument")), 3, reply, true);
        requestDone = true;
    });
    // The close must find a request that already occupies a slot, so it starts only once the
    // server holds that request.
    ASSERT_TRUE(server.WaitForStalled(1, 10000));

    std::atomic<bool> closed{false};
    threads.emplace_back([&] {
        DataStruct in = MakeCommand(u"CloseSession");
        in.value = 1;
        DataStruct out;
        HostBus::BusSend(h, &in, &out);
        closed = true;
    });
    // Gives the close time to get as far as its wait. A close that did not wait would have set the
    // flag by the checks below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(closed) << "closed while a request was under way";
    EXPECT_FALSE(requestDone);
    // The session leaves the module's list before the close waits. The worker's own shared pointer
    // keeps the object alive until its request is through.
    EXPECT_EQ(app->SessionCount(), 0u) << "no new command reaches the session meanwhile";

    server.ReleaseStalled();
    for (std::thread& t : threads) t.join();
    threads.clear();
    EXPECT_TRUE(closed);
    EXPECT_EQ(reply, QStringLiteral("late but whole"));
}

TEST_F(PoolTest, ClosingOnTheGuiThreadServesWhatARunningRequestHandsIt)
{
    // The parent answers a notification by showing a box, from the worker that
    // holds a slot; the box goes to the GUI thread, which is busy closing the
    // session and waiting for that very slot.
    ParentWindow parent;
    // Written by the worker that runs the parent's handler and read by this thread, hence atomic.
    std::atomic<int> box{0};
    parent.onCommand = [&](const QString& c) {
        if (c == QLatin1String("HideProgressbar"))
            box = ModalSeam::MessageBox(nullptr, QStringLiteral("transfer finished"), QString(), MB_OK);
    };
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetParent(HostBus::BusRegister(u"Parent", &parent));
    ReplyPlan stall = ReplyPlan::Data("ok");
    stall.stall = true;
    server.Enqueue(stall);
    threads.emplace_back(
        [&, session] { session->ExecuteRequest(RequestText(QStringLiteral("readDocument")), {}, nullptr, false); });
    ASSERT_TRUE(server.WaitForStalled(1, 10000));
    // The release has to come from another thread, since this one is about to block in the close.
    // The 100 ms let the close start waiting first.
    threads.emplace_back([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.ReleaseStalled();
    });
    DataStruct in = MakeCommand(u"CloseSession");
    in.value = 1;
    DataStruct out;
    // Returns only after a full circle: the reply is released, the worker notifies the parent, the
    // box is served from within this wait, and the worker then gives up its slot. A close that
    // waited without serving the box would hang here.
    HostBus::BusSend(h, &in, &out);  // on this, the GUI thread
    EXPECT_EQ(box, IDOK);
    EXPECT_EQ(session->BusySlots(), 0);
}

TEST_F(PoolTest, ConcurrentTrafficOnOneSession)
{
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    session->SetSessionKey(QStringLiteral("k"));
    constexpr int kThreads = 8;
    constexpr int kEach = 15;
    std::atomic<int> good{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every text is unique, such as "thread 3 request 7", so a reply handed to the
                // wrong caller counts as a failure. Eight threads stay below the pool's twenty
                // slots, so none is refused.
                const QString data = QStringLiteral("thread %1 request %2").arg(t).arg(i);
                QString reply;
                session->RunExchangeAction(RequestText(QStringLiteral("echo")), data, reply);
                if (reply == data) ++good;
                // Happens at i = 0, 5 and 10 in each thread, so the parent is set while other
                // threads' requests are under way.
                if (i % 5 == 0) session->SetParent(0);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    threads.clear();
    EXPECT_EQ(good, kThreads * kEach);
    EXPECT_EQ(session->BusySlots(), 0);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- logins from several threads

class LoginThreadTest : public AppTest {
protected:
    // The base's teardown comes last, when no thread is running any more.
    void TearDown() override
    {
        server.ReleaseStalled();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        AppTest::TearDown();
    }
    std::vector<std::thread> threads;
};

TEST_F(LoginThreadTest, TwoRequestsThatFindTheKeyExpiredCauseOneLogin)
{
    ScriptDialogs({});
    const BusHandle h = Open();
    ASSERT_EQ(Login(h, "editor", "s3cret").value, 1);
    // Answers the repeated reads once the two queued "expired" replies are used up. The id in the
    // text shows that each thread got its own document.
    server.SetAction("readDocument", [](const LoggedRequest& r, TestServer::ServerStore&) {
        return ReplyPlan::Data("document " + r.Value("id").toUtf8());
    });
    // Drops the first login from the log, so the list checked below holds only what the expiry
    // caused.
    server.ClearLog();
    // Both requests are under way when the server says the key expired.
    for (int i = 0; i < 2; ++i) {
        ReplyPlan expired = ReplyPlan::Status(-3, "expired");
        // Holding both replies ensures that both requests went out with the old key. Otherwise the
        // second might start after the renewal and never see the expiry.
        expired.stall = true;
        server.EnqueueFor("readDocument", expired);
    }
    std::shared_ptr<CommSession> session = app->FindSession(h);
    QString replies[2];
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { session->RunReadAction(RequestText("readDocument"), i + 1, replies[i], true); });
    ASSERT_TRUE(server.WaitForStalled(2, 10000));
    server.ReleaseStalled();
    for (std::thread& t : threads) t.join();
    threads.clear();

    EXPECT_EQ(replies[0], "document 1");
    EXPECT_EQ(replies[1], "document 2");
    QStringList logins;
    for (const LoggedRequest& r : server.Log())
        if (r.Action() != QLatin1String("readDocument")) logins << r.Action();
    EXPECT_EQ(logins, (QStringList{"challenge", "login"}));
    // One key from the login at the start and one from the renewal; a third would mean that each
    // thread had logged in for itself.
    EXPECT_EQ(server.SessionKeys().size(), 2);
    EXPECT_TRUE(Dialogs().isEmpty());
}

TEST_F(LoginThreadTest, AWorkersLoginAsksOnTheGuiThread)
{
    ScriptDialogs({{true, "typed", "typed-pw"}});
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    std::atomic<bool> done{false};
    QString reply;
    int status = 0;
    threads.emplace_back([&] {
        status = session->RunReadAction(RequestText("readUserList"), 0, reply, true).GetStatus();
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    threads[0].join();
    threads.clear();
    EXPECT_EQ(status, 1);
    ASSERT_EQ(Dialogs().size(), 1);
    EXPECT_TRUE(Dialogs()[0].onGuiThread);
    ASSERT_EQ(parent.Typed().size(), 1);
    EXPECT_EQ(parent.Typed()[0][1], "password=typed-pw");
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login", "readUserList"}));
}

TEST_F(LoginThreadTest, TheGuiThreadWaitingForAWorkersLoginServesItsDialog)
{
    // A worker logs in and waits for its dialog on the GUI thread, which in
    // the meantime needs the same session and waits for that login.
    ScriptDialogs({{true, "typed", "typed-pw"}});
    const BusHandle h = Open();
    std::shared_ptr<CommSession> session = app->FindSession(h);
    std::atomic<bool> workerDone{false};
    threads.emplace_back([&] {
        QString reply;
        session->RunReadAction(RequestText("readUserList"), 0, reply, true);
        workerDone = true;
    });
    QElapsedTimer t;
    t.start();
    while (!session->LoginRunning() && t.elapsed() < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above sleeps without pumping on purpose: the worker's dialog stays unanswered, so
    // its login is still running when this thread makes its request.
    ASSERT_TRUE(session->LoginRunning());
    QString reply;
    // Nothing pumps in the test here, so this call must itself serve the worker's dialog while it
    // waits for that login.
    EXPECT_EQ(session->RunReadAction(RequestText("readUserList"), 0, reply, true).GetStatus(), 1);
    ASSERT_TRUE(PumpUntil([&] { return workerDone.load(); }));
    EXPECT_EQ(Dialogs().size(), 1);
    EXPECT_TRUE(Dialogs()[0].onGuiThread);
    EXPECT_EQ(server.SessionKeys().size(), 1) << "the GUI thread's request used the worker's login";
}

TEST_F(LoginThreadTest, ARequestFromInsideAWorkersDialogDoesNotWaitForThatLogin)
{
    // While the dialog of a worker's login is up, the GUI thread sends a
    // request of its own on the session (a timer, say): it cannot wait for
    // the login that waits for it, so it goes on without one.
    ScriptDialogs({{true, "typed", "typed-pw"}});
    // Takes out the responder that ScriptDialogs installed, so that the one below can wrap it.
    const ModalResponder scripted = ModalSeam::SetResponder({});
    std::shared_ptr<CommSession> session;
    int innerStatus = -99;
    // Runs on the GUI thread while the worker's login waits for the answer. It sends its own
    // request first and only then gives the scripted answer, so a request that waited for the
    // login would never let the dialog finish.
    ModalSeam::SetResponder([&, scripted](ModalRequest& r) {
        QString reply;
        innerStatus = session->RunReadAction(RequestText("readUserList"), 0, reply, true).GetStatus();
        return scripted(r);
    });
    const BusHandle h = Open();
    // Set before the worker starts, because the responder uses this pointer as soon as the dialog
    // comes up.
    session = app->FindSession(h);
    std::atomic<bool> workerDone{false};
    int workerStatus = -99;
    threads.emplace_back([&] {
        QString reply;
        workerStatus = session->RunReadAction(RequestText("readUserList"), 0, reply, true).GetStatus();
        workerDone = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return workerDone.load(); }));
    EXPECT_EQ(workerStatus, 1);
    EXPECT_EQ(innerStatus, -3) << "sent without a key, it is refused rather than waiting for that login";
    // The inner request, though refused for want of a key, opened no second dialog.
    EXPECT_EQ(Dialogs().size(), 1);
}

}  // namespace
