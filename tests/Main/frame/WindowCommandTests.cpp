// The window's menus and its smaller commands on a logged-in window against
// the fake server: the menu table and the states its items take, the
// administration dialog by rights, the minimise option, the template editors
// of the current object, the language commands beside the system log, the
// published page of what the focus names, the tree check and repair, and the
// database settings dialogs.
#include "Main/frame/WindowMenu.h"
#include "Main/frame/parts/FrameWindowCommands.h"
#include "Main/MainBus.h"
#include "Main/lists/PreviewPane.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include "tests/support/MenuMnemonics.h"
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QtEndian>
#include <functional>
#include <map>
#include <optional>
#include <set>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- the menu table

// The texts of a language file's section in one language.
QMap<QString, QString> LanguageTexts(const QString& path, const QString& section, const char* language)
{
    QFile file(TestSupport::SourceDir() + path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement languages(text);
    QMap<QString, QString> texts;
    if (const XmlElement* lang = languages.Find(QString::fromLatin1(language)))
        if (const XmlElement* main = lang->Find(section))
            for (const XmlElement& e : main->children) texts[e.name] = e.text;
    return texts;
}

// The texts of Main.lang's section "Main" in one language.
QMap<QString, QString> MainTexts(const char* language)
{
    return LanguageTexts(QStringLiteral("/Main/Main.lang"), QStringLiteral("Main"), language);
}

TEST(WindowMenuTable, EveryCommandOnceEveryTextInBothLanguages)
{
    std::set<int> seen;
    QStringList keys;
    for (const WindowMenuRow& row : Main::WindowMenuRows()) {
        ASSERT_TRUE(row.menu);
        keys << QString::fromLatin1(row.menu).split(u'/');
        if (row.command == 0) continue;
        EXPECT_TRUE(seen.insert(row.command).second) << row.command << " twice";
        ASSERT_TRUE(row.textKey && row.shortcut);
        keys << QString::fromLatin1(row.textKey);
        // 32775 is the host's Russian: the window's log has the toolbar's 32778.
        EXPECT_NE(row.command, 32775);
    }
    for (const char* language : {"en", "ru"}) {
        const QMap<QString, QString> texts = MainTexts(language);
        for (const QString& key : keys)
            EXPECT_FALSE(texts.value(key).isEmpty()) << language << ": " << key.toStdString();
    }
}

// The bar as a person sees it with a connection open: the host's "system",
// the window's menus, the host's "help". Every title and item has a letter
// of its own in both languages, so each is reached by keys.
TEST(WindowMenuTable, EveryTitleAndItemHasAMnemonicOfItsOwnInBothLanguages)
{
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const QMap<QString, QString> texts = MainTexts(language);
        const QMap<QString, QString> host =
            LanguageTexts(QStringLiteral("/QUOR/QUOR.lang"), QStringLiteral("System"), language);
        ASSERT_FALSE(texts.isEmpty() || host.isEmpty());
        QWidget owner;
        const QList<QMenu*> menus = Main::BuildWindowMenus(&owner, Main::WindowMenuRows(),
                                                           [&](const QString& key) { return texts.value(key, key); });
        QMenu system(host.value(u"system"_s)), help(host.value(u"help"_s));
        QList<QAction*> bar{system.menuAction()};
        for (QMenu* m : menus) bar << m->menuAction();
        bar << help.menuAction();
        EXPECT_EQ(TestSupport::MnemonicFaults(bar, u"bar"_s), QStringList());
        // The shortcut shown after the tab keeps its place behind the text.
        for (QAction* a : menus[0]->actions()) {
            if (a->objectName() == u"copy"_s) {
                EXPECT_TRUE(a->text().endsWith(u"\tCtrl+C"_s)) << a->text().toStdString();
            }
        }
    }
}

