// The connection window's bus vocabulary on a logged-in window: which stage
// answers what, the inline answers with their server requests, and what
// plug-ins and pages may ask.
#include "tests/Main/frame/FrameTestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>

using namespace FrameTest;

namespace {

class CommandTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        ModalSeam::ClearShown();
        server.ClearLog();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    // A page's call as the page bridge hands it to the window.
    QString Page(const QString& function, const QStringList& params, int* result = nullptr)
    {
        XmlElement call;
        call.Set(QStringLiteral("function"), function);
        XmlElement& data = call.Child(QStringLiteral("data"));
        for (const QString& p : params) data.Add(QStringLiteral("param"), p);
        return Plugin(QStringLiteral("ExecuteCommand"), call.ToString(), result);
    }
    // A plug-in's call (through ExecuteCommand on the window's handle).
    QString Plugin(const QString& command, const QString& text, int* result = nullptr, int pluginNumber = 1)
    {
        PluginDataStruct in{};
        in.Prepare(command);
        in.SetText(text);
        PluginDataStruct out{};
        out.Prepare(command);
        DataStruct d = MakeCommand(u"ExecuteCommand");
        d.value = pluginNumber;
        d.payload = &in;
        const int r = HostBus::BusSend(frame->OwnHandle(), &d, &out);
        if (result) *result = r;
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    int Send(const char16_t* command, DataStruct* out = nullptr, void* payload = nullptr)
    {
        DataStruct d = MakeCommand(command);
        d.payload = payload;
        d.handle = frame->OwnHandle();
        return HostBus::BusSend(frame->OwnHandle(), &d, out);
    }

    // Loads a copy of the test plug-in into the window under that name.
    void LoadTestPlugin(const QString& name)
    {
        const QString program = TestSupport::ScratchDir();
        QDir().mkpath(program + QStringLiteral("/Plugins"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUOR_TEST_PLUGIN_DIR "/TestPlugin_full.so"),
                                program + QStringLiteral("/Plugins/") + name + QStringLiteral(".so")));
        frame->Plugins().LoadAll(program);
    }

    std::unique_ptr<CChildFrame> frame;
};

TEST_F(CommandTest, EachStageAnswersItsOwnAndTheRestFallsThroughToMain)
{
    struct Case {
        const char16_t* command;
        int result;
    };
    // clang-format off
    const Case cases[] = {
        {u"ResetCache", 1},        // the window's receiver, nothing else
        {u"DropDocuments", 1},
        {u"GetFocus", 1},          // the window's list in Main
        {u"FlushConfigLocalData", 1},  // Main's module commands
        {u"NoSuchCommand", 0},
        {u"resetcache", 0},        // names compare case-sensitively
    };
    // clang-format on
    for (const Case& c : cases) {
        DataStruct out = MakeCommand(u"x");
        EXPECT_EQ(Send(c.command, &out), c.result) << QString::fromUtf16(c.command).toStdString();
    }
    EXPECT_EQ(Requests(), 0);
}

TEST_F(CommandTest, VersionAndRightsAreCopiedIntoTheReply)
{
    DataStruct out = MakeCommand(u"x");
    DataStruct in = MakeCommand(u"GetServerVersion");
    in.key.id = 77;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 106);
    EXPECT_EQ(out.key.id, 77) << "reply = in";
    in.SetCommand(u"GetUserRights");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 63);
}

TEST_F(CommandTest, ExecutePluginCallsOnlyLoadedPlugins)
{
    LoadTestPlugin(QStringLiteral("Alpha"));
    struct Case {
        int index;
        int result;
        QString answer;
    };
    const Case cases[] = {{-1, 0, QString()}, {0, 1, QStringLiteral("Alpha")}, {1, 0, QString()}, {5, 0, QString()}};
    for (const Case& c : cases) {
        DataStruct d = MakeCommand(u"ExecutePlugin");
        d.value = c.index;
        PluginDataStruct in{}, out{};
        in.Prepare(QStringLiteral("GetName"));
        out.Prepare(QStringLiteral("GetName"));
        d.payload = &in;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, &out), c.result) << c.index;
        EXPECT_EQ(out.GetText(), c.answer) << c.index;
        in.FreeBuffers();
        out.FreeBuffers();
    }
}

