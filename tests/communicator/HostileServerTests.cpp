// A server that misbehaves: replies without end, cut short, trickling, packed
// bombs and HTTP errors. Each is a failure whose text is a message, never
// data; nothing of it is cached or written back, and a login it meets is not
// repeated.
#include "tests/communicator/CommFixture.h"
#include "communicator/CommLogin.h"
#include "communicator/CommPacking.h"
#include "communicator/CommText.h"
#include "bus/ConfigRecords.h"

namespace {

const QByteArray kDocument =
    "<document><title>Quarterly report</title><body>" + QByteArray("text ").repeated(40) + "</body></document>";

struct HostileCase {
    const char* name;
    ReplyPlan plan;
    QString messagePart;  // the failure's message holds this
};

std::vector<HostileCase> HostileCases()
{
    return {
        {"a body without end", ReplyPlan::Endless(), "larger than 262144 bytes"},
        {"cut after the status line", ReplyPlan::Cut(ReplyPlan::Raw("status=1\n\n" + kDocument), 40),
         "transfer closed"},
        {"cut without a head", ReplyPlan::Cut(ReplyPlan::Raw(kDocument), 30), "transfer closed"},
        {"cut inside a packed payload", ReplyPlan::Cut(ReplyPlan::Data(kDocument), 60), "transfer closed"},
        {"a bzip2 bomb", ReplyPlan::Bomb(CommPacking::kMaxRawLength), "announced 268435456 unpacked"},
        {"a packed payload shorter than announced", ReplyPlan::Bomb(200000), "does not unpack to the 200000"},
        {"HTTP 500", ReplyPlan::HttpError(500), "500 Internal Server Error"},
        {"HTTP 503", ReplyPlan::HttpError(503), "503 Service Unavailable"},
    };
}

class HostileServerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A small cap, so that a reply without end is stopped soon.
        CommRequest::SetDefaultMaxReplyBytes(256 * 1024);
    }
    void TearDown() override
    {
        CommRequest::SetDefaultMaxReplyBytes(CommRequest::kDefaultMaxReplyBytes);
        CommRequest::SetDefaultTimeout(1200);
        AppTest::TearDown();
    }
    DataStruct Send(BusHandle h, const char16_t* command, QString& text, int value = 0)
    {
        DataStruct in = MakeCommand(command);
        in.value = value;
        in.payload = &text;
        DataStruct out = MakeCommand(u"untouched");
        out.value = 12345;
        HostBus::BusSend(h, &in, &out);
        return out;
    }
};

TEST_F(HostileServerTest, EveryHostileReplyIsAFailureWithAMessage)
{
    const BusHandle h = Open();
    LogIn(h);
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        server.Enqueue(c.plan);
        // Straight on the request object.
        CommRequest r = Request();
        r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, QStringLiteral("k"), 0, false);
        EXPECT_EQ(r.GetStatus(), CommStatus::NoStatus);
        EXPECT_TRUE(r.Failed());
        EXPECT_TRUE(r.Error().contains(c.messagePart)) << r.Error().toStdString();
        EXPECT_EQ(r.GetReplyText(), r.Error()) << "the message, nothing that arrived";
        EXPECT_TRUE(r.GetHead().empty());
        EXPECT_TRUE(r.GetReplyBytes().isEmpty());

        // Through a session command: the caller gets status 0 and the message.
        server.Enqueue(c.plan);
        QString text = QStringLiteral("untouched");
        const DataStruct out = Send(h, u"ReadDocument", text, 7);
        EXPECT_EQ(out.value, CommStatus::NoStatus);
        EXPECT_TRUE(text.contains(c.messagePart)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Quarterly")));
        EXPECT_EQ(server.RequestCount(), 2) << "one request each, no repeat";
    }
    // Still alive and well: the next reply is read as usual.
    CommRequest r = Request();
    r.SendRequestText(RequestText(QStringLiteral("echo")), QByteArray("fine"), {}, 0, false);
    EXPECT_EQ(r.GetStatus(), 1);
    EXPECT_EQ(r.GetReplyText(), QStringLiteral("fine"));
}

TEST_F(HostileServerTest, AFailedProfileReadIsNeitherCachedNorWrittenBack)
{
    const QString stored = QStringLiteral("<root><Plugins><Other>kept</Other></Plugins></root>");
    const QByteArray profileReply = "status=1\n\n" + stored.toUtf8();
    // clang-format off
    const std::vector<HostileCase> cases = {
        {"cut after the status line", ReplyPlan::Cut(ReplyPlan::Raw(profileReply), 20), {}},
        {"cut in the middle", ReplyPlan::Cut(ReplyPlan::Raw(profileReply), profileReply.size() / 2), {}},
        {"a body without end", ReplyPlan::Endless(), {}},
        {"HTTP 502", ReplyPlan::HttpError(502), {}},
        // Whole on the wire, but the server's own text stops inside the profile.
        {"a profile cut in half", ReplyPlan::Data(stored.left(stored.size() / 2).toUtf8()), {}},
        {"an element and more",   ReplyPlan::Data(stored.toUtf8() + "<Plugins>"), {}},
    };
    // clang-format on
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([&](TestServer::ServerStore& s) { s.SetProfile(stored); });
        const BusHandle h = Open();
        LogIn(h);
        server.ClearLog();
        server.Enqueue(c.plan);
        QString text = QStringLiteral("untouched");
        EXPECT_EQ(Send(h, u"ReadProfile", text).value, -1);
        EXPECT_EQ(text, QStringLiteral("untouched"));
        EXPECT_TRUE(app->FindSession(h)->CachedProfile().isEmpty());
        DataStruct close = MakeCommand(u"CloseSession");
        HostBus::BusSend(h, &close, nullptr);
        EXPECT_EQ(Actions(), (QStringList{"readProfile", "logout"})) << "no writeProfile at logout";
        QString after;
        server.WithStore([&](TestServer::ServerStore& s) { after = s.Profile(); });
        EXPECT_EQ(after, stored);
    }
}

