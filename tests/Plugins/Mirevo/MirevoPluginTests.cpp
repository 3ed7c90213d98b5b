// Mirevo's code driven directly, with a stand-in for Main's master function:
// command names, the Ctrl+F claim, the panel script, the panel's life, the
// settings dialog, and the calls of a real page in the panel (what reaches
// Main, the answers, "Refresh", picked files, the context menu).
#include "tests/Plugins/Mirevo/MirevoTestSupport.h"
#include "bus/PluginSide.h"
#include "Plugins/Mirevo/MirevoHTML.h"
#include "Plugins/Mirevo/MirevoPlugin.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/PageScheme.h"
#include "xml/XmlElement.h"
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <vector>

using namespace MirevoTesting;

namespace {

// Main as the plug-in sees it: every call back is kept; "ExecuteScript" is
// answered with the next queued page, "ExecuteCommand" by the function's name.
struct MasterStandIn {
    // One call back from the plug-in. The host and number are those the plug-in passed, which
    // should be the pair it was given through SetMasterPointer, so tests can tell which window a
    // call was made for.
    struct Call {
        int host;
        int number;
        QString command;
        QString text;
    };
    std::vector<Call> calls;
    // Used up from the front. With nothing queued the script gets an empty answer, which is how a
    // test plays a failed script.
    std::deque<QString> pages;
    // A function that isn't listed here is answered with an empty text, and the call still counts
    // as handled.
    std::map<QString, QString> functions = {{QStringLiteral("GetHost"), QStringLiteral("127.0.0.1:9")},
                                            {QStringLiteral("OpenDocument"), QStringLiteral("ok")}};
    // What Main does while it answers a page's call of the function (as "ChangeFolder" shows another folder).
    std::map<QString, std::function<void()>> during;

    std::vector<Call> Named(const QString& command) const
    {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.command == command) found.push_back(c);
        return found;
    }
    // The page calls: "ExecuteCommand" without the panel's own question for the host.
    std::vector<Call> PageCalls() const
    {
        std::vector<Call> found;
        // The filter goes by the text alone, so a page that calls quor.GetHost() is left out as
        // well; tests of that call look at "calls" instead.
        for (const Call& c : Named(QStringLiteral("ExecuteCommand")))
            if (c.text != u"<root><function>GetHost</function></root>") found.push_back(c);
        return found;
    }
};
// The master is a plain function and can carry no state, so it finds the running test's object
// here. SetUp sets it and TearDown clears it again.
MasterStandIn* g_master = nullptr;

// Answers in the plug-in's place for Main: it records the call, works out an answer from the
// queued pages or the function table, and writes it to "out". Commands other than these two, such
// as "Translate", are recorded and get an empty answer.
int StandInMaster(int host, int number, PluginDataStruct* in, PluginDataStruct* out)
{
    if (!g_master) return 0;
    const QString command = in->Command();
    const QString text = in->GetText();
    // Recorded before anything is answered, so a call made from within "during" comes after the
    // call that caused it.
    g_master->calls.push_back({host, number, command, text});
    QString answer;
    if (command == u"ExecuteScript" && !g_master->pages.empty()) {
        answer = g_master->pages.front();
        g_master->pages.pop_front();
    } else if (command == u"ExecuteCommand") {
        const XmlElement call(text);
        const XmlElement* function = call.Find(QStringLiteral("function"));
        const QString name = function ? function->text : QString();
        // Runs before the answer is looked up and while the page still waits for it. It may call
        // the plug-in, which may in turn call this function again.
        if (const auto act = g_master->during.find(name); act != g_master->during.end()) act->second();
        const auto it = g_master->functions.find(name);
        if (it != g_master->functions.end()) answer = it->second;
    }
    out->SetText(answer);
    return 1;
}

// Main's plug-in view as the panel sees it: the window it is made in, and
// the window commands posted to it.
class ViewStandIn : public QWidget {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the command be called by name through Qt's meta-object system, so the panel
    // needs no knowledge of this class. It is also why the file includes its own moc output at the
    // end.
    Q_INVOKABLE bool OnCommand(int id)
    {
        commands << id;
        return true;
    }
    QList<int> commands;
};

int Entry(PluginDataStruct* in, PluginDataStruct* out) { return Mirevo::HandleCommand(in, out); }

