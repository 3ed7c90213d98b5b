// Mirevo in logged-in connection windows on the fake server, loaded by the
// window's plug-in host from bin/Plugins: the folder's script as the server
// receives it, the page it makes, a failing script, the page's calls into the
// window, "Refresh", and two windows on two servers sharing the one panel.
#include "tests/Plugins/Mirevo/MirevoTestSupport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/support/WebRtcProbe.h"
#include "Main/lists/PluginLists.h"
#include "Main/model/tree/FolderNode.h"
#include "xcontrols/web/WebBrowser2.h"
#include "xcontrols/PageCall.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

using namespace FrameTest;
using MirevoTesting::Eval;
using MirevoTesting::Exchange;
using MirevoTesting::PageHolds;

namespace {

constexpr int kMirevoFolder = 12;
const QString kPrefix = QStringLiteral("<set \"plugin:_id\"=12><base[12]>");

// The scripts a server ran, in order.
QStringList Scripts(const TestServer::FakeServer& server)
{
    QStringList scripts;
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"quorscript") scripts << QString::fromUtf8(r.request.payload);
    return scripts;
}

class MirevoWindowTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameOnBus::TearDown();
        if (serverB) serverB->Stop();
    }
    // A logged-in window on the stored connection, with bin/Plugins loaded.
    CChildFrame* OpenWindow()
    {
        AnswerDialogs();
        std::unique_ptr<CChildFrame> frame = Open();
        if (!frame) return nullptr;
        frame->resize(1000, 700);
        frame->show();
        frame->Plugins().LoadAll(QStringLiteral(QUOR_BIN_DIR));
        windows.push_back(std::move(frame));
        return windows.back().get();
    }
    void StoreConnectionTo(const TestServer::FakeServer& other)
    {
        ConnectionRecord r;
        r.host = QStringLiteral("127.0.0.1:%1").arg(other.Port());
        r.path = other.ScriptPath();
        r.login = QStringLiteral("admin");
        r.id = QStringLiteral("5f0c7d1e-1a2b-4c3d-8e9f-0a1b2c3d4e60");
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        list.AddChild(r.ToElement());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QStringLiteral("0"));
    }
    // The folder's script in the server's store (read by the window's tree at login).
    static void SetCode(TestServer::FakeServer& on, const QString& code)
    {
        on.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& folder : s.Root().Child(QStringLiteral("folders")).children)
                if (folder.Find(QStringLiteral("id"))->text == QString::number(kMirevoFolder))
                    folder.Child(QStringLiteral("_plugin"))
                        .Child(QStringLiteral("view"))
                        .Child(QStringLiteral("data"))
                        .Set(QStringLiteral("code"), code);
        });
    }
    // The folder chosen in the window's tree; its plug-in view once shown.
    CMainPluginView* ShowFolder(CChildFrame* frame, int id)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(id);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        EXPECT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        CDocumentContainer* list = frame->Panes().CurrentList();
        return list && list->FolderKey().id == id ? qobject_cast<CMainPluginView*>(list) : nullptr;
    }
    // The page of the view's panel.
    static QWebEnginePage* PanelPage(CMainPluginView* view)
    {
        QWidget* panel = view ? view->PluginWindow() : nullptr;
        auto* control = panel ? panel->findChild<QWebEngineView*>() : nullptr;
        return control ? control->page() : nullptr;
    }
    static bool Shown(QWebEnginePage* page, const QString& text) { return page && PageHolds(page, text); }
    // The view's panel page, looked up again while the wait runs: a reload
    // puts a new page in the panel.
    static bool Shown(CMainPluginView* view, const QString& text)
    {
        return view && PageHolds([view] { return PanelPage(view); }, text);
    }

    std::vector<std::unique_ptr<CChildFrame>> windows;
    std::unique_ptr<TestServer::FakeServer> serverB;
};

