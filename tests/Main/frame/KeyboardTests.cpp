// The connection window's keyboard on a logged-in window: real key events on
// the focused list or tree run the table's entries, Tab and Ctrl+A come
// first, two copies of the test plug-in hear every key and may claim one, a
// list that wants a key gets it, the host's accelerators give way inside the
// window only, and an editor's forwarded keys run the global entries.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/CellEditing.h"
#include "tests/Main/MainTestSupport.h"
#include "bus/KeyRecords.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/FrameKeys.h"
#include "Main/lists/GridBar.h"
#include "Main/lists/GridContainer.h"
#include "xcontrols/MenuSeam.h"
#include <QAbstractScrollArea>
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace FrameTest;
using Op = FrameKeys::Operation;

namespace {

// The keys that reach a widget past the window's filter.
class KeySpy : public QObject {
public:
    // On one object Qt runs the filter installed last first, so a key that is missing from keys
    // was taken before the target's own filters saw it.
    explicit KeySpy(QObject* target) : m_target(target) { target->installEventFilter(this); }
    // The target may be destroyed before the spy; the QPointer is null by then and there is no
    // filter left to remove.
    ~KeySpy() override
    {
        if (m_target) m_target->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only presses are noted, with Qt's key codes; releases and shortcut overrides are left
        // out. The false returned afterwards lets the event go on, so watching does not change
        // what the widget does.
        if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
        return false;
    }
    QList<int> keys;

private:
    QPointer<QObject> m_target;
};

// A list that handles Delete itself.
class DeletingList : public CDocumentContainer {
public:
    explicit DeletingList(QWidget* parent) : CDocumentContainer(Kind::PluginView, parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    // The question comes with a virtual key code, while keys below holds Qt's codes. Delete is the
    // one key wanted, so F2 on the same list is still the table's.
    bool WantsKey(int key) const override { return key == Main::VkDelete; }
    // The base class is not called, so a key that gets here is recorded and does nothing else.
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
    QList<int> keys;
};

// Each test starts with folder 2 selected and its list filled, test plug-ins Alpha (index 0) and
// Beta (index 1) loaded, and operations recorded in ran instead of carried out. No pane has been
// given the focus yet, so a test focuses one before it presses a key.
class KeyboardTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        // Both copies come from one test program under two names. Their order here gives the
        // indexes that PluginCall, Claim and KeysAsked take.
        frame->Plugins().LoadAll(TestPluginProgram({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        ASSERT_EQ(frame->Plugins().PluginCount(), 2);
        // From here an operation started by a key is only written down, so a test may press Delete
        // or Ctrl+V without changing the store. An empty runner brings the real operations back.
        frame->Keys().SetRunner([this](Op op) { ran.push_back(op); });
        frame->resize(1000, 700);
        frame->show();
        // QApplication::focusWidget() is null while no window of the program is active, and Press
        // sends its keys there.
        QApplication::setActiveWindow(frame.get());
        Select(2);
    }
    // The window goes before the base takes down the surroundings it was opened in.
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Sends the window the report its tree makes of a selected folder, then waits until the list
    // stands still. It returns void because the ASSERT macros need that; a failure here leaves
    // this helper only, and the caller goes on unless it checks.
    void Select(int folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(folder);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        // The list is read after a timer, not at once. Without this wait the checks below could
        // pass on the list as it was before the selection took effect.
        ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
        ASSERT_NE(list, nullptr);
        // All three must hold together: a list may have no worker running while a request is still
        // pending, and a key pressed then would meet rows that are about to change.
        ASSERT_TRUE(
            WaitFor([&] { return !list->Loading() && list->RunningWorkers() == 0 && !list->HasPendingRequest(); }));
        QCoreApplication::processEvents();
    }
    // Waits because the focus may settle only once events have run. HoldsFocus is asked instead of
    // comparing with focusWidget(), since a list or tree may hold the focus through a widget
    // inside it.
    void Focus(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        w->setFocus();
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(w); }));
    }
    // The window maximized in the MDI area of a host main window, as the program shows it.
    void ShowInHost(QMainWindow& host, QMdiArea* mdi)
    {
        // addSubWindow puts the window under a parent that belongs to the host, while the
        // fixture's unique_ptr still owns it. A test that calls this must therefore end with
        // LeaveHost.
        mdi->addSubWindow(frame.get())->showMaximized();
        host.resize(1100, 800);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // The window is the test's again before the host goes.
    void LeaveHost(QMdiArea* mdi)
    {
        // The host is a local of the test and is destroyed before TearDown. Were the window still
        // its descendant, Qt would delete it with the host and the unique_ptr would delete it a
        // second time.
        mdi->removeSubWindow(frame.get());
        frame->setParent(nullptr);
    }
    void FocusList() { Focus(frame->Panes().CurrentList()); }
    QLineEdit* OpenCellEditor(CGridContainer* list) { return FrameTest::OpenCellEditor(list, m_editableCell); }
    void FocusTree() { Focus(frame->Tree().View()); }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The click is a press and a release, sent to whatever has the focus at that moment and
        // not to a fixed widget. Successive presses therefore follow the focus as it moves, which
        // the Tab and F6 tests build on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // One round trip to a plug-in: both records are prepared for the same command, the text goes
    // in only when there is one, and the answer is what the plug-in left in out.
    QString PluginCall(int index, const QString& command, const QString& text = QString())
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(command);
        out.Prepare(command);
        if (!text.isEmpty()) in.SetText(text);
        frame->Plugins().Call(index, &in, &out);
        // The answer is taken out before the buffers are freed, as it is read from them.
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    // The keys the plug-in claims from now on; its record of asked keys starts again.
    void Claim(int index, const QStringList& keys)
    {
        // For {"46"} the plug-in gets a root element with one key element holding 46. An empty
        // list sends a root without keys, which withdraws earlier claims; tests also use it just
        // to start a new record.
        XmlElement claims;
        claims.SetName(QStringLiteral("root"));
        for (const QString& k : keys) claims.Add(QStringLiteral("key"), k);
        PluginCall(index, QStringLiteral("SetKeyClaims"), claims.ToString());
    }
    // The answer is a comma-separated list of virtual key codes in the order asked, such as
    // "46,46" for Delete going down and up. It is empty when the plug-in was not asked since the
    // last Claim.
    QString KeysAsked(int index)
    {
        return XmlElement(PluginCall(index, QStringLiteral("GetKeysAsked"))).ChildText(u"keys");
    }

    // Owned here even while a test shows it inside a host's MDI area.
    std::unique_ptr<CChildFrame> frame;
    // Filled by the runner in the order the operations start. Nothing clears it between two
    // presses, so loops over cases do so themselves.
    std::vector<Op> ran;
    QPoint m_editableCell{5, 12};
};

// The whole vector is compared, so an entry that runs twice fails as surely as a wrong one.
// Ctrl+Shift+Insert shows why the modifiers must match exactly: if having Shift among them were
// enough, Paste would run beside PasteSpecial. The keypad flag is no such modifier, since Enter on
// the keypad opens just as Return does.
TEST_F(KeyboardTest, EachKeyOfTheListRunsItsEntriesOnceByTheExactModifierSet)
{
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Alt = Qt::AltModifier;
    const auto CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Op> expected;
    };
    // clang-format off
    const Case cases[] = {
        {Qt::Key_Insert, None,      {Op::Insert}},
        {Qt::Key_Insert, Alt,       {Op::InsertChoosingType}},
        {Qt::Key_Delete, None,      {Op::Delete}},
        {Qt::Key_P,      Ctrl,      {Op::Publish}},
        {Qt::Key_P,      CtrlShift, {Op::Publish}},
        {Qt::Key_Space,  None,      {Op::ViewPublished}},
        {Qt::Key_Return, None,      {Op::Open}},
        {Qt::Key_Enter,  Qt::KeypadModifier, {Op::Open}},
        {Qt::Key_F2,     None,      {Op::Properties}},
        {Qt::Key_T,      CtrlShift, {Op::ReopenClosed}},
        {Qt::Key_F11,    None,      {Op::EditCurrentType}},
        {Qt::Key_Return, Alt,       {Op::Properties}},
        {Qt::Key_Return, Shift,     {Op::DesignTemplate}},
        {Qt::Key_Return, Ctrl,      {Op::ContentTemplate}},
        {Qt::Key_C,      Ctrl,      {Op::Copy}},
        {Qt::Key_Insert, Ctrl,      {Op::Copy}},
        {Qt::Key_V,      Ctrl,      {Op::Paste}},
        {Qt::Key_Insert, Shift,     {Op::Paste}},
        {Qt::Key_V,      CtrlShift, {Op::PasteSpecial}},
        {Qt::Key_Insert, CtrlShift, {Op::PasteSpecial}},  // not paste as well
        {Qt::Key_Space,  Ctrl,      {Op::PreviewCurrent}},
        // No entry: a modifier more or less is another key.
        {Qt::Key_T,      Ctrl,      {}},
        {Qt::Key_P,      None,      {}},
        {Qt::Key_Delete, Shift,     {}},
        {Qt::Key_F11,    Ctrl,      {}},
        {Qt::Key_Insert, Alt | Shift, {}},
        {Qt::Key_C,      Ctrl | Alt, {}},
    };
    // clang-format on
    FocusList();
    for (const Case& c : cases) {
        // Names the failing case by its key combination, as the cases carry no name of their own.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString());
        ran.clear();
        Press(c.key, c.modifiers);
        EXPECT_EQ(ran, c.expected);
    }
}

