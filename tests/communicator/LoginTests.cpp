// Login by challenge: the digests, the passes with their dialog, the values
// kept from the challenge, the feedback datagrams, and the automatic login
// and single repeat of requests that find the key expired.
#include "tests/communicator/CommFixture.h"
#include "communicator/CommLogin.h"
#include "communicator/CommText.h"
#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace {

// ---------------------------------------------------------------- digests

TEST(LoginDigest, InterleavesThePaddedTextsThenDigests)
{
    // "ab" and "wxyz": a w b x, then blanks for the shorter text.
    EXPECT_EQ(Comm::LoginDigest(QStringLiteral("ab"), QStringLiteral("wxyz")), TestMd5("awbx y z"));
    EXPECT_EQ(Comm::LoginDigest(QStringLiteral("wxyz"), QStringLiteral("ab")), TestMd5("waxby z "));
    EXPECT_EQ(Comm::LoginDigest(QString(), QString()), TestMd5(""));
    EXPECT_EQ(Comm::LoginDigest(QStringLiteral("s3cret"), QStringLiteral("k")), TestD1("s3cret", "k"));
}

TEST(LoginDigest, TextGoesThroughTheConfiguredCodePage)
{
    // "пароль" in Windows-1251.
    EXPECT_EQ(Comm::MD5HexOfText(QStringLiteral("пароль")), TestMd5("\xEF\xE0\xF0\xEE\xEB\xFC"));
    // The bytes end at the first zero.
    EXPECT_EQ(Comm::MD5HexOfText(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), TestMd5("ab"));
    // A character the code page cannot hold is refused, not replaced.
    EXPECT_FALSE(Comm::MD5HexOfText(QStringLiteral("密码")).has_value());
    EXPECT_FALSE(Comm::LoginDigest(QStringLiteral("密"), QStringLiteral("key")).has_value());

    CommText::SetAnsiCodePage("UTF-8");
    EXPECT_EQ(Comm::MD5HexOfText(QStringLiteral("密码")), TestMd5(QStringLiteral("密码").toUtf8()));
    CommText::SetAnsiCodePage("WINDOWS-1251");
}

// ---------------------------------------------------------------- the command

class LoginTest : public AppTest {};

TEST_F(LoginTest, StoredCredentialsAreAcceptedWithoutADialog)
{
    server.SetServerInfo({107, 2468, QStringLiteral("print,mediablocks")});
    ScriptDialogs({});
    const BusHandle h = Open();
    const Outcome o = Login(h, "editor", "s3cret");
    EXPECT_EQ(o.value, 1);
    EXPECT_EQ(o.value2, 1);
    EXPECT_TRUE(o.payloadIsRecord);
    EXPECT_TRUE(Dialogs().isEmpty());
    EXPECT_TRUE(parent.Typed().isEmpty()) << "nothing typed, nothing to store";

    const auto log = server.Log();
    ASSERT_EQ(Actions(), (QStringList{"challenge", "login"}));
    EXPECT_EQ(log[0].Value("version"), "4321");
    EXPECT_EQ(log[0].Value("userkey"), "") << "no key before the first login";
    const QString challengeKey = log[1].Value("userkey");
    EXPECT_EQ(challengeKey.size(), 32);
    EXPECT_EQ(log[1].Value("login"), "editor");
    EXPECT_EQ(log[1].Value("password"), TestD2("s3cret", challengeKey));
    EXPECT_EQ(log[1].Value("bindfeedbackport"), "0");
    EXPECT_EQ(o.statusText, "") << "the challenge had no message (and its head, with the key, is not one)";

    // The values of the login.
    ASSERT_EQ(server.SessionKeys().size(), 1);
    EXPECT_EQ(UserKey(h), server.SessionKeys()[0]);
    DataStruct in = MakeCommand(u"GetUserKey");
    QString key;
    in.payload = &key;
    DataStruct out;
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(out.payload, &key);
    QString capabilities;
    in = MakeCommand(u"GetCapabilities");
    in.payload = &capabilities;
    HostBus::BusSend(h, &in, nullptr);
    EXPECT_EQ(capabilities, "print,mediablocks");
    in = MakeCommand(u"GetServerVersion");
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, 107);
    in = MakeCommand(u"GetServerBuild");
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, 2468);

    // Later requests carry the session key.
    QString reply;
    app->FindSession(h)->RunReadAction(RequestText(QStringLiteral("readUserList")), 0, reply, true);
    EXPECT_EQ(server.LastRequest().Value("userkey"), server.SessionKeys()[0]);
    EXPECT_TRUE(reply.contains("editor")) << reply.toStdString();
}

