// The keep-alive thread and the server's messages: "keepAlive" for logged-in
// sessions, datagrams on the feedback socket, the 300-second id memory, and
// threads that end when told.
#include "tests/communicator/CommFixture.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Stands in for a connection window that shows the server's messages.
struct MessageWindow : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (!in->Is(u"CommunicatorMessage")) return 1;
        const auto* text = static_cast<const QString*>(in->payload);
        const QString copy = text ? *text : QStringLiteral("<no payload>");
        std::lock_guard lock(m);
        messages.push_back(copy);
        return 1;
    }
    std::vector<QString> Messages()
    {
        std::lock_guard lock(m);
        return messages;
    }
    // The ids of the messages shown, in order.
    QList<int> Ids()
    {
        QList<int> ids;
        for (const QString& message : Messages()) ids << XmlElement(message).Value(QStringLiteral("id")).toInt();
        return ids;
    }
    std::mutex m;
    std::vector<QString> messages;  // not a QList: its sharing is invisible to the thread sanitizer
};

class KeepAliveTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(server.StartUdp());
        FeedbackChannel::SetReceiveWait(std::chrono::milliseconds(20));
        // Only the first pass (at the first "OpenSession", before any login)
        // runs unless a test shortens this.
        CCommApp::SetKeepAliveInterval(std::chrono::hours(1));
        CommSession::SetMessageClock([this] { return now.load(); });
        app->SetKeepAliveBody([this](const CommThread::Control& c) { app->KeepAliveLoop(c); });
        windowHandle = HostBus::BusRegister(u"MessageWindow", &window);
    }
    void TearDown() override
    {
        app.reset();
        CommSession::SetMessageClock({});
        CCommApp::SetKeepAliveInterval(std::chrono::seconds(54));
        FeedbackChannel::SetReceiveWait(std::chrono::seconds(1));
        AppTest::TearDown();
    }

    // A session whose notifications go to the message window, logged in.
    BusHandle OpenLoggedIn(bool feedback)
    {
        const BusHandle h = Open(feedback);
        DataStruct setParent = MakeCommand(u"SetParent");
        setParent.handle = windowHandle;
        HostBus::BusSend(h, &setParent, nullptr);
        EXPECT_EQ(Login(h, "editor", "s3cret").value, 1);
        return h;
    }

    // The keep-alive thread anew with a short interval (its first pass runs at once).
    void RestartKeepAlive(std::chrono::milliseconds interval)
    {
        CCommApp::SetKeepAliveInterval(interval);
        app->KeepAliveThread().Stop(15);
        app->KeepAliveThread().Start([this](const CommThread::Control& c) { app->KeepAliveLoop(c); });
    }

    int KeepAlives(const QString& key = QString())
    {
        int n = 0;
        for (const LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String("keepAlive") && (key.isEmpty() || r.Value("userkey") == key)) ++n;
        return n;
    }

    std::atomic<qint64> now{1'800'000'000};
    MessageWindow window;
    BusHandle windowHandle = 0;
};

// ---------------------------------------------------------------- the keep-alive thread