TEST_F(MirevoWindowTest, TheFoldersScriptRunsWithItsIdAndTheAnswerIsThePage)
{
    SetCode(server, QStringLiteral("<p id='x'>X</p>"));
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    const int mirevo = frame->Plugins().FindIndex(QStringLiteral("Mirevo"));
    ASSERT_GE(mirevo, 0);
    server.ClearLog();
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->FolderKey().source, mirevo + 1);
    ASSERT_NE(view->PluginWindow(), nullptr);
    EXPECT_EQ(view->PluginWindow()->parentWidget(), view);
    EXPECT_EQ(view->PluginWindow()->size(), view->size());
    EXPECT_EQ(Scripts(server), QStringList{kPrefix + QStringLiteral("<p id='x'>X</p>")});
    QWebEnginePage* page = PanelPage(view);
    ASSERT_TRUE(Shown(page, QStringLiteral("X")));
    EXPECT_EQ(Eval(page, QStringLiteral("document.getElementById('x').textContent")).toString(), QStringLiteral("X"));

    // What reaches the server for requests Main itself never sends.
    struct Row {
        const char* label;
        const char* request;
        QStringList scripts;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"id 0: no script",            "<data><code>X</code><id>0</id><folderId>12</folderId></data>", {}},
        {"no folder id",               "<data><code>X</code><id>12</id></data>", {"<set \"plugin:_id\"=12><base[]>X"}},
        {"ids reaching another object", "<data><code>X</code><id>12&gt;&lt;base[1]&gt;</id><folderId>12</folderId></data>",
         {"<set \"plugin:_id\"=12><base[12]>X"}},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        server.ClearLog();
        const Exchange e = MirevoTesting::Send(
            [&](PluginDataStruct* in, PluginDataStruct* out) { return frame->Plugins().Call(mirevo, in, out); },
            QStringLiteral("ShowData"), QString::fromLatin1(r.request));
        EXPECT_EQ(e.result, 1);
        EXPECT_EQ(Scripts(server), r.scripts);
    }
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

TEST_F(MirevoWindowTest, AFailedScriptShowsTheErrorBoxAndAnEmptyPage)
{
    SetCode(server, QStringLiteral("<foreach name=d>"));
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_execute_script|"))) << errorBoxes[0].toStdString();
    QWebEnginePage* page = PanelPage(view);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(MirevoTesting::WaitFor([&] { return page->url().scheme() == u"quor-page"; }));
    EXPECT_EQ(Eval(page, QStringLiteral("document.body ? document.body.innerHTML : ''")).toString(), QString());
}