// A reply of a few hundred packed bytes nested 100,000 levels deep would
// cost the XML reader far more than its size: every command whose reply is
// an XML element refuses it with the reason, so no reader takes it for data.
TEST_F(HostileServerTest, AReplyNestedTooDeepIsRefusedByEveryXmlReader)
{
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    const QByteArray shallow = "<root><row><id>1</id></row></root>";
    struct Case {
        const char16_t* command;
        const char* action;
        int value;
        QString payload;
        bool failsWithMessage;  // otherwise: -1 and nothing (a profile not read)
    };
    const Case cases[] = {
        {u"ReadTree", "readTreeXml", 1, {}, true},
        {u"ReadDocument", "readDocument", 7, {}, true},
        {u"ReadGrid", "readGridXml", 3, QStringLiteral("<root><page>1</page></root>"), true},
        {u"ReadGridHeader", "readGridHeader", 3, {}, true},
        {u"ReadContentTemplate", "readContentTemplate", 5, {}, true},
        {u"ReadProfile", "readProfile", 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.command).toStdString());
        const BusHandle h = Open();
        app->FindSession(h)->SetSessionKey(QStringLiteral("live-key"));
        server.ClearLog();
        server.Enqueue(ReplyPlan::Data(deep));
        QString text = c.payload;
        const DataStruct out = Send(h, c.command, text, c.value);
        EXPECT_EQ(Actions(), QStringList{c.action}) << "one request, no repeat";
        if (c.failsWithMessage) {
            EXPECT_LT(out.value, 1);
            EXPECT_TRUE(text.contains(QStringLiteral("nested more than 256 levels deep"))) << text.toStdString();
            EXPECT_LT(text.size(), 200) << "the message, nothing that arrived";
        } else {
            EXPECT_EQ(out.value, -1);
            EXPECT_TRUE(app->FindSession(h)->CachedProfile().isEmpty());
        }
        // A reply within the limits is read as before.
        server.Enqueue(ReplyPlan::Data(shallow));
        text = c.payload;
        EXPECT_GE(Send(h, c.command, text, c.value).value, 1);
        EXPECT_EQ(text, QString::fromUtf8(shallow));
        DataStruct close = MakeCommand(u"CloseSession");
        HostBus::BusSend(h, &close, nullptr);
    }
}

TEST_F(HostileServerTest, AMalformedOrFailedLoginReplyIsNotRepeated)
{
    struct Case {
        const char* name;
        const char* action;  // the login step that meets the plan
        ReplyPlan plan;
        QStringList actions;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a bomb for the challenge", "challenge", ReplyPlan::Bomb(CommPacking::kMaxRawLength), {"challenge"}},
        {"a bomb for the login", "login", ReplyPlan::Bomb(CommPacking::kMaxRawLength), {"challenge", "login"}},
        {"the login cut after its status", "login", ReplyPlan::Cut(ReplyPlan::Raw("status=1\nuserkey=stolen"), 9),
         {"challenge", "login"}},
        {"the login answered HTTP 500", "login", ReplyPlan::HttpError(500), {"challenge", "login"}},
    };
    // clang-format on
    ScriptDialogs({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusHandle h = Open();
        server.ClearLog();
        server.EnqueueFor(QString::fromLatin1(c.action), c.plan);
        const Outcome o = Login(h, "editor", "s3cret");
        EXPECT_EQ(o.value, -1);
        EXPECT_FALSE(o.statusText.isEmpty()) << "why, for the error box";
        EXPECT_EQ(Actions(), c.actions);
        EXPECT_TRUE(UserKey(h).isEmpty());
        EXPECT_TRUE(Dialogs().isEmpty());
    }
}

TEST_F(HostileServerTest, ATrickleIsEndedByTheOverallTimeOut)
{
    CommRequest::SetDefaultTimeout(1);
    server.Enqueue(ReplyPlan::Drip(ReplyPlan::Raw("status=1\n\n" + kDocument), 200));
    CommRequest r = Request();
    r.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, false);
    EXPECT_EQ(r.GetStatus(), CommStatus::NoStatus);
    EXPECT_TRUE(r.Error().contains(QStringLiteral("within 1 seconds"))) << r.Error().toStdString();
    EXPECT_FALSE(r.GetReplyText().contains(QStringLiteral("<document>")));

    // A per-request time-out wins over the process's.
    CommRequest::SetDefaultTimeout(1200);
    server.Enqueue(ReplyPlan::Drip(ReplyPlan::Raw("status=1\n\n" + kDocument), 200));
    CommRequest own = Request();
    own.SetTimeout(1);
    own.SendRequestText(RequestText(QStringLiteral("readDocument")), {}, {}, 0, false);
    EXPECT_TRUE(own.Error().contains(QStringLiteral("within 1 seconds"))) << own.Error().toStdString();
}