TEST_F(KeepAliveTest, LoggedInSessionsGetKeepAliveEachIntervalAndSessionsWithoutAKeyAreSkipped)
{
    const BusHandle notLoggedIn = Open();
    const BusHandle h = OpenLoggedIn(false);
    ASSERT_NE(notLoggedIn, 0u);
    const QString key = UserKey(h);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(KeepAlives(), 0) << "the first pass ran at the first \"OpenSession\", before the login";
    RestartKeepAlive(std::chrono::milliseconds(60));
    ASSERT_TRUE(PumpUntil([&] { return KeepAlives() >= 3; }, 10000));

    for (const LoggedRequest& r : server.Log()) {
        if (r.Action() != QLatin1String("keepAlive")) continue;
        EXPECT_EQ(r.Value("userkey"), key) << "only the session that holds a key is kept alive";
        EXPECT_EQ(r.Value("id"), "") << "no lines of its own";
        EXPECT_TRUE(r.request.payload.isEmpty());
    }
    EXPECT_TRUE(parent.Received().isEmpty()) << "quiet: no progress bar notifications";
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(KeepAliveTest, AModuleObjectRunsTheKeepAliveLoopFromTheFirstSession)
{
    CCommApp fresh;
    fresh.moduleHandle = HostBus::BusRegister(u"FreshCommunicator", &fresh);
    OpenSessionParams p = Params();
    DataStruct in = MakeCommand(u"OpenSession");
    in.value = int(sizeof p);
    in.payload = &p;
    DataStruct out;
    EXPECT_FALSE(fresh.KeepAliveThread().Started());
    HostBus::BusSend(fresh.moduleHandle, &in, &out);
    EXPECT_TRUE(fresh.KeepAliveThread().Started());
    DataStruct exit = MakeCommand(u"Exit");
    HostBus::BusSend(fresh.moduleHandle, &exit, nullptr);
    EXPECT_FALSE(fresh.KeepAliveThread().Started());
}

TEST_F(KeepAliveTest, MessagesOfAKeepAliveReplyReachTheParentInOrder)
{
    const BusHandle h = OpenLoggedIn(false);
    server.QueueMessage(UserKey(h), "<message><id>12</id><text>changed by anna</text><folder>5</folder></message>");
    server.QueueMessage(UserKey(h), "<notice><id>13</id></notice>");
    server.QueueMessage(UserKey(h), "<message><id>11</id></message>");
    app->FindSession(h)->KeepAlive();
    EXPECT_EQ(window.Ids(), (QList<int>{12, 11})) << "other children are ignored";
    ASSERT_FALSE(window.Messages().empty());
    const XmlElement first(window.Messages()[0]);
    EXPECT_EQ(first.name, "message");
    EXPECT_EQ(first.ChildText("text"), "changed by anna");
    EXPECT_EQ(first.ChildText("folder"), "5");
}

TEST_F(KeepAliveTest, AnExpiredKeyLogsInAgainFromTheKeepAliveThread)
{
    const BusHandle h = OpenLoggedIn(false);
    const QString old = UserKey(h);
    server.ExpireSession(old);
    RestartKeepAlive(std::chrono::milliseconds(50));
    ASSERT_TRUE(PumpUntil([&] { return server.SessionKeys().size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return KeepAlives(server.SessionKeys()[1]) >= 1; }));
    EXPECT_EQ(UserKey(h), server.SessionKeys()[1]);
    EXPECT_TRUE(Dialogs().isEmpty()) << "the kept credentials serve";
}

TEST_F(KeepAliveTest, ASlowKeepAliveDoesNotHoldUpCommandsToOtherSessions)
{
    const BusHandle a = OpenLoggedIn(false);
    const BusHandle b = OpenLoggedIn(false);
    ReplyPlan slow = ReplyPlan::Status(1);
    slow.stall = true;
    server.EnqueueFor("keepAlive", slow);
    RestartKeepAlive(std::chrono::milliseconds(20));
    ASSERT_TRUE(server.WaitForStalled(1, 10000));

    // On another thread, so that a blocked command fails the test instead of hanging it.
    std::atomic<bool> done{false};
    std::thread commands([&] {
        for (const BusHandle h : {a, b}) {
            UserKey(h);
            QString script = "1", reply;
            ScriptParams p{};
            p.script = &script;
            p.reply = &reply;
            DataStruct in = MakeCommand(u"ExecuteScript");
            in.value = int(sizeof p);
            in.payload = &p;
            HostBus::BusSend(h, &in, nullptr);
        }
        const BusHandle c = Open();
        DataStruct close = MakeCommand(u"CloseSession");
        close.value = 1;
        HostBus::BusSend(c, &close, nullptr);
        done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); }, 5000);
    const int stalledMeanwhile = server.StalledCount();
    server.ReleaseStalled();
    commands.join();
    EXPECT_TRUE(finished) << "a command waited for the keep-alive pass";
    EXPECT_EQ(stalledMeanwhile, 1) << "the keep-alive request was still under way";
    EXPECT_EQ(app->SessionCount(), 2u);
}

