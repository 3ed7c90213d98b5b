// The keyboard in a tabbed dialog: Tab reaches every control, the strip and
// the buttons; the page keys turn the pages; the strip shows and keeps the
// focus the keys gave it.
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Shows dialogs, sends them keys and checks where the focus ends, which page is current and which
// button is pressed. SheetDialog is the shared sample: its template gives the fixed controls,
// OnInitDialog adds the pages and OnCommand swaps them when the strip reports a new choice. The
// XcTabKeys fixture shows a fresh one for every test and keeps pointers to its controls. The last
// two tests build their own dialogs from tables of cases. A dialog has to be the active window
// first, since keys go to the application's focus widget.
constexpr int kName = 10;
constexpr int kStrip = 20;

// A name field above a tab strip (made without WS_TABSTOP, as a property
// sheet's is), OK and Cancel below it. Its two pages are made after the
// buttons, as the dialogs make theirs: the first inside the strip, the
// second laid over it as the dialog's own child. Choosing a page hands the
// focus to its first field, as the owners of the strips do.
class SheetDialog : public XDialog {
public:
    SheetDialog() : XDialog(Describe()) {}
    // Static because the constructor calls it to build the argument for XDialog, before any member
    // of SheetDialog exists.
    static XDialogTemplate Describe()
    {
        XDialogTemplate t = XT::Dialog(QStringLiteral("SHEET"), QStringLiteral("sheet"), 220, 170);
        t.controls = {
            XT::EditText(kName, 7, 7, 120, 12, ES_AUTOHSCROLL),
            XT::Control(QString(), kStrip, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE, 7, 24, 206, 120),
        };
        t.controls << XT::OkCancel(109, 163, 150);
        return t;
    }
    XTabCtrl tabs;
    // Indexed by tab number, like first and second. The widgets belong to their Qt parents (the
    // strip for page 0, the dialog for page 1), so nothing here deletes them.
    QWidget* pages[2] = {};
    QLineEdit* first[2] = {};
    QWidget* second[2] = {};

protected:
    void DoDataExchange(XDataExchange& dx) override { DDX_Control(dx, kStrip, tabs); }
    bool OnInitDialog() override
    {
        // The base call comes first because the lines after it use tabs, which DoDataExchange ties
        // to the strip control.
        XDialog::OnInitDialog();
        tabs.InsertItem(0, QStringLiteral("One"));
        tabs.InsertItem(1, QStringLiteral("Two"));
        QWidget* strip = tabs.Tabs();
        QRect area = strip->rect();
        tabs.Tabs()->AdjustRect(false, &area);
        pages[0] = new QWidget(strip);
        pages[0]->setGeometry(area);
        pages[1] = new QWidget(this);
        // Page 1 is a child of the dialog, so the area is moved by the strip's position: with the
        // strip at (10, 40), an area starting at (2, 20) goes to (12, 60). Page 0 needs no shift,
        // being the strip's child.
        pages[1]->setGeometry(area.translated(strip->pos()));
        for (int i = 0; i < 2; ++i) {
            first[i] = new QLineEdit(pages[i]);
            first[i]->setGeometry(5, 5, 100, 20);
            second[i] = i == 0 ? static_cast<QWidget*>(new QLineEdit(pages[i])) : new QCheckBox(pages[i]);
            second[i]->setGeometry(5, 35, 100, 20);
            pages[i]->setVisible(i == 0);
        }
        return true;
    }
    bool OnCommand(int id, int code, QWidget* control) override
    {
        if (id == kStrip && code == int(TCN_SELCHANGE)) {
            const int shown = tabs.GetCurSel();
            // Visibility changes before the focus does: a hidden widget cannot hold the focus, so
            // the new page must be up when its first field is asked to take it.
            for (int i = 0; i < 2; ++i) pages[i]->setVisible(i == shown);
            first[shown]->setFocus();
            return true;
        }
        return XDialog::OnCommand(id, code, control);
    }
};

class XcTabKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowActive(&d);
        // A failed assertion here ends SetUp and googletest skips the test body, so no test sends
        // keys to an inactive window or uses the pointers while they are still null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        name = d.GetDlgItem(kName);
        strip = d.tabs.Tabs();
        ok = d.GetDlgItem(IDOK);
        cancel = d.GetDlgItem(IDCANCEL);
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }
    // Sets the starting page without counting on a notification: it chooses the tab and shows the
    // page by hand. It makes no focus call, so a test sets the focus after it.
    void Select(int page)
    {
        d.tabs.SetCurSel(page);
        for (int i = 0; i < 2; ++i) d.pages[i]->setVisible(i == page);
    }
    SheetDialog d;
    QWidget* name = nullptr;
    XTabWindow* strip = nullptr;
    QWidget* ok = nullptr;
    QWidget* cancel = nullptr;
};

