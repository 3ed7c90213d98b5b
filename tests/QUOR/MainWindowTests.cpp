// The main window: bars and their texts, keys, command routing to the
// connection windows, the close protocol with the saved bar layout, the link
// hand-over, the autostart switch, Ctrl+Tab and the one-second timer.
#include "QUOR/Autostart.h"
#include "bus/ChildFrameInfo.h"
#include "QUOR/HostBus.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "xcontrols/ModalSeam.h"
#include "tests/QUOR/TestWindow.h"
#include "tests/support/MenuMnemonics.h"
#include "QUOR/KeyboardStyle.h"
#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {
using namespace HostCommand;

// Fixture for the main window tests. Each test gets its own application object over an emptied
// profile and without an autostart entry. The frame is not made in SetUp but by the first call of
// Frame(), so that a test can still choose the language or change the profile before the bars are
// built.
class MainWindowTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        // NewProfile() hands over the settings object, and the temporary owner deletes it at the
        // end of the statement. QSettings writes pending changes when it is destroyed, so the
        // profile is already empty when the application is made below.
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        QFile::remove(Autostart::EntryPath());
        // The list belongs to the class and not to a window, so offers recorded by an earlier test
        // would otherwise still be in it.
        TestWindow::offers.clear();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(HostTest::NewProgramFolder());
        app->LoadModules();  // "System" only
    }
    void TearDown() override
    {
        // The application goes first: whatever its destruction may still write is then wiped by
        // the two lines after it, and the next test starts clean.
        app.reset();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        QFile::remove(Autostart::EntryPath());
        HostTestBase::TearDown();
    }
    // Call this before the first Frame(). A language chosen while a frame stands changes the texts
    // only at the next start, so a late call would leave the bars as they were.
    void UseLanguage(const QString& code)
    {
        app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
        app->SetActiveLanguage(code);  // the first choice: no message
        // A fatal assertion in a helper leaves the helper, not the test that called it; the test
        // goes on and its own text comparisons fail as well.
        ASSERT_EQ(app->ActiveLanguage(), code);
    }
    // Makes the frame on first use and returns the same one afterwards. A test that wants a second
    // frame deletes the first and sets the application's main frame to null, so that the next call
    // builds a new one.
    CMainFrame* Frame()
    {
        if (!app->MainFrame()) app->SetMainFrame(new CMainFrame(app.get()));
        return app->MainFrame();
    }
    // Opens a connection window through the frame's own path: the frame calls the factory with the
    // parent it chose and gets the widget back. The name serves as object name and title, which is
    // how the tests tell windows apart. The window opened last is the active one.
    TestWindow* Open(const QString& name)
    {
        ChildFrameInfo info;
        info.create = [](QWidget* parent) -> QWidget* { return new TestWindow(parent); };
        // The cast holds because the factory above makes nothing but a TestWindow.
        auto* w = static_cast<TestWindow*>(Frame()->CreateConnectionWindow(info));
        w->setObjectName(name);
        w->setWindowTitle(name);
        return w;
    }
    // The sub window is the direct parent of the widget it holds. For a window that is not in the
    // MDI area the cast gives null.
    static QMdiSubWindow* Sub(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    // Command numbers of a menu or bar, 0 for a separator.
    static QList<int> Ids(const QList<QAction*>& actions)
    {
        QList<int> ids;
        // An action without the property also gives 0, because an invalid QVariant converts to 0.
        // The title of a submenu therefore looks like a separator in this list.
        for (QAction* a : actions) ids << (a->isSeparator() ? 0 : a->property("commandId").toInt());
        return ids;
    }
    static QStringList Texts(const QList<QAction*>& actions)
    {
        QStringList texts;
        for (QAction* a : actions)
            if (!a->isSeparator()) texts << a->text();
        return texts;
    }

    // Owned here and not by the test, so that TearDown decides when it goes.
    std::unique_ptr<CQUORApp> app;
};

// ---------------------------------------------------------------- bars

struct BarTexts {
    const char* language;
    QStringList menus, system, help, tooltips;
};
// GoogleTest finds this by its name and argument types and prints the language in place of a dump
// of the structure's bytes.
void PrintTo(const BarTexts& c, std::ostream* os) { *os << c.language; }

class MainWindowBars : public MainWindowTest, public ::testing::WithParamInterface<BarTexts> {};

TEST_P(MainWindowBars, MenusAndToolbarShowTheCommandsInTheActiveLanguage)
{
    const BarTexts& c = GetParam();
    // Must come before Frame(), which builds the menus with the texts of the language active at
    // that moment.
    UseLanguage(QString::fromLatin1(c.language));
    CMainFrame* frame = Frame();

    QList<QAction*> menus = frame->menuBar()->actions();
    // Fatal, because the menus are taken by index below.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(Texts(menus), c.menus);
    QMenu* system = menus[0]->menu();
    QMenu* help = menus[1]->menu();
    // The first 0 is the title of the language submenu, which carries no command number, and the
    // second is a real separator. That is why the submenu is then taken from index 2.
    EXPECT_EQ(Ids(system->actions()), (QList<int>{NewConnection, CloseConnection, 0, StartAutomatically, 0, Quit}));
    QMenu* languages = system->actions()[2]->menu();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(Ids(languages->actions()), (QList<int>{LanguageRussian, LanguageEnglish}));
    // Compared as one list: the five texts of the menu, the submenu's title among them, and then
    // the two languages.
    EXPECT_EQ(Texts(system->actions()) + Texts(languages->actions()), c.system);
    EXPECT_EQ(Ids(help->actions()), (QList<int>{Help, 0, About}));
    EXPECT_EQ(Texts(help->actions()), c.help);
    EXPECT_TRUE(frame->CommandAction(StartAutomatically)->isCheckable());
    // Every title and item is reachable by its letter, none shared in one menu.
    EXPECT_EQ(TestSupport::MnemonicFaults(menus, QStringLiteral("bar")), QStringList());

    QToolBar* bar = frame->StandardToolbar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("Standard"));
    EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(Ids(bar->actions()),
              (QList<int>{DocumentInsert, FolderInsert, DocumentInsertType, 0, Cut, Copy, Paste, 0, Undo, Redo, 0,
                          DocumentPublish, 0, DocumentProperties, Edit, DocumentMove, SystemLogs, 0, About}));
    QStringList tooltips;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        tooltips << a->toolTip();
        // A missing or unreadable image gives an icon with a null pixmap and no error, so each
        // button is asked for a real picture; the message names the action at fault.
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(tooltips, c.tooltips);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" QUOR"));
    EXPECT_FALSE(frame->windowIcon().isNull());
}

