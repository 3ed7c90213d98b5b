// The connection window's login against the fake server, with the built
// Communicator, Tree and Grid modules on the bus: what the server hears, what
// the user sees, and that a login that does not complete leaves no window.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/MainApp.h"
#include <QSplitter>
#include <QStatusBar>

using namespace FrameTest;

namespace {

class LoginTest : public FrameOnBus {};

TEST_F(LoginTest, ALoginOpensTheWindowTitledLoginAtHost)
{
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->Session().LoginFailed());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("admin@") + Host());
    // The login's requests, then the catalogues the window reads for its panes.
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login", "readUser", "getMessages", "quorscript", "quorscript",
                                      "quorscript", "readTreeXml", "readUserList"}));
    EXPECT_EQ(frame->Catalogues().DocumentTypes.size(), 4u);
    EXPECT_EQ(frame->Catalogues().MediaBlocks.size(), 3u);
    EXPECT_FALSE(frame->Catalogues().UserList.empty());
    EXPECT_EQ(Kinds(), (QStringList{kConnections, kLoginDialog}));
    EXPECT_TRUE(errorBoxes.isEmpty());

    // What the window read after the login.
    EXPECT_NE(frame->Session().Handle(), 0u);
    EXPECT_EQ(frame->Session().ServerVersion(), 106);
    EXPECT_EQ(system->serverBuilds, QList<int>{1000});
    EXPECT_EQ(frame->Session().UserId(), 1);
    EXPECT_EQ(frame->Session().UserRights(), 63);
    // The user's folder rights, then each folder's own from the tree.
    ASSERT_EQ(frame->Session().Rights().count(ServerKey(2)), 1u);
    EXPECT_EQ(frame->Session().Rights().at(ServerKey(2)), 16);
    EXPECT_EQ(frame->Session().Connection().Find(QStringLiteral("id"))->text, kConnectionId);

    // Its parts: the tree view of the module "Tree" owned by the window.
    ASSERT_NE(frame->Tree().View(), nullptr);
    EXPECT_NE(frame->Tree().Handle(), 0u);
    EXPECT_NE(frame->StatusBar(), nullptr);
    EXPECT_EQ(frame->Panes().MainSplitter()->widget(0), frame->Tree().View());
    DataStruct update = MakeCommand(u"UpdateItem");
    update.handle = frame->Tree().Handle();
    DataStruct reply = update;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &update, &reply), 1);
    EXPECT_EQ(reply.value, 1) << "the window takes edits of its own tree only";
}

TEST_F(LoginTest, TheLoginTypedInTheDialogIsKeptForTheConnectionOnlyAfterTheServerAcceptedIt)
{
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(Main::TheMainApp().HasPendingLogin(frame->OwnHandle())) << "committed after the login";
}

// The stored connection names admin; the user logs in as editor in the
// dialog. The window is editor's session: its title and its tab say so.
TEST_F(LoginTest, TheWindowNamesTheUserWhoLoggedInNotTheStoredOne)
{
    constexpr int kLoginName = 3000;
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (r.kind == kLoginDialog) {
            ModalSeam::SetControlText(r.dialog, kLoginName, QStringLiteral("editor"));
            ModalSeam::SetControlText(r.dialog, kLoginPassword, QStringLiteral("editor"));
        }
        return r.dialog ? ModalSeam::PressButton(r.dialog, IDOK) : int(IDOK);
    });
    const auto frame = Open();
    ASSERT_TRUE(frame);
    bool editor = false;
    for (const TestServer::LoggedRequest& r : server.Log())
        editor = editor || (r.Action() == u"login" && r.Value(QStringLiteral("login")) == u"editor");
    ASSERT_TRUE(editor) << "the server confirmed the login of editor";
    EXPECT_EQ(frame->Session().UserId(), 2);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("editor@") + Host());
    EXPECT_EQ(frame->Session().LoginName(), QStringLiteral("editor"));
}

TEST_F(LoginTest, CancellingTheConnectionListMakesNoWindowAndSendsNothing)
{
    AnswerDialogs(QStringLiteral("admin"), /*cancelConnections=*/true);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(Kinds(), QStringList{kConnections});
}

TEST_F(LoginTest, CancellingTheLoginDialogMakesNoWindowShowsNothingAndDoesNotLogOut)
{
    AnswerDialogs(QStringLiteral("admin"), false, /*cancelLogin=*/true);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Kinds(), (QStringList{kConnections, kLoginDialog}));
    EXPECT_FALSE(Actions().contains(QStringLiteral("logout")));
    EXPECT_FALSE(Actions().contains(QStringLiteral("login")));
}