TEST_F(LoginTest, TheRecordSizeIsChecked)
{
    const BusHandle h = Open();
    QString login = "editor", password = "s3cret", id = "1";
    LoginParams p{&login, &password, nullptr, &id};
    DataStruct in = MakeCommand(u"Login");
    in.value = int(sizeof p) - 1;
    in.payload = &p;
    DataStruct out = MakeCommand(u"untouched");
    out.handle = 99;
    EXPECT_EQ(HostBus::BusSend(h, &in, &out), 1);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(out.handle, 0u);
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(LoginTest, AStoredPasswordRefusedAsDigitsIsTriedAsItIs)
{
    ScriptDialogs({});
    server.EnqueueFor("login", ReplyPlan::Status(-2, "not as digits"));
    const BusHandle h = Open();
    const Outcome o = Login(h, "editor", "s3cret");
    EXPECT_EQ(o.value, 1);
    EXPECT_TRUE(Dialogs().isEmpty());
    const auto log = server.Log();
    ASSERT_EQ(Actions(), (QStringList{"challenge", "login", "challenge", "login"}));
    EXPECT_EQ(log[1].Value("password"), TestD2("s3cret", log[1].Value("userkey")));
    EXPECT_EQ(log[3].Value("password"), TestD1("s3cret", log[3].Value("userkey")));
    EXPECT_NE(log[1].Value("userkey"), log[3].Value("userkey")) << "each pass has its own challenge";
}

TEST_F(LoginTest, WithoutAStoredPasswordTheDialogComesFirst)
{
    ScriptDialogs({{true, "typed", "typed-pw"}});
    const BusHandle h = Open();
    const Outcome o = Login(h, "editor", "", "conn-42");
    EXPECT_EQ(o.value, 1);

    const auto shown = Dialogs();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].login, "editor") << "the stored login is offered";
    EXPECT_EQ(shown[0].password, "");
    EXPECT_EQ(shown[0].message, "enter_login_and_password");
    EXPECT_EQ(shown[0].loginsBefore, 0);
    EXPECT_EQ(server.RequestCount(), 2) << "nothing was sent before the dialog";
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].kind, "IDD_COMMUNICATOR_LOGIN_WINDOW");
    EXPECT_EQ(ModalSeam::Shown()[0].caption, "login_title");

    // The parent hears what was typed, for the saved connection.
    ASSERT_EQ(parent.Typed().size(), 1);
    EXPECT_EQ(parent.Typed()[0], (QStringList{"login=typed", "password=typed-pw", "id=conn-42"}));
    const auto log = server.Log();
    EXPECT_EQ(log[1].Value("login"), "typed");
    EXPECT_EQ(log[1].Value("password"), TestD2("typed-pw", log[1].Value("userkey")));
}

TEST_F(LoginTest, TheDialogsTextsAreTranslatedForTheCommunicator)
{
    // "System" answers translations; the dialog's message is one.
    struct System : ListenCom {
        int OnBusCommand(BusHandle, const DataStruct* in, void*) override
        {
            if (in->Is(u"Translate")) {
                auto* text = static_cast<QString*>(in->payload);
                const auto* module = reinterpret_cast<const QString*>(in->context);
                *text = (module ? *module : QString("?")) + QLatin1Char(':') + *text;
            }
            return 1;
        }
    } system;
    HostBus::BusRegister(u"System", &system);
    ScriptDialogs({{true, "typed", "typed-pw"}});
    const BusHandle h = Open();
    EXPECT_EQ(Login(h, "typed", "").value, 1);
    ASSERT_EQ(Dialogs().size(), 1);
    EXPECT_EQ(Dialogs()[0].message, "Communicator:enter_login_and_password");
}