// One instance per language. The generated test names end in the language code, for instance "en".
INSTANTIATE_TEST_SUITE_P(
    Languages, MainWindowBars,
    ::testing::Values(BarTexts{"en",
                               {"&System", "&Help"},
                               {"&New connection\tCtrl+Shift+N", "&Close connection\tCtrl+W", "&Language",
                                "&Start automatically", "E&xit\tAlt+F4", "&Russian", "&English"},
                               {"&User manual\tF1", "&About QUOR"},
                               {"Insert document", "Insert folder", "Insert document of a chosen type", "Cut", "Copy",
                                "Paste", "Undo", "Redo", "Publish", "Properties", "Edit", "Move", "System log",
                                "About QUOR"}},
                      BarTexts{"ru",
                               {"&Система", "Спр&авка"},
                               {"&Установить соединение\tCtrl+Shift+N", "&Закрыть соединение\tCtrl+W", "&Язык",
                                "Запускать &автоматически", "&Выход\tAlt+F4", "&Русский", "&Английский"},
                               {"&Руководство пользователя\tF1", "&О программе"},
                               {"Вставить документ", "Вставить папку", "Вставить документ выбранного типа", "Вырезать",
                                "Копировать", "Вставить", "Отменить", "Повторить", "Опубликовать", "Свойства",
                                "Редактировать", "Переместить", "Системный журнал", "О программе"}}),
    [](const ::testing::TestParamInfo<BarTexts>& i) { return std::string(i.param.language); });

TEST_F(MainWindowTest, EveryKeyOfTheBarsHasATextInBothLanguages)
{
    // The file is loaded but no language is made active, because the check below names the
    // language in each lookup.
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    CMainFrame* frame = Frame();
    // The titles of the two menus and of the language submenu have no command number, so the
    // search below does not find them and they are listed by hand.
    QStringList keys{QStringLiteral("system"), QStringLiteral("help"), QStringLiteral("language_select")};
    // The object name of a command's action is also its text key. The "accelerator_" actions exist
    // only for a second key and show no text, so they are left out.
    for (QAction* a : frame->findChildren<QAction*>())
        if (a->property("commandId").isValid() && !a->objectName().startsWith(QLatin1String("accelerator_")))
            keys << a->objectName();
    // Guards against an empty run: if the search found no actions, the loops would check three
    // titles and pass.
    ASSERT_GT(keys.size(), 20);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")})
        for (const QString& key : keys)
            EXPECT_NE(app->Languages().TranslateIn(language, QStringLiteral("System"), key), key)
                << language.toStdString() << " " << key.toStdString();
}

// ---------------------------------------------------------------- commands

TEST_F(MainWindowTest, DocumentCommandsGoToTheActiveConnectionWindowAndAreOffWithoutOne)
{
    CMainFrame* frame = Frame();
    // Brings the enabled states up to date by hand, so that the test need not wait for the frame
    // to do it.
    frame->UpdateCommands();
    for (int id : {DocumentInsert, Cut, Copy, Paste, Undo, Redo, DocumentPublish, SystemLogs, CloseConnection})
        EXPECT_FALSE(frame->CommandAction(id)->isEnabled()) << id;
    EXPECT_TRUE(frame->CommandAction(About)->isEnabled());
    // The return value tells whether the command was carried out. With no window to take it and no
    // handling in the frame, Copy comes back false.
    EXPECT_FALSE(frame->OnCommand(Copy));

    TestWindow* first = Open(QStringLiteral("first"));
    // Opened last, so it is active and must get the commands; the first window stays in the
    // background to show that nothing leaks to it.
    TestWindow* second = Open(QStringLiteral("second"));
    for (int id : {DocumentInsert, Cut, Copy, Paste, Undo, Redo, DocumentPublish, SystemLogs})
        EXPECT_TRUE(frame->CommandAction(id)->isEnabled()) << id;
    frame->CommandAction(Copy)->trigger();
    frame->CommandAction(DocumentMove)->trigger();
    EXPECT_EQ(second->commands, (QList<int>{Copy, DocumentMove}));
    EXPECT_TRUE(first->commands.isEmpty());

    // A command the window's update switches off is dropped before it runs.
    second->disabled = {Paste};
    frame->UpdateCommands();
    EXPECT_FALSE(frame->CommandAction(Paste)->isEnabled());
    EXPECT_FALSE(frame->OnCommand(Paste));
    EXPECT_EQ(second->commands, (QList<int>{Copy, DocumentMove}));

    // What the window leaves alone the frame does itself.
    second->passOn = {About};
    // The active window hears the command first and records it, then declines it, and the frame
    // shows its box. Both traces are checked: the last entry in the window's list and the one
    // modal request.
    EXPECT_TRUE(frame->OnCommand(About));
    EXPECT_EQ(second->commands.last(), About);
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].kind, QStringLiteral("AboutBox"));
}

// The test above covers a window that takes whatever it is sent; here the window names what it
// handles. Anything it does not name must be off and do nothing when it arrives, by button or by
// key.
TEST_F(MainWindowTest, ACommandTheActiveWindowDoesNotTakeIsOffAndDoesNothing)
{
    CMainFrame* frame = Frame();
    TestWindow* w = Open(QStringLiteral("first"));
    // The window takes Copy but has no handler for Paste (nor for closing).
    w->handles = {Copy};
    frame->UpdateCommands();
    EXPECT_TRUE(frame->CommandAction(Copy)->isEnabled());
    EXPECT_FALSE(frame->CommandAction(Paste)->isEnabled());
    for (int id : {DocumentInsert, Cut, Undo, DocumentPublish, DocumentProperties, Edit, SystemLogs})
        EXPECT_FALSE(frame->CommandAction(id)->isEnabled()) << id;

    frame->CommandAction(Copy)->trigger();
    frame->CommandAction(Paste)->trigger();  // a disabled action ignores this
    // OnCommand has to check the state itself, because this way in does not pass through the
    // disabled action.
    EXPECT_FALSE(frame->OnCommand(Paste));   // as from a key or a hidden button
    EXPECT_EQ(w->commands, QList<int>{Copy});
    EXPECT_TRUE(HostTest::Boxes().isEmpty());

    // What the frame carries out itself stays on without the window's word.
    for (int id : {CloseConnection, NewConnection, LanguageEnglish, Quit, Help, About})
        EXPECT_TRUE(frame->CommandAction(id)->isEnabled()) << id;
    w->passOn = {CloseConnection};
    EXPECT_TRUE(frame->OnCommand(CloseConnection));
    // Lets the events posted by the close run before the list of sub windows is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, CloseCommandClosesOnlyTheActiveConnectionWindow)
{
    CMainFrame* frame = Frame();
    Open(QStringLiteral("first"));
    // Only the second window passes the command on. If the frame sent it to the first, that window
    // would keep it and nothing would close, so the test would fail on the count.
    Open(QStringLiteral("second"))->passOn = {CloseConnection};
    EXPECT_TRUE(frame->OnCommand(CloseConnection));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MdiClient()->subWindowList().size(), 1);
    EXPECT_EQ(frame->MdiClient()->subWindowList()[0]->widget()->objectName(), QStringLiteral("first"));
}