TEST_F(LoginTest, ARefusedLoginShowsTheServersTextAndClosesTheSessionWithoutLoggingOut)
{
    // The server refuses every challenge with its reason.
    for (int i = 0; i < 6; ++i)
        server.EnqueueFor(QStringLiteral("challenge"),
                          TestServer::ReplyPlan::Status(-5, QStringLiteral("Closed for maintenance")));
    AnswerDialogs();
    EXPECT_FALSE(Open());
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0], QStringLiteral("error_connection|Closed for maintenance"));
    EXPECT_FALSE(Actions().contains(QStringLiteral("logout")));
    EXPECT_FALSE(Actions().contains(QStringLiteral("readUser")));
}

TEST_F(LoginTest, AWrongPasswordAsksAgainAndAtLastIsRefused)
{
    AnswerDialogs(QStringLiteral("not the password"));
    EXPECT_FALSE(Open());
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_connection|")));
    EXPECT_GE(Kinds().count(kLoginDialog), 2) << "asked again after refusals";
    EXPECT_EQ(server.SessionKeys().size(), 0);
}

TEST_F(LoginTest, AFailedUserReadIsShownAndTheLoginGoesOn)
{
    server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no such user")));
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0], QStringLiteral("error_read_user|no such user"));
    EXPECT_EQ(frame->Session().UserId(), 0);
    EXPECT_EQ(frame->Session().UserRights(), 0);
    EXPECT_TRUE(Actions().contains(QStringLiteral("getMessages")));
}

TEST_F(LoginTest, ClosingTheWindowLogsOutAndJoinsItsWorkers)
{
    AnswerDialogs();
    auto frame = Open();
    ASSERT_TRUE(frame);
    // A picture that is not there yet starts the fetch workers.
    EXPECT_EQ(frame->Pictures().RequestImage(QStringLiteral("/files/missing.png"), 0xFFFFFF), nullptr);
    EXPECT_EQ(frame->Pictures().WorkerCount(), PictureDownloads::kQueueCount);
    const BusHandle own = frame->OwnHandle();
    frame.reset();
    EXPECT_TRUE(Actions().contains(QStringLiteral("logout")));
    DataStruct probe = MakeCommand(u"GetServerVersion");
    EXPECT_EQ(HostBus::BusSend(own, &probe, &probe), 0) << "the handle is released";
}

TEST_F(LoginTest, AWorkerStuckInADownloadDoesNotHoldTheWindowForever)
{
    AnswerDialogs();
    auto frame = Open();
    ASSERT_TRUE(frame);
    TestServer::ServerStore::PlainFile stalled;
    stalled.bytes = "x";
    stalled.delayMs = 5000;
    server.WithStore([&](TestServer::ServerStore& s) { s.SetFile(QStringLiteral("/files/slow.png"), stalled); });
    frame->Pictures().RequestImage(QStringLiteral("/files/slow.png"), 0xFFFFFF);
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& r : server.Log())
            if (r.path == "/files/slow.png") return true;
        return false;
    }));
    QElapsedTimer clock;
    clock.start();
    frame.reset();
    // The window waited about 30 × 111 ms for the worker and then let it go.
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_TRUE(Actions().contains(QStringLiteral("logout")));
    // The worker ends on its own once its download does.
    EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
}

TEST_F(LoginTest, PendingMessagesAtLoginReachTheNotificationArea)
{
    server.SetAction(QStringLiteral("getMessages"), [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Data(
            "<messages><message><type>note</type><id>7</id><text><title>Hello</title><text>Two &amp; two</text>"
            "<action>open:5</action></text></message><other/><message><type>refreshGrid</type><id>8</id>"
            "<text>2</text></message></messages>");
    });
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    const auto trays = system->Trays();
    ASSERT_EQ(trays.size(), 1u) << "a list refresh is no message for the user";
    EXPECT_EQ(trays[0].id, 7);
    EXPECT_EQ(trays[0].sender, frame->OwnHandle());
    EXPECT_EQ(trays[0].title, QStringLiteral("Hello"));
    EXPECT_EQ(trays[0].text, QStringLiteral("Two & two"));
    EXPECT_EQ(trays[0].action, QStringLiteral("open:5"));
}

TEST_F(LoginTest, AMessageThatIsNoXmlStillReachesTheNotificationAreaEmpty)
{
    server.SetAction(QStringLiteral("getMessages"), [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Data("not xml at all");
    });
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(system->Trays().empty()) << "a reply without message elements hands nothing on";
    // A pushed text that is not XML has no type: an empty notification.
    DataStruct pushed = MakeCommand(u"CommunicatorMessage");
    QString text = QStringLiteral("garbage");
    pushed.payload = &text;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &pushed, nullptr), 1);
    ASSERT_EQ(system->Trays().size(), 1u);
    EXPECT_EQ(system->Trays()[0].id, 0);
    EXPECT_TRUE(system->Trays()[0].title.isEmpty());
}