// A plug-in reads and writes its own part of the user's profile; the rest of
// the profile goes back to the server as it was.
TEST_F(CommandTest, APluginKeepsItsPartOfTheProfileAndLeavesTheRest)
{
    LoadTestPlugin(QStringLiteral("Alpha"));
    ASSERT_EQ(frame->Plugins().FindIndex(QStringLiteral("Alpha")), 0);
    server.WithStore([](TestServer::ServerStore& s) {
        s.SetProfile(QStringLiteral("<root><Plugins><Other>kept</Other></Plugins><gridSort>x</gridSort></root>"));
    });

    int result = 0;
    EXPECT_EQ(Plugin(QStringLiteral("ReadProfile"), QString(), &result), QStringLiteral("<Alpha></Alpha>"));
    EXPECT_EQ(result, 1);
    Plugin(QStringLiteral("WriteProfile"), QStringLiteral("<anything><box>7</box></anything>"), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Plugin(QStringLiteral("ReadProfile"), QString(), &result), QStringLiteral("<Alpha><box>7</box></Alpha>"));

    // A number that names no plug-in has no part to read or write.
    for (const QString& command : {QStringLiteral("ReadProfile"), QStringLiteral("WriteProfile")}) {
        result = -1;
        EXPECT_EQ(Plugin(command, QStringLiteral("<x/>"), &result, 2), QString());
        EXPECT_EQ(result, 0) << command.toStdString();
    }

    frame.reset();  // the profile reaches the server at logout
    QString stored;
    server.WithStore([&](TestServer::ServerStore& s) { stored = s.Profile(); });
    EXPECT_EQ(stored, QStringLiteral("<root><Plugins><Other>kept</Other><Alpha><box>7</box></Alpha></Plugins>"
                                     "<gridSort>x</gridSort></root>"));
}

TEST_F(CommandTest, CommandsOfWorkNotYetHereAnswerAFailureAndActOnNothing)
{
    std::vector<DocumentKey> keys(1);
    keys[0].id = 100;
    for (const char16_t* command : {u"DeleteDocument", u"PublishDocument", u"MoveDocument", u"CVSPutDocument",
                                    u"CVSGetDocument", u"CVSMarkDocument"}) {
        DataStruct out = MakeCommand(u"x");
        out.value = 1;
        EXPECT_EQ(Send(command, &out, &keys), 1);
        EXPECT_EQ(out.value, 0) << QString::fromUtf16(command).toStdString();
    }
    EXPECT_EQ(Requests(), 0) << "nothing reached the server";
}

TEST_F(CommandTest, CopyDocumentTakesTheKeysItWasSent)
{
    std::vector<DocumentKey> keys(2);
    keys[0].id = 100;
    keys[1].id = 101;
    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(Send(u"CopyDocument", &out, &keys), 1);
    EXPECT_EQ(out.value, 0);
    ASSERT_EQ(frame->Clipboard().CopyList().size(), 2u);
    EXPECT_EQ(frame->Clipboard().CopyList()[1].id, 101);
}

TEST_F(CommandTest, ThePreviewAddressKeepsTheConnectionsScheme)
{
    struct Case {
        const char* host;
        const char* path;
        const char* address;
    };
    // clang-format off
    const Case cases[] = {
        {"127.0.0.1:8580", "/cgi-bin/quor/quorserver", "http://127.0.0.1:8580/cgi-bin/quor/ins?_action=preview&userkey=K&id=42"},
        {"https://cms.example", "/cgi-bin/quor/quorserver", "https://cms.example/cgi-bin/quor/ins?_action=preview&userkey=K&id=42"},
        {"http://cms.example", "quorserver", "http://cms.examplequorserverins?_action=preview&userkey=K&id=42"},
        {"cms.example", "/", "http://cms.example/ins?_action=preview&userkey=K&id=42"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionSession::PreviewAddress(QString::fromLatin1(c.host), QString::fromLatin1(c.path),
                                                    QStringLiteral("K"), 42),
                  QString::fromLatin1(c.address));

    // Through the bus, with the session's key.
    QString address;
    DataStruct d = MakeCommand(u"GetPreviewPath");
    d.key.id = 100;
    d.payload = &address;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, nullptr), 1);
    EXPECT_EQ(address, QStringLiteral("http://%1/cgi-bin/quor/ins?_action=preview&userkey=%2&id=100")
                           .arg(Host(), server.SessionKeys().last()));
}

TEST_F(CommandTest, UpdateItemApprovesOnlyTheWindowsOwnTree)
{
    for (const auto& [sender, value] : {std::pair{frame->Tree().Handle(), 1}, std::pair{BusHandle(12345), 0}}) {
        DataStruct in = MakeCommand(u"UpdateItem");
        in.handle = sender;
        DataStruct out = MakeCommand(u"x");
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
        EXPECT_EQ(out.value, value);
    }
}