// One accelerator and the command it must send. Several rows share a command, such as Ctrl+C and
// Ctrl+Insert for Copy.
struct KeyCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits: "CtrlC" and not "Ctrl+C".
    const char* name;
    QKeyCombination key;
    int command;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MainWindowKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainWindowKeys, AcceleratorsReachTheActiveConnectionWindow)
{
    CMainFrame* frame = Frame();
    frame->show();
    TestWindow* w = Open(QStringLiteral("first"));
    // Without a focus policy that accepts the keyboard the window could still be given the focus
    // from code, but this makes it behave like a real one that is reached by Tab and by click.
    w->setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(frame);
    w->setFocus();
    // Qt runs a window's shortcuts only while that window is active. Activation arrives through
    // the event loop, so a key sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(w, GetParam().key.key(), GetParam().key.keyboardModifiers());
    // The window takes the command itself, which is why even the rows for Quit and CloseConnection
    // leave the frame and the window standing: the number is recorded and nothing else happens.
    // The exact list also shows that one key press gives one command.
    EXPECT_EQ(w->commands, QList<int>{GetParam().command});
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowKeys,
    ::testing::Values(
        KeyCase{"AltF4", Qt::ALT | Qt::Key_F4, Quit}, KeyCase{"CtrlC", Qt::CTRL | Qt::Key_C, Copy},
        KeyCase{"CtrlInsert", Qt::CTRL | Qt::Key_Insert, Copy}, KeyCase{"ShiftDelete", Qt::SHIFT | Qt::Key_Delete, Cut},
        KeyCase{"CtrlX", Qt::CTRL | Qt::Key_X, Cut}, KeyCase{"CtrlV", Qt::CTRL | Qt::Key_V, Paste},
        KeyCase{"ShiftInsert", Qt::SHIFT | Qt::Key_Insert, Paste}, KeyCase{"CtrlY", Qt::CTRL | Qt::Key_Y, Redo},
        KeyCase{"AltBackspace", Qt::ALT | Qt::Key_Backspace, Undo}, KeyCase{"CtrlZ", Qt::CTRL | Qt::Key_Z, Undo},
        KeyCase{"CtrlW", Qt::CTRL | Qt::Key_W, CloseConnection}, KeyCase{"F6", QKeyCombination(Qt::Key_F6), NextPane},
        KeyCase{"ShiftF6", Qt::SHIFT | Qt::Key_F6, PreviousPane}, KeyCase{"F1", QKeyCombination(Qt::Key_F1), Help}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Ctrl+X is both an accelerator of the frame and an editing key. A focused QLineEdit claims its
// editing keys before shortcuts are tried, so the text is cut and the window hears nothing.
TEST_F(MainWindowTest, AnEditFieldKeepsItsOwnEditingKeys)
{
    CMainFrame* frame = Frame();
    frame->show();
    TestWindow* w = Open(QStringLiteral("first"));
    auto* edit = new QLineEdit(QStringLiteral("text"), w);
    edit->show();
    QApplication::setActiveWindow(frame);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Cutting needs a selection; without one the key would change nothing and the check for an
    // empty field would fail.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(w->commands.isEmpty());
}

// Ctrl+N has a command number and an action of its own, apart from the menu's NewConnection. The
// frame switches it off once a connection window is open, and the command does not reach that
// window either.
TEST_F(MainWindowTest, CtrlNIsOffWhileAConnectionWindowIsOpen)
{
    CMainFrame* frame = Frame();
    EXPECT_TRUE(frame->NewConnectionAction()->isEnabled());
    TestWindow* w = Open(QStringLiteral("first"));
    EXPECT_FALSE(frame->NewConnectionAction()->isEnabled());
    EXPECT_FALSE(frame->OnCommand(NewConnectionKey));
    EXPECT_TRUE(w->commands.isEmpty());
}

// The menu bar by keys: F10 opens the first menu, Alt pressed and released
// alone puts the bar into keyboard navigation, and with a connection open
// Ctrl+Shift+N (shown beside "connection_establish") opens a second one.
TEST_F(MainWindowTest, F10AndAltReachTheMenuBarAndCtrlShiftNOpensAnotherConnection)
{
    // QWidget::setStyle does not take ownership, so the style must live at least as long as the
    // bar uses it. It is made once and never deleted.
    static auto* style = new CKeyboardStyle;  // outlives every window of the program
    UseLanguage(QStringLiteral("en"));
    CMainFrame* frame = Frame();
    QMenuBar* bar = frame->menuBar();
    bar->setStyle(style);
    TestWindow* w = Open(QStringLiteral("first"));
    frame->show();
    QApplication::setActiveWindow(frame);
    // The menu keys work on the active window, so the test waits for the activation before it
    // sends any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    w->setFocus();
    QAction* system = bar->actions().value(0);
    // value(0) gives null for an empty bar, which is caught here instead of being dereferenced
    // further down.
    ASSERT_TRUE(system && system->menu());

    QTest::keyClick(w, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), system);
    EXPECT_TRUE(QTest::qWaitFor([&] { return system->menu()->isVisible(); })) << "F10 opens the first menu";
    // The arrows go on to the next menu of the bar.
    QTest::keyClick(system->menu(), Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), bar->actions().value(1));
    // The arrow has moved on to the second menu, so the key goes to whichever popup is open now.
    // The Escape after it takes the bar itself out of keyboard navigation.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The bar must be fully at rest before Alt is tried, or a title still marked from F10 would
    // make that check pass by itself.
    QTRY_VERIFY(!bar->activeAction());

    w->setFocus();
    // Press and release are sent apart with nothing between them, as that is what marks Alt alone.
    // The modifier state follows the key: set while it is down, gone on release.
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(bar->activeAction(), system) << "Alt alone: the first title is marked";
    EXPECT_TRUE(bar->hasFocus());
    // The title the keys stand on wears the focus frame, the others not.
    const QColor frameColour = bar->palette().color(QPalette::Active, QPalette::Highlight);
    // Tells whether a title wears the focus frame by drawing the bar into an image and counting
    // highlight pixels along the row just below the title's top edge. More than half the width
    // must match: a title 60 pixels wide needs at least 31, so a few stray pixels do not count.
    auto framed = [&](QAction* title) {
        const QImage image = bar->grab().toImage();
        const QRect r = bar->actionGeometry(title);
        int pixels = 0;
        for (int x = r.left(); x <= r.right(); ++x) pixels += image.pixelColor(x, r.top() + 1) == frameColour;
        return pixels > r.width() / 2;
    };
    EXPECT_TRUE(framed(system));
    EXPECT_FALSE(framed(bar->actions().value(1)));
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return system->menu()->isVisible(); }));
    QTest::keyClick(system->menu(), Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // The second key sits on a separate action that is found by its name, "accelerator_" and the
    // command number.
    QAction* secondKey = frame->findChild<QAction*>(QStringLiteral("accelerator_%1").arg(NewConnection));
    ASSERT_NE(secondKey, nullptr);
    EXPECT_EQ(secondKey->shortcut(), QKeySequence(kSecondConnectionKey));
    // Watches the shortcut's own action, so the check does not depend on what a new connection
    // would do afterwards.
    QSignalSpy pressed(secondKey, &QAction::triggered);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_TRUE(frame->CommandAction(NewConnection)->isEnabled()) << "not limited to the first window as Ctrl+N";
    // Both outcomes are accepted, because the subject here is that the key fires, not who handles
    // it. Any other command in the list would be wrong.
    EXPECT_TRUE(w->commands.isEmpty() || w->commands == QList<int>{NewConnection});
    // Gives the bar back the application's style.
    bar->setStyle(nullptr);
}