TEST(WindowMenuTable, MenusFollowTheTableWithKeysAfterATabAndCommandNumbers)
{
    // clang-format off
    const WindowMenuRow rows[] = {
        {1, "one",   "Ctrl+1", "first"},
        {0, nullptr, nullptr,  "first"},
        {2, "two",   "",       "second"},
        {3, "three", "",       "first/inner"},
        {4, "four",  "F4",     "first"},
    };
    // clang-format on
    QWidget owner;
    // No menu forms: a key the language lacks comes back as it is.
    const QList<QMenu*> menus = Main::BuildWindowMenus(
        &owner, rows, [](const QString& key) { return key.endsWith(u"_menu"_s) ? key : key.toUpper(); });
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->title(), u"FIRST"_s);
    EXPECT_EQ(menus[1]->title(), u"SECOND"_s);
    QStringList first;
    for (QAction* a : menus[0]->actions()) {
        if (a->isSeparator()) {
            first << u"-"_s;
        } else if (a->menu()) {
            const QList<QAction*> inner = a->menu()->actions();
            first << a->text() + u"{"_s + inner.value(0)->text() + u":"_s +
                         QString::number(inner.value(0)->property(Main::kCommandIdProperty).toInt()) + u"}"_s;
        } else {
            first << a->text() + u":"_s + QString::number(a->property(Main::kCommandIdProperty).toInt());
            EXPECT_FALSE(a->isEnabled()) << "off until the window says";
            EXPECT_TRUE(a->shortcut().isEmpty()) << "the keys belong to the keyboard handling";
        }
    }
    EXPECT_EQ(first, (QStringList{u"ONE\tCtrl+1:1"_s, u"-"_s, u"INNER{THREE:3}"_s, u"FOUR\tF4:4"_s}));
    ASSERT_EQ(menus[1]->actions().size(), 1);
    EXPECT_EQ(menus[1]->actions()[0]->text(), u"TWO"_s);
}

// ---------------------------------------------------------------- the window

// A list whose current document the test sets.
class ChosenList : public CDocumentContainer {
public:
    ChosenList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = {current}; }
    DocumentKey GetCurrentDocument() const override { return current; }
    int Reload(int) override { return 1; }
    DocumentKey current;
};

// Test-only database settings below the seed's Settings (1000): the folder
// "database" (760) with its two records, "cached_fields" (761) and "taglinks" (762).
const char* kDatabase =
    "<folder><_id>760</_id><_code>database</_code><_name>Database</_name><_access>16</_access>"
    "<document><_id>761</_id><_code>cached_fields</_code><_name>Cached fields</_name></document>"
    "<document><_id>762</_id><_code>taglinks</_code><_name>Tag tables</_name></document>"
    "</folder>";

class WindowCommandTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        QSettings(u"QUOR Solutions"_s, u"QUOR"_s).remove(u"local/minimize"_s);
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& f : s.Root().Child(u"objects"_s).children)
                if (f.ChildText(u"_id"_s) == u"1000") f.AddChild(XmlElement(QString::fromUtf8(kDatabase)));
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Logs in as login after giving that user the rights word.
    void OpenWindow(const QString& login = u"admin"_s, std::optional<int> rights = std::nullopt)
    {
        if (rights)
            server.WithStore([&](TestServer::ServerStore& s) {
                for (XmlElement& u : s.Root().Child(u"users"_s).children)
                    if (u.ChildText(u"login"_s) == login) u.Set(u"rights"_s, QString::number(*rights));
            });
        StoreConnection(login);
        AnswerDialogs(login);
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        frame->WindowCommands().SetUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }
    void Select(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending() && !frame->Panes().ListLoading(); }));
    }
    void Focus(QWidget* w)
    {
        ASSERT_TRUE(w);
        w->setFocus();
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(w); }));
    }
    ChosenList* Choose(const DocumentKey& current)
    {
        auto* list = new ChosenList;
        list->current = current;
        frame->Panes().ViewTitle()->SetContainer(list);
        Focus(list);
        return list;
    }
    // The server answers the published-address script with status and text.
    void AnswerScript(int status, const QString& text)
    {
        server.SetAction(u"quorscript"_s, [=](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
            return TestServer::ReplyPlan::Data(text.toUtf8(), status);
        });
    }
    QStringList Scripts() const
    {
        QStringList scripts;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"quorscript") scripts << QString::fromUtf8(r.request.payload);
        return scripts;
    }
    static QString Minimize()
    {
        return QSettings(u"QUOR Solutions"_s, u"QUOR"_s).value(u"local/minimize"_s).toString();
    }

    std::unique_ptr<CChildFrame> frame;
    QStringList opened;
};