TEST_F(CommandTest, SwappingDocumentsAsksTheServerAndShowsItsRefusal)
{
    struct Case {
        BusHandle sender;
        int fromSource;
        bool sent;
    };
    // clang-format off
    const Case cases[] = {
        {0, -1, true},   // a grid
        {1, -1, true},   // the tree, two server nodes
        {1, 0, false},   // the tree, a plug-in's node
    };
    // clang-format on
    for (const Case& c : cases) {
        server.ClearLog();
        QString sort;
        DataStruct in = MakeCommand(u"SwapDocumentsOrder");
        in.handle = c.sender ? frame->Tree().Handle() : BusHandle(4242);
        in.key.id = 100;
        in.key.source = c.fromSource;
        in.secondKey.id = 101;
        in.payload = &sort;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, nullptr), 1);
        EXPECT_EQ(Actions().contains(QStringLiteral("moveDocument")), c.sent);
    }
    DataStruct same = MakeCommand(u"SwapDocumentsOrder");
    same.key.id = same.secondKey.id = 100;
    server.ClearLog();
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &same, nullptr), 1);
    EXPECT_EQ(Requests(), 0) << "a document onto itself moves nothing";
}

TEST_F(CommandTest, APageGetsTheHostAndRunsScripts)
{
    int result = 0;
    EXPECT_EQ(Page(QStringLiteral("GetHost"), {}, &result), Host());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Page(QStringLiteral("ExecuteScript"),
                   {QStringLiteral(
                       "<root><foreach name=x path='settings.statuses.*'><n><foreach[x]._name></n></foreach></root>")}),
              QStringLiteral("<root><n>Draft</n><n>Published</n></root>"));
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Page(QStringLiteral("ExecuteScript"), {QStringLiteral("<foreach name=x")}), QString())
        << "a failed script gives an empty answer";
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_execute_script|")));
    Page(QStringLiteral("NoSuchFunction"), {}, &result);
    EXPECT_EQ(result, 0) << "an unknown function walks on";
}

TEST_F(CommandTest, APageReachesOnlyItsOwnServer)
{
    server.WithStore([](TestServer::ServerStore& s) { s.SetFile(QStringLiteral("/files/page.txt"), {"hello"}); });
    struct Case {
        QString host;
        bool allowed;
    };
    // clang-format off
    const Case cases[] = {
        {Host(), true},
        {QStringLiteral("http://") + Host(), true},
        {QStringLiteral("http://") + Host() + QStringLiteral("/"), false},  // the path would change
        {QStringLiteral("https://") + Host(), false},               // another scheme
        {QStringLiteral("127.0.0.1:%1").arg(server.Port() + 1), false},  // another port
        {QStringLiteral("localhost:%1").arg(server.Port()), false},     // another name
        {QStringLiteral("user@") + Host(), false},
        {QStringLiteral("example.org"), false},
        {QString(), false},
    };
    // clang-format on
    for (const Case& c : cases) {
        server.ClearLog();
        const QString answer =
            Page(QStringLiteral("HttpRequest"), {c.host, QStringLiteral("/files/page.txt"), QString(), QString()});
        EXPECT_EQ(answer, c.allowed ? QStringLiteral("hello") : QString()) << c.host.toStdString();
        EXPECT_EQ(Requests(), c.allowed ? 1 : 0) << c.host.toStdString();
    }
    // Host and path make one address: a path may not carry it to another
    // name, port or user part.
    // clang-format off
    const Case paths[] = {
        {QStringLiteral("/files/page.txt"), true},
        {QStringLiteral("@localhost:%1/files/page.txt").arg(server.Port()), false},
        {QStringLiteral(".example.org/files/page.txt"), false},
        {QStringLiteral(":%1/files/page.txt").arg(server.Port() + 1), false},
        {QStringLiteral("files/page.txt"), false},
        {QStringLiteral("/files/page.txt\r\nX-Other: 1"), false},
        {QStringLiteral("/files/page .txt"), false},
    };
    // clang-format on
    for (const Case& c : paths) {
        server.ClearLog();
        const QString answer = Page(QStringLiteral("HttpRequest"), {Host(), c.host, QString(), QString()});
        EXPECT_EQ(answer, c.allowed ? QStringLiteral("hello") : QString()) << c.host.toStdString();
        EXPECT_EQ(Requests(), c.allowed ? 1 : 0) << c.host.toStdString();
    }
}