TEST_F(LoginTest, CancelInTheDialogEndsTheLogin)
{
    ScriptDialogs({{false, {}, {}}});
    const BusHandle h = Open();
    app->FindSession(h)->SetSessionKey("stale");
    const Outcome o = Login(h, "", "");
    EXPECT_EQ(o.value, CommStatus::LoginCancelled);
    EXPECT_EQ(o.value2, CommStatus::LoginCancelled);
    EXPECT_EQ(Dialogs().size(), 1);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(parent.Typed().isEmpty());
    EXPECT_EQ(UserKey(h), "") << "the key is cleared";
}

TEST_F(LoginTest, SixRefusalsAskOnTheThirdAndFifthPass)
{
    struct Case {
        const char* name;
        QString storedPassword;
        QList<int> dialogAfterLogins;  // "login" requests before each dialog
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"stored password", "wrong", {2, 4}},
        {"no stored password", "", {0, 2, 4}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        {
            std::lock_guard lock(dialogLock);
            dialogs.clear();
        }
        for (int i = 1; i <= 6; ++i)
            server.EnqueueFor("login", ReplyPlan::Status(i == 6 ? -7 : -2, QStringLiteral("refusal %1").arg(i)));
        ScriptDialogs({{true, "typed", "first try"}, {true, "typed", "second try"}, {true, "typed", "third try"}});
        const BusHandle h = Open();
        const Outcome o = Login(h, "editor", c.storedPassword);
        EXPECT_EQ(o.value, -7) << "the status of the last login";

        const auto seen = Dialogs();
        ASSERT_EQ(seen.size(), c.dialogAfterLogins.size());
        QList<int> after;
        for (const DialogSeen& d : seen) after << d.loginsBefore;
        EXPECT_EQ(after, c.dialogAfterLogins);
        // Each dialog shows the last refusal and the password typed in the one before.
        const QStringList typed{"first try", "second try", "third try"};
        for (int i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].message, seen[i].loginsBefore == 0
                                           ? QString("enter_login_and_password")
                                           : QStringLiteral("refusal %1").arg(seen[i].loginsBefore));
            EXPECT_EQ(seen[i].password, i == 0 ? QString() : typed[i - 1]);
        }

        // Six passes, d2 on odd counts and d1 on even ones.
        const auto log = server.Log();
        QStringList passwords, expected;
        QString current = c.storedPassword;
        int dialog = 0;
        int pass = 0;
        for (const LoggedRequest& r : log) {
            if (r.Action() != QLatin1String("login")) continue;
            if (dialog < c.dialogAfterLogins.size() && c.dialogAfterLogins[dialog] == pass) current = typed[dialog++];
            const QString key = r.Value("userkey");
            expected << (pass % 2 == 0 ? TestD2(current, key) : TestD1(current, key));
            passwords << r.Value("password");
            ++pass;
        }
        EXPECT_EQ(pass, 6);
        EXPECT_EQ(passwords, expected);
    }
    EXPECT_EQ(parent.Typed().size(), 5);
}

TEST_F(LoginTest, ARefusedChallengeEndsThePass)
{
    ScriptDialogs({});
    const BusHandle h = Open();
    // Without a message: the server is not there to ask.
    server.EnqueueFor("challenge", ReplyPlan::Raw("<html>proxy error</html>"));
    Outcome o = Login(h, "editor", "s3cret");
    EXPECT_EQ(o.value, -1);
    EXPECT_EQ(o.statusText, "<html>proxy error</html>");
    EXPECT_EQ(Actions(), QStringList{"challenge"});

    // With a message: every pass asks again, and no login is sent.
    server.ClearLog();
    for (int i = 0; i < 6; ++i) server.EnqueueFor("challenge", ReplyPlan::Status(-9, "maintenance until noon"));
    o = Login(h, "editor", "s3cret");
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(o.statusText, "maintenance until noon");
    EXPECT_EQ(Actions(), QStringList(6, "challenge"));
    EXPECT_TRUE(Dialogs().isEmpty());

    // A server that cannot be reached at all.
    OpenSessionParams p = Params();
    p.host = QStringLiteral("http://127.0.0.1:1");
    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof p);
    open.payload = &p;
    DataStruct out;
    HostBus::BusSend(app->moduleHandle, &open, &out);
    o = Login(out.handle, "editor", "s3cret");
    EXPECT_EQ(o.value, -1);
    EXPECT_FALSE(o.statusText.isEmpty()) << "the transfer's error";
}