TEST_F(KeyboardTest, TheTreeRunsTheSameTableAndTheUnclaimedKeysStillReachTheTree)
{
    FocusTree();
    // Installed after the focus has moved, because it must sit on the widget that really receives
    // the keys, which may lie inside the tree.
    KeySpy spy(QApplication::focusWidget());
    Press(Qt::Key_F2);
    Press(Qt::Key_Delete);
    Press(Qt::Key_Down);
    // The two operations stand in the order pressed, and the arrow added none.
    EXPECT_EQ(ran, (std::vector<Op>{Op::Properties, Op::Delete}));
    // What the table took never reached the tree; the arrow did.
    EXPECT_EQ(spy.keys, QList<int>{Qt::Key_Down});
}

// Covers one full round in each direction. Tab belongs to the window and Ctrl+Tab does not, so the
// second part checks delivery to the widget instead of a change of focus.
TEST_F(KeyboardTest, TabWalksTreeListAndSearchBoxAndCtrlTabIsLeftToTheWorkspace)
{
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    QWidget* search = list->SearchBox()->edit;
    QWidget* treeView = frame->Tree().View();
    // Each press from where the last one left the focus.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
        const char* name;
    };
    // The order matters: each row starts where the one before ended. Going back is written as
    // Backtab with Shift, the form in which Qt reports Shift+Tab.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, list, "tree to list"},
        {Qt::Key_Tab, Qt::NoModifier, search, "list to search box"},
        {Qt::Key_Tab, Qt::NoModifier, treeView, "search box to tree"},
        {Qt::Key_Backtab, Qt::ShiftModifier, search, "back: tree to search box"},
        {Qt::Key_Backtab, Qt::ShiftModifier, list, "back: search box to list"},
        {Qt::Key_Backtab, Qt::ShiftModifier, treeView, "back: list to tree"},
    };
    FocusTree();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Press(step.key, step.modifiers);
        EXPECT_TRUE(Main::HoldsFocus(step.focused));
    }
    EXPECT_TRUE(ran.empty());

    // Ctrl+Tab goes on to the widget (and the MDI area above it).
    FocusList();
    // The list keeps the focus either way, so that alone would not show whether the window
    // swallowed the key; the spy does.
    KeySpy spy(QApplication::focusWidget());
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(Main::HoldsFocus(list));
    EXPECT_TRUE(spy.keys.contains(Qt::Key_Tab));
    EXPECT_TRUE(ran.empty());
}

