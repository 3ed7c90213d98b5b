// The module's bus commands: opening, addressing and closing sessions, and
// stopping the module's threads.
#include "tests/communicator/CommFixture.h"

namespace {

// Drives a CCommApp, registered as a bus module, with the command records a client would send,
// while a ParentWindow registered on the same bus acts as the sender. Open turns an OpenSession
// command into a session handle, and Send passes further commands to that handle or to the
// module's own. A test then judges three things: the bus result (1 for a known command, 0 for an
// unknown one), the reply record, and what the fake server logged. The poll interval is shared by
// the threads, so both SetUp and TearDown set it.
class ModuleTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        CommThread::SetPollInterval(std::chrono::milliseconds(111));
        app = std::make_unique<CCommApp>();
        // No keep-alive pass of the module's own: it would add requests to the
        // logs these tests read. Its tests put it back.
        app->SetKeepAliveBody({});
        // Sub-handles are checked against this value, and Open sends to it, so it has to be stored
        // before a test runs.
        app->moduleHandle = HostBus::BusRegister(u"Communicator", app.get());
        ASSERT_NE(app->moduleHandle, 0u);
        parentHandle = HostBus::BusRegister(u"Parent", &parent);
    }
    void TearDown() override
    {
        // The module goes before the parent window and the base fixture's parts. One test has
        // already emptied the pointer by now, and reset accepts that.
        app.reset();
        CommThread::SetPollInterval(std::chrono::milliseconds(111));
        ServerTest::TearDown();
    }

    DataStruct Send(BusHandle h, const char16_t* command, int value = 0, void* payload = nullptr, int value2 = 0,
                    int* result = nullptr)
    {
        DataStruct in = MakeCommand(command);
        in.value = value;
        in.value2 = value2;
        in.payload = payload;
        in.handle = parentHandle;
        // The reply starts with values no command here is expected to write. A test that still
        // finds 12345 afterwards knows the command left the reply alone.
        DataStruct out = MakeCommand(u"untouched");
        out.value = 12345;
        const int r = HostBus::BusSend(h, &in, &out);
        if (result) *result = r;
        return out;
    }
    BusHandle Open(OpenSessionParams p)
    {
        const DataStruct out = Send(app->moduleHandle, u"OpenSession", int(sizeof(OpenSessionParams)), &p);
        // Not an ASSERT, because those return without a value and this method has to return a
        // handle.
        EXPECT_EQ(out.value, 1);
        return out.handle;
    }

    std::unique_ptr<CCommApp> app;
    ParentWindow parent;
    BusHandle parentHandle = 0;
};