TEST_F(LoginTest, APasswordTheCodePageCannotHoldIsAskedForAgain)
{
    ScriptDialogs({{true, "editor", "还是不行"}, {true, "editor", "s3cret"}});
    const BusHandle h = Open();
    const Outcome o = Login(h, "editor", "密码");
    EXPECT_EQ(o.value, 1);
    const auto seen = Dialogs();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].message, "error_password_codepage");
    EXPECT_EQ(seen[0].loginsBefore, 0);
    EXPECT_EQ(seen[1].message, "error_password_codepage");
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login"})) << "nothing was sent for the unusable ones";
}

TEST_F(LoginTest, NoSecretReachesALogOrAMessage)
{
    struct Captured {
        std::mutex m;
        QStringList lines;
    };
    static Captured* captured = nullptr;
    Captured here;
    captured = &here;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& t) {
            std::lock_guard lock(captured->m);
            captured->lines << t;
        });

    ScriptDialogs({{true, "typed", "typed-pw"}, {true, "typed\nforged=1", "typed-pw"}, {true, "typed", "typed-pw"}});
    server.EnqueueFor("login", ReplyPlan::Status(-2, "no"));
    server.EnqueueFor("login", ReplyPlan::Status(-2, "no"));
    const BusHandle h = Open();
    Login(h, "editor", "s3cret");
    Login(h, "editor", "");
    qInstallMessageHandler(previous);
    captured = nullptr;

    QStringList secrets{"s3cret", "typed-pw"};
    for (const LoggedRequest& r : server.Log()) {
        if (!r.Value("password").isEmpty()) secrets << r.Value("password");
        if (!r.Value("userkey").isEmpty()) secrets << r.Value("userkey");
    }
    secrets << server.SessionKeys();
    QStringList shown = here.lines;
    for (const ModalRequest& r : ModalSeam::Shown()) shown << r.caption << r.text << r.texts;
    for (const DialogSeen& d : Dialogs()) shown << d.message;
    for (const QString& line : shown)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << "\"" << line.toStdString() << "\" holds a secret";
    // The login with a line break was refused before it left, and said why.
    bool refusedLine = false;
    for (const QString& line : shown) refusedLine |= line.contains("\"login\" was refused");
    EXPECT_TRUE(refusedLine);
}

// ---------------------------------------------------------------- feedback datagrams

TEST_F(LoginTest, TheLoginDigestGoesOutByDatagramWhileTheLoginRuns)
{
    ASSERT_TRUE(server.StartUdp());
    ScriptDialogs({});
    const BusHandle h = Open(true);
    const Outcome o = Login(h, "editor", "s3cret");
    ASSERT_EQ(o.value, 1);
    const auto log = server.Log();
    ASSERT_EQ(Actions(), (QStringList{"challenge", "login"}));
    EXPECT_EQ(log[1].Value("bindfeedbackport"), QString::number(server.UdpPort()));

    // A datagram sent just before the login's answer may still be on its way.
    std::this_thread::sleep_for(CommSession::DatagramInterval());
    const auto datagrams = server.Datagrams();
    ASSERT_FALSE(datagrams.empty());
    const QString d1 = TestD1("s3cret", log[1].Value("userkey"));
    for (const TestServer::Datagram& d : datagrams) {
        EXPECT_EQ(d.bytes, d1.toLatin1());
        EXPECT_EQ(d.sourceAddress, "127.0.0.1");
        EXPECT_GE(d.sourcePort, 11549);
        EXPECT_LE(d.sourcePort, 23097);
        EXPECT_EQ(d.sourcePort, datagrams[0].sourcePort) << "one local port for the login";
        // After the challenge, before the login's answer.
        EXPECT_GE(d.requestsLogged, 1);
        EXPECT_LE(d.requestsLogged, 2);
    }
    // Once logged in, the session sends no more.
    const size_t after = datagrams.size();
    std::this_thread::sleep_for(CommSession::DatagramInterval() * 4);
    EXPECT_EQ(server.Datagrams().size(), after);

    // A new login takes a new local port at random.
    Login(h, "editor", "s3cret");
    const auto more = server.Datagrams();
    ASSERT_GT(more.size(), after);
    EXPECT_GE(more.back().sourcePort, 11549);
    EXPECT_LE(more.back().sourcePort, 23097);
}