// The walk is checked as a ring: each run has as many presses as there are panes, three without
// the preview and four with it, and so ends on the tree where it began.
TEST_F(KeyboardTest, F6AndShiftF6WalkTreeListPreviewAndSearchBox)
{
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    QWidget* search = list->SearchBox()->edit;
    QWidget* treeView = frame->Tree().View();
    using Pane = FrameKeys::Pane;
    // An optional, so a focus that lies in none of the panes shows up as an empty entry in the
    // walk and fails the comparison.
    const auto focusedPane = [&] { return frame->Keys().PaneOf(QApplication::focusWidget()); };

    // Without the preview the walk leaves it out.
    frame->Panes().SetPreviewPane(false);
    // Lets the change of layout take effect before the walk starts; the same is done after the
    // preview is switched on.
    QCoreApplication::processEvents();
    FocusTree();
    std::vector<std::optional<Pane>> walked;
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_F6);
        walked.push_back(focusedPane());
    }
    EXPECT_EQ(walked, (std::vector<std::optional<Pane>>{Pane::List, Pane::Search, Pane::Tree}));

    // With it: tree, list, preview, search box; Shift+F6 the other way.
    frame->Panes().SetPreviewPane(true);
    QCoreApplication::processEvents();
    // Without a preview pane the longer walk below would fail for a reason that has nothing to do
    // with the keys.
    ASSERT_NE(frame->Panes().GetPreviewPane(), nullptr);
    FocusTree();
    walked.clear();
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_F6);
        walked.push_back(focusedPane());
    }
    EXPECT_EQ(walked, (std::vector<std::optional<Pane>>{Pane::List, Pane::Preview, Pane::Search, Pane::Tree}));
    // The focus is not set again: the forward walk ended on the tree, and the way back starts from
    // there.
    walked.clear();
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_F6, Qt::ShiftModifier);
        walked.push_back(focusedPane());
    }
    EXPECT_EQ(walked, (std::vector<std::optional<Pane>>{Pane::Search, Pane::Preview, Pane::List, Pane::Tree}));

    // The host's "next pane" and "previous pane" commands walk the same way.
    EXPECT_TRUE(frame->OnCommand(57680));
    // The backward walk ended on the tree, so one step forward is the list and the next command's
    // step back is the tree again.
    EXPECT_TRUE(Main::HoldsFocus(list));
    EXPECT_TRUE(frame->OnCommand(57681));
    EXPECT_TRUE(Main::HoldsFocus(treeView));
    EXPECT_FALSE(Main::HoldsFocus(search));
    EXPECT_TRUE(ran.empty());
}

// Two things are checked in a real tabbed area: which pane gets the focus when nobody has chosen
// one, and that the window remembers the pane last used while another tab is in front.
TEST_F(KeyboardTest, TheTreeTakesTheFocusAtFirstAndTheLastPaneGetsItBackAfterAChangeOfTab)
{
    // The host's tabbed MDI area: the connection window and a second window.
    QMainWindow host;
    auto* mdi = new QMdiArea(&host);
    mdi->setViewMode(QMdiArea::TabbedView);
    host.setCentralWidget(mdi);
    host.resize(1100, 800);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    frame->clearFocus();
    QMdiSubWindow* sub = mdi->addSubWindow(frame.get());
    sub->showMaximized();
    mdi->setActiveSubWindow(sub);
    QWidget* treeView = frame->Tree().View();
    // Nothing has focused a pane up to here, neither SetUp nor this test, so the tree must have
    // been given the focus by the window itself.
    EXPECT_TRUE(WaitFor([&] { return Main::HoldsFocus(treeView); }));

    auto* other = new QLineEdit;
    QMdiSubWindow* otherSub = mdi->addSubWindow(other);
    otherSub->showMaximized();

    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    // Three different panes in turn, so that the remembered one has to change each time; a window
    // that went back to the tree by habit would fail on the first two.
    const std::pair<QWidget*, const char*> panes[] = {
        {list, "the list"}, {list->SearchBox()->edit, "the search box"}, {treeView, "the tree"}};
    for (const auto& [pane, name] : panes) {
        SCOPED_TRACE(name);
        // The other tab may be in front at this point, and a pane can take the focus only while
        // its own window is the active one.
        mdi->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        Focus(pane);
        mdi->setActiveSubWindow(otherSub);
        // The focus must really have left the pane. Otherwise the last check of the round would
        // pass without anything being given back.
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(other); }));
        mdi->setActiveSubWindow(sub);
        EXPECT_TRUE(WaitFor([&] { return Main::HoldsFocus(pane); }));
    }

    // Must come before the end of the scope, where the host and its MDI area are destroyed.
    LeaveHost(mdi);
}