// The language submenu marks the language chosen, one at a time; a switch
// moves the mark at once though the texts change at the next start.
TEST_F(MainWindowTest, TheLanguageSubmenuMarksTheChosenLanguage)
{
    UseLanguage(QStringLiteral("en"));
    CMainFrame* frame = Frame();
    frame->UpdateCommands();
    QAction* russian = frame->CommandAction(LanguageRussian);
    QAction* english = frame->CommandAction(LanguageEnglish);
    // Both items must be in the same group and the group exclusive: that is what makes Qt clear
    // the old mark when the new one is set.
    ASSERT_TRUE(russian->actionGroup() && russian->actionGroup() == english->actionGroup());
    EXPECT_TRUE(russian->actionGroup()->isExclusive());
    EXPECT_TRUE(english->isCheckable() && english->isChecked());
    EXPECT_FALSE(russian->isChecked());

    russian->trigger();  // the message about the next start is answered by the fixture
    frame->UpdateCommands();
    EXPECT_TRUE(russian->isChecked());
    EXPECT_FALSE(english->isChecked());
    // The choice and the active language differ until the next start: the mark stands on Russian
    // while the program still answers "en".
    EXPECT_EQ(app->ActiveLanguage(), QStringLiteral("en")) << "the texts change at the next start";

    // One place for the language and the autostart switch: the "system" menu.
    QMenu* system = frame->menuBar()->actions().value(0)->menu();
    // Counts over the items of all menus on the bar, so a second copy in another menu would raise
    // the count to 2 and fail.
    int languageMenus = 0, autostarts = 0;
    for (QAction* a : frame->menuBar()->actions()) {
        if (!a->menu()) continue;
        for (QAction* item : a->menu()->actions()) {
            // The test for a submenu comes first, since most items have none. The truth value is
            // added as 0 or 1.
            languageMenus += item->menu() && item->menu()->objectName() == QStringLiteral("language_select");
            autostarts += item->property("commandId").toInt() == StartAutomatically;
        }
    }
    EXPECT_EQ(languageMenus, 1);
    EXPECT_EQ(autostarts, 1);
    EXPECT_NE(system, nullptr);
}

// ---------------------------------------------------------------- closing

// The windows the connections opened (editors) are asked first, then the
// connection windows, each once: the first that stays ends the close there,
// so an editor's Cancel leaves every connection open and logged in.
TEST_F(MainWindowTest, ClosingAsksTheEditorsFirstAndStopsAtTheFirstWindowThatStays)
{
    // One round of closing: the windows that refuse, and the names expected to be asked in that
    // order. The refusing window is the last name asked, as the close stops at it.
    struct Case {
        const char* what;
        QStringList refusing;
        QStringList asked;
    };
    const Case cases[] = {
        {"every window goes", {}, {"editor 1", "editor 2", "first", "second"}},
        {"the first editor stays", {"editor 1"}, {"editor 1"}},
        {"the second editor stays", {"editor 2"}, {"editor 1", "editor 2"}},
        {"a connection window stays", {"first"}, {"editor 1", "editor 2", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, because a layout saved by a row that closed would make the profile
        // check of a later row wrong.
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        CMainFrame* frame = Frame();
        frame->show();
        // A QPointer turns null when its window is deleted, so after the close the list shows
        // which windows are gone without touching freed memory.
        QList<QPointer<TestWindow>> windows{Open(QStringLiteral("first"))};
        for (const char* editor : {"editor 1", "editor 2"}) {
            auto* w = new TestWindow;
            w->setObjectName(QString::fromLatin1(editor));
            ASSERT_TRUE(frame->AddChildWindow(w));
            windows << w;
            // After the first editor the list holds two windows, so the second connection is
            // opened here. The order of making is first, editor 1, second, editor 2, while the
            // order of asking is editor 1, editor 2, first, second; the kind of window must
            // decide, not its age.
            if (windows.size() == 2) windows << Open(QStringLiteral("second"));  // made between the editors
        }
        QStringList names;
        for (const QPointer<TestWindow>& w : windows) {
            // The names are kept apart because a window that closes can no longer be asked for its
            // own.
            names << w->objectName();
            w->refuseClose = c.refusing.contains(w->objectName());
        }
        TestWindow::closeAsked.clear();

        const bool closed = frame->close();
        // Windows deleted with deleteLater are freed only when this kind of event is delivered,
        // and no event loop is running here to do it. Without this line the pointers below could
        // still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(closed, c.refusing.isEmpty());
        EXPECT_EQ(TestWindow::closeAsked, c.asked);
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const QString name = names[i];
            // A window must be gone exactly if it was asked and did not refuse. In the row where
            // editor 2 stays, editor 1 is gone, editor 2 is alive, and both connections are alive
            // because they were never asked.
            EXPECT_EQ(windows[i].isNull(), c.asked.contains(name) && !c.refusing.contains(name))
                << name.toStdString() << ": only the windows asked that let go are gone";
        }
        std::unique_ptr<QSettings> profile(CQUORApp::NewProfile());
        EXPECT_EQ(profile->childGroups().contains(QStringLiteral("CommandBars")), closed)
            << "the bar layout is saved only when the frame closes";
        if (closed) {
            delete frame;
            continue;
        }
        EXPECT_TRUE(frame->isVisible());
        // Asked again once nobody refuses, everything goes.
        for (const QPointer<TestWindow>& w : windows)
            if (w) w->refuseClose = false;
        EXPECT_TRUE(frame->close());
        EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
        delete frame;
    }
}

// Ends the program for a log-out with one connection and one editor that has a question to ask. It
// covers who answers the question, what the editor is told, which windows survive and whether the
// log-out may go on.
TEST_F(MainWindowTest, BeforeTheDesktopLogsOutUnsavedEditorsAreAskedWhenTheSessionLetsTheProgramAsk)
{
    struct Case {
        const char* what;
        bool mayAsk;
        bool hiddenInTray;
        int userAnswer;     // what the person at the screen answers
        int answerHeard;    // what the editor was told
        bool logoutGoesOn;  // false: the program stays and the log-out is cancelled
    };
    // clang-format off
    const Case cases[] = {
        {"asked, the user cancels", true, false, IDCANCEL, IDCANCEL, false},
        {"asked, the user says no", true, false, IDNO, IDNO, true},
        {"asked from the notification area", true, true, IDYES, IDYES, true},
        // Nobody may be asked: the question is answered No, whatever a person would say.
        {"no leave to ask", false, false, IDCANCEL, IDNO, true},
    };
    // clang-format on
    // The unattended end stays under way: its row is the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        CMainFrame* frame = Frame();
        if (c.hiddenInTray) {
            // The tray is declared present and the profile option switched on before the frame is
            // minimised, so that minimising hides it. The assertion below confirms this, as the
            // row would otherwise prove nothing about a hidden window.
            frame->SetSystemTrayAvailable(true);
            std::unique_ptr<QSettings>(CQUORApp::NewProfile())->setValue(QStringLiteral("local/minimize"), "on");
        }
        frame->show();
        if (c.hiddenInTray) {
            frame->setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(frame->IsHiddenInTray());
        }
        QPointer<TestWindow> connection = Open(QStringLiteral("connection"));
        auto* editor = new TestWindow;
        editor->setObjectName(QStringLiteral("editor"));
        // Makes the editor put its question through the modal seam when it is closed.
        editor->askOnClose = true;
        ASSERT_TRUE(frame->AddChildWindow(editor));
        QPointer<TestWindow> editorAlive = editor;
        TestWindow::closeAsked.clear();
        TestWindow::answers.clear();
        bool frameVisibleWhenAsked = false;
        // Plays the person at the screen and notes whether the frame was visible at that moment.
        // It holds references to locals of this round, so it is replaced at the end of the round
        // before they go out of scope.
        ModalSeam::SetResponder([&](ModalRequest&) {
            frameVisibleWhenAsked = frame->isVisible();
            return c.userAnswer;
        });

        EXPECT_EQ(app->EndForSessionLogout(c.mayAsk), c.logoutGoesOn);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the end without leave to ask stays marked as under way. After an attended one the
        // mark is down again, whether the user cancelled or not, so the next row starts from a
        // normal state.
        EXPECT_EQ(app->Ending(), !c.mayAsk);
        // value(0) gives an empty string if nobody was asked, so the check fails in an orderly way
        // instead of reading past the list.
        EXPECT_EQ(TestWindow::closeAsked.value(0), QStringLiteral("editor"));
        // What the editor heard can differ from what the person would have said: in the last row
        // the responder stands ready with IDCANCEL, yet the editor is told IDNO and the log-out
        // goes on.
        EXPECT_EQ(TestWindow::answers, QList<int>{c.answerHeard});
        if (c.mayAsk) {
            EXPECT_TRUE(frameVisibleWhenAsked) << "a question is asked over the window";
        }
        const QList<ModalRequest> shown = ModalSeam::Shown();
        // One request is recorded in each row, also in the one where nobody may be asked: the
        // question is still put, and only its answer is settled in advance.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QStringLiteral("Save changes?"));
        EXPECT_EQ(editorAlive.isNull(), c.logoutGoesOn);
        EXPECT_EQ(connection.isNull(), c.logoutGoesOn) << "a connection logs out only after its editors";
        EXPECT_EQ(
            std::unique_ptr<QSettings>(CQUORApp::NewProfile())->childGroups().contains(QStringLiteral("CommandBars")),
            c.logoutGoesOn);
        if (!c.logoutGoesOn) {
            EXPECT_TRUE(frame->isVisible());
        }
        // The record runs on over the rows, so it is emptied to let the next row count one request
        // again.
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
        // The editor survives a cancelled log-out. Its question is switched off so that taking
        // down the frame cannot ask it again.
        if (editorAlive) editorAlive->askOnClose = false;
        // Lets Frame() build a new main window for the next row.
        app->SetMainFrame(nullptr);
        delete frame;
    }
}