TEST_F(LoginTest, WithoutAServerPortNoDatagramIsSent)
{
    ASSERT_TRUE(server.StartUdp());
    server.SetAnnounceUdp(false);
    ScriptDialogs({});
    const BusHandle h = Open(true);
    EXPECT_EQ(Login(h, "editor", "s3cret").value, 1);
    EXPECT_EQ(server.Log()[1].Value("bindfeedbackport"), "0");
    std::this_thread::sleep_for(CommSession::DatagramInterval() * 3);
    EXPECT_TRUE(server.Datagrams().empty());
}

TEST(FeedbackChannel, TakesTheHostNameOutOfTheSessionHost)
{
    EXPECT_EQ(FeedbackChannel::HostName("https://content.example.org:8443"), "content.example.org");
    EXPECT_EQ(FeedbackChannel::HostName("http://127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(FeedbackChannel::HostName("content.example.org"), "content.example.org");
    EXPECT_EQ(FeedbackChannel::HostName("content.example.org:81"), "content.example.org");
}

// ---------------------------------------------------------------- automatic login

class AutomaticLoginTest : public AppTest {
protected:
    // A session logged in with stored credentials, its parent set.
    BusHandle LoggedIn()
    {
        const BusHandle h = Open();
        EXPECT_EQ(Login(h, "editor", "s3cret").value, 1);
        server.ClearLog();
        server.SetAction("readDocument", [](const LoggedRequest& r, TestServer::ServerStore&) {
            return ReplyPlan::Data("document " + r.Value("id").toUtf8());
        });
        return h;
    }
};

TEST_F(AutomaticLoginTest, AnExpiredKeyLogsInOnceAndTheRequestIsRepeated)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    server.EnqueueFor("readDocument", ReplyPlan::Status(-3, "expired"));
    QString reply;
    const CommRequest r = app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(reply, "document 5");
    EXPECT_EQ(Actions(), (QStringList{"readDocument", "challenge", "login", "readDocument"}));
    EXPECT_TRUE(Dialogs().isEmpty()) << "the credentials of the last login serve again";
    const auto log = server.Log();
    EXPECT_EQ(log[1].Value("version"), "4321") << "the client version of the last login";
    EXPECT_EQ(log[3].Value("userkey"), server.SessionKeys().last());
}

TEST_F(AutomaticLoginTest, TheServerExpiringTheKeyIsMetTheSameWay)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    server.ExpireSession(UserKey(h));
    QString reply;
    app->FindSession(h)->RunReadAction(RequestText("readDocument"), 8, reply, false);
    EXPECT_EQ(reply, "document 8");
    EXPECT_EQ(Actions(), (QStringList{"readDocument", "challenge", "login", "readDocument"}));
    EXPECT_EQ(server.SessionKeys().size(), 2);
}

// The server lets a key go after its idle time: the next request meets -3,
// logs in again without asking and is repeated under the new key.
TEST_F(AutomaticLoginTest, AKeyLeftIdleTooLongLogsInAgainWithoutAsking)
{
    ScriptDialogs({});
    server.SetSessionIdleMs(300);
    const BusHandle h = LoggedIn();
    const QString first = UserKey(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QString reply;
    const CommRequest r = app->FindSession(h)->RunReadAction(RequestText("readDocument"), 9, reply, false);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(reply, "document 9");
    EXPECT_EQ(Actions(), (QStringList{"readDocument", "challenge", "login", "readDocument"}));
    EXPECT_TRUE(Dialogs().isEmpty());
    ASSERT_EQ(server.SessionKeys().size(), 2);
    EXPECT_NE(UserKey(h), first);
    EXPECT_EQ(server.LastRequest().Value("userkey"), UserKey(h));
}

TEST_F(AutomaticLoginTest, TwoExpiredKeysInARowAreReturned)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    server.EnqueueFor("readDocument", ReplyPlan::Status(-3, "expired"));
    server.EnqueueFor("readDocument", ReplyPlan::Status(-3, "expired again"));
    QString reply;
    const CommRequest r = app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(r.GetStatus(), -3);
    EXPECT_EQ(reply, "expired again");
    EXPECT_EQ(Actions(), (QStringList{"readDocument", "challenge", "login", "readDocument"}));
}