// The ids of a menu's items, submenus after their item.
QList<int> MenuIds(const QList<MenuItem>& items)
{
    // Flattens the tree depth first, with -1 for a separator, so two menus can be compared as
    // plain lists. An item 5 whose submenu holds 7 and a separator, followed by an item 9, gives
    // 5, 7, -1, 9. An empty submenu adds nothing.
    QList<int> ids;
    for (const MenuItem& item : items) {
        ids << (item.separator ? -1 : item.id);
        ids << MenuIds(item.submenu);
    }
    return ids;
}

// The menus that the keys open are compared by item ids with reference menus opened directly for
// the same folder and row, so the test need not know what is in them.
TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheFocusedTreesOrListsContextMenu)
{
    // Without a claim from either plug-in the window itself decides about F10 and the Menu key.
    Claim(0, {});
    Claim(1, {});
    // Menus are answered at once instead of waiting for a user. The previous responder is kept and
    // put back at the end, as it is not part of this fixture.
    const MenuResponder old = MenuSeam::SetResponder(MenuSeam::Choosing(0));
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->LastRows().empty());
    const DocumentKey row = list->LastRows().front()[0].key;
    // The keys act on the current row, so it must be the row the reference menu is made for.
    list->SetCurrentDocument(row);
    const DocumentKey folder = frame->Tree().SelectedFolder();

    // What a right click on the tree's folder and on the list's row shows.
    MenuSeam::ClearShown();
    frame->ContextMenus().ShowTreeMenu(folder, QPoint());
    frame->ContextMenus().ShowGridMenu(false, row, QPoint());
    ASSERT_EQ(MenuSeam::Shown().size(), 2);
    const QList<int> treeMenu = MenuIds(MenuSeam::Shown()[0].items);
    const QList<int> listMenu = MenuIds(MenuSeam::Shown()[1].items);
    // If the tree's and the list's menus were alike, the comparisons below could not tell which of
    // them a key opened.
    ASSERT_NE(treeMenu, listMenu);

    // A text field inside the list (as a cell's editor is) opens the list's
    // menu, not its own; the search box keeps its own menu.
    auto* cellEditor = new QLineEdit(list);
    // A hidden widget cannot hold the focus, and Focus below would time out.
    cellEditor->show();
    struct Case {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const QList<int>* menu;  // null: no menu of the window
    };
    const Case cases[] = {
        {"Shift+F10 in the tree", frame->Tree().View(), Qt::Key_F10, Qt::ShiftModifier, &treeMenu},
        {"the Menu key in the tree", frame->Tree().View(), Qt::Key_Menu, Qt::NoModifier, &treeMenu},
        {"Shift+F10 in the list", list, Qt::Key_F10, Qt::ShiftModifier, &listMenu},
        {"the Menu key in the list", list, Qt::Key_Menu, Qt::NoModifier, &listMenu},
        {"the Menu key in a cell's editor", cellEditor, Qt::Key_Menu, Qt::NoModifier, &listMenu},
        {"the Menu key in the search box", list->SearchBox()->edit, Qt::Key_Menu, Qt::NoModifier, nullptr},
        {"F10 alone is the menu bar's", frame->Tree().View(), Qt::Key_F10, Qt::NoModifier, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(c.focus);
        // Cleared after the focus has moved, so that only what the key press opens is counted.
        MenuSeam::ClearShown();
        Press(c.key, c.modifiers);
        if (!c.menu) {
            EXPECT_TRUE(MenuSeam::Shown().isEmpty());
            continue;
        }
        ASSERT_EQ(MenuSeam::Shown().size(), 1);
        EXPECT_EQ(MenuIds(MenuSeam::Shown()[0].items), *c.menu);
        // Opened over the window, beside what it is for.
        EXPECT_TRUE(frame->rect().contains(frame->mapFromGlobal(MenuSeam::Shown()[0].at)));
    }
    delete cellEditor;
    MenuSeam::SetResponder(old);
    EXPECT_TRUE(ran.empty());
}