// Two ways of hiding a button are compared across a restart of the frame: the user's choice in the
// customise dialog is saved, while a module's request lasts only as long as the frame does.
TEST_F(MainWindowTest, TheBarLayoutIsSavedAtCloseAndRestoredByTheNextFrame)
{
    CMainFrame* frame = Frame();
    frame->show();
    Open(QStringLiteral("first"));
    frame->addToolBar(Qt::LeftToolBarArea, frame->StandardToolbar());
    // The user hides "Cut"; a module hides "Copy" for the moment only.
    ModalSeam::SetResponder([](ModalRequest& r) {
        // A request may carry no dialog at all, and any dialog without this list is not the one
        // wanted; both are answered with a rejection.
        auto* list = r.dialog ? r.dialog->findChild<QListWidget*>(QStringLiteral("actions")) : nullptr;
        if (!list) return int(QDialog::Rejected);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QLatin1String("cut")) list->item(i)->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    });
    // The dialog is answered by the responder above, which clears the mark of "cut" and accepts.
    frame->CustomizeToolbar();
    QAction* copy = frame->StandardToolbar()->actions()[5];
    // Makes sure that index 5 is Copy before the button is hidden; indexes count separators too.
    ASSERT_EQ(copy->property("commandId").toInt(), Copy);
    EXPECT_TRUE(frame->HideToolbarIcon(copy, true));
    // The layout is written during the close, so the frame must be closed and not merely deleted.
    ASSERT_TRUE(frame->close());
    delete frame;
    // Forgets the old frame, so that Frame() makes a second one that reads the saved layout.
    app->SetMainFrame(nullptr);

    CMainFrame* next = Frame();
    EXPECT_EQ(next->toolBarArea(next->StandardToolbar()), Qt::LeftToolBarArea);
    const QList<QAction*> buttons = next->StandardToolbar()->actions();
    EXPECT_FALSE(buttons[4]->isVisible());  // cut: the user's choice
    EXPECT_TRUE(buttons[5]->isVisible());   // copy: the module's request was not kept
    // A button the user hid stays hidden when a module shows it again.
    next->HideToolbarIcon(buttons[4], false);
    EXPECT_FALSE(buttons[4]->isVisible());
}

// ---------------------------------------------------------------- link hand-over

struct HandOverCase {
    const char* name;
    // One window per entry, named w0, w1 and so on in this order. An empty list means that no
    // connection window is open.
    QList<bool> windows;  // whether each connection window takes the link
    const char* text;
    bool accepted;
    // Ends with the window that takes the link, if one does. With {true, true} it is just w0: the
    // second window is not offered what the first has taken.
    QStringList offeredTo;
};
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class MainWindowHandOver : public MainWindowTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(MainWindowHandOver, ALinkWithAHostIsOfferedInTurnUntilOneTakesIt)
{
    const HandOverCase& c = GetParam();
    CMainFrame* frame = Frame();
    for (int i = 0; i < c.windows.size(); ++i) Open(QStringLiteral("w%1").arg(i))->takes = c.windows[i];
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(frame->AcceptHandOver(text), c.accepted);
    QStringList offered;
    for (const auto& [name, link] : TestWindow::offers) {
        offered << name;
        // The windows must get the text up to a terminating zero. Where there is none, indexOf
        // gives -1 and left(-1) returns the whole string.
        EXPECT_EQ(link, text.left(text.indexOf(QChar(0))));
    }
    EXPECT_EQ(offered, c.offeredTo);
}

// A link that qualifies: its host is not empty. The login is left empty to show that the host
// alone decides whether the link is offered.
const char kLink[] = "<root><quor><host>h</host><login></login><value>p</value></quor></root>";