// A script may write, so it is neither repeated nor followed by a login of
// its own after -3; the session only marks its key expired, and its next
// request — the same script sent again by a caller whose script only reads
// — logs in before it goes out.
TEST_F(AutomaticLoginTest, ExecuteScriptIsNotRepeatedAndTheNextRequestLogsInFirst)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    const QString before = UserKey(h);
    server.EnqueueFor("quorscript", ReplyPlan::Status(-3, "expired"));
    QString script = QStringLiteral("<root/>"), reply;
    ScriptParams p{&script, &reply, 0};
    DataStruct in = MakeCommand(u"ExecuteScript");
    in.value = int(sizeof p);
    in.payload = &p;
    DataStruct out;
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(out.value2, -3);
    EXPECT_EQ(p.status, -3);
    EXPECT_EQ(reply, "expired");
    EXPECT_EQ(Actions(), QStringList{"quorscript"});
    EXPECT_EQ(server.LastRequest().request.payload, QByteArray("<root/>"));
    EXPECT_EQ(UserKey(h), before);

    // A script that runs hands back its text, under the new key.
    server.ClearLog();
    server.EnqueueFor("quorscript", ReplyPlan::Data("<root><row/></root>"));
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value2, 1);
    EXPECT_EQ(reply, "<root><row/></root>");
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login", "quorscript"}));
    EXPECT_NE(UserKey(h), before);
    EXPECT_EQ(server.LastRequest().Value("userkey"), UserKey(h));
    // Once: the next script goes out as it is.
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login", "quorscript", "quorscript"}));
    // The record size is checked.
    in.value = int(sizeof p) + 1;
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(server.RequestCount(), 4);

    // Any other request after a script's -3 logs in first too.
    server.ClearLog();
    server.EnqueueFor("quorscript", ReplyPlan::Status(-3, "expired"));
    in.value = int(sizeof p);
    HostBus::BusSend(h, &in, &out);
    app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(Actions(), (QStringList{"quorscript", "challenge", "login", "readDocument"}));
}

// What holds an edit lock under the old key hears of a new login before the
// request that met the expired key goes out again, so that it can take its
// object over first; once per request, and only for a login that let the
// session in.
TEST_F(AutomaticLoginTest, TheParentHearsOfANewLoginBeforeTheRequestGoesOutAgain)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    QStringList sentWhenHeard;
    int heard = 0;
    parent.onCommand = [&](const QString& command) {
        if (command != u"SessionLoggedIn") return;
        ++heard;
        sentWhenHeard = Actions();
    };
    auto logins = [&] {
        DataStruct in = MakeCommand(u"GetLoginCount");
        DataStruct out;
        HostBus::BusSend(h, &in, &out);
        return out.value;
    };
    QString reply;
    app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(heard, 0) << "no login, nothing to hear";

    server.ClearLog();
    server.ExpireSession(UserKey(h));
    app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(sentWhenHeard, (QStringList{"readDocument", "challenge", "login"}));
    EXPECT_EQ(Actions(), (QStringList{"readDocument", "challenge", "login", "readDocument"}));
    EXPECT_EQ(logins(), 2);

    // A script that met the expired key: heard when the next script logs in.
    server.ClearLog();
    server.ExpireSession(UserKey(h));
    const QString script = QStringLiteral("<root/>");
    EXPECT_EQ(app->FindSession(h)->RunScriptAction(script, reply).GetStatus(), -3);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(app->FindSession(h)->RunScriptAction(script, reply).GetStatus(), 1);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(sentWhenHeard, (QStringList{"quorscript", "challenge", "login"}));

    // A login that let nobody in (refused, its dialog cancelled): nothing
    // to take over.
    server.ClearLog();
    server.ExpireSession(UserKey(h));
    server.EnqueueFor("login", ReplyPlan::Status(-2, "refused"));
    server.EnqueueFor("login", ReplyPlan::Status(-2, "refused"));
    ScriptDialogs({{false, {}, {}}});
    app->FindSession(h)->RunReadAction(RequestText("readDocument"), 5, reply, false);
    EXPECT_EQ(heard, 2) << Actions().join(u' ').toStdString();
}