// The list's menu opens by the keys where a right click on the current row
// would open it: under that row, wherever it stands.
TEST_F(KeyboardTest, TheListsMenuOpensUnderItsCurrentRow)
{
    Claim(0, {});
    Claim(1, {});
    const MenuResponder old = MenuSeam::SetResponder(MenuSeam::Choosing(0));
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    // Rows 0 and 2 are used, so the list needs three.
    ASSERT_GE(list->LastRows().size(), 3u);
    QList<QPoint> at;
    QList<QRect> rows;
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row);
        list->SetCurrentDocument(list->LastRows()[size_t(row)][0].key);
        FocusList();
        MenuSeam::ClearShown();
        Press(Qt::Key_Menu);
        ASSERT_EQ(MenuSeam::Shown().size(), 1);
        at << MenuSeam::Shown()[0].at;
        QRect cell;
        // The grid is asked for the row's rectangle, which it writes into the QRect behind
        // payload; value2 carries the row.
        DataStruct ask = MakeCommand(u"GetCellRect");
        ask.value2 = row;
        ask.payload = &cell;
        HostBus::BusSend(list->GridHandle(), &ask, nullptr);
        rows << cell;
    }
    // Only differences are compared, so it does not matter that the menu's position is global and
    // the rectangle may be the grid's own. With rows 20 pixels high the tops lie 40 apart, and the
    // menus must as well.
    EXPECT_EQ(at[1].y() - at[0].y(), rows[1].top() - rows[0].top()) << "two rows lower";
    EXPECT_NE(at[0], list->mapToGlobal(QPoint(24, 24))) << "not the pane's corner";
    MenuSeam::SetResponder(old);
    EXPECT_TRUE(ran.empty());
}

TEST_F(KeyboardTest, CtrlASelectsAllRowsOfTheFocusedListAndStillReachesThePlugins)
{
    FocusList();
    CDocumentContainer* list = frame->Panes().CurrentList();
    // Besides dropping claims this empties the records, so the codes read below come from this one
    // press alone.
    Claim(0, {});
    Claim(1, {});
    Press(Qt::Key_A, Qt::ControlModifier);
    std::vector<DocumentKey> selected;
    list->GetSelectedDocuments(selected);
    EXPECT_GT(selected.size(), 1u);
    // Ctrl down, A down, the character it types, A up, Ctrl up: to every plug-in.
    EXPECT_EQ(KeysAsked(0), QStringLiteral("17,65,97,65,17"));
    EXPECT_EQ(KeysAsked(1), QStringLiteral("17,65,97,65,17"));
    EXPECT_TRUE(ran.empty());
}

// A cell's editor open in the list keeps Ctrl+A for its own text: the rows
// selected stay as they were, after Escape too, so that a Delete then takes
// no more than the user chose.
TEST_F(KeyboardTest, CtrlAInACellsEditorSelectsItsTextOnlyAndLeavesTheListsRows)
{
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    // A QPointer because the editor may be destroyed when it closes, for instance on Escape.
    QPointer<QLineEdit> editor = OpenCellEditor(list);
    ASSERT_TRUE(editor) << "no cell opened its editor";
    Focus(editor);
    // The ids of the rows selected.
    const auto selectedNow = [list] {
        std::vector<DocumentKey> keys;
        list->GetSelectedDocuments(keys);
        std::vector<int> ids;
        for (const DocumentKey& k : keys) ids.push_back(k.id);
        return ids;
    };
    const std::vector<int> before = selectedNow();
    // Exactly one row to begin with: were all rows selected already, a Ctrl+A that leaked through
    // to the list would go unnoticed.
    ASSERT_EQ(before.size(), 1u);

    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), editor->text()) << "the editor's text is selected";
    EXPECT_EQ(selectedNow(), before);
    Press(Qt::Key_Escape);
    EXPECT_EQ(selectedNow(), before) << "after Escape";
    EXPECT_TRUE(ran.empty());

    // Back in the list itself Ctrl+A selects every row.
    FocusList();
    // The counterpart of the check above: the same key does select rows once the focus is back in
    // the list, so its earlier silence was due to the editor.
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_GT(selectedNow().size(), 1u);
}

// A claim by either plug-in keeps the operation from running, yet does not cut the asking short:
// with Alpha claiming 46, Beta's record is still "46,46". Code 46 is Delete (0x2E).
TEST_F(KeyboardTest, APluginsClaimTakesTheKeyFromTheTableAndEveryPluginIsAsked)
{
    FocusList();
    struct Case {
        const char* name;
        QStringList alphaClaims, betaClaims;
        std::vector<Op> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"the second claims Delete", {},                      {QStringLiteral("46")}, {}},
        {"the first claims Delete",  {QStringLiteral("46")},  {},                     {}},
        {"both answer 0",            {},                      {},                     {Op::Delete}},
        {"a claim of another key",   {QStringLiteral("70")},  {QStringLiteral("70")}, {Op::Delete}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since a claim lasts until the next one and the records would
        // otherwise run on from the case before.
        Claim(0, c.alphaClaims);
        Claim(1, c.betaClaims);
        ran.clear();
        Press(Qt::Key_Delete);
        EXPECT_EQ(ran, c.expected);
        // Each press is asked about once, down and up, by both.
        EXPECT_EQ(KeysAsked(0), QStringLiteral("46,46"));
        EXPECT_EQ(KeysAsked(1), QStringLiteral("46,46"));
    }
}

TEST_F(KeyboardTest, AltKeysAreTheSystemsAndNotAskedOfThePlugins)
{
    FocusList();
    // Return is 13. Alpha claims it so that being asked would have a visible effect: Properties
    // would then not run.
    Claim(0, {QStringLiteral("13")});
    Press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(ran, std::vector<Op>{Op::Properties});
    EXPECT_EQ(KeysAsked(0), QString());
}