// Gives each test a fresh master, a shown view and a plug-in that is told it serves host 7 as
// number 2. Tests go through Ask as Main would: CreateIn makes the panel, then ShowPage queues a
// page and has the panel load it. The panel belongs to the view it was made in, so it ends with
// that view.
class MirevoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_master = &master;
        PluginSide::SetMasterPointer(&StandInMaster, 7, 2);
        view = std::make_unique<ViewStandIn>();
        view->resize(600, 400);
        // The view must be shown, since a child widget counts as visible only when its parents
        // are.
        view->show();
    }
    void TearDown() override
    {
        // The key reader and the dialog and menu responders are shared by the whole process; left
        // in place, they would answer in the next test and might refer to locals that are gone.
        Mirevo::SetCtrlStateReader({});
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        MenuSeam::SetResponder({});
        MenuSeam::ClearShown();
        // The order matters. The views take their panels with them, the deferred deletes are then
        // carried out by hand since no event loop runs here, and only after that is the master
        // removed. A call made while a panel closes thus still finds one.
        otherView.reset();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PluginSide::SetMasterPointer(nullptr, 0, 0);
        g_master = nullptr;
    }
    Exchange Ask(const QString& command, const QString& text = QString(), void* window = nullptr)
    {
        return Send(&Entry, command, text, window);
    }
    // "CreateView" in parent, sized as Main sizes it; the panel made.
    CMirevoHTML* CreateIn(QWidget* parent, int folder = 12)
    {
        // The parent goes along as the window of the request, and the panel comes back as the
        // window of the answer.
        const Exchange e =
            Ask(QStringLiteral("CreateView"), QStringLiteral("<root><id>%1</id></root>").arg(folder), parent);
        EXPECT_EQ(e.result, 1);
        auto* panel = static_cast<CMirevoHTML*>(e.window);
        EXPECT_EQ(panel, Mirevo::Panel());
        // The plug-in's caller does the sizing, so without this the panel wouldn't fill the view
        // and clicks at fixed points could miss the page.
        if (panel) panel->setGeometry(0, 0, parent->width(), parent->height());
        return panel;
    }
    // "ShowData" with page as the server's answer; waits until it is shown
    // (a page going on from the panel before loads an empty document first).
    // The bound is generous: a page made while the panel before is still being
    // deleted has at times waited seconds for its page process on a loaded
    // machine (its load starts at once, the process comes late); a failure
    // says which of the two never came.
    void ShowPage(CMirevoHTML* panel, const QString& page)
    {
        // Queued before "ShowData" is sent, because the panel asks for the script's answer while
        // it handles that command.
        master.pages.push_back(page);
        BridgePage* bridge = panel->Bridge();
        bool started = false;
        bool loaded = false;
        // The connections hang on this local object. They end when it goes out of scope, so a
        // later load can't write to the two flags after the method has returned.
        QObject context;
        QObject::connect(bridge, &QWebEnginePage::loadStarted, &context, [&] { started = true; });
        // Only a load that ends at the page's own origin counts, so the empty document that comes
        // first doesn't end the wait. Once set, the flag stays set.
        QObject::connect(bridge, &QWebEnginePage::loadFinished, &context,
                         [&] { loaded = loaded || PageScheme::SameOrigin(bridge->url(), bridge->BaseUrl()); });
        // The request names folder 12 whatever folder the panel was made for, so the script sent
        // is the same for each page shown this way.
        EXPECT_EQ(Ask(QStringLiteral("ShowData"),
                      QStringLiteral("<data><code>X</code><id>12</id><folderId>12</folderId></data>"))
                      .result,
                  1);
        EXPECT_TRUE(WaitFor([&] { return loaded; }, 60000))
            << "load started: " << started << ", page process: " << bridge->renderProcessPid();
    }

    MasterStandIn master;
    std::unique_ptr<ViewStandIn> view, otherView;
};

// ---------------------------------------------------------------- commands

TEST_F(MirevoTest, AnswersItsNameAndViewRoleAndNoOtherCommand)
{
    const Exchange name = Ask(QStringLiteral("GetName"));
    EXPECT_EQ(name.result, 1);
    EXPECT_EQ(name.text, QStringLiteral("Mirevo"));
    const Exchange viewRole = Ask(QStringLiteral("GridView"));
    EXPECT_EQ(viewRole.result, 1);
    EXPECT_EQ(viewRole.text, QStringLiteral("<root><result>yes</result></root>"));

    // Near misses in letter case or length, the empty name and commands that belong to other
    // roles. Each must give 0 and leave the answer alone, so that a caller can tell "not mine"
    // from an empty answer.
    for (const char* other : {"getname",
                              "GetNameX",
                              "GETNAME",
                              "Mirevo",
                              "",
                              "GridData",
                              "InsertDocument",
                              "GetGridHeader",
                              "IsGridEditable",
                              "GetDirectoryList",
                              "UpdateItem",
                              "DeleteDocuments",
                              "OpenDocument",
                              "SaveDocument",
                              "Tree",
                              "Menu",
                              "DropGridCache",
                              "RightClick",
                              "DoubleClick",
                              "GetContextMenu",
                              "ProcessContextMenuCommand",
                              "RequestPlugin",
                              "Properties",
                              "GetRootMappedTree",
                              "createview",
                              "ShowDataX"}) {
        SCOPED_TRACE(other);
        const Exchange e = Ask(QString::fromLatin1(other), QStringLiteral("<root><id>12</id></root>"));
        EXPECT_EQ(e.result, 0);
        EXPECT_TRUE(e.answerUntouched);
    }
    EXPECT_TRUE(master.calls.empty());
}

// The key is read as a number from its leading part: " +70x" gives 70 and is claimed, while "700"
// gives 700 and is not. The type has to match letter for letter.
TEST_F(MirevoTest, CtrlFIsClaimedOnlyAsAKeyWithCtrlHeld)
{
    struct Row {
        const char* text;
        bool ctrl;
        int claimed;
    };
    // clang-format off
    const Row rows[] = {
        {"<root><type>keyboard</type><key>70</key></root>",     true,  1},
        {"<root><type>keyboard</type><key>70</key></root>",     false, 0},
        {"<root><type>keyboard</type><key>6</key></root>",      true,  0},  // Ctrl+F as a character
        {"<root><type>Keyboard</type><key>70</key></root>",     true,  0},
        {"<root><type>mouse</type><key>70</key></root>",        true,  0},
        {"<root><key>70</key></root>",                          true,  0},
        {"<root><type>keyboard</type><key> +70x</key></root>",  true,  1},  // its leading digits
        {"<root><type>keyboard</type><key>700</key></root>",    true,  0},
        {"<root><type>keyboard</type></root>",                  true,  0},
        {"keyboard 70",                                         true,  0},
        {"",                                                    true,  0},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        SCOPED_TRACE(r.ctrl);
        const bool ctrl = r.ctrl;
        // The reader takes a copy of the flag, since it stays installed after the row is done,
        // until the next row or TearDown replaces it.
        Mirevo::SetCtrlStateReader([ctrl] { return ctrl; });
        const Exchange e = Ask(QStringLiteral("TranslateMessage"), QString::fromLatin1(r.text));
        EXPECT_EQ(e.result, r.claimed);
        // The claim is told by the result alone; the answer stays untouched also when the key is
        // claimed.
        EXPECT_TRUE(e.answerUntouched);
    }
    EXPECT_TRUE(master.calls.empty());
}