TEST_F(WindowCommandTest, TheMenusCarryTheTableAndTheirItemsFollowTheUpdateHandlers)
{
    OpenWindow();
    QList<QMenu*> menus;
    ASSERT_TRUE(QMetaObject::invokeMethod(frame.get(), "WindowMenus", Qt::DirectConnection,
                                          Q_RETURN_ARG(QList<QMenu*>, menus)));
    EXPECT_EQ(menus, frame->WindowMenus()) << "the same menus each time";
    QStringList titles;
    for (QMenu* m : menus) titles << m->objectName();
    EXPECT_EQ(titles, (QStringList{u"document"_s, u"view"_s, u"service"_s}));

    // Every item is one of the table's rows; what the window handles is on,
    // the rest stays off for the host to decide.
    std::map<int, bool> states;
    std::function<void(QMenu*, QList<int>&)> collect = [&](QMenu* menu, QList<int>& ids) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                collect(a->menu(), ids);
                continue;
            }
            if (a->isSeparator()) continue;
            const int id = a->property(Main::kCommandIdProperty).toInt();
            ids << id;
            a->setEnabled(false);
            const bool answered = frame->OnUpdateCommand(id, a);
            EXPECT_EQ(answered, frame->Commands().HasHost(id)) << id;
            states[id] = a->isEnabled();
        }
    };
    QList<int> ids;
    for (QMenu* m : menus) collect(m, ids);
    EXPECT_TRUE(states[CChildFrame::CmdSettings]);
    EXPECT_TRUE(states[CChildFrame::CmdViewPublished]);
    EXPECT_FALSE(states[CChildFrame::CmdPaste]) << "nothing copied";
    QList<int> table;
    for (const WindowMenuRow& row : Main::WindowMenuRows())
        if (row.command) table << row.command;
    EXPECT_EQ(ids, table);
    QList<int> notTaken;
    for (int id : ids)
        if (!frame->Commands().HasHost(id)) notTaken << id;
    // Every item is the window's: the language and the autostart switch are
    // the host's "system" menu's only.
    EXPECT_EQ(notTaken, QList<int>());

    // The two switches show their state.
    QAction probe;
    frame->OnUpdateCommand(CChildFrame::CmdMinimizeToTray, &probe);
    EXPECT_TRUE(probe.isCheckable());
    EXPECT_FALSE(probe.isChecked());
    frame->OnCommand(CChildFrame::CmdMinimizeToTray);
    frame->OnUpdateCommand(CChildFrame::CmdMinimizeToTray, &probe);
    EXPECT_TRUE(probe.isChecked());
}

TEST_F(WindowCommandTest, TheMinimiseOptionIsOnThenAnEmptyText)
{
    OpenWindow();
    EXPECT_EQ(Minimize(), QString());
    for (const char* expected : {"on", "", "on"}) {
        frame->OnCommand(CChildFrame::CmdMinimizeToTray);
        EXPECT_EQ(Minimize(), QString::fromLatin1(expected));
        EXPECT_TRUE(QSettings(u"QUOR Solutions"_s, u"QUOR"_s).contains(u"local/minimize"_s));
    }
    // Any other text counts as off.
    QSettings(u"QUOR Solutions"_s, u"QUOR"_s).setValue(u"local/minimize"_s, u"yes"_s);
    frame->OnCommand(CChildFrame::CmdMinimizeToTray);
    EXPECT_EQ(Minimize(), u"on"_s);
}