// The last four rows have a window that would accept, and yet nothing is offered to it: the text
// has no host, an empty host, no link element or is not XML, and the frame turns it down before it
// turns to the windows.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowHandOver,
    ::testing::Values(HandOverCase{"NoWindow", {}, kLink, false, {}},
                      HandOverCase{"FirstTakes", {true, true}, kLink, true, {"w0"}},
                      HandOverCase{"ThirdTakes", {false, false, true}, kLink, true, {"w0", "w1", "w2"}},
                      HandOverCase{"NoneTakes", {false, false}, kLink, false, {"w0", "w1"}},
                      HandOverCase{
                          "NoHost", {true}, "<root><quor><login>u</login><value>p</value></quor></root>", false, {}},
                      HandOverCase{"EmptyHost", {true}, "<root><quor><host></host></quor></root>", false, {}},
                      HandOverCase{"NoLink", {true}, "<root><param>h</param></root>", false, {}},
                      HandOverCase{"NotXml", {true}, "quor://h/p", false, {}}),
    [](const ::testing::TestParamInfo<HandOverCase>& i) { return std::string(i.param.name); });

TEST_F(MainWindowTest, AHandedOverTextEndsAtItsTerminatingZero)
{
    CMainFrame* frame = Frame();
    Open(QStringLiteral("w0"))->takes = true;
    const QString link = QString::fromLatin1(kLink);
    // A QString keeps its length and can hold a zero in the middle, so the text after it really
    // arrives at the frame. Parsed as a whole, it would no longer be one XML document.
    EXPECT_TRUE(frame->AcceptHandOver(link + QChar(0) + QStringLiteral("<junk/>")));
    ASSERT_EQ(TestWindow::offers.size(), 1);
    EXPECT_EQ(TestWindow::offers[0].second, link);
}

// ---------------------------------------------------------------- autostart

TEST_F(MainWindowTest, StartAutomaticallyWritesAndRemovesTheAutostartEntry)
{
    CMainFrame* frame = Frame();
    QAction* item = frame->CommandAction(StartAutomatically);
    const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/quor.desktop");
    // Stops the test before anything is written if the entry would land in another place.
    ASSERT_EQ(Autostart::EntryPath(), entry);
    frame->UpdateCommands();
    EXPECT_FALSE(item->isChecked());

    // One trigger writes the entry and the next one below removes it; the check mark must follow
    // both times.
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("[Desktop Entry]")));
    // The entry starts the program that is running, here the test program itself, with its path in
    // quotes.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"%1\"").arg(QCoreApplication::applicationFilePath())));

    item->trigger();
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(item->isChecked());

    // The check mark shows what is on disk, whoever wrote it.
    ASSERT_TRUE(Autostart::Enable(QStringLiteral("/opt/QUOR/QUOR")));
    // The entry was written without the menu and for another program's path, so the action cannot
    // know of it until the update looks at the disk.
    frame->UpdateCommands();
    EXPECT_TRUE(item->isChecked());
}

TEST_F(MainWindowTest, AnAutostartEntryThatCannotBeWrittenLeavesTheSwitchOff)
{
    CMainFrame* frame = Frame();
    QAction* item = frame->CommandAction(StartAutomatically);
    // The configuration folder is a file: nothing can be made in it.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // A plain file stands where the folder should be. Making "autostart" below it fails whatever
    // the user's rights are, which a write-protected folder would not ensure for an administrator.
    const QString blocked = HostTest::PrivateDir() + QStringLiteral("/config");
    // Opening for writing creates the file, and the temporary object closes it at once.
    QFile(blocked).open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked));
    item->trigger();
    // The trigger has already flipped the checkable action by itself, so the frame must set it
    // back after the failed write.
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(Autostart::IsEnabled());
    // The environment belongs to the whole process, and TearDown looks up the entry's path through
    // it. The checks above do not abort the test, so this line is reached even when one fails.
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
}

// A program path and the Exec line it must give in the entry.
struct EntryCase {
    const char* name;
    const char* program;
    const char* exec;  // null: nothing is written
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Needs no application or frame: the entry's text depends on the path alone.
class AutostartEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AutostartEntry, TheProgramPathIsOneQuotedExecArgument)
{
    const EntryCase& c = GetParam();
    const QString text = Autostart::EntryText(QString::fromUtf8(c.program));
    // A path that cannot be used gives an empty text as a whole, not an entry with a bad line in
    // it.
    if (!c.exec) {
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        return;
    }
    // Compares whole lines, so an Exec line with anything before or after the expected text does
    // not match.
    EXPECT_TRUE(text.split(u'\n').contains(QString::fromUtf8(c.exec))) << text.toStdString();
}

// The "Reserved" row shows two layers of escaping. A quote, backtick or dollar sign first gets a
// backslash, and that backslash is then doubled, so two stand before the sign in the file. A
// backslash becomes two and then four. A percent sign is doubled, as a single one would begin a
// field code. A line break is refused because the rest would be read as a second Exec line.
INSTANTIATE_TEST_SUITE_P(Table, AutostartEntry,
                         ::testing::Values(EntryCase{"Plain", "/opt/QUOR/QUOR", "Exec=\"/opt/QUOR/QUOR\""},
                                           EntryCase{"Blanks", "/opt/my apps/QUOR", "Exec=\"/opt/my apps/QUOR\""},
                                           EntryCase{"Reserved", "/opt/a\"b`c$d\\e/QUOR",
                                                     "Exec=\"/opt/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e/QUOR\""},
                                           EntryCase{"FieldCode", "/opt/100%u/QUOR", "Exec=\"/opt/100%%u/QUOR\""},
                                           EntryCase{"Cyrillic", "/opt/кво/QUOR", "Exec=\"/opt/кво/QUOR\""},
                                           EntryCase{"Relative", "QUOR", nullptr},
                                           EntryCase{"NewLine", "/opt/a\nExec=x/QUOR", nullptr},
                                           EntryCase{"Empty", "", nullptr}),
                         [](const ::testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

// The home folder is used in two cases: the variable is not set, or it holds a relative path,
// which is ignored.
TEST(AutostartFolder, WithoutAnAbsoluteXdgConfigHomeTheEntryIsInHome)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = HostTest::PrivateDir();
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Autostart::EntryPath(), home + QStringLiteral("/.config/autostart/quor.desktop"));
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(Autostart::EntryPath(), home + QStringLiteral("/.config/autostart/quor.desktop"));
    // Both variables are put back, since the tests that follow in this process read them.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("HOME", savedHome);
}

// ---------------------------------------------------------------- Ctrl+Tab