TEST_F(MirevoWindowTest, TheSeedFoldersPageListsItsDocumentsAndReachesTheWindow)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    ASSERT_NE(view, nullptr);
    QWebEnginePage* page = PanelPage(view);
    ASSERT_TRUE(Shown(page, QStringLiteral("Price list")));
    EXPECT_EQ(Eval(page, QStringLiteral("document.querySelectorAll('li').length")).toInt(), 3);
    EXPECT_EQ(Eval(page, QStringLiteral("document.querySelector('h2').textContent")).toString(),
              QStringLiteral("Mirevo"));

    // The document's button: OpenDocument reaches the window, its answer shows in the page.
    Eval(page, QStringLiteral("document.getElementById('open691').click(), 1"));
    EXPECT_EQ(Eval(page, QStringLiteral("document.getElementById('answer').textContent")).toString(),
              QStringLiteral("ok"));
    // The window's own answers: its server, and a script run in its session.
    EXPECT_EQ(Eval(page, QStringLiteral("quor.GetHost()")).toString(),
              QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    server.ClearLog();
    EXPECT_EQ(Eval(page, QStringLiteral("quor.ExecuteScript('<#[691]._name#>')")).toString(),
              QStringLiteral("Second page"));
    EXPECT_EQ(Scripts(server), QStringList{QStringLiteral("<#[691]._name#>")});
    // The page function's own checks hold: another server, a file nobody picked.
    server.ClearLog();
    EXPECT_EQ(Eval(page, QStringLiteral("quor.HttpRequest('other.example', '/', '', '')")).toString(), QString());
    EXPECT_EQ(Eval(page, QStringLiteral("quor.UploadFile('691', '/etc/passwd', 'x')")).toString(), QString());
    EXPECT_EQ(server.Log().size(), 0u);

    // The page moves the window to another folder: the view and its panel go.
    QPointer<QWidget> panel = view->PluginWindow();
    page->runJavaScript(QStringLiteral("quor.ChangeFolder('2')"));
    EXPECT_TRUE(WaitFor([&] {
        CDocumentContainer* list = frame->Panes().CurrentList();
        return list && list->FolderKey().id == 2 && !frame->Tree().ListTimerPending();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

TEST_F(MirevoWindowTest, RefreshShowsTheFolderAgainWithoutAskingTheWindow)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    ASSERT_NE(view, nullptr);
    QPointer<QWidget> first = view->PluginWindow();
    ASSERT_TRUE(Shown(view, QStringLiteral("Price list")));
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& d : s.Root().Child(QStringLiteral("documents")).children)
            if (d.Find(QStringLiteral("id"))->text == u"692")
                d.Set(QStringLiteral("name"), QStringLiteral("New prices"));
    });
    server.ClearLog();
    // Not waited for: the reload may replace the page before its value comes
    // back to the test (the page's own script has "ok" at once; test_mirevo_plugin).
    PanelPage(view)->runJavaScript(QStringLiteral("quor.Refresh()"));
    ASSERT_TRUE(MirevoTesting::WaitFor([&] { return view->PluginWindow() && view->PluginWindow() != first.data(); }));
    EXPECT_TRUE(Shown(view, QStringLiteral("New prices")));
    EXPECT_EQ(Scripts(server).size(), 1);
    EXPECT_TRUE(Scripts(server).value(0).startsWith(kPrefix));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(MirevoWindowTest, APanelPageReachesNoHostOverWebRtc)
{
    RtcListener elsewhere;
    ASSERT_NE(elsewhere.Port(), 0);
    SetCode(server, WebRtcProbe::Page(elsewhere.Port()));
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    QWebEnginePage* page = PanelPage(view);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(MirevoTesting::WaitFor([&] { return page->title().startsWith(u"probed:"); }, 30000));
    // The page and each of its frames made a peer connection; none got out.
    EXPECT_TRUE(WebRtcProbe::EveryRoadMadeAConnection(page->title())) << page->title().toStdString();
    MirevoTesting::WaitFor([] { return false; }, 2000);
    EXPECT_EQ(elsewhere.Reached(), 0);
}

// The plug-in has no bus: the panel's message for a page whose process ended
// comes through Main from the plug-in's own texts, in the chosen language.
TEST_F(MirevoWindowTest, ThePageEndedMessageIsInTheChosenLanguage)
{
    QStringList asked;
    system->translate = [&asked](const QString& context, QString& text) {
        asked << context + u'/' + text;
        if (context != u"Mirevo") return;
        if (text == u"page_ended") text = QStringLiteral("The page stopped working: its process ended.");
        if (text == u"page_ended_load_again") text = QStringLiteral("Load again");
    };
    SetCode(server, QStringLiteral("<p id='x'>X</p>"));
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    auto* panel = qobject_cast<CWebBrowser2*>(view ? view->PluginWindow() : nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->EndedText(), QStringLiteral("The page stopped working: its process ended."));
    EXPECT_EQ(panel->LoadAgainButton()->text(), QStringLiteral("Load again"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Mirevo/page_ended"))) << asked.join(u' ').toStdString();
}

// A panel page that floods the window: one box for a loop of failing calls,
// no reload loop for a page that asks for one on every load, and an id that
// is no whole number moves nothing.
TEST_F(MirevoWindowTest, APageFloodingTheWindowRaisesOneBoxAndNoReloadLoop)
{
    SetCode(server, QStringLiteral("<p id='x'>flood</p><script>quor.RefreshGrid(); quor.Refresh();</script>"));
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    server.ClearLog();
    CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
    ASSERT_NE(view, nullptr);
    QWebEnginePage* page = PanelPage(view);
    ASSERT_TRUE(Shown(page, QStringLiteral("flood")));
    MirevoTesting::WaitFor([] { return false; }, 3000);
    EXPECT_EQ(Scripts(server).size(), 1) << "the page's asks while it loads merge into its own load: "
                                         << Scripts(server).join(u'\n').toStdString();

    // Asked again and again after the load: one reload. The reload is awaited,
    // however long a loaded machine takes, then the time a second one would
    // need to show.
    page = PanelPage(view);
    server.ClearLog();
    page->runJavaScript(QStringLiteral("for (var i = 0; i < 30; ++i) quor.RefreshGrid();"));
    ASSERT_TRUE(MirevoTesting::WaitFor([&] { return !Scripts(server).isEmpty(); }, 60000)) << "no reload";
    ASSERT_TRUE(Shown(view, QStringLiteral("flood")));
    MirevoTesting::WaitFor([] { return false; }, 3000);
    EXPECT_EQ(Scripts(server).size(), 1);

    // Thirty failing opens: one box. A repeat stays hidden while the one
    // before it (shown or hidden) is less than kPageRepeatMs old; the page
    // notes when each call began and ended, so that two calls that a loaded
    // machine kept further apart than that may show one box more each.
    page = PanelPage(view);
    ASSERT_TRUE(Shown(page, QStringLiteral("flood")));
    errorBoxes.clear();
    const int before = int(ModalSeam::Shown().size());
    const std::optional<QVariant> flooded =
        BridgePage::Evaluate(page,
                             QStringLiteral("var t = []; for (var i = 0; i < 30; ++i) {"
                                            " var s = Date.now(); quor.OpenDocument('-1'); t.push([s, Date.now()]); }"
                                            " JSON.stringify(t)"),
                             60000);
    ASSERT_TRUE(flooded.has_value()) << "the thirty opens did not end";
    const QJsonArray calls = QJsonDocument::fromJson(flooded->toString().toUtf8()).array();
    ASSERT_EQ(calls.size(), 30);
    int allowed = 1;
    for (qsizetype i = 1; i < calls.size(); ++i)
        if (calls[i].toArray()[1].toDouble() - calls[i - 1].toArray()[0].toDouble() >= ModalSeam::kPageRepeatMs)
            ++allowed;
    const int shown = int(ModalSeam::Shown().size()) - before;
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, allowed) << errorBoxes.join(u'\n').toStdString();

    // "1e99" is no folder id: the tree stays.
    for (const char* id : {"1e99", "1.5", "2abc", "99999999999"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Eval(page, QStringLiteral("String(quor.ChangeFolder('%1'))").arg(QLatin1String(id))).toString(),
                  QStringLiteral(""));
        MirevoTesting::WaitFor([] { return false; }, 300);
        ASSERT_NE(frame->Panes().CurrentList(), nullptr);
        EXPECT_EQ(frame->Panes().CurrentList()->FolderKey().id, kMirevoFolder);
    }
}

// A box a page's call raises stays up while the user reads it, and the
// event loop it runs takes what comes meanwhile: here a server message that
// reads the folder again, which replaces the panel and its page. The page's
// call then returns into a page that must still be there to take the answer;
// it goes once the call is through, and the new panel shows the folder.
TEST_F(MirevoWindowTest, APanelReplacedWhileItsPagesCallHoldsABoxEndsAfterTheCall)
{
    struct Row {
        const char* label;
        const char* call;
        const char* box;  // the kind of what the call shows
    };
    const std::vector<Row> rows = {
        {"a refused script's error box", "quor.ExecuteScript('<foreach name=d>')", "IDD_MAIN_ERROR_EXTENDED"},
        {"an open that fails", "quor.OpenDocument('-1')", "IDD_MAIN_ERROR_EXTENDED"},
        {"the file chooser", "quor.SelectFile('*.txt')", "QFileDialog"},
        {"the page's own alert", "alert('x')", "message"},
        {"the page's own question", "confirm('x')", "message"},
    };
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        CMainPluginView* view = ShowFolder(frame, kMirevoFolder);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Shown(view, QStringLiteral("Price list")));
        QPointer<QWidget> panel = view->PluginWindow();
        QPointer<QWebEnginePage> page = PanelPage(view);
        QStringList shown;
        ModalSeam::SetResponder([&](ModalRequest& request) {
            shown << request.kind;
            // The box's own loop, as a real box runs it until it is answered.
            QEventLoop box;
            QTimer::singleShot(0, &box, [&] {
                QString message =
                    QStringLiteral("<message><type>refreshGrid</type><id>7</id><text>12</text></message>");
                DataStruct pushed = MakeCommand(u"CommunicatorMessage");
                pushed.payload = &message;
                HostBus::BusSend(frame->OwnHandle(), &pushed, nullptr);
            });
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, &box, [&] {
                if (panel.isNull()) box.quit();
            });
            watch.start(10);
            QTimer::singleShot(60000, &box, &QEventLoop::quit);
            box.exec();
            return int(IDCANCEL);
        });
        ASSERT_TRUE(page);
        page->runJavaScript(QString::fromLatin1(r.call));
        ASSERT_TRUE(MirevoTesting::WaitFor([&] { return panel.isNull() && page.isNull(); }, 60000));
        ModalSeam::SetResponder({});
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(r.box)});
        EXPECT_TRUE(Shown(view, QStringLiteral("Price list")));
    }
}