// The ids are put into a script, so only the number at their start may get there. From
// "12><base[1]>" just 12 is used, and the rest can't open another object. The code itself is
// passed on unchanged. An id that is missing, 0 or a word gives no script, whereas a missing
// folder id only leaves the brackets empty.
TEST_F(MirevoTest, ThePanelScriptTakesTheIdsOnlyAsNumbers)
{
    struct Row {
        const char* label;
        QString request;
        std::optional<QString> script;
    };
    const QString prefix = QStringLiteral("<set \"plugin:_id\"=12><base[12]>");
    // clang-format off
    const std::vector<Row> rows = {
        {"folder 12, code X", "<data><code>X</code><id>12</id><folderId>12</folderId></data>", prefix + "X"},
        {"empty code",        "<data><code></code><id>12</id><folderId>12</folderId></data>", prefix},
        {"no code",           "<data><id>12</id><folderId>12</folderId></data>",              prefix},
        {"no folder id",      "<data><code>X</code><id>12</id></data>",                       QStringLiteral("<set \"plugin:_id\"=12><base[]>X")},
        {"empty folder id",   "<data><code>X</code><id>12</id><folderId></folderId></data>",  QStringLiteral("<set \"plugin:_id\"=12><base[]>X")},
        {"ids that would reach another object",
         "<data><code>X</code><id>12&gt;&lt;base[1]&gt;</id><folderId>12]&gt;&lt;base[1</folderId></data>", prefix + "X"},
        {"digits then letters", "<data><code>X</code><id> 12abc</id><folderId>12abc</folderId></data>", prefix + "X"},
        {"a negative id",     "<data><code>X</code><id>-3</id><folderId>-3</folderId></data>",
         QStringLiteral("<set \"plugin:_id\"=-3><base[-3]>X")},
        {"code kept as written",
         "<data><code>&lt;foreach name=d path=\"12.$\"&gt;\n&lt;/foreach&gt;</code><id>12</id><folderId>12</folderId></data>",
         prefix + "<foreach name=d path=\"12.$\">\n</foreach>"},
        {"id 0",              "<data><code>X</code><id>0</id><folderId>12</folderId></data>",  std::nullopt},
        {"no id",             "<data><code>X</code><folderId>12</folderId></data>",            std::nullopt},
        {"a word for an id",  "<data><code>X</code><id>twelve</id><folderId>12</folderId></data>", std::nullopt},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::optional<QString> script = Mirevo::PanelScript(XmlElement(r.request));
        // Both sides must agree on having a script before either is read; the expected value is
        // dereferenced below without a check of its own.
        ASSERT_EQ(script.has_value(), r.script.has_value());
        if (script) {
            EXPECT_EQ(*script, *r.script);
        }
    }
}

// ---------------------------------------------------------------- the panel

TEST_F(MirevoTest, ShowDataRunsTheScriptAndShowsItsAnswer)
{
    // No panel yet: nothing is sent.
    EXPECT_EQ(Ask(QStringLiteral("ShowData"), QStringLiteral("<data><id>12</id></data>")).result, 0);
    // Not even the host was asked for: the question goes out when a panel is made, not when the
    // plug-in is first used.
    EXPECT_TRUE(master.calls.empty());

    CMirevoHTML* panel = CreateIn(view.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), view.get());
    EXPECT_TRUE(panel->isVisible());
    // The panel learned its window's server, so its pages may reach it.
    const auto asked = master.Named(QStringLiteral("ExecuteCommand"));
    // Making the panel asks for the host exactly once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("<root><function>GetHost</function></root>"));
    // It asked its window for its own texts (the message of an ended page).
    QStringList texts;
    for (const auto& c : master.Named(QStringLiteral("Translate")))
        texts << QStringLiteral("%1/%2 %3").arg(c.host).arg(c.number).arg(c.text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("7/2 page_ended"), QStringLiteral("7/2 page_ended_load_again")}));

    ShowPage(panel, QStringLiteral("<p id='shown'>Folder &amp; friends</p>"));
    const auto scripts = master.Named(QStringLiteral("ExecuteScript"));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].text, QStringLiteral("<set \"plugin:_id\"=12><base[12]>X"));
    EXPECT_EQ(scripts[0].host, 7);
    EXPECT_EQ(scripts[0].number, 2);
    EXPECT_EQ(Eval(panel->Bridge(), QStringLiteral("document.getElementById('shown').textContent")).toString(),
              QStringLiteral("Folder & friends"));

    // Id 0 and a failed script (Main answers nothing) both leave an empty page.
    struct Row {
        const char* label;
        const char* request;
        size_t scripts;
    };
    // The counts are running totals. One script was sent for the page above; id 0 sends none, so
    // it stays at 1, and the next row sends one that finds the queue empty, which makes 2.
    for (const Row& r : {Row{"id 0", "<data><code>X</code><id>0</id></data>", 1},
                         Row{"failed script", "<data><code>X</code><id>12</id></data>", 2}}) {
        SCOPED_TRACE(r.label);
        QSignalSpy loaded(panel->Bridge(), &QWebEnginePage::loadFinished);
        EXPECT_EQ(Ask(QStringLiteral("ShowData"), QString::fromLatin1(r.request)).result, 1);
        EXPECT_TRUE(loaded.wait(20000));
        EXPECT_EQ(master.Named(QStringLiteral("ExecuteScript")).size(), r.scripts);
        // The page from before must be gone, so an empty result replaces the old content instead
        // of leaving it on show.
        EXPECT_EQ(Eval(panel->Bridge(), QStringLiteral("document.body ? document.body.innerHTML : ''")).toString(),
                  QString());
    }
}