TEST_F(WindowCommandTest, TheAdministrationDialogNeedsTheRightToCreateUsersOrGroups)
{
    struct Case {
        int rights;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {4,  "message:user_no_access_create_users"},
        {0,  "message:user_no_access_create_users"},
        {2,  "IDD_MAIN_PROPERTIES"},
        {1,  "IDD_MAIN_PROPERTIES"},
        {63, "IDD_MAIN_PROPERTIES"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        OpenWindow(u"editor"_s, c.rights);
        ASSERT_EQ(frame->Session().UserRights(), c.rights);
        frame->OnCommand(CChildFrame::CmdSettings);
        ASSERT_FALSE(Kinds().isEmpty());
        EXPECT_EQ(Kinds().first(), QString::fromLatin1(c.shown));
        frame.reset();
    }
}

TEST_F(WindowCommandTest, TheHostsRussianSwitchesTheLanguageAndTheLogHasItsOwnCommand)
{
    OpenWindow();
    // Commands reach the active window first: 32775 must be left to the host.
    EXPECT_FALSE(frame->OnCommand(32775));
    QAction probe;
    EXPECT_FALSE(frame->OnUpdateCommand(32775, &probe));
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());

    qsizetype before = 0, commandsBefore = 0;
    {
        std::lock_guard lock(system->mutex);
        before = system->strings.size();
        commandsBefore = system->commands.size();
    }
    frame->OnCommand(CChildFrame::CmdLanguageRussian);
    frame->OnCommand(CChildFrame::CmdLanguageEnglish);
    frame->OnCommand(CChildFrame::CmdManual);
    {
        std::lock_guard lock(system->mutex);
        const QStringList asked = system->strings.mid(before);
        EXPECT_EQ(asked.filter(QRegularExpression(u"^(ru|en)$"_s)), (QStringList{u"ru"_s, u"en"_s}));
        EXPECT_TRUE(system->commands.mid(commandsBefore).contains(u"HelpShow"_s));
    }
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());

    EXPECT_TRUE(frame->OnCommand(CChildFrame::CmdSystemLog));
    EXPECT_EQ(Kinds(), QStringList{u"IDD_MAIN_LOG_WINDOW"_s});
}

TEST_F(WindowCommandTest, TheTemplateEditorsOpenWhatTheFocusNames)
{
    OpenWindow();
    QStringList calls;
    frame->WindowCommands().SetTemplateEditors({[&](bool isTemplate, const DocumentKey& key) {
                                                    calls << u"content:%1%2"_s.arg(key.id).arg(
                                                        isTemplate ? u" as template"_s : QString());
                                                    return true;
                                                },
                                                [&](int id) {
                                                    calls << u"design:%1"_s.arg(id);
                                                    return true;
                                                }});
    // A media block's row is a content template itself.
    Select(ServerKey(1012));
    Choose(ServerKey(1030));
    frame->OnCommand(CChildFrame::CmdEditContentTemplate);
    frame->OnCommand(CChildFrame::CmdEditDesignTemplate);
    // Any other folder's row: the template the document uses.
    Select(ServerKey(2));
    Choose(ServerKey(100));
    frame->OnCommand(CChildFrame::CmdEditContentTemplate);
    // The tree's folder.
    Focus(frame->Tree().View());
    frame->OnCommand(CChildFrame::CmdEditContentTemplate);
    frame->OnCommand(CChildFrame::CmdEditDesignTemplate);
    EXPECT_EQ(calls, (QStringList{u"content:1030 as template"_s, u"design:1030"_s, u"content:100"_s, u"content:2"_s,
                                  u"design:2"_s}));
}

struct PublishedCase {
    const char* name;
    int status;
    const char* reply;
    bool opens;
};