TEST_F(KeyboardTest, AKeyTheFocusedListWantsReachesTheListNotTheTable)
{
    // A child of the window but not one of its panes; having the focus is enough for its wishes to
    // count.
    auto* wanting = new DeletingList(frame.get());
    wanting->resize(50, 50);
    wanting->show();
    Focus(wanting);
    Press(Qt::Key_Delete);
    // The list would record F2 too if it arrived, so its absence from keys shows that the table
    // took it first.
    Press(Qt::Key_F2);
    EXPECT_EQ(wanting->keys, QList<int>{Qt::Key_Delete});
    EXPECT_EQ(ran, std::vector<Op>{Op::Properties});
    delete wanting;
}

TEST_F(KeyboardTest, TheListsSearchBoxKeepsTheKeysTypedIntoIt)
{
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SearchBox(), nullptr);
    QLineEdit* edit = list->SearchBox()->edit;
    Focus(edit);
    // Leaves the cursor at the end of the text, where Delete has nothing to remove. The text can
    // therefore be expected unchanged while ran shows that no row was deleted or opened.
    QTest::keyClicks(edit, QStringLiteral("News 1"));
    Press(Qt::Key_Delete);
    Press(Qt::Key_Return);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(edit->text(), QStringLiteral("News 1"));
}

// A text field of the list keeps the keys a field uses. A cell's editor
// stands on a row: the rest of the window's table is seen before it and acts
// on that row. The search box stands on no row: only the global entries run
// from there, and the box gets every other key.
TEST_F(KeyboardTest, TheWindowsTableActsFromACellsEditorAndNotFromTheSearchBox)
{
    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    QLineEdit* edit = list->SearchBox()->edit;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Op> fromCell, fromSearch;
    };
    // clang-format off
    const Case cases[] = {
        {"F2",           Qt::Key_F2,     Qt::NoModifier,                       {Op::Properties},     {}},
        {"Ctrl+P",       Qt::Key_P,      Qt::ControlModifier,                  {Op::Publish},        {}},
        {"Alt+Enter",    Qt::Key_Return, Qt::AltModifier,                      {Op::Properties},     {}},
        {"Ctrl+Space",   Qt::Key_Space,  Qt::ControlModifier,                  {},                   {}},
        {"F11",          Qt::Key_F11,    Qt::NoModifier,                       {Op::EditCurrentType}, {Op::EditCurrentType}},
        {"Ctrl+Shift+T", Qt::Key_T,      Qt::ControlModifier | Qt::ShiftModifier, {Op::ReopenClosed}, {Op::ReopenClosed}},
        {"Delete",       Qt::Key_Delete, Qt::NoModifier,                       {},                   {}},
        {"Enter",        Qt::Key_Return, Qt::NoModifier,                       {},                   {}},
        {"Space",        Qt::Key_Space,  Qt::NoModifier,                       {},                   {}},
        {"Insert",       Qt::Key_Insert, Qt::NoModifier,                       {},                   {}},
        {"Ctrl+C",       Qt::Key_C,      Qt::ControlModifier,                  {},                   {}},
        {"Ctrl+V",       Qt::Key_V,      Qt::ControlModifier,                  {},                   {}},
        {"Shift+Ins",    Qt::Key_Insert, Qt::ShiftModifier,                    {},                   {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell's editor comes first and is opened again for each case, because moving to the
        // search box ends it. F2 shows the difference: Properties from the cell, nothing from the
        // box, while F11 is global and runs from both.
        for (const bool cell : {true, false}) {
            SCOPED_TRACE(cell ? "a cell's editor" : "the search box");
            // The search box taking the focus closed the cell's editor.
            QWidget* field = cell ? OpenCellEditor(list) : edit;
            ASSERT_TRUE(field) << "no cell opened its editor";
            Focus(field);
            ran.clear();
            Press(c.key, c.modifiers);
            EXPECT_EQ(ran, cell ? c.fromCell : c.fromSearch);
        }
    }
}

// The same two keys are pressed twice, first in the window's list and then in a widget beside it.
// Between them the counters and ran show who took each press, and that nobody took it twice.
TEST_F(KeyboardTest, TheWindowsKeysWinOverTheHostsAcceleratorsOnlyInsideTheWindow)
{
    // A main window with the host's copy and paste accelerators, the
    // connection window in its MDI area and a widget of its own beside it.
    QMainWindow host;
    auto* central = new QWidget(&host);
    auto* layout = new QVBoxLayout(central);
    auto* outside = new QWidget(central);
    outside->setFocusPolicy(Qt::StrongFocus);
    outside->setMinimumHeight(20);
    auto* mdi = new QMdiArea(central);
    layout->addWidget(outside);
    layout->addWidget(mdi);
    host.setCentralWidget(central);
    int copies = 0, pastes = 0;
    auto* copy = new QAction(&host);
    // Each action has two shortcuts, and the test uses the first of copy's and the second of
    // paste's.
    copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    auto* paste = new QAction(&host);
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    QObject::connect(paste, &QAction::triggered, [&] { ++pastes; });
    host.addAction(copy);
    host.addAction(paste);
    // A failed ASSERT inside ShowInHost only leaves that helper; the macro around the call makes
    // it end the test as well.
    ASSERT_NO_FATAL_FAILURE(ShowInHost(host, mdi));

    FocusList();
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(ran, (std::vector<Op>{Op::Copy, Op::Paste}));
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(pastes, 0);

    Focus(outside);
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    // The accelerators do work in this set-up, so the zero counts above mean that the window held
    // them back.
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(pastes, 1);
    // ran was not cleared, so a size of 2 means the presses outside added nothing.
    EXPECT_EQ(ran.size(), 2u);

    LeaveHost(mdi);
}

// A function key types nothing: while the user types into the search box, F1
// still opens the manual through the host's accelerator, and the text stays.
TEST_F(KeyboardTest, TheHostsFunctionKeysStillWorkWhileATextFieldOfTheListHasTheFocus)
{
    QMainWindow host;
    auto* mdi = new QMdiArea(&host);
    host.setCentralWidget(mdi);
    int helps = 0;
    auto* help = new QAction(&host);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(help, &QAction::triggered, [&] { ++helps; });
    host.addAction(help);
    ASSERT_NO_FATAL_FAILURE(ShowInHost(host, mdi));

    auto* list = dynamic_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    QLineEdit* edit = list->SearchBox()->edit;
    Focus(edit);
    QTest::keyClicks(edit, QStringLiteral("News"));
    Press(Qt::Key_F1);
    // One and not more: the key reached the host's action, and the field lost neither its text nor
    // the focus.
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("News"));
    EXPECT_TRUE(Main::HoldsFocus(edit));
    EXPECT_TRUE(ran.empty());

    LeaveHost(mdi);
}