TEST_F(MirevoTest, ANewPanelReplacesTheOneBeforeAndABadWindowGetsNone)
{
    CMirevoHTML* first = CreateIn(view.get());
    ASSERT_NE(first, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching the dead panel.
    QPointer<CMirevoHTML> firstGuard(first);
    otherView = std::make_unique<ViewStandIn>();
    otherView->resize(300, 200);
    CMirevoHTML* second = CreateIn(otherView.get(), 13);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // A replaced panel is deleted later, not at once. The test has no running event loop to do it,
    // so the pending deletes are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull()) << "the first window's panel is closed";
    EXPECT_EQ(Mirevo::Panel(), second);

    // A pointer that is no widget, and none: no panel, and the one before is gone too.
    int notAWindow = 0;
    QPointer<CMirevoHTML> secondGuard(second);
    // The address of an int stands for a handle that belongs to no widget. The first round removes
    // the second panel; the next finds none and must stay at none.
    for (void* window : {static_cast<void*>(&notAWindow), static_cast<void*>(nullptr)}) {
        const Exchange e = Ask(QStringLiteral("CreateView"), QStringLiteral("<root><id>12</id></root>"), window);
        // The command counts as handled even though no panel could be made; the null window is
        // what tells the caller so.
        EXPECT_EQ(e.result, 1);
        EXPECT_EQ(e.window, nullptr);
        EXPECT_EQ(Mirevo::Panel(), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondGuard.isNull());
    // The calls of the earlier steps are still in the list, so "nothing was sent" is checked by
    // its length not changing.
    const size_t sent = master.calls.size();
    EXPECT_EQ(Ask(QStringLiteral("ShowData"), QStringLiteral("<data><id>12</id></data>")).result, 0);
    EXPECT_EQ(master.calls.size(), sent);

    // The window that held the panel went with its view.
    CMirevoHTML* panel = CreateIn(view.get());
    ASSERT_NE(panel, nullptr);
    // The panel is a child of the view and dies with it at once, so Panel() must be null without
    // any deferred delete being run.
    view.reset();
    EXPECT_EQ(Mirevo::Panel(), nullptr);
    EXPECT_EQ(Ask(QStringLiteral("ShowData"), QStringLiteral("<data><id>12</id></data>")).result, 0);
}

// ---------------------------------------------------------------- the page going on in the next panel

// The folder before leaves all it can in its page: a script variable, the
// window's name (set again as the document goes), both storages, a history
// entry and a zoom.
const char kOldFolder[] =
    "<p id='old'>old folder</p><script>window.left = 'old'; window.name = 'old name';"
    " sessionStorage.setItem('k', 'old'); localStorage.setItem('k', 'old'); history.pushState({}, '', '#moved');"
    " addEventListener('pagehide', function () { window.name = 'set on leaving'; });</script>";
// What the next folder's page finds as its first script runs.
const char kNewFolder[] =
    "<p id='new'>new folder</p><script>window.found = [String(window.left), window.name,"
    " String(sessionStorage.getItem('k')), String(localStorage.getItem('k'))].join('|');</script>";

// A second panel in the same window takes over the web page of the first, and with it the running
// page process. The test follows that page by pointer and process id, and checks that what the old
// folder's script left behind can't be seen by the new folder: variables, window name, storage,
// history and zoom.
TEST_F(MirevoTest, ThePageGoesOnInTheNextPanelOfItsWindowAndServerWithNothingOfTheFolderBefore)
{
    CMirevoHTML* first = CreateIn(view.get());
    ASSERT_NE(first, nullptr);
    ShowPage(first, QString::fromLatin1(kOldFolder));
    ASSERT_EQ(Eval(first->Bridge(), QStringLiteral("window.name")).toString(), QStringLiteral("old name"));
    first->Bridge()->setZoomFactor(1.5);
    const QPointer<BridgePage> page(first->Bridge());
    const qint64 process = page->renderProcessPid();
    // A copy, because the page's base address is expected to change when the next folder is shown.
    const QUrl oldBase = page->BaseUrl();
    ASSERT_GT(process, 0);
    const QPointer<CMirevoHTML> firstGuard(first);

    CMirevoHTML* second = CreateIn(view.get(), 13);
    ASSERT_NE(second, nullptr);
    // Compared before the old panel is deleted, so it is the same living page and not a new one at
    // a reused address.
    ASSERT_EQ(second->Bridge(), page.data()) << "the page goes on in the next panel";
    // Before its own folder comes, the panel shows nothing of the one before.
    EXPECT_TRUE(WaitFor([&] { return page->url() == QUrl(QStringLiteral("about:blank")) && !page->Loading(); }));
    EXPECT_EQ(Eval(page, QStringLiteral("document.body ? document.body.innerHTML : ''")).toString(), QString());
    // Now the first panel really goes. The page has to outlive it, which holds only if the page no
    // longer belongs to that panel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull());
    ASSERT_FALSE(page.isNull());

    ShowPage(second, QString::fromLatin1(kNewFolder));
    EXPECT_EQ(page->renderProcessPid(), process) << "no new page process";
    // Web storage is kept per origin, so under a new one the old entries can't be read, although
    // the process is the same.
    EXPECT_NE(page->BaseUrl(), oldBase) << "a new origin";
    EXPECT_EQ(Eval(page, QStringLiteral("[document.getElementById('new').textContent,"
                                        " String(document.getElementById('old'))].join('|')"))
                  .toString(),
              QStringLiteral("new folder|null"));
    // The four parts in order: the variable is undefined, the name is empty, and both storages
    // give null. The empty name is what puts two bars side by side.
    EXPECT_EQ(Eval(page, QStringLiteral("window.found")).toString(), QStringLiteral("undefined||null|null"));
    // The wait allows for the history being cleared some time after the load has finished.
    EXPECT_TRUE(WaitFor([&] { return Eval(page, QStringLiteral("history.length")).toInt() == 1; }));
    EXPECT_FALSE(page->history()->canGoBack());
    EXPECT_EQ(page->zoomFactor(), 1.0);

    // The page answers the new panel, for its window.
    master.calls.clear();
    EXPECT_EQ(Eval(page, QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("127.0.0.1:9"));
    // PageCalls leaves out the host question by its text, so this call shows up only in the full
    // list checked next.
    ASSERT_EQ(master.PageCalls().size(), 0u);
    ASSERT_EQ(master.calls.size(), 1u);
    EXPECT_EQ(master.calls[0].host, 7);

    // Only the panel's first document finds the name emptied: the documents
    // after keep what the ones before set, as in a panel of its own.
    Eval(page, QStringLiteral("window.name = 'kept'"));
    ShowPage(second, QStringLiteral("<script>window.found = window.name;</script>"));
    EXPECT_EQ(Eval(page, QStringLiteral("window.found")).toString(), QStringLiteral("kept"));
}

// The new folder's answer is made to arrive at the worst moment, just as the page taken over
// begins to load its empty document. The folder must still end up on show, and the reload its
// script asks for during the load must not start a second one.
TEST_F(MirevoTest, AFolderThatComesWhileThePageEmptiesIsShownAndItsReloadAsksMerge)
{
    CMirevoHTML* first = CreateIn(view.get());
    ASSERT_NE(first, nullptr);
    ShowPage(first, QStringLiteral("<p>before</p>"));
    BridgePage* page = first->Bridge();
    CMirevoHTML* second = CreateIn(view.get(), 13);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Bridge(), page);
    // The folder's answer arrives as the page starts to drop the document before.
    master.pages.push_back(
        QStringLiteral("<p id='shown'>next</p><script>quor.RefreshGrid(); quor.Refresh();</script>"));
    bool asked = false;
    bool loaded = false;
    QObject context;
    QObject::connect(page, &QWebEnginePage::loadStarted, &context, [&] {
        // The folder's own load emits loadStarted too; without the flag it would ask for the
        // folder a second time.
        if (asked) return;
        asked = true;
        Ask(QStringLiteral("ShowData"), QStringLiteral("<data><code>X</code><id>13</id></data>"));
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, &context,
                     [&] { loaded = loaded || PageScheme::SameOrigin(page->url(), page->BaseUrl()); });
    ASSERT_TRUE(WaitFor([&] { return loaded; }, 20000));
    EXPECT_EQ(Eval(page, QStringLiteral("document.getElementById('shown').textContent")).toString(),
              QStringLiteral("next"));
    // Its asks for a reload while it loaded merged into that load.
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(view->commands.isEmpty());
    for (const auto& c : master.PageCalls()) EXPECT_FALSE(c.text.contains(u"Refresh")) << c.text.toStdString();
}

// Four cases in which the next panel must get a page of its own. Each row first shows the old
// folder, then makes the next panel in its own way, and expects the old page to be deleted,
// another page process, and nothing of the old folder to be found.
TEST_F(MirevoTest, APageGoesOnOnlyInAPanelOfTheSameWindowAndServer)
{
    struct Row {
        const char* label;
        // Makes the next panel, in the way the row names; true when it was made.
        std::function<bool(CMirevoHTML* first)> next;
    };
    const auto create = [this](QWidget* in) { return CreateIn(in, 13) != nullptr; };
    const Row rows[] = {
        {"another server",
         [&](CMirevoHTML*) {
             // The panel asks for its host when it is made, so a changed answer is enough to place
             // it on another server.
             master.functions[QStringLiteral("GetHost")] = QStringLiteral("127.0.0.1:10");
             return create(view.get());
         }},
        {"another window on the same server",
         [&](CMirevoHTML*) {
             // Changes which window the plug-in believes is calling; the host's address stays the
             // same, so only the window differs.
             PluginSide::SetMasterPointer(&StandInMaster, 8, 3);
             otherView = std::make_unique<ViewStandIn>();
             otherView->resize(300, 200);
             otherView->show();
             return create(otherView.get());
         }},
        {"the page waits for the answer to its call",
         [&](CMirevoHTML* first) {
             // The next panel is made from within the page's own call, while its script is still
             // waiting. The act refers to this local flag, so it is removed again before the
             // function returns.
             bool made = false;
             master.during[QStringLiteral("ChangeFolder")] = [&] { made = create(view.get()); };
             Eval(first->Bridge(), QStringLiteral("quor.ChangeFolder('13')"));
             master.during.clear();
             return made;
         }},
        {"the page's process ended",
         [&](CMirevoHTML* first) {
             // The id is checked before the signal is sent: kill treats 0 and negative ids as
             // groups of processes, and would hit the test itself. The next panel is made only
             // once the first has noticed that its page ended.
             const qint64 pid = first->Bridge()->renderProcessPid();
             if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) return false;
             if (!WaitFor([&] { return first->PageEnded(); })) return false;
             return create(view.get());
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Undoes what the row before changed, the calling window and the server's address, so each
        // row starts from the same state.
        PluginSide::SetMasterPointer(&StandInMaster, 7, 2);
        master.functions[QStringLiteral("GetHost")] = QStringLiteral("127.0.0.1:9");
        CMirevoHTML* first = CreateIn(view.get());
        ASSERT_NE(first, nullptr);
        ShowPage(first, QString::fromLatin1(kOldFolder));
        const QPointer<BridgePage> page(first->Bridge());
        const qint64 process = page->renderProcessPid();
        ASSERT_GT(process, 0);

        ASSERT_TRUE(r.next(first));
        // Fetched from the plug-in, since the row's function only tells whether a panel was made.
        CMirevoHTML* second = Mirevo::Panel();
        ASSERT_NE(second, nullptr);
        // Compared before the deferred deletes run, so a new page can't match by having been given
        // the old one's address.
        EXPECT_NE(second->Bridge(), page.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "the page went with its panel";
        ShowPage(second, QString::fromLatin1(kNewFolder));
        EXPECT_NE(second->Bridge()->renderProcessPid(), process);
        EXPECT_EQ(Eval(second->Bridge(), QStringLiteral("window.found")).toString(),
                  QStringLiteral("undefined||null|null"));
        otherView.reset();
    }
}

// A page is handed on only from one panel straight to the next. If the window goes, or a panel is
// asked for without a window, there is no successor, and a page that was kept would go on running
// unseen.
TEST_F(MirevoTest, NoPageIsKeptOnceItsPanelWentWithoutANext)
{
    struct Row {
        const char* label;
        std::function<void()> end;
    };
    const Row rows[] = {
        {"the window went", [this] { view.reset(); }},
        {"a panel was asked for no window",
         [this] { Ask(QStringLiteral("CreateView"), QStringLiteral("<root><id>12</id></root>")); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Made anew for each row, because the first row destroys the view.
        view = std::make_unique<ViewStandIn>();
        view->resize(600, 400);
        view->show();
        CMirevoHTML* panel = CreateIn(view.get());
        ASSERT_NE(panel, nullptr);
        ShowPage(panel, QStringLiteral("<p>shown</p>"));
        const QPointer<BridgePage> page(panel->Bridge());
        r.end();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(Mirevo::Panel(), nullptr);
    }
}

// ---------------------------------------------------------------- settings

TEST_F(MirevoTest, ConfigureEditsTheScriptAndKeepsTheOtherSettings)
{
    const QString settings = QStringLiteral(
        "<view><_name>Mirevo</_name><_type>view</_type><data><code>old &lt;b&gt;</code><keep>1</keep></data>"
        "<other>x</other></view>");
    QString shownCode;
    QStringList shownTexts;
    // The responder looks at the dialog and fills it in first, and OK is pressed after that. The
    // script is therefore read before it is overwritten with the new text.
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
        shownCode = XWin::Text(ModalSeam::Control(d, 2000));
        shownTexts << d->windowTitle();
        ModalSeam::SetControlText(d, 2000, QStringLiteral("<h1>new</h1>\nsecond line"));
    }));
    const Exchange ok = Ask(QStringLiteral("Configure"), settings);
    EXPECT_EQ(ok.result, 1);
    // The field shows the decoded text: "old &lt;b&gt;" in the settings appears as "old <b>".
    EXPECT_EQ(shownCode, QStringLiteral("old <b>"));
    EXPECT_EQ(shownTexts, QStringList{QStringLiteral("Dialog")});
    const XmlElement edited(ok.text);
    EXPECT_EQ(edited.name, QStringLiteral("view"));
    // Only the code may change. The other child of "data", the elements beside it and the name of
    // the root have to come back as they were, since the answer takes the place of the whole
    // settings.
    EXPECT_EQ(edited.Find(QStringLiteral("data"))->Find(QStringLiteral("code"))->text,
              QStringLiteral("<h1>new</h1>\nsecond line"));
    EXPECT_EQ(edited.Find(QStringLiteral("data"))->Find(QStringLiteral("keep"))->text, QStringLiteral("1"));
    EXPECT_EQ(edited.Find(QStringLiteral("other"))->text, QStringLiteral("x"));
    EXPECT_EQ(edited.Find(QStringLiteral("_name"))->text, QStringLiteral("Mirevo"));
    ASSERT_EQ(ModalSeam::Shown().size(), 1u);
    EXPECT_EQ(ModalSeam::Shown()[0].kind, QStringLiteral("IDD_MIREVO_PROPERTIES"));

    // Settings without "data": it is made.
    const Exchange fresh = Ask(QStringLiteral("Configure"), QStringLiteral("<view><_name>Mirevo</_name></view>"));
    EXPECT_EQ(fresh.result, 1);
    // The same responder is still at work, so the same text was typed. The new "data" is appended
    // after the existing elements and its markup is escaped again.
    EXPECT_EQ(fresh.text, QStringLiteral("<view><_name>Mirevo</_name><data><code>&lt;h1&gt;new&lt;/h1&gt;\nsecond "
                                         "line</code></data></view>"));

    ModalSeam::SetResponder(ModalSeam::Pressing(IDCANCEL));
    const Exchange cancelled = Ask(QStringLiteral("Configure"), settings);
    EXPECT_EQ(cancelled.result, 0);
    // Result 0 with an untouched answer means "no change", so a cancelled dialog can't replace the
    // settings with an empty text.
    EXPECT_TRUE(cancelled.answerUntouched);
    EXPECT_TRUE(master.calls.empty());
}

// ---------------------------------------------------------------- calls of the page

class MirevoPageTest : public MirevoTest {
protected:
    void SetUp() override
    {
        MirevoTest::SetUp();
        panel = CreateIn(view.get());
        ASSERT_NE(panel, nullptr);
        // The fixed positions let tests click by coordinates: the field covers x 10 to 160 and y
        // 10 to 34 or a little more, the text starts at y 120, and the area around 400, 300 stays
        // empty.
        ShowPage(panel, QStringLiteral("<input id='field' style='position:absolute;left:10px;top:10px;width:150px;"
                                       "height:24px'><p id='text' style='position:absolute;left:10px;top:120px'>"
                                       "Some text</p>"));
        // Making the panel and showing the page have already called the master; those calls would
        // spoil the exact counts in the tests.
        master.calls.clear();
    }
    QVariant Call(const QString& code) { return Eval(panel->Bridge(), code); }
    // Owned by the view, not by the fixture. It dangles once the view is gone or another panel has
    // been made.
    CMirevoHTML* panel = nullptr;
};

// A call becomes one "ExecuteCommand" whose parameters keep their order. The number 5 arrives as
// text, markup in a parameter is escaped, and an empty parameter still gets its element. Names are
// case-sensitive: "openDocument" doesn't exist in the page, so calling it throws there and nothing
// reaches the master.
TEST_F(MirevoPageTest, ACallReachesMainAsExecuteCommandAndItsAnswerComesBack)
{
    struct Row {
        const char* code;
        const char* sent;  // the master text; empty: nothing is sent
        const char* answer;
    };
    // clang-format off
    const Row rows[] = {
        {"quor.OpenDocument('12', 5)",
         "<root><function>OpenDocument</function><data><param>12</param><param>5</param></data></root>", "ok"},
        {"window.external.OpenDocument('12', 5)",
         "<root><function>OpenDocument</function><data><param>12</param><param>5</param></data></root>", "ok"},
        {"quor.GetHost()", "<root><function>GetHost</function></root>", "127.0.0.1:9"},
        {"quor.OpenDocumentModal('7')",
         "<root><function>OpenDocumentModal</function><data><param>7</param></data></root>", ""},
        {"quor.ExecuteScript('<a & b>')",
         "<root><function>ExecuteScript</function><data><param>&lt;a &amp; b&gt;</param></data></root>", ""},
        {"quor.HttpRequest('other.example', '/x', 'body', '')",
         "<root><function>HttpRequest</function><data><param>other.example</param><param>/x</param>"
         "<param>body</param><param></param></data></root>", ""},
        {"typeof quor.openDocument", "", "undefined"},
        {"(function () { try { quor.openDocument('12'); return 'called'; } catch (e) { return 'refused'; } })()",
         "", "refused"},
        {"typeof quor.NoSuchMethod", "", "undefined"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        master.calls.clear();
        EXPECT_EQ(Call(QString::fromLatin1(r.code)).toString(), QString::fromUtf8(r.answer));
        // True when the first character isn't the terminator, that is, when the row names a text
        // that should be sent.
        if (*r.sent) {
            ASSERT_EQ(master.calls.size(), 1u);
            EXPECT_EQ(master.calls[0].command, QStringLiteral("ExecuteCommand"));
            EXPECT_EQ(master.calls[0].text, QString::fromUtf8(r.sent));
            EXPECT_EQ(master.calls[0].host, 7);
        } else {
            EXPECT_TRUE(master.calls.empty());
        }
    }
}

TEST_F(MirevoPageTest, RefreshAsksTheViewToShowTheFolderAgainAndSendsNothing)
{
    // The page gets its answer at once, while the command reaches the view later, hence the wait
    // that follows.
    EXPECT_EQ(Call(QStringLiteral("quor.Refresh()")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(WaitFor([&] { return !view->commands.isEmpty(); }));
    EXPECT_EQ(view->commands, QList<int>{CMirevoHTML::kReloadCommand});
    // Pins the number itself. The comparison above uses the constant on both sides and would still
    // pass if its value were changed.
    EXPECT_EQ(CMirevoHTML::kReloadCommand, 278);
    EXPECT_TRUE(master.calls.empty());
}

// The string that SelectFile returns acts as a token. The panel remembers it for the current
// document and lets UploadFile through only with such a token, which is used up by the upload. A
// path written by the page, or the right token before it was handed out, gets an empty answer and
// isn't passed on.
TEST_F(MirevoPageTest, AFileIsUploadedOnlyWithATokenThePanelHandedOutOnce)
{
    master.functions[QStringLiteral("SelectFile")] = QStringLiteral("picked:one");
    master.functions[QStringLiteral("UploadFile")] = QStringLiteral("/files/a.png");
    // A made-up token never reaches Main.
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile('5', 'picked:one', 'mask')")).toString(), QString());
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile('5', '/etc/passwd', 'mask')")).toString(), QString());
    EXPECT_TRUE(master.calls.empty());

    EXPECT_EQ(Call(QStringLiteral("quor.SelectFile('Pictures|*.png||')")).toString(), QStringLiteral("picked:one"));
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile('5', 'picked:one', 'mask')")).toString(),
              QStringLiteral("/files/a.png"));
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile('5', 'picked:one', 'mask')")).toString(), QString())
        << "a token uploads once";
    const auto calls = master.PageCalls();
    // SelectFile and the first upload. The repeated upload was stopped in the panel, so it must
    // not appear as a third call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, QStringLiteral("<root><function>UploadFile</function><data><param>5</param>"
                                            "<param>picked:one</param><param>mask</param></data></root>"));

    // A token dies with the document it was given to.
    EXPECT_EQ(Call(QStringLiteral("quor.SelectFile('')")).toString(), QStringLiteral("picked:one"));
    ShowPage(panel, QStringLiteral("<p>next</p>"));
    // Showing the next page called the master for its script, which isn't what the last check is
    // about.
    master.calls.clear();
    EXPECT_EQ(Call(QStringLiteral("quor.UploadFile('5', 'picked:one', 'mask')")).toString(), QString());
    EXPECT_TRUE(master.calls.empty());
}

TEST_F(MirevoPageTest, CallsGoToTheWindowThatMadeThePanel)
{
    // Another window spoke to the plug-in since: the page still reaches its own.
    PluginSide::SetMasterPointer(&StandInMaster, 8, 3);
    // The panel keeps the host and number it was made with, so the pair set a line before, 8 and
    // 3, must not be used for its calls.
    Call(QStringLiteral("quor.GetHost()"));
    ASSERT_EQ(master.calls.size(), 1u);
    EXPECT_EQ(master.calls[0].host, 7);
    EXPECT_EQ(master.calls[0].number, 2);

    // The other window's "CreateView": its panel's pages reach it.
    otherView = std::make_unique<ViewStandIn>();
    otherView->resize(400, 300);
    otherView->show();
    // Made while 8 and 3 are current, so this panel belongs to the other window. It also replaces
    // the first one, so the fixture's "panel" must not be used from here on.
    CMirevoHTML* second = CreateIn(otherView.get());
    ASSERT_NE(second, nullptr);
    ShowPage(second, QStringLiteral("<p>second</p>"));
    master.calls.clear();
    Eval(second->Bridge(), QStringLiteral("quor.GetHost()"));
    ASSERT_EQ(master.calls.size(), 1u);
    EXPECT_EQ(master.calls[0].host, 8);
    EXPECT_EQ(master.calls[0].number, 3);
}

TEST_F(MirevoPageTest, ARightClickOffersCutAndPasteOnlyInAnInputField)
{
    // 0 is none of the item ids, which run from 1 to 3, so the menu closes without an action.
    MenuSeam::SetResponder(MenuSeam::Choosing(0));
    QWidget* target = nullptr;
    // The web view passes mouse and key input to an inner widget, its focus proxy, which may
    // appear only some time after the view. Clicks have to be sent to that widget.
    ASSERT_TRUE(WaitFor([&] { return (target = panel->WebControl()->focusProxy()) != nullptr; }));
    struct Row {
        const char* label;
        QPoint at;
        bool field;
    };
    for (const Row& r : {Row{"input", QPoint(40, 20), true}, Row{"text", QPoint(30, 130), false},
                         Row{"empty page", QPoint(400, 300), false}}) {
        SCOPED_TRACE(r.label);
        MenuSeam::ClearShown();
        QTest::mouseClick(target, Qt::RightButton, {}, r.at);
        // The menu doesn't open within the click: the page first has to report what lies under the
        // pointer, so the test waits for it.
        ASSERT_TRUE(WaitFor([] { return !MenuSeam::Shown().isEmpty(); }));
        const MenuRequest shown = MenuSeam::Shown().front();
        ASSERT_EQ(shown.items.size(), 3);
        const char* texts[] = {"Вырезать", "Копировать", "Вставить"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown.items[i].id, i + 1);
            EXPECT_EQ(shown.items[i].text, QString::fromUtf8(texts[i]));
            // Index 1, copy, is enabled everywhere; cut and paste only over the field. On plain
            // text the expected states are therefore off, on, off.
            EXPECT_EQ(shown.items[i].enabled, i == 1 || r.field) << i;
        }
        // The menu is placed in screen coordinates, whereas the click was given relative to the
        // web view.
        EXPECT_EQ(shown.at, panel->WebControl()->mapToGlobal(r.at));
    }
    // Only the panel's own menu ever showed.
    QCoreApplication::processEvents();
    // The list was cleared before the last click, so a single entry after the pending events means
    // that no second menu, such as the web view's own, followed.
    EXPECT_EQ(MenuSeam::Shown().size(), 1);
    EXPECT_TRUE(master.calls.empty());
}

TEST_F(MirevoPageTest, TheMenusChoiceEditsTheField)
{
    QWidget* target = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (target = panel->WebControl()->focusProxy()) != nullptr; }));
    // The page has the keyboard focus first, so nothing moves the selection later.
    view->activateWindow();
    panel->WebControl()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Call(QStringLiteral("document.hasFocus()")).toBool(); }));
    // Fills and selects the field within one script and returns the length of the selection, 5 for
    // "moved", which proves that there is something to cut.
    EXPECT_EQ(Call(QStringLiteral("(function () { var f = document.getElementById('field'); f.value = 'moved';"
                                  " f.focus(); f.select(); return f.selectionEnd - f.selectionStart; })()"))
                  .toInt(),
              5);
    const QString value = QStringLiteral("document.getElementById('field').value");
    // Cut the selected text, then paste it back.
    struct Step {
        int chosen;
        const char* value;
    };
    // The order counts: the cut empties the field and puts "moved" on the clipboard, from where
    // the paste brings it back.
    for (const Step& s : {Step{CMirevoHTML::kCut, ""}, Step{CMirevoHTML::kPaste, "moved"}}) {
        SCOPED_TRACE(s.chosen);
        MenuSeam::SetResponder(MenuSeam::Choosing(s.chosen));
        MenuSeam::ClearShown();
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(40, 20));
        ASSERT_TRUE(WaitFor([] { return !MenuSeam::Shown().isEmpty(); }));
        // The page carries out the edit some time after the menu's choice, so the value is asked
        // for again until it matches or the time is up.
        EXPECT_TRUE(WaitFor([&] { return Call(value).toString() == QString::fromLatin1(s.value); }))
            << Call(value).toString().toStdString();
    }
}

}  // namespace

#include "MirevoPluginTests.moc"