TEST_F(CommandTest, APageUploadsOnlyAFileTheUserPickedHere)
{
    const QString dir = TestSupport::ScratchDir();
    const QString picked = dir + QStringLiteral("/picked.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    for (const QString& path : {picked, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("contents of " + path.toUtf8());
    }
    // The page never sees the path, only a token for it.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        auto* dialog = qobject_cast<QFileDialog*>(r.dialog);
        if (!dialog) return int(IDCANCEL);
        dialog->selectFile(picked);
        return int(QDialog::Accepted);
    });
    const QString token = Page(QStringLiteral("SelectFile"), {QStringLiteral("Text (*.txt)")});
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(token.contains(dir));

    for (const QString& named : {other, QStringLiteral("file://") + other, QStringLiteral("picked:bogus")}) {
        server.ClearLog();
        EXPECT_EQ(Page(QStringLiteral("UploadFile"), {QStringLiteral("100"), named, QString()}), QString());
        EXPECT_EQ(Requests(), 0) << named.toStdString();
    }
    server.ClearLog();
    const QString name =
        Page(QStringLiteral("UploadFile"), {QStringLiteral("100"), token, QStringLiteral("/files/<#_id#>/%file")});
    EXPECT_EQ(name, QStringLiteral("/files/100/picked.txt"));
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("uploadFile")});
    // The pick is spent: the same token uploads nothing a second time.
    server.ClearLog();
    EXPECT_EQ(Page(QStringLiteral("UploadFile"), {QStringLiteral("100"), token, QStringLiteral("/files/%file")}),
              QString());
    EXPECT_EQ(Requests(), 0);

    // Cancelling the choice gives an empty text.
    ModalSeam::SetResponder([](ModalRequest&) { return int(QDialog::Rejected); });
    EXPECT_EQ(Page(QStringLiteral("SelectFile"), {}), QString());
}

TEST_F(CommandTest, PluginsRunServerProgramsAndReadFolderData)
{
    int result = 0;
    const QString echo =
        Plugin(QStringLiteral("RequestServerPlugin"),
               QStringLiteral("<root><program>echo</program><arguments>-a</arguments><text>hi</text></root>"), &result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(echo.isEmpty());
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Plugin(QStringLiteral("RequestServerPlugin"), QStringLiteral("<root><program>fail</program></root>")),
              QString());
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_execute_plugin|")));

    // The folder's list: News (folder 2) begins with "Welcome".
    const QString rows = Plugin(QStringLiteral("GetFolderData"), QStringLiteral("<root><id>2</id></root>"), &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(rows.contains(QStringLiteral("Welcome"))) << rows.toStdString();
    EXPECT_EQ(Plugin(QStringLiteral("NoSuchCommand"), QString(), &result), QString());
    EXPECT_EQ(result, 0);
}

TEST_F(CommandTest, VellamorScriptsReportTheirStatusInTheReply)
{
    QString script = QStringLiteral("<root><foreach name=x path='settings.statuses.*'>.</foreach></root>");
    DataStruct in = MakeCommand(u"VellamorExecuteScript");
    in.payload = &script;
    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(script, QStringLiteral("<root>..</root>"));
}

TEST_F(CommandTest, ATrayMessageReadIsDeletedOnTheServer)
{
    QString ids = QStringLiteral("7,8");
    EXPECT_EQ(Send(u"DeleteTrayMessage", nullptr, &ids), 1);
    ASSERT_EQ(Actions(), QStringList{QStringLiteral("deleteMessage")});
    EXPECT_EQ(server.Log().back().Value(QStringLiteral("id")), QStringLiteral("7,8"));
}

}  // namespace

namespace {

TEST_F(CommandTest, TheServersCataloguesAreAnsweredToOtherModules)
{
    // Type names, pictures and the media blocks read at login.
    QString name = QStringLiteral("unchanged");
    DataStruct in = MakeCommand(u"GetDocumentTypeName");
    in.value = 1001;
    DataStruct out = MakeCommand(u"x");
    out.payload = &name;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(name, QStringLiteral("Article"));
    in.value = 999;
    name = QStringLiteral("unchanged");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(name, QStringLiteral("unchanged")) << "an unknown type writes nothing";

    QString size = QStringLiteral("image16x16");
    QIcon icon;
    in = MakeCommand(u"GetDocumentTypeIcon");
    in.value = 1001;
    in.payload = &size;
    out.payload = &icon;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_FALSE(icon.isNull());

    QPixmap bitmap;
    in = MakeCommand(u"GetDocumentTypeBitmap");
    in.value = 1030;  // a media block
    in.value2 = 0xFFFFFF;
    QString big = QStringLiteral("image48x48");
    in.payload = &big;
    out.payload = &bitmap;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_FALSE(bitmap.isNull());

    in = MakeCommand(u"GetMediaBlocksCount");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 3) << "the demo store's three kinds";

    IdNameList statuses;
    in = MakeCommand(u"GetStatuses");
    in.payload = &statuses;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].id, 0) << "no status comes first";
    EXPECT_EQ(statuses[1].name, QStringLiteral("Draft"));

    QString users;
    in = MakeCommand(u"GetUsers");
    in.payload = &users;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_TRUE(users.contains(QStringLiteral("admin")));
}

}  // namespace