// An editor hands its keys over as bus messages, and the answer tells it whether the key was used:
// 1 when an entry ran, 0 when the key remains the editor's. The key is given in Qt's code, the
// modifiers in KeyMessage's own flags.
TEST_F(KeyboardTest, AnEditorsForwardedKeysRunOnlyTheGlobalEntries)
{
    struct Case {
        const char* name;
        std::uint32_t message;
        int key;
        std::uint32_t modifiers;
        int result;
        std::vector<Op> expected;
    };
    // The other two kinds of message a key can arrive as: a system key going down counts like an
    // ordinary one, while a key going up runs nothing, or each press would act twice.
    constexpr std::uint32_t kKeyUp = 0x0101, kSysKeyDown = 0x0104;
    constexpr std::uint32_t CtrlShift = KeyMessage::kControl | KeyMessage::kShift;
    // clang-format off
    const Case cases[] = {
        {"Ctrl+Shift+T",         KeyMessage::kKeyDown, Qt::Key_T,      CtrlShift,             1, {Op::ReopenClosed}},
        {"F11",                  KeyMessage::kKeyDown, Qt::Key_F11,    0,                     1, {Op::EditCurrentType}},
        {"F11 as a system key",  kSysKeyDown,          Qt::Key_F11,    0,                     1, {Op::EditCurrentType}},
        {"Delete is not global", KeyMessage::kKeyDown, Qt::Key_Delete, 0,                     0, {}},
        {"Ctrl+C is not global", KeyMessage::kKeyDown, Qt::Key_C,      KeyMessage::kControl,  0, {}},
        {"Ctrl+T",               KeyMessage::kKeyDown, Qt::Key_T,      KeyMessage::kControl,  0, {}},
        {"a key going up",       kKeyUp,               Qt::Key_F11,    0,                     0, {}},
    };
    // clang-format on
    FocusList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        KeyMessage message;
        message.message = c.message;
        message.key = c.key;
        message.modifiers = c.modifiers;
        DataStruct d = MakeCommand(u"TranslateAccelerators");
        d.payload = &message;
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &d, nullptr), c.result);
        EXPECT_EQ(ran, c.expected);
    }
    // A command that carries no message at all must be answered with 0 and not be read.
    DataStruct empty = MakeCommand(u"TranslateAccelerators");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &empty, nullptr), 0);
}

TEST_F(KeyboardTest, TheWindowsOwnOperationsRunDeleteBinsTheFocusedRowAndCtrlCCopiesIt)
{
    // Takes away the recorder set in SetUp, so the keys below change the clipboard and the store
    // for real.
    frame->Keys().SetRunner({});
    FocusList();
    CDocumentContainer* list = frame->Panes().CurrentList();
    list->SetCurrentDocument(ServerKey(200));
    std::vector<DocumentKey> selected;
    list->GetSelectedDocuments(selected);
    // Delete acts on what is selected, so this must be document 200 and no other before the key is
    // pressed.
    ASSERT_EQ(selected, std::vector<DocumentKey>{ServerKey(200)});

    // Copying comes first, as the row is binned further down.
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(frame->Clipboard().CopyList(), std::vector<DocumentKey>{ServerKey(200)});

    int dialogs = 0;
    // Replaces the usual answers: the delete dialog gets its box ticked and OK pressed, other
    // requests are just answered with OK. Counting the dialogs shows that one press asks one time.
    ModalSeam::SetResponder([&dialogs](ModalRequest& r) {
        if (auto* d = dynamic_cast<CDeleteDocument*>(r.dialog)) {
            ++dialogs;
            ModalSeam::SetControlCheck(r.dialog, 1063, true);  // into the recycle bin
            return ModalSeam::PressButton(d, IDOK);
        }
        return int(IDOK);
    });
    Press(Qt::Key_Delete);
    EXPECT_EQ(dialogs, 1);
    // Tells three outcomes apart: it stays "gone" if the store no longer has document 200, becomes
    // "binned" if the document is there with deleted set to 1, and "here" if it was left alone.
    QString state = QStringLiteral("gone");
    server.WithStore([&state](TestServer::ServerStore& s) {
        for (const XmlElement& d : s.Root().Child(QStringLiteral("documents")).children)
            if (d.ChildText(QStringLiteral("id")).toInt() == 200)
                state =
                    d.ChildText(QStringLiteral("deleted")) == u"1" ? QStringLiteral("binned") : QStringLiteral("here");
    });
    EXPECT_EQ(state, QStringLiteral("binned"));
}