TEST_F(HostileServerTest, TheCapHoldsForPlainFetchesAndAnnouncedLengthsToo)
{
    const BusHandle h = Open();
    struct Case {
        const char* name;
        ReplyPlan plan;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"without end", ReplyPlan::Endless()},
        {"announced above the cap", ReplyPlan::Raw(QByteArray(300 * 1024, 'z'))},
        {"cut", ReplyPlan::Cut(ReplyPlan::Raw("\x89PNG" + QByteArray(5000, 'p')), 100)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.plan);
        FileRequest f;
        f.reply = "stale";
        DataStruct in = MakeCommand(u"GetFile");
        in.payload = &f;
        HostBus::BusSend(h, &in, nullptr);
        EXPECT_TRUE(f.reply.isEmpty());

        server.Enqueue(c.plan);
        QString text = QStringLiteral("untouched");
        Send(h, u"Get", text);
        EXPECT_TRUE(text.isEmpty()) << "a failed fetch is no file: " << text.toStdString();
    }
}

// ---------------------------------------------------------------- "Login" while one runs

TEST_F(HostileServerTest, ALoginSentWhileOneRunsGetsItsOwnCode)
{
    const BusHandle h = Open();
    std::optional<Outcome> inner;
    // The dialog of the first login (on this thread) sends a second one.
    ModalSeam::SetResponder([&](ModalRequest& r) -> int {
        if (!r.dialog) return IDOK;
        if (!inner) inner = Login(h, "editor", "s3cret");
        ModalSeam::SetControlText(r.dialog, 3000, QStringLiteral("editor"));
        ModalSeam::SetControlText(r.dialog, 3003, QStringLiteral("s3cret"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    const Outcome outer = Login(h, "editor", "");
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->value, CommStatus::LoginAlreadyRunning);
    EXPECT_NE(inner->value, CommStatus::NoStatus) << "not a refusal";
    EXPECT_EQ(outer.value, 1);
    EXPECT_EQ(Actions(), (QStringList{"challenge", "login"})) << "the second login sent nothing";
}

// ---------------------------------------------------------------- the code page setting

// Stands in for Main: answers "GetConfigValue" from a map.
struct ConfigMain : ListenCom {
    ConfigMain() : ListenCom(QStringLiteral("Main")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetConfigValue") || !in->payload || !out) return 0;
        const auto* ask = static_cast<const ConfigValueRecord*>(in->payload);
        auto* answer = static_cast<ConfigValueRecord*>(out);
        answer->section = ask->section;
        answer->key = ask->key;
        answer->value = values.value(ask->section + QLatin1Char('/') + ask->key);
        return 1;
    }
    QHash<QString, QString> values;
};

QStringList g_warnings;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) g_warnings << text;
}

TEST_F(HostileServerTest, TheCodePageComesFromTheLocalStore)
{
    ConfigMain mainModule;
    HostBus::BusRegister(u"Main", &mainModule);
    // "я" is one byte in both code pages, a different one in each.
    struct Case {
        const char* name;
        QString setting;
        QByteArray codePage;
        QByteArray ya;
        bool warned;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"KOI8-R", QStringLiteral("KOI8-R"), "KOI8-R", "\xD1", false},
        {"lower case name", QStringLiteral("koi8-r"), "KOI8-R", "\xD1", false},
        {"nothing set: the default", QString(), "WINDOWS-1251", "\xFF", false},
        {"unknown: reported, the default kept", QStringLiteral("klingon-42"), "WINDOWS-1251", "\xFF", true},
        {"a conversion suffix is no name", QStringLiteral("KOI8-R//TRANSLIT"), "WINDOWS-1251", "\xFF", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommText::SetAnsiCodePage("UTF-8");
        mainModule.values[QStringLiteral("LocalData/codepage")] = c.setting;
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&KeepWarning);
        const BusHandle h = Open();
        qInstallMessageHandler(previous);
        EXPECT_NE(h, 0u);
        EXPECT_EQ(CommText::AnsiCodePage(), c.codePage);
        EXPECT_EQ(Comm::MD5HexOfText(QStringLiteral("я")), TestMd5(c.ya));
        EXPECT_EQ(!g_warnings.filter(QStringLiteral("code page")).isEmpty(), c.warned)
            << g_warnings.join('\n').toStdString();
        if (c.warned) {
            EXPECT_TRUE(g_warnings.join('\n').contains(c.setting));
        }
    }
    CommText::SetAnsiCodePage(CommText::kDefaultCodePage);
}

}  // namespace