// A window holding an edit lock asks how many logins the session ran, and
// sends its write bound to that login: the write that meets the expired key
// leads to the login but is not repeated under the new key (the lock does
// not know it); bound to a login that is over, nothing is sent.
TEST_F(AutomaticLoginTest, TheLoginCountAndRequestsBoundToOneLogin)
{
    ScriptDialogs({});
    const BusHandle h = LoggedIn();
    auto logins = [&] {
        DataStruct in = MakeCommand(u"GetLoginCount");
        DataStruct out;
        HostBus::BusSend(h, &in, &out);
        return out.value;
    };
    const int before = logins();
    EXPECT_EQ(before, 1) << "the login of the window";
    server.SetAction("writeDocument",
                     [](const LoggedRequest&, TestServer::ServerStore&) { return ReplyPlan::Status(1); });
    auto boundWrite = [&](int to, DataStruct& reply) {
        QString text = QStringLiteral("<root/>");
        DataStruct write = MakeCommand(u"WriteDocument");
        write.value = 100;
        write.payload = &text;
        reply = write;
        LoginBoundRequest bound{&write, &reply, to};
        DataStruct in = MakeCommand(u"RunUnderLogin");
        in.value = int(sizeof bound);
        in.payload = &bound;
        DataStruct ran;
        HostBus::BusSend(h, &in, &ran);
        return ran.value;
    };

    DataStruct reply;
    EXPECT_EQ(boundWrite(before, reply), 1);
    EXPECT_EQ(reply.value, 1) << "the key still good: written";
    server.EnqueueFor("writeDocument", ReplyPlan::Status(-3, "expired"));
    server.ClearLog();
    EXPECT_EQ(boundWrite(before, reply), 1);
    EXPECT_EQ(reply.value, -3);
    EXPECT_EQ(Actions(), (QStringList{"writeDocument", "challenge", "login"})) << "logged in, not repeated";
    EXPECT_EQ(logins(), before + 1);
    server.ClearLog();
    EXPECT_EQ(boundWrite(before, reply), 1);
    EXPECT_EQ(reply.value, -3);
    EXPECT_EQ(server.RequestCount(), 0) << "bound to a login that is over: nothing sent";
    EXPECT_EQ(boundWrite(before + 1, reply), 1);
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(Actions(), QStringList{"writeDocument"});

    // A record of another size, or a bound request inside a bound one, is refused.
    DataStruct in = MakeCommand(u"RunUnderLogin");
    LoginBoundRequest none;
    in.value = int(sizeof none) + 1;
    in.payload = &none;
    DataStruct out;
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, -1);
    DataStruct inner = in;
    inner.value = int(sizeof none);
    LoginBoundRequest nested{&inner, &out, before + 1};
    in.value = int(sizeof nested);
    in.payload = &nested;
    HostBus::BusSend(h, &in, &out);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(Actions(), QStringList{"writeDocument"}) << "nothing more sent";
}

TEST_F(AutomaticLoginTest, ASessionNeverLoggedInAsksAndACancelSendsNothing)
{
    ScriptDialogs({{false, {}, {}}});
    const BusHandle h = Open();
    QString reply = QStringLiteral("kept");
    const CommRequest r = app->FindSession(h)->RunReadAction(RequestText("readDocument"), 1, reply, false);
    EXPECT_EQ(r.GetStatus(), CommStatus::LoginCancelled);
    EXPECT_EQ(Dialogs().size(), 1);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(reply, "kept");
}

}  // namespace