TEST_F(XcTabKeys, TabWalksTheFieldsTheStripThePageShownAndTheButtonsBothWays)
{
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        Select(page);
        // The page's two fields stand between the strip and OK although they were created after
        // the buttons, and the order is the same whether the page is a child of the strip (0) or
        // of the dialog (1).
        const std::vector<QWidget*> cycle{name, strip, d.first[page], d.second[page], ok, cancel};
        EXPECT_EQ(d.TabStops(), QList<QWidget*>(cycle.begin(), cycle.end()));
        name->setFocus();
        for (size_t i = 1; i <= cycle.size(); ++i) {
            Press(Qt::Key_Tab);
            // The remainder closes the ring: with six stops, Tab 6 gives index 6 % 6 = 0, the name
            // field again.
            EXPECT_EQ(Focus(), cycle[i % cycle.size()]) << "after Tab " << i;
        }
        // The index is unsigned, so it is tested before it is lowered: the body sees 5 down to 0.
        // The focus starts on the name field, where the Tabs left it, so the first step back wraps
        // to Cancel.
        for (size_t i = cycle.size(); i-- > 0;) {
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(Focus(), cycle[i]) << "Shift+Tab back to " << i;
        }
    }
}

TEST_F(XcTabKeys, PageKeysTurnThePagesRoundTheEnds)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // With two pages every key turns to the other one, whichever way it goes.
    const Case cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, ctrl},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, ctrlShift},
        {"Ctrl+PgDn", Qt::Key_PageDown, ctrl},
        {"Ctrl+PgUp", Qt::Key_PageUp, ctrl},
    };
    for (const Case& c : cases)
        for (int from : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 from page %2").arg(QLatin1String(c.what)).arg(from).toStdString());
            Select(from);
            d.first[from]->setFocus();
            Press(c.key, c.mods);
            // 1 - from is the other page: 0 gives 1 and 1 gives 0. Half of the runs therefore step
            // past an end, such as Ctrl+PgUp from page 0 arriving at page 1.
            EXPECT_EQ(d.tabs.GetCurSel(), 1 - from);
            EXPECT_TRUE(d.pages[1 - from]->isVisible());
            EXPECT_FALSE(d.pages[from]->isVisible());
        }
}

TEST_F(XcTabKeys, AfterAPageKeyTheFocusStaysOnTheStripOrOutsideThePagesElseGoesIntoTheNewPage)
{
    struct Case {
        const char* what;
        std::function<QWidget*()> before;
        std::function<QWidget*()> after;
    };
    // SheetDialog::OnCommand hands the focus to the new page's first field on a change, so the
    // first three rows hold only if the focus is put back afterwards. In the last row the focused
    // field is on the page that gets hidden, so the new page keeps the focus.
    const Case cases[] = {
        {"the strip", [&] { return static_cast<QWidget*>(strip); }, [&] { return static_cast<QWidget*>(strip); }},
        {"the name above", [&] { return name; }, [&] { return name; }},
        {"a button", [&] { return cancel; }, [&] { return cancel; }},
        {"the page's second field", [&] { return d.second[0]; }, [&] { return static_cast<QWidget*>(d.first[1]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(0);
        c.before()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Focus(), c.before());
        Press(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(d.tabs.GetCurSel(), 1);
        EXPECT_EQ(Focus(), c.after());
    }
}

TEST_F(XcTabKeys, TheStripReachedByTheKeysKeepsTheFocusWhileTheArrowsChoose)
{
    name->setFocus();
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focus(), strip) << "Tab stops on the strip, not in its page";
    Press(Qt::Key_Right);
    EXPECT_EQ(d.tabs.GetCurSel(), 1);
    EXPECT_EQ(Focus(), strip) << "the dialog gave the focus to the page; the strip took it back";
    Press(Qt::Key_Left);
    EXPECT_EQ(d.tabs.GetCurSel(), 0);
    EXPECT_EQ(Focus(), strip);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), d.first[0]);
}