TEST_F(MirevoWindowTest, TwoWindowsOnTwoServersShareOnePanelAndEachPageReachesItsOwnServer)
{
    serverB = std::make_unique<TestServer::FakeServer>();
    ASSERT_TRUE(serverB->LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
    SetCode(*serverB, QStringLiteral("<p>B</p>"));
    ASSERT_TRUE(serverB->Start());
    SetCode(server, QStringLiteral("<p>A</p>"));

    CChildFrame* windowA = OpenWindow();
    ASSERT_TRUE(windowA);
    StoreConnectionTo(*serverB);
    CChildFrame* windowB = OpenWindow();
    ASSERT_TRUE(windowB);

    CMainPluginView* viewA = ShowFolder(windowA, kMirevoFolder);
    ASSERT_NE(viewA, nullptr);
    QPointer<QWidget> panelA = viewA->PluginWindow();
    ASSERT_TRUE(Shown(viewA, QStringLiteral("A")));

    CMainPluginView* viewB = ShowFolder(windowB, kMirevoFolder);
    ASSERT_NE(viewB, nullptr);
    ASSERT_TRUE(Shown(viewB, QStringLiteral("B")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panelA.isNull()) << "the second CreateView closed the first panel";
    EXPECT_EQ(viewA->PluginWindow(), nullptr);

    // Window A speaks to the plug-in last; B's page still reaches B's server only.
    MirevoTesting::Send(
        [&](PluginDataStruct* in, PluginDataStruct* out) {
            return windowA->Plugins().Call(windowA->Plugins().FindIndex(QStringLiteral("Mirevo")), in, out);
        },
        QStringLiteral("GetName"));
    server.ClearLog();
    serverB->ClearLog();
    EXPECT_EQ(Eval(PanelPage(viewB), QStringLiteral("quor.ExecuteScript('<#[12]._name#>')")).toString(),
              QStringLiteral("Mirevo"));
    EXPECT_EQ(Scripts(*serverB), QStringList{QStringLiteral("<#[12]._name#>")});
    EXPECT_TRUE(Scripts(server).isEmpty());
    EXPECT_EQ(Eval(PanelPage(viewB), QStringLiteral("quor.GetHost()")).toString(),
              QStringLiteral("127.0.0.1:%1").arg(serverB->Port()));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

}  // namespace