TEST_F(KeepAliveTest, ExitAndCloseSessionEndTheThreadsWithinTheirBound)
{
    FeedbackChannel::SetReceiveWait(std::chrono::seconds(1));
    const BusHandle h = OpenLoggedIn(true);
    ASSERT_TRUE(app->KeepAliveThread().Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the feedback thread is in its receive wait

    QElapsedTimer t;
    t.start();
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = 1;
    HostBus::BusSend(h, &close, nullptr);
    EXPECT_LT(t.elapsed(), 700) << "the receive wait is cut short";

    t.restart();
    DataStruct exit = MakeCommand(u"Exit");
    HostBus::BusSend(app->moduleHandle, &exit, nullptr);
    EXPECT_LT(t.elapsed(), 700) << "the keep-alive wait is cut short";
    EXPECT_FALSE(app->KeepAliveThread().Started());
    EXPECT_EQ(app->SessionCount(), 0u) << "the registry lock is free";
}

// ---------------------------------------------------------------- datagrams and the id memory

class FeedbackTest : public KeepAliveTest {
protected:
    void SetUp() override
    {
        KeepAliveTest::SetUp();
        h = OpenLoggedIn(true);
        key = UserKey(h);
        session = app->FindSession(h);
        ASSERT_TRUE(session && session->Feedback().IsOpen());
        ASSERT_TRUE(server.WaitForDatagrams(1, 5000));
    }
    void TearDown() override
    {
        session.reset();
        KeepAliveTest::TearDown();
    }

    static QByteArray Message(int id) { return "<message><id>" + QByteArray::number(id) + "</id></message>"; }

    // Pushes message id with a fresh marker message behind it, and waits
    // until the marker has arrived: whatever id did is done by then.
    void Push(int id)
    {
        const int marker = ++markers;
        ASSERT_TRUE(server.PushMessage(key, "<messages>" + Message(id) + Message(marker) + "</messages>"));
        ASSERT_TRUE(PumpUntil([&] { return window.Ids().contains(marker); }, 5000)) << "marker " << marker;
    }
    void Pull(int id)
    {
        server.QueueMessage(key, QString::fromUtf8(Message(id)));
        session->KeepAlive();
    }
    int Shown(int id) { return int(window.Ids().count(id)); }

    BusHandle h = 0;
    QString key;
    std::shared_ptr<CommSession> session;
    int markers = 100000;
};

TEST_F(FeedbackTest, AMessageIsShownOncePerThreeHundredSeconds)
{
    enum Way { Datagram, KeepAlive };
    struct Step {
        Way way;
        int secondsLater;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int shown;
    };
    // clang-format off
    const Case cases[] = {
        {"two datagrams 10 s apart", {{Datagram, 0}, {Datagram, 10}}, 1},
        {"two datagrams 301 s apart", {{Datagram, 0}, {Datagram, 301}}, 2},
        {"a datagram repeated within 300 s of the first", {{Datagram, 0}, {Datagram, 200}, {Datagram, 90}}, 1},
        {"a datagram, then keepAlive 200 s later", {{Datagram, 0}, {KeepAlive, 200}}, 1},
        {"a datagram, then keepAlive twice", {{Datagram, 0}, {KeepAlive, 10}, {KeepAlive, 10}}, 2},
        {"keepAlive twice", {{KeepAlive, 0}, {KeepAlive, 1}}, 2},
        {"keepAlive, then a datagram", {{KeepAlive, 0}, {Datagram, 1}}, 2},
    };
    // clang-format on
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        for (const Step& s : c.steps) {
            now += s.secondsLater;
            if (s.way == Datagram)
                Push(id);
            else
                Pull(id);
        }
        EXPECT_EQ(Shown(id), c.shown);
        now += 1000;  // the next case starts with an empty memory
    }
}

TEST_F(FeedbackTest, DatagramsFromAnyOtherAddressOrPortAreIgnored)
{
    struct Sender {
        const char* address;
        bool serversPort;
    };
    const Sender senders[] = {{"127.0.0.1", false}, {"127.0.0.2", true}};
    int id = 50;
    for (const Sender& s : senders) {
        SCOPED_TRACE(s.address);
        const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, s.address, &local.sin_addr);
        local.sin_port = htons(quint16(s.serversPort ? server.UdpPort() : 0));
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(quint16(session->Feedback().LocalPort()));
        const QByteArray forged = "<messages>" + Message(++id) + "</messages>";
        ASSERT_EQ(
            ::sendto(sock, forged.constData(), size_t(forged.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            forged.size());
        ::close(sock);
        Push(id + 1000);  // the server's own datagram comes through
        EXPECT_EQ(Shown(id), 0);
        EXPECT_EQ(Shown(id + 1000), 1);
    }
}

TEST_F(FeedbackTest, WhatIsNotAMessageListShowsNothing)
{
    for (const QByteArray& text :
         {QByteArray("not xml at all"), QByteArray("<messages><note><id>3</id></note></messages>"),
          QByteArray("<messages></messages>")})
        ASSERT_TRUE(server.PushMessage(key, text));
    Push(4);
    EXPECT_EQ(window.Ids(), (QList<int>{4, markers}));
}

TEST_F(FeedbackTest, EveryTwentiethReceiveSendsAnEmptyDatagramToTheServer)
{
    const int localPort = session->Feedback().LocalPort();
    auto empties = [&] {
        int n = 0;
        for (const TestServer::Datagram& d : server.Datagrams())
            if (d.bytes.isEmpty() && d.sourcePort == localPort) ++n;
        return n;
    };
    // 20 ms per receive: one empty datagram about every 400 ms.
    ASSERT_TRUE(PumpUntil([&] { return empties() >= 2; }, 5000));
    EXPECT_FALSE(session->Feedback().Sending());
}

TEST_F(FeedbackTest, ASessionOpenedWithoutFeedbackHasNoThreadButIsKeptAlive)
{
    const BusHandle plain = OpenLoggedIn(false);
    const std::shared_ptr<CommSession> s = app->FindSession(plain);
    EXPECT_FALSE(s->HasFeedbackThread());
    server.QueueMessage(UserKey(plain), QString::fromUtf8(Message(77)));
    s->KeepAlive();
    EXPECT_EQ(Shown(77), 1);
}

}  // namespace