TEST_F(XcTabKeys, TheStripShowsTheFocusOnlyWhileItHasIt)
{
    const QRect frame = d.tabs.FocusFrameRect();
    ASSERT_FALSE(frame.isEmpty());
    const Rgb highlight = [&] {
        const QColor c = strip->palette().color(QPalette::Active, QPalette::Highlight);
        return Rgb{c.red(), c.green(), c.blue()};
    }();
    name->setFocus();
    EXPECT_NE(At(Render(strip), frame.left(), frame.center().y()), highlight);
    strip->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focus(), strip);
    const QImage focused = Render(strip);
    // The middle of each edge of the frame. QRect's right() and bottom() are the last pixels
    // inside: left 4 and width 50 give right 53, so no point falls outside the frame.
    for (const QPoint p : {QPoint(frame.left(), frame.center().y()), QPoint(frame.right(), frame.center().y()),
                           QPoint(frame.center().x(), frame.top()), QPoint(frame.center().x(), frame.bottom())})
        EXPECT_EQ(At(focused, p.x(), p.y()), highlight) << p.x() << "," << p.y();
}

TEST_F(XcTabKeys, AShownDialogShowsItsFirstFocusAtOnce)
{
    // OtherFocusReason keeps this setFocus from passing as a key press, so the keyboard state
    // checked below has to come from how the dialog was shown.
    name->setFocus(Qt::OtherFocusReason);
    QStyleOption option;
    option.initFrom(name);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the style would draw no focus frame";
}