TEST_F(WindowCommandTest, OnlyAPathTheScriptAnsweredWithSuccessIsOpened)
{
    OpenWindow();
    Select(ServerKey(2));
    Choose(ServerKey(100));
    // clang-format off
    const PublishedCase cases[] = {
        {"a path",                1,  "/news/a.html", true},
        {"a failed script",      -1,  "/news/a.html", false},
        {"the server's message", -2,  "no such document", false},
        {"another host",          1,  "@evil/x",      false},
        {"a blank",               1,  "/news/a b.html", false},
        {"nothing",               1,  "",             false},
    };
    // clang-format on
    for (const PublishedCase& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        server.ClearLog();
        AnswerScript(c.status, QString::fromUtf8(c.reply));
        frame->OnCommand(CChildFrame::CmdViewPublished);
        EXPECT_EQ(Scripts(), QStringList{u"<#[100]._url#>"_s});
        EXPECT_EQ(opened, c.opens ? QStringList{u"http://"_s + Host() + u"/news/a.html"_s} : QStringList());
    }
    EXPECT_TRUE(errorBoxes.isEmpty());

    // An address that came back too big, cut on the wire or broken opens
    // nothing; one that trickles in opens. (A path the server itself cut
    // short is still a path.)
    const TestServer::FakeServer::ActionHandler real = [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Data("/news/a.html");
    };
    for (const HostileReply& h : HostileReplies()) {
        if (h.fails && !h.told) continue;
        SCOPED_TRACE(h.name);
        opened.clear();
        AnswerHostile(server, u"quorscript"_s, real, h.plan);
        frame->OnCommand(CChildFrame::CmdViewPublished);
        EXPECT_EQ(opened, h.fails ? QStringList() : QStringList{u"http://"_s + Host() + u"/news/a.html"_s});
    }
}

TEST_F(WindowCommandTest, TheListBeatsTheTreeAndThePreviewNamesNothing)
{
    OpenWindow();
    AnswerScript(1, u"/p.html"_s);
    Select(ServerKey(2));
    Choose(ServerKey(100));
    DataStruct view = MakeCommand(u"ViewPublishDocument");
    DataStruct reply = view;
    ASSERT_EQ(HostBus::BusSend(frame->OwnHandle(), &view, &reply), 1);
    EXPECT_EQ(reply.value, 1);

    Focus(frame->Tree().View());
    frame->OnCommand(CChildFrame::CmdViewPublished);
    EXPECT_EQ(Scripts(), (QStringList{u"<#[100]._url#>"_s, u"<#[2]._url#>"_s}));

    // The preview pane holds the focus and no list: nothing is asked.
    if (!frame->Panes().GetPreviewPane()) frame->OnCommand(CChildFrame::CmdPreview);
    CPreviewPane* preview = frame->Panes().GetPreviewPane();
    ASSERT_TRUE(preview);
    preview->setFocusPolicy(Qt::StrongFocus);
    Focus(preview);
    server.ClearLog();
    opened.clear();
    frame->OnCommand(CChildFrame::CmdViewPublished);
    reply = view;
    HostBus::BusSend(frame->OwnHandle(), &view, &reply);
    EXPECT_EQ(reply.value, 0);
    EXPECT_TRUE(Scripts().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WindowCommandTest, CheckAndRepairShowTheirFourTextsAndTheServersReason)
{
    OpenWindow();
    frame->OnCommand(CChildFrame::CmdCheckTree);
    frame->OnCommand(CChildFrame::CmdRepairTree);
    EXPECT_EQ(Kinds(), (QStringList{u"message:tree_structure_ok"_s, u"message:tree_structure_restored"_s}));

    // A folder whose parent is gone: the check fails with the server's words.
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(u"folders"_s)
            .AddChild(
                XmlElement(u"<folder><id>763</id><parent>769</parent><code>lost</code><name>Lost</name></folder>"_s));
    });
    server.SetAction(u"repairTreeStructure"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Status(-2, u"the tree is locked"_s);
    });
    ModalSeam::ClearShown();
    frame->OnCommand(CChildFrame::CmdCheckTree);
    frame->OnCommand(CChildFrame::CmdRepairTree);
    EXPECT_EQ(errorBoxes, (QStringList{u"tree_structure_error|folders without a parent: 763"_s,
                                       u"tree_structure_restore_error|the tree is locked"_s}));
    EXPECT_EQ(Actions().filter(u"TreeStructure"_s), (QStringList{u"checkTreeStructure"_s, u"repairTreeStructure"_s,
                                                                 u"checkTreeStructure"_s, u"repairTreeStructure"_s}));
}