// Checks the mapping alone, without a window. Keys of one group lie in a row: F1 is 0x70 and F24
// is 23 further, 0x87. The same Qt key can give two codes, as 5 is '5' on the main block and 0x65
// on the keypad. A shifted sign goes back to its digit, so ! gives '1', and a key without a code
// gives 0.
TEST(VirtualKeys, QtKeysMapToTheCodesTheTableAndThePluginsCompare)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {Qt::Key_A, {}, 0, 'A'},              {Qt::Key_Z, {}, 0, 'Z'},
        {Qt::Key_5, {}, 0, '5'},              {Qt::Key_5, Qt::KeypadModifier, 0, 0x65},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 0x0D},
        {Qt::Key_Minus, Qt::KeypadModifier, 0, 0x6D}, {Qt::Key_Minus, {}, 0, 0xBD},
        {Qt::Key_F1, {}, 0, 0x70},            {Qt::Key_F24, {}, 0, 0x87},
        {Qt::Key_Insert, {}, 0, 0x2D},        {Qt::Key_Delete, {}, 0, 0x2E},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, 0x09},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'},
        // A Cyrillic letter by the position of its key, none without it.
        {0x0421, Qt::ControlModifier, 54, 'C'}, {0x0421, {}, 0, 0},
        {Qt::Key_unknown, {}, 0, 0},          {Qt::Key_VolumeUp, {}, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Main::VirtualKeyOf(c.key, c.modifiers, c.scanCode), c.expected);
    }
}

}  // namespace

// Insert with a choice of type (Alt+Insert, 32783): the selected folder's
// types are offered (every type with Shift), and the chosen one is the new
// document's; a cancelled choice makes nothing.
TEST_F(KeyboardTest, InsertWithAChoiceOfTypeMakesTheChosenTypeInTheSelectedFolder)
{
    // shift stands for Shift being held, answer for how the dialog is closed. made is the expected
    // type and folder joined by @, so "1001@2" is a document of type 1001 in folder 2; an empty
    // text means none is made.
    struct Case {
        const char* name;
        bool shift;
        int answer;
        std::vector<int> offered;  // empty: every type
        int preselected;
        QString made;
    };
    // clang-format off
    const Case cases[] = {
        {"the folder's type's sub-types", false, IDOK,     {1001}, 1001, QStringLiteral("1001@2")},
        {"every type with Shift",         true,  IDOK,     {},     1,    QStringLiteral("1002@2")},
        {"cancelled",                     false, IDCANCEL, {1001}, 1001, QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList made;
        EditorCalls editors;
        // Stands in for opening a new editor: it notes the type and the folder it was asked for
        // and returns an empty key, so no document comes about. Without values the note would
        // begin with the @.
        editors.openNew = [&](BusHandle, const XmlElement* values, const DocumentKey& parent) {
            made << (values ? values->ChildText(QStringLiteral("_type")) : QString()) + u'@' +
                        QString::number(parent.id);
            return DocumentKey();
        };
        UseEditors(frame->OpenInsert(), editors);
        // The command itself carries no modifiers, so the held keys are supplied by this function.
        // It refers to the current case and is therefore taken away again right after the command.
        Main::SetHeldModifiers([&] { return c.shift ? Qt::ShiftModifier : Qt::NoModifier; });
        std::vector<int> offered;
        int preselected = 0;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            auto* choice = dynamic_cast<CDocumentTypeSelect*>(r.dialog);
            // A dialog other than the type choice is cancelled, so it cannot pass for a choice.
            if (!choice) return int(IDCANCEL);
            for (const auto& [id, type] : choice->items) offered.push_back(id);
            preselected = choice->current;
            // A type is chosen even when the dialog is then cancelled, so the cancelled case shows
            // that the answer decides and not what was picked.
            choice->chosen = {c.shift ? 1002 : 1001};
            return c.answer;
        });
        FocusList();
        // Alt+Insert would only be noted by the recorder from SetUp; sent as a command, the insert
        // really runs up to the editors' openNew.
        frame->OnCommand(32783);
        Main::SetHeldModifiers({});
        // An empty list of offered types stands for all of them and is filled from the window's
        // own catalogue, in the catalogue's order, which the dialog must keep.
        std::vector<int> expected = c.offered;
        if (expected.empty())
            for (const auto& [id, type] : frame->Catalogues().DocumentTypes) expected.push_back(id);
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(preselected, c.preselected);
        // The cancelled case is compared with an empty list, not with a list holding an empty
        // text, so any call of openNew would fail it.
        EXPECT_EQ(made, c.made.isEmpty() ? QStringList() : QStringList{c.made});
    }
}