// A focus given to what shows none (a label, a page) moves to the first
// control as the dialog shows; one a control holds stays there.
TEST(XcFirstFocus, ADialogOpensWithItsFocusOnAControl)
{
    struct Case {
        const char* what;
        int given;  // the control the dialog gave the focus to, 0 for none
        int shown;
    };
    const Case cases[] = {
        {"none given", 0, 1000},
        {"a label", 999, 1000},
        {"the second field", 1001, 1001},
        {"a radio button off the Tab walk", 998, 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XDialogTemplate t = XT::Dialog(QStringLiteral("FIRST"), QStringLiteral("first"), 180, 60);
        t.controls = {XT::LText(QStringLiteral("label"), 999, 7, 7, 60, 9), XT::EditText(1000, 7, 20, 60, 12),
                      XT::EditText(1001, 80, 20, 60, 12),
                      XT::AutoRadioButton(QStringLiteral("radio"), 998, 7, 40, 40, 10, WS_GROUP)};
        t.controls << XT::OkCancel(60, 120, 40);
        XDialog d(t);
        d.Create();
        // Given before ShowActive: Qt remembers the widget as the window's choice and applies it
        // on activation, so the dialog has to move a label's focus on by itself. Zero skips the
        // call and leaves the choice to the dialog.
        if (c.given) d.GetDlgItem(c.given)->setFocus();
        ShowActive(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), d.GetDlgItem(c.shown));
    }
}
// Return presses the push button that has the focus, else the described
// default of the page around the focus, else that of the dialog, else does
// the dialog's OK — never a button the focus only passed over, whichever
// Qt would have made the default on the way.
TEST(XcReturnKey, PressesTheFocusedButtonElseTheDescribedDefaultElseOk)
{
    // The ids of the dialog and of the page must differ, because item() looks in the dialog first
    // and the record of presses holds nothing but ids.
    constexpr int kField = 100, kList = 101, kAdd = 110, kDelete = 111, kDefault = 112, kPageField = 200,
                  kPageButton = 210, kPageDefault = 211;
    // What the dialog offers as its default: a plain one between other buttons, none, none and no
    // OK button either, a disabled one, or one beside a nested page that has or lacks its own.
    enum class Shape { DefaultBetween, NoDefaultButOk, NoDefaultNoOk, DefaultGreyed, PageWithDefault, PageWithout };
    struct Case {
        const char* what;
        Shape shape;
        QList<int> passed;  // buttons the focus stood on, in turn
        int returnIn;       // where Return is pressed
        QList<int> pressed;
    };
    // clang-format off
    const Case cases[] = {
        {"in a field, the default between others",      Shape::DefaultBetween, {kAdd, kDelete, IDCANCEL}, kField,    {kDefault}},
        {"in a list, after the focus left Delete",       Shape::DefaultBetween, {kDelete},                 kList,     {kDefault}},
        {"on a button: that button",                     Shape::DefaultBetween, {kAdd},                    kDelete,   {kDelete}},
        {"on Cancel: Cancel",                            Shape::DefaultBetween, {kAdd, kDelete},           IDCANCEL,  {IDCANCEL}},
        {"no default: the OK button",                    Shape::NoDefaultButOk, {kAdd, kDelete, IDCANCEL}, kField,    {IDOK}},
        {"no default, no OK: the dialog's OK",           Shape::NoDefaultNoOk,  {kAdd, kDelete},           kList,     {IDOK}},
        {"a greyed default presses nothing",             Shape::DefaultGreyed,  {kAdd, kDelete},           kField,    {}},
        {"in a page: the page's default",                Shape::PageWithDefault,{kPageButton, kAdd},       kPageField,{kPageDefault}},
        {"in the dialog beside the page: its own",       Shape::PageWithDefault,{kPageButton, kAdd},       kField,    {kDefault}},
        {"in a page without one: the dialog's default",  Shape::PageWithout,    {kPageButton, kDelete},    kPageField,{kDefault}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool withDefault = c.shape != Shape::NoDefaultButOk && c.shape != Shape::NoDefaultNoOk;
        XDialogTemplate t = XT::Dialog(QStringLiteral("RETURN"), QStringLiteral("return"), 260, 170);
        t.controls = {
            XT::EditText(kField, 7, 7, 100, 12),
            XT::ListBox(kList, 7, 24, 100, 40),
            XT::PushButton(QStringLiteral("add"), kAdd, 7, 150, 40, 14),
            withDefault ? XT::DefPushButton(QStringLiteral("default"), kDefault, 50, 150, 40, 14,
                                            c.shape == Shape::DefaultGreyed ? WS_DISABLED : 0)
                        : XT::PushButton(QStringLiteral("other"), kDefault, 50, 150, 40, 14),
            XT::PushButton(QStringLiteral("delete"), kDelete, 93, 150, 40, 14),
        };
        // With NoDefaultNoOk no control carries IDOK, yet that case expects IDOK to be recorded:
        // the command has to come from the dialog itself.
        if (c.shape == Shape::NoDefaultButOk)
            t.controls << XT::PushButton(QStringLiteral("ok"), IDOK, 136, 150, 40, 14);
        t.controls << XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 179, 150, 40, 14);
        XDialog d(t);
        QList<int> pressed;
        const auto record = [&pressed](int id, int code) {
            if (code == int(BN_CLICKED)) pressed << id;
        };
        QObject::connect(&d, &XDialog::command, record);
        // The page is also a Qt child of d. It is deleted while d still lives, which takes it off
        // d's list of children, so it is not deleted twice.
        std::unique_ptr<XDialog> page;
        if (c.shape == Shape::PageWithDefault || c.shape == Shape::PageWithout) {
            XDialogTemplate p = XT::Dialog(QStringLiteral("PAGE"), QString(), 120, 60, XT::kPage);
            p.rect.moveTo(120, 7);
            p.controls = {
                XT::EditText(kPageField, 4, 4, 80, 12),
                XT::PushButton(QStringLiteral("page"), kPageButton, 4, 30, 40, 14),
                c.shape == Shape::PageWithDefault
                    ? XT::DefPushButton(QStringLiteral("page default"), kPageDefault, 50, 30, 40, 14)
                    : XT::PushButton(QStringLiteral("page other"), kPageDefault, 50, 30, 40, 14),
            };
            page = std::make_unique<XDialog>(p, &d);
            QObject::connect(page.get(), &XDialog::command, record);
            page->Create(&d);
            page->show();
        }
        // Looks in the dialog, then in the page when there is one; without a page an unknown id
        // gives null.
        const auto item = [&](int id) {
            QWidget* w = d.GetDlgItem(id);
            return w || !page ? w : page->GetDlgItem(id);
        };
        ShowActive(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        for (int id : c.passed) {
            item(id)->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // A button is the default while it has the focus.
            EXPECT_TRUE(static_cast<QPushButton*>(item(id))->isDefault()) << id;
        }
        item(c.returnIn)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The one shown as the default is the one Return presses.
        QList<int> shownDefault;
        // findChildren goes down into the page as well, so the list shows at once whether two
        // buttons, one in the dialog and one in the page, claim to be the default.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isDefault()) shownDefault << XWin::Id(b);
        // (none for the dialog's OK without a button, nor for a greyed default)
        const QList<int> expectedShown = c.shape == Shape::NoDefaultNoOk ? QList<int>{} : c.pressed;
        if (c.shape != Shape::DefaultGreyed) {
            EXPECT_EQ(shownDefault, expectedShown);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(pressed, c.pressed);
        page.reset();
    }
}
}  // namespace