TEST_F(ModuleTest, OpenSessionChecksTheRecordSize)
{
    OpenSessionParams p = Params();
    int result = 0;
    // One byte short of the record. The command still counts as handled (1), and the refusal shows
    // only in the reply's value of -1.
    const DataStruct out = Send(app->moduleHandle, u"OpenSession", int(sizeof(OpenSessionParams)) - 1, &p, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(out.handle, 0u);
    EXPECT_EQ(out.command[0], 0) << "a reply record carries no command name";
    EXPECT_EQ(app->SessionCount(), 0u);

    // The size is right this time, so the missing record alone causes the refusal.
    const DataStruct noRecord = Send(app->moduleHandle, u"OpenSession", int(sizeof(OpenSessionParams)), nullptr);
    EXPECT_EQ(noRecord.value, -1);
    EXPECT_EQ(app->SessionCount(), 0u);
}

TEST_F(ModuleTest, SessionsGetSubHandlesAndTheKeepAliveThreadStartsOnce)
{
    // Counted on the keep-alive thread and read here. The body holds a reference to it, so the
    // thread has to end before the test returns, which the Exit below sees to.
    std::atomic<int> starts{0};
    app->SetKeepAliveBody([&](const CommThread::Control& c) {
        ++starts;
        while (!c.StopWait(std::chrono::milliseconds(300))) {}
    });
    const BusHandle a = Open(Params());
    const BusHandle b = Open(Params());
    EXPECT_NE(a, b);
    // A session's handle is the module's handle with a non-zero low part, which is how a command
    // finds both the module and the session.
    EXPECT_EQ(BusModuleOf(a), app->moduleHandle);
    EXPECT_EQ(BusModuleOf(b), app->moduleHandle);
    EXPECT_NE(BusLow(a), 0u);
    EXPECT_EQ(app->SessionCount(), 2u);
    PumpUntil([&] { return starts > 0; }, 2000);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(app->KeepAliveThread().Started());

    // "Exit" sent to a session's handle stops the module's threads too.
    int result = 0;
    Send(a, u"Exit", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(app->KeepAliveThread().Started());
    EXPECT_EQ(app->SessionCount(), 2u) << "open sessions are left to their windows";
}

TEST_F(ModuleTest, GetHostAndSetParent)
{
    OpenSessionParams p = Params();
    p.host = server.Host() + QStringLiteral("/");
    p.path = QStringLiteral("/my script");
    const BusHandle h = Open(p);

    QString host;
    // The answer comes back through the string the payload points to, not through the reply
    // record.
    const DataStruct got = Send(h, u"GetHost", 0, &host);
    EXPECT_EQ(host, p.host);
    EXPECT_EQ(got.value, 12345) << "GetHost leaves out untouched";
    EXPECT_EQ(app->FindSession(h)->Path(), QStringLiteral("/my%20script"));
    EXPECT_EQ(p.path, QStringLiteral("/my script"));

    // Send puts parentHandle into each command's handle field, and that is the parent the session
    // takes over.
    const DataStruct set = Send(h, u"SetParent");
    EXPECT_EQ(set.value, 1);
    EXPECT_EQ(app->FindSession(h)->Parent(), parentHandle);
}

TEST_F(ModuleTest, CloseSessionLogsOutOnlyWhenAsked)
{
    struct Case {
        const char* name;
        int value;
        QString profile;
        QStringList actions;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"value 1: no request", 1, QString(), {}},
        {"value 0: logout", 0, QString(), {"logout"}},
        {"value 0 with a cached profile: writeProfile, then logout", 0, QStringLiteral("<profile/>"),
         {"writeProfile", "logout"}},
    };
    // clang-format on
    server.WithStore([](TestServer::ServerStore& s) {
        // The login below has to match this user, since a logout is only expected from a session
        // that has logged in.
        s.Load(QStringLiteral(
            "<store><users><user><id>1</id><login>u</login><password>p</password></user></users></store>"));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusHandle h = Open(Params());
        QString login = QStringLiteral("u"), password = QStringLiteral("p"), id = QStringLiteral("1");
        LoginParams p{&login, &password, nullptr, &id};
        ASSERT_EQ(Send(h, u"Login", int(sizeof p), &p).value, 1);
        // Drops the login's own request, so that the log holds only what closing sends.
        server.ClearLog();
        // Has to happen while the session is open, as it is looked up by its handle.
        if (!c.profile.isEmpty()) app->FindSession(h)->SetCachedProfile(c.profile);
        int marker = 0;
        const DataStruct out = Send(h, u"CloseSession", c.value, &marker);
        EXPECT_EQ(out.value, 1);
        EXPECT_EQ(out.payload, &marker);
        EXPECT_EQ(app->SessionCount(), 0u);
        QStringList actions;
        for (const LoggedRequest& r : server.Log()) actions << r.Action();
        EXPECT_EQ(actions, c.actions);
        if (!c.profile.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(server.Log()[0].request.payload), c.profile);
        }
    }
}

TEST_F(ModuleTest, CommandsForAClosedSessionDoNothing)
{
    const BusHandle h = Open(Params());
    // Value 1 closes without a logout, which keeps the request count below at zero.
    Send(h, u"CloseSession", 1);
    QString host = QStringLiteral("kept");
    int result = 0;
    const DataStruct out = Send(h, u"GetHost", 0, &host, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host, QStringLiteral("kept"));
    EXPECT_EQ(out.value, 12345);
    // Value 0 would ask a live session for a logout. Here the command is handled, but nothing is
    // sent and the reply stays at 12345.
    const DataStruct closed = Send(h, u"CloseSession", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(closed.value, 12345);
    EXPECT_EQ(server.RequestCount(), 0);
    // A handle never handed out behaves the same.
    Send(app->moduleHandle | 0x7777u, u"GetHost", 0, &host, 0, &result);
    EXPECT_EQ(result, 1);
}

TEST_F(ModuleTest, UnknownCommandsAreNotHandled)
{
    const BusHandle h = Open(Params());
    // Starts at neither 0 nor 1, so the 0 below must come from the bus.
    int result = -1;
    Send(app->moduleHandle, u"NoSuchCommand", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
    Send(h, u"NoSuchCommand", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
    // Names compare in full and case-sensitively.
    Send(app->moduleHandle, u"exit", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
    Send(h, u"GetHostX", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(ModuleTest, ProgressRequestsAreKeptAndClosingASessionEndsThem)
{
    int result = 0;
    Send(app->moduleHandle, u"ShowConnectionProgress", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(app->Progress().ShowRequested());
    Send(app->moduleHandle, u"HideConnectionProgress", 0, nullptr, 0, &result);
    EXPECT_FALSE(app->Progress().ShowRequested());

    const BusHandle h = Open(Params());
    // Asked for at the module but withdrawn by closing a session, without a Hide command.
    Send(app->moduleHandle, u"ShowConnectionProgress");
    Send(h, u"CloseSession", 1);
    EXPECT_FALSE(app->Progress().ShowRequested());
}

TEST_F(ModuleTest, ExitReturnsWithinItsBoundEvenWhenAThreadHangs)
{
    CommThread::SetPollInterval(std::chrono::milliseconds(5));  // 150 polls: 750 ms
    // Shared with the thread's body by value, because Exit gives up on the thread and it may then
    // outlive this function's locals.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The body ignores its Control, so a request to stop never reaches it.
    app->SetKeepAliveBody([release](const CommThread::Control&) {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Open(Params());
    ASSERT_TRUE(app->KeepAliveThread().Started());
    QElapsedTimer t;
    t.start();
    int result = 0;
    Send(app->moduleHandle, u"Exit", 0, nullptr, 0, &result);
    EXPECT_EQ(result, 1);
    // The lower bound shows that Exit did wait for the thread, with 50 ms of slack below the 750.
    // At the usual 111 ms a poll, the same 150 polls would take over 16 seconds.
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_LT(t.elapsed(), 5000);
    *release = true;  // let the left-over thread end before the test does
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(ModuleTest, TheModuleObjectClosesWhatIsStillOpenWhenItGoes)
{
    const BusHandle h = Open(Params());
    // Keeps the session object in memory after the module has let go of it, so its state can still
    // be examined.
    std::shared_ptr<CommSession> held = app->FindSession(h);
    app.reset();
    EXPECT_FALSE(held->IsAlive());
    EXPECT_EQ(held->ExecuteRequest(RequestText(QStringLiteral("echo")), {}, nullptr, true).GetStatus(), 0);
    EXPECT_EQ(server.RequestCount(), 0);
}

}  // namespace