class MainWindowCtrlTab : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Opened in this order, the windows stand by last use as C, B, A, which is where each walk
        // in these tests begins.
        for (const char* name : {"A", "B", "C"}) windows << Open(QString::fromLatin1(name));  // C is active
    }
    QString Active() { return Frame()->MdiClient()->currentSubWindow()->widget()->objectName(); }
    // Tab with Ctrl held; the key goes to the widget that has the focus.
    void Tab(bool shift = false)
    {
        // Looked up anew for each key, because the Tab before has changed the active window.
        QWidget* target = Frame()->MdiClient()->currentSubWindow()->widget();
        // Qt reports Tab with Shift as Key_Backtab, so the backward step needs another key code
        // besides the extra modifier.
        QTest::keyPress(target, shift ? Qt::Key_Backtab : Qt::Key_Tab,
                        shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }
    // Ends the walk. Until Ctrl is released the order by last use stays as it was at the first
    // Tab; the release then moves the chosen window to the top.
    void ReleaseCtrl() { QTest::keyRelease(Frame()->MdiClient()->currentSubWindow()->widget(), Qt::Key_Control); }

    QList<TestWindow*> windows;
};

// From the order C, B, A four steps give B, A, C and B again, so the walk wraps round at the end.
TEST_F(MainWindowCtrlTab, HeldCtrlWalksTheWindowsByLastUse)
{
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        Tab();
        seen << Active();
    }
    ReleaseCtrl();
    EXPECT_EQ(seen, (QStringList{"B", "A", "C", "B"}));
    // The window chosen is now the most recent, the one left the next.
    Tab();
    ReleaseCtrl();
    // The walk ended on B, which makes the order B, C, A, so one Tab leads to C. That puts C on
    // top again, and the next single Tab returns to B: short presses switch between the last two
    // windows.
    EXPECT_EQ(Active(), QStringLiteral("C"));
    Tab();
    ReleaseCtrl();
    EXPECT_EQ(Active(), QStringLiteral("B"));
}

// Shows that the order changes at the release and not at each step. From A, C, B the second Tab
// must reach B; had C moved to the top at the first Tab, the second would lead back to A.
TEST_F(MainWindowCtrlTab, ASequenceEndsWithTheChosenWindowOnTop)
{
    Tab();
    Tab();
    ReleaseCtrl();
    EXPECT_EQ(Active(), QStringLiteral("A"));
    // By last use: A, C, B.
    Tab();
    EXPECT_EQ(Active(), QStringLiteral("C"));
    Tab();
    EXPECT_EQ(Active(), QStringLiteral("B"));
    ReleaseCtrl();
}

TEST_F(MainWindowCtrlTab, ShiftWalksBackwards)
{
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        Tab(true);
        seen << Active();
    }
    ReleaseCtrl();
    // Backwards from C, the top of C, B, A, the walk wraps to the oldest window first.
    EXPECT_EQ(seen, (QStringList{"A", "B", "C"}));
}

// A plain Tab belongs to the window's own focus handling and must not change windows.
TEST_F(MainWindowCtrlTab, TabWithoutCtrlStaysWithTheWindow)
{
    QTest::keyClick(windows.last(), Qt::Key_Tab);
    EXPECT_EQ(Active(), QStringLiteral("C"));
}

// ---------------------------------------------------------------- after a dialog

// Three connection windows, each with an edit field that takes the focus.
class MainWindowModalReturn : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"A", "B", "C"}) {
            TestWindow* w = Open(QString::fromLatin1(name));
            NewEdit(w);
            windows << w;
        }
        Frame()->show();
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        // The dialogs and boxes run for real: their windows take the activation.
        saved = ModalSeam::SetResponder({});
    }
    void TearDown() override
    {
        // Put back before the base class takes the fixture down, so that a question raised on the
        // way out is answered and does not wait for a person.
        ModalSeam::SetResponder(saved);
        MainWindowTest::TearDown();
    }
    static QLineEdit* NewEdit(QWidget* window)
    {
        auto* edit = new QLineEdit(window);
        edit->setObjectName(window->objectName() + QStringLiteral(" edit"));
        // A child added to a window that is already visible stays hidden until it is shown, and a
        // hidden field cannot take the focus. This matters when the field is replaced during a
        // dialog.
        edit->show();
        return edit;
    }
    // The window holding the focus widget, by name.
    static QString FocusWindow()
    {
        // Climbs from the focus widget through its parents to the test window around it. "(none)"
        // covers both no focus at all and a focus outside these windows.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (qobject_cast<TestWindow*>(w)) return w->objectName();
        return QStringLiteral("(none)");
    }

    QList<TestWindow*> windows;
    ModalResponder saved;
};

// Runs real dialogs over one of three windows and checks that the same window is in front
// afterwards with the focus inside it. The hard case is a focus widget deleted while the dialog is
// up, as then there is no old widget to return to.
TEST_F(MainWindowModalReturn, TheWindowInFrontAndItsFocusComeBackAfterADialogOrBox)
{
    struct Case {
        const char* name;
        int front;    // the window in front when the dialog opens
        bool reload;  // its focus widget replaced while the dialog is up (a list reloaded by OK)
        bool box;     // a message box rather than a dialog
    };
    // clang-format off
    const Case cases[] = {
        {"a dialog over the second window",                       1, false, false},
        {"a dialog whose OK reloads the second window's list",    1, true,  false},
        {"a dialog whose OK reloads the third window's list",     2, true,  false},
        {"a box after the third window's list was reloaded",      2, true,  true},
        {"a dialog over the first window, its list reloaded",     0, true,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMdiSubWindow* front = Sub(windows[c.front]);
        // The rows run one after another on the same three windows, so each one first brings its
        // own to the front.
        Frame()->MdiClient()->setActiveSubWindow(front);
        // Guarded, because a row that reloads deletes this field while the name is still in use
        // here.
        QPointer<QLineEdit> edit = windows[c.front]->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));

        // Once the modal window is active, the OK's work runs and ends it.
        QTimer closer;
        closer.setInterval(10);
        // The modal call below blocks, so the work is done from a timer that runs in its nested
        // event loop. The references stay valid because the timer is destroyed at the end of this
        // round, and the connection with it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The modal window may not be up or active yet; the timer then tries again 10 ms
            // later. Ending it before it has taken the activation would leave nothing to give
            // back.
            if (!modal || QApplication::activeWindow() != modal) return;
            // Stopped first, so that a further tick cannot do the work twice.
            closer.stop();
            if (c.reload) {
                delete edit.data();
                NewEdit(windows[c.front]);
            }
            // The box is ended in the same way as the dialog, so the cast counts on its window
            // being a QDialog too.
            static_cast<QDialog*>(modal)->accept();
        });
        closer.start();
        if (c.box) {
            ModalSeam::MessageBox(Frame(), QStringLiteral("Done."), QStringLiteral("QUOR"));
        } else {
            QDialog dialog(Frame());
            ModalSeam::ExecDialog(&dialog);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Frame(); }));
        // Gives late focus and activation events time to arrive, so that a state which is right at
        // first and then lost is noticed.
        QTest::qWait(20);
        EXPECT_EQ(Frame()->MdiClient()->activeSubWindow(), front);
        // Compares the window and not the field, because after a reload the field that had the
        // focus no longer exists.
        EXPECT_EQ(FocusWindow(), windows[c.front]->objectName());
    }
}

// ---------------------------------------------------------------- timer