TEST_F(WindowCommandTest, TheDatabaseFoldersOpenTheirDialogs)
{
    OpenWindow();
    EXPECT_FALSE(frame->WindowCommands().OpenDatabaseSettings(99999)) << "a failed read shows nothing";
    EXPECT_FALSE(frame->WindowCommands().OpenDatabaseSettings(1001)) << "another record";
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
    EXPECT_TRUE(errorBoxes.isEmpty());

    EXPECT_TRUE(frame->WindowCommands().OpenDatabaseSettings(761));
    EXPECT_TRUE(frame->WindowCommands().OpenDatabaseSettings(762));
    auto dialogs = [] {
        QStringList kinds;
        for (const ModalRequest& r : ModalSeam::Shown())
            if (r.kind == u"IDD_MAIN_CACHED_FIELDS" || r.kind == u"IDD_MAIN_TAGS_TABLE") kinds << r.kind;
        return kinds;
    };
    EXPECT_EQ(dialogs(), (QStringList{u"IDD_MAIN_CACHED_FIELDS"_s, u"IDD_MAIN_TAGS_TABLE"_s}));

    // Opening a record of the database folder leads there too.
    ASSERT_EQ(frame->Tree().FolderKind(ServerKey(760)), 25);
    ModalSeam::ClearShown();
    frame->OpenInsert().OpenDocument(0, nullptr, FrameOpenInsert::InsertDocument, ServerKey(762), ServerKey(760));
    EXPECT_EQ(dialogs(), QStringList{u"IDD_MAIN_TAGS_TABLE"_s});
}

}  // namespace

// The manual follows the window the user comes back to: a dialog that named
// its own page is gone, and F1 must not open that page any more. The window,
// as the host shows it in a sub-window, never takes the focus itself on such
// a return (the sub-window or its child does), so the page must come from
// the return itself.
TEST_F(WindowCommandTest, ComingBackToTheWindowMakesTheDocumentsPageTheManualsPageAgain)
{
    OpenWindow();
    const QString documents = u"/doc/users/core/operations/documents/index.htm"_s;
    const QString dialogs = u"/doc/users/start/begin/editconnection/index.htm"_s;
    auto lastPage = [this] {
        std::lock_guard lock(system->mutex);
        for (qsizetype i = system->commands.size() - 1; i >= 0; --i)
            if (system->commands[i] == u"HelpSetPage") return system->strings.last();
        return QString();
    };
    // As the host has it: the window maximised in a sub-window of the main window.
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    QMdiSubWindow* sub = area->addSubWindow(frame.release());
    sub->showMaximized();
    main.resize(1000, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    area->setActiveSubWindow(sub);
    QWidget* treeView = qobject_cast<CChildFrame*>(sub->widget())->Tree().View();
    ASSERT_TRUE(treeView);

    struct Way {
        const char* label;
        std::function<void()> back;
    };
    // clang-format off
    const Way ways[] = {
        {"the main window again: its sub-window takes the focus", [&] { QApplication::setActiveWindow(&main); sub->setFocus(); }},
        {"the main window again: the tree had the focus",         [&] { treeView->setFocus(); QApplication::setActiveWindow(&main); treeView->setFocus(); }},
    };
    // clang-format on
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        // A dialog of its own window opens, names its page and goes.
        QLineEdit dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.setFocus();
        ASSERT_TRUE(WaitFor([&] { return dialog.hasFocus(); }));
        Main::SetHelpPage(dialogs);
        ASSERT_EQ(lastPage(), dialogs);
        dialog.hide();
        way.back();
        EXPECT_TRUE(WaitFor([&] { return lastPage() == documents; })) << lastPage().toStdString();
    }
    // The window goes with its sub-window, while the fake server still runs.
    delete sub;
}