TEST_F(LoginTest, TheServersTimeZoneBelongsToTheWindowNotToTheProcess)
{
    const QByteArray zoneBefore = qgetenv("TZ");
    struct Case {
        QString capabilities;
        bool utc;
    };
    // clang-format off
    const Case cases[] = {
        {QStringLiteral("<capabilities><time_zone>GMT</time_zone></capabilities>"), true},
        {QStringLiteral("<capabilities><time_zone></time_zone></capabilities>"), false},
        {QStringLiteral("<capabilities/>"), false},
    };
    // clang-format on
    for (const Case& c : cases) {
        server.SetServerInfo({106, 1000, c.capabilities});
        AnswerDialogs();
        const auto frame = Open();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Session().Capabilities(), c.capabilities);
        EXPECT_EQ(frame->Session().ServerTimeZone() == QTimeZone::utc(), c.utc) << c.capabilities.toStdString();
        EXPECT_EQ(qgetenv("TZ"), zoneBefore);
        DataStruct ask = MakeCommand(u"GetCapabilities");
        QString answer;
        ask.payload = &answer;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &ask, nullptr), 1);
        EXPECT_EQ(answer, c.capabilities);
    }
}

TEST_F(LoginTest, TheLoginRunsOncePerWindow)
{
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    const int requests = Requests();
    ModalSeam::ClearShown();
    EXPECT_TRUE(frame->PreCreateWindow());
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
    EXPECT_EQ(Requests(), requests);
}

TEST_F(LoginTest, ALinkOnTheCommandLineChoosesTheConnectionWithoutTheList)
{
    system->parameters =
        QStringLiteral("<root><quor><host>%1</host><login>admin</login><id>5</id></quor></root>").arg(Host());
    AnswerDialogs();
    const auto frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Kinds(), QStringList{kLoginDialog}) << "the link picked the stored connection";
    EXPECT_EQ(frame->Session().Parameters().Find(QStringLiteral("quor"))->Find(QStringLiteral("id"))->text,
              QStringLiteral("5"));
}

TEST_F(LoginTest, TheUpdateCheckGetsTheNewerOfTheStoredAndTheProgramsVersion)
{
    struct Case {
        QString stored;
        int revision;
        int declined;
        int expectedKnown;
        QString expectedStored;
    };
    // clang-format off
    const Case cases[] = {
        {QStringLiteral("0"), 1760, 0, 1760, QStringLiteral("0")},
        {QStringLiteral("1800"), 1760, 0, 1800, QStringLiteral("1800")},
        {QString(), 1760, 1900, 1760, QStringLiteral("1900")},
    };
    // clang-format on
    for (const Case& c : cases) {
        Main::LocalDataSetValue(LocalDataStore::kLocalData, QStringLiteral("remoteVersion"), c.stored);
        system->revision = c.revision;
        int known = -1;
        ConnectionSession::SetClientUpdateCheck([&](int build, int& declined, const XmlElement&) {
            known = build;
            declined = c.declined;
            return false;
        });
        AnswerDialogs();
        const auto frame = Open();
        ASSERT_TRUE(frame);
        EXPECT_EQ(known, c.expectedKnown);
        EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, QStringLiteral("remoteVersion")),
                  c.expectedStored);
    }
}

TEST_F(LoginTest, AnUpdateThatStartedEndsTheLoginBeforeAnySession)
{
    ConnectionSession::SetClientUpdateCheck([](int, int&, const XmlElement&) { return true; });
    AnswerDialogs();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Requests(), 0);
}

TEST_F(LoginTest, TwoWindowsHaveTheirOwnHandlesSessionsAndQueues)
{
    AnswerDialogs();
    const auto a = Open();
    const auto b = Open();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->OwnHandle(), b->OwnHandle());
    EXPECT_NE(a->Session().Handle(), b->Session().Handle());
    EXPECT_NE(&a->Pictures().Queue(0), &b->Pictures().Queue(0));
    EXPECT_EQ(a->Clipboard().History().size(), size_t(FrameClipboard::kHistorySize));
    EXPECT_EQ(server.SessionKeys().size(), 2);
}

// ---------------------------------------------------------------- missing modules

struct MissingModule {
    const char* name;
    Modules modules;
    QStringList kinds;
    bool loggedIn;  // the login ran before the window gave up
};

class MissingModuleTest : public FrameOnBus, public ::testing::WithParamInterface<MissingModule> {
protected:
    void SetUp() override { SetUpWith(GetParam().modules); }
};

TEST_P(MissingModuleTest, NoWindowAndOneMessage)
{
    AnswerDialogs();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Kinds(), GetParam().kinds);
    // A window that logged in and then gave up logs out again.
    EXPECT_EQ(Actions().contains(QStringLiteral("logout")), GetParam().loggedIn);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, MissingModuleTest,
    ::testing::Values(
        MissingModule{
            "Tree", {true, false, true}, {kConnections, kLoginDialog, "message:Tree or Grid not found!"}, true},
        MissingModule{
            "Grid", {true, true, false}, {kConnections, kLoginDialog, "message:Tree or Grid not found!"}, true},
        MissingModule{
            "Communicator", {false, true, true}, {kConnections, "message:Unable to load module Communicator"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