TEST_F(MainWindowTest, TheTimerReportsTicksWithoutConnectionWindows)
{
    CMainFrame* frame = Frame();
    EXPECT_EQ(frame->TimerInterval(), std::chrono::milliseconds(1000));
    // The normal pace is checked above and then shortened, so that the test need not wait for
    // whole seconds.
    frame->SetTimerInterval(std::chrono::milliseconds(5));
    QSignalSpy idle(frame, &CMainFrame::idleWithoutConnections);
    ASSERT_TRUE(idle.wait(2000));

    Open(QStringLiteral("first"));
    // Drops the ticks from the time without windows. The 50 ms that follow have room for about ten
    // ticks of 5 ms, and none of them may be reported while a connection window is open.
    idle.clear();
    QTest::qWait(50);
    EXPECT_EQ(idle.count(), 0);
}

// ---------------------------------------------------------------- a window's own menus

class WindowMenuTest : public MainWindowTest {
protected:
    // A window with one menu "document": 32787 (taken), 4242 (nobody's),
    // a separator, and a submenu holding the autostart switch.
    TestWindow* OpenWithMenu(const QString& name)
    {
        TestWindow* w = Open(name);
        auto* menu = new QMenu(QStringLiteral("document-") + name, w);
        for (int id : {32787, 4242}) {
            QAction* a = menu->addAction(QString::number(id));
            a->setProperty("commandId", id);
            // Starts switched off, so that an item found enabled later can only have been enabled
            // by the frame's update.
            a->setEnabled(false);
        }
        menu->addSeparator();
        QAction* autostart = menu->addMenu(QStringLiteral("options"))->addAction(QStringLiteral("autostart"));
        autostart->setProperty("commandId", int(StartAutomatically));
        w->menus = {menu};
        w->handles << 32787;
        // Passed on, so the window still records the switch while the frame carries it out.
        w->passOn << StartAutomatically;
        // The window became active before it had menus: the next update shows them.
        Frame()->UpdateCommands();
        return w;
    }
    QStringList BarTitles() const
    {
        QStringList titles;
        // Reads the application's frame directly, since Frame() may create one and cannot be
        // called from a const method; a frame must therefore exist already.
        for (QAction* a : app->MainFrame()->menuBar()->actions()) titles << a->text();
        return titles;
    }
    // Searches a menu and its submenus for a command number. The titles of submenus are not
    // results themselves, and null means that the number is nowhere in the menu.
    static QAction* Item(QMenu* menu, int id)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                if (QAction* inner = Item(a->menu(), id)) return inner;
            if (!a->menu() && a->property("commandId").toInt() == id) return a;
        }
        return nullptr;
    }
};

TEST_F(WindowMenuTest, TheActiveWindowsMenusStandBetweenSystemAndHelpWhileItIsActive)
{
    CMainFrame* frame = Frame();
    // Taken from the bare bar so that the expectations below do not depend on the language: the
    // first title is the system menu and the last the help menu.
    const QStringList bare = BarTitles();
    ASSERT_EQ(bare.size(), 2);

    TestWindow* first = OpenWithMenu(QStringLiteral("first"));
    ASSERT_EQ(frame->MdiClient()->currentSubWindow(), Sub(first));
    EXPECT_EQ(BarTitles(), (QStringList{bare[0], QStringLiteral("document-first"), bare[1]}));

    // A window without menus of its own takes them off the bar; coming back brings them.
    TestWindow* plain = Open(QStringLiteral("plain"));
    EXPECT_EQ(BarTitles(), bare);
    frame->MdiClient()->setActiveSubWindow(Sub(first));
    EXPECT_EQ(BarTitles(), (QStringList{bare[0], QStringLiteral("document-first"), bare[1]}));

    // Another window's menus replace them, never beside them.
    TestWindow* second = OpenWithMenu(QStringLiteral("second"));
    EXPECT_EQ(BarTitles(), (QStringList{bare[0], QStringLiteral("document-second"), bare[1]}));

    // A closed window's menus go with it.
    Sub(second)->close();
    QCoreApplication::processEvents();
    // Activated by hand, because after the close the window that comes forward need not be this
    // one.
    frame->MdiClient()->setActiveSubWindow(Sub(first));
    EXPECT_EQ(BarTitles(), (QStringList{bare[0], QStringLiteral("document-first"), bare[1]}));
    Sub(first)->close();
    Sub(plain)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(BarTitles(), bare);
    // The bar could look right while the frame still keeps menus of windows that are gone, so its
    // own list is checked too.
    EXPECT_TRUE(frame->WindowMenus().isEmpty());
}

TEST_F(WindowMenuTest, ItemsTakeTheirStateFromTheWindowAndRunAsItsCommands)
{
    CMainFrame* frame = Frame();
    TestWindow* w = OpenWithMenu(QStringLiteral("first"));
    QMenu* menu = w->menus.front();
    QAction* taken = Item(menu, 32787);
    QAction* nobodys = Item(menu, 4242);
    QAction* autostart = Item(menu, StartAutomatically);
    ASSERT_TRUE(taken && nobodys && autostart);

    // Opening a menu brings its items up to date. The signal is sent by hand, so no popup has to
    // appear on the screen.
    emit menu->aboutToShow();
    EXPECT_TRUE(taken->isEnabled());
    EXPECT_FALSE(nobodys->isEnabled()) << "a command nobody handles is off";
    EXPECT_TRUE(autostart->isEnabled()) << "the frame's own switch";
    EXPECT_FALSE(autostart->isChecked());

    taken->trigger();
    EXPECT_EQ(w->commands, QList<int>{32787});
    // Qt ignores a trigger on a disabled action. The call after it shows that the number is also
    // refused when it comes in without the action.
    nobodys->trigger();
    EXPECT_FALSE(frame->OnCommand(4242));
    EXPECT_EQ(w->commands, QList<int>{32787});

    // The window leaves the switch to the frame: the entry is written, then removed.
    autostart->trigger();
    EXPECT_TRUE(Autostart::IsEnabled());
    frame->UpdateCommands();
    EXPECT_TRUE(autostart->isChecked());
    // The switch exists twice, in the window's menu and in the system menu, and both must show the
    // same state.
    EXPECT_TRUE(frame->CommandAction(StartAutomatically)->isChecked());
    autostart->trigger();
    EXPECT_FALSE(Autostart::IsEnabled());
    // The switch is in the list twice because the window hears a command before it leaves it to
    // the frame.
    EXPECT_EQ(w->commands, (QList<int>{32787, StartAutomatically, StartAutomatically}));

    // Shown again after another window: each item still runs once.
    TestWindow* plain = Open(QStringLiteral("plain"));
    // The menus left the bar for the plain window and now return. Had the items been connected a
    // second time on the way, one trigger would record the command twice.
    frame->MdiClient()->setActiveSubWindow(Sub(w));
    w->commands.clear();
    taken->trigger();
    EXPECT_EQ(w->commands, QList<int>{32787});
    EXPECT_TRUE(plain->commands.isEmpty());

    // The update switches an item off like any command.
    w->disabled = {32787};
    frame->UpdateCommands();
    EXPECT_FALSE(taken->isEnabled());
}
}  // namespace
