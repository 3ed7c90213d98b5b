// The design-mode menus of a real editor view (answered through the menu
// and modal seams), the tabs with their captions, the edit commands with
// their enabling, and the keys and focus of the view in its frame.
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/properties/PropertiesScripts.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/DesignMenus.h"
#include "Vellamor/view/Title.h"
#include "Vellamor/widgets/JEdit.h"
#include "bus/BusGlue.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XTabCtrl.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QWebEngineView>
#include <map>

using namespace DesignMenus;

namespace {

// A kind whose properties dialog the test answers: on OK it takes newHeight.
class CTSized : public CTControl {
public:
    // The return value tells the menu code how the dialog ended. 0 leaves the template unmodified
    // whatever newHeight holds, while 1 counts as a confirmed change even when the new height
    // equals the old one, as the table in PropertiesPushTheControlsBelowByTheChangeOfHeight
    // expects.
    int EditProperties() override
    {
        if (!accept) return 0;
        height = newHeight;
        return 1;
    }
    void SetFonts(const QFont*, const QFont*) override {}
    void SetCaption(QString) override {}
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return 1; }
    // Leaves both values as they come, so a height taken from a record or from newHeight is not
    // rounded and the sums in the tests hold exactly.
    void SnapHeight(int&, int&) override {}
    // A plain 20 units per line, with LinesForHeight as its inverse by whole lines: 60 gives 3
    // lines and back 60, while 50 gives 2 lines and back 40.
    int HeightForLines(int n) override { return 20 * n; }
    int LinesForHeight(int h) override { return h / 20; }
    void SetBackColor(COLORREF) override {}

    // Static because the view builds the control itself through the kind factory, so a test has no
    // object to configure beforehand. The values outlive a test, so one that opens the properties
    // of this kind sets both first.
    static inline int newHeight = 0;
    static inline bool accept = true;

protected:
    // Must agree with the kind the tests register this class for. They pass CT_TREE to
    // SetKindFactory and write type 9 in the record that is to become such a control.
    ControlType Kind() const override { return CT_TREE; }
    bool RunCreateDialog() override { return false; }
    void OnCreateWindow() override {}
};

// Records what "System" is asked: the help pages.
struct SystemStub : ListenCom {
    SystemStub() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        // Keeps a copy of the text, since the payload belongs to the sender and need not outlive
        // the call. Other commands are answered 0 without a trace.
        if (in->Is(u"HelpSetPage") && in->payload) pages << *static_cast<const QString*>(in->payload);
        return 0;
    }
    QStringList pages;
};

// Filled by position in the layouts below, so the order of the members matters: {"b", "One", 50,
// 40} means y 50 and height 40, not x and width. x stands last because most layouts can leave it
// at 0.
struct Placed {
    const char* code;
    const char* tab;
    int y;
    int height;
    double x = 0;
};

// Builds a template whose records are named 0, 1, 2 and so on in list order. A test that appends a
// record of its own gives it the next number, for example 4 after a list of four. The width is
// fixed at 50, so controls at x 0 and x 50 stand side by side and form one row.
XmlElement Layout(std::initializer_list<Placed> controls, int type = 1)
{
    XmlElement t;
    int n = 0;
    for (const Placed& p : controls) {
        XmlElement r = ControlRecord({{"type", QString::number(type)},
                                      {"code", QString::fromLatin1(p.code)},
                                      {"tab", QString::fromUtf8(p.tab)},
                                      {"x", QString::number(p.x)},
                                      {"width", "50"},
                                      {"y", QString::number(p.y)},
                                      {"height", QString::number(p.height)}});
        r.SetName(QString::number(n++));
        t.AddChild(r);
    }
    return t;
}

// Fixture for the menus: Open loads a template, ControlMenu or TabMenu opens a menu and answers it
// through the seams without user input, and Written, WrittenTabs and Y read the result. The seams
// are shared by the process, so responders are removed after use and the lists of shown requests
// are cleared before a test begins.
class DesignMenuTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        MenuSeam::ClearShown();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        // Responders in these tests capture local variables by reference. One left installed after
        // its test would write to variables that no longer exist.
        MenuSeam::SetResponder({});
        ModalSeam::SetResponder({});
        // The view goes before the inherited fixture is torn down, because its commands are sent
        // to the owner which that fixture supplies.
        view.reset();
        EditorTest::TearDown();
    }

    // A view in design mode with the template loaded and nothing modified.
    void Open(const XmlElement& tmpl, int design = 1)
    {
        // Replaces the view of an earlier call, which gives a loop a fresh state for each case.
        // Control pointers taken before the call are invalid afterwards and have to be looked up
        // again with ControlOf.
        view = MakeView();
        view->SetEditMode(design);
        // A failed ASSERT leaves Open alone, not the test that called it, so a test goes on with
        // whatever view there is.
        ASSERT_EQ(Load(*view, tmpl), 1);
        ASSERT_EQ(view->templateModified, 0);
    }

    // Opens the control menu of code's control and chooses id; modal answers
    // the dialogs and message boxes it opens (none expected by default).
    MenuRequest ControlMenu(const QString& code, int id, ModalResponder modal = {})
    {
        // Returns a copy of the request as the menu was shown, so ticks and greyed items reflect
        // the state before the chosen command ran. An id of 0 stands for closing the menu without
        // a choice.
        CTControl* c = ControlOf(*view, code);
        EXPECT_NE(c, nullptr);
        MenuRequest shown;
        MenuSeam::SetResponder([&](const MenuRequest& r) {
            shown = r;
            return id;
        });
        // Without a responder from the caller a dialog is a failure, which makes each plain
        // ControlMenu call also check that its command asks nothing. Cancelling lets the test run
        // on after the failure is recorded.
        ModalSeam::SetResponder(modal ? modal : [](ModalRequest& r) {
            ADD_FAILURE() << "unexpected dialog " << r.kind.toStdString();
            return int(IDCANCEL);
        });
        // The menu is opened by the control's index in the view rather than by its pointer. The
        // check keeps a wrong code from crashing after the expectation above has reported it.
        if (c) view->Menus().ShowContextMenu(c->index, QPoint(5, 5));
        // The responder refers to shown and id, which end with this function, so it is removed
        // before returning.
        MenuSeam::SetResponder({});
        ModalSeam::SetResponder({});
        return shown;
    }

    // Right-clicks tab t of the strip and chooses id.
    MenuRequest TabMenu(int tab, int id, ModalResponder modal = {})
    {
        MenuRequest shown;
        MenuSeam::SetResponder([&](const MenuRequest& r) {
            shown = r;
            return id;
        });
        // Unlike ControlMenu, the default here cancels a dialog silently. A test that cares about
        // the dialog has to pass its own responder.
        ModalSeam::SetResponder(modal ? modal : [](ModalRequest&) { return int(IDCANCEL); });
        QWidget* strip = view->tabStrip->GetSafeHwnd();
        // The centre of the item's rectangle picks the tab, in the strip's own coordinates. True
        // means that the click was taken as a menu click, and it is expected even when the answer
        // is 0.
        EXPECT_TRUE(view->Menus().ShowDesignMenu(strip, view->tabStrip->GetItemRect(tab).center()));
        MenuSeam::SetResponder({});
        ModalSeam::SetResponder({});
        return shown;
    }

    // Builds the template anew from the view's present state. Comparing the text of two such
    // results is how the tests prove that a command changed nothing that would be stored.
    XmlElement Written() const
    {
        XmlElement t;
        view->BuildTemplate(t);
        return t;
    }

    // code -> the caption of the tab it is written on (absent: not written).
    std::map<QString, QString> WrittenTabs() const
    {
        // Keyed by code, so two controls with the same code would collapse into one entry. The
        // layouts give each control a code of its own, which lets the size of the map serve as a
        // count of written controls.
        std::map<QString, QString> tabs;
        XmlElement t = Written();
        for (int i = 0; i < t.ChildCount(); ++i) {
            XmlElement& r = t.ChildAt(i);
            tabs[r.Find(QStringLiteral("code"))->text] = r.Find(QStringLiteral("tab"))->text;
        }
        return tabs;
    }

    int Y(const char* code) const
    {
        const CTControl* c = ControlOf(*view, QString::fromLatin1(code));
        // -999 is a place that no case expects, so a missing control shows up as a plain mismatch
        // instead of a crash.
        return c ? c->y : -999;
    }

    std::unique_ptr<CContentView> view;
};

// Searches depth first and passes over separators and submenu headings, whose ids are not
// commands. The result points into the given list, so the request must stay alive: a temporary one
// lasts just to the end of the full expression, as in FindItem(ControlMenu(...).items,
// id)->checked.
const MenuItem* FindItem(const QList<MenuItem>& items, int id)
{
    for (const MenuItem& item : items) {
        if (item.id == id && item.submenu.isEmpty() && !item.separator) return &item;
        if (const MenuItem* inner = FindItem(item.submenu, id)) return inner;
    }
    return nullptr;
}

// Gives the first heading that has a submenu, or null when there is none. Like FindItem it returns
// a pointer into the caller's list.
const MenuItem* Submenu(const QList<MenuItem>& items)
{
    for (const MenuItem& item : items)
        if (!item.submenu.isEmpty()) return &item;
    return nullptr;
}

// Flattens one level of a menu for comparison: -1 marks a separator and -2 an item with a submenu,
// whose own id is left out. The separator is tested first, and the submenu's contents need a
// second call.
QList<int> Ids(const QList<MenuItem>& items)
{
    QList<int> ids;
    for (const MenuItem& item : items) ids << (item.separator ? -1 : item.submenu.isEmpty() ? item.id : -2);
    return ids;
}

// ---------------------------------------------------------------- the menus

TEST_F(DesignMenuTest, TheControlMenuListsItsItemsInOrderAndTheOtherTabs)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "Two", 0, 40}, {"c", "Three", 0, 40}}));
    // The offered tabs depend on the current one, so b's tab is selected before its menu opens.
    view->SelectTab(1);
    const MenuRequest menu = ControlMenu(QStringLiteral("b"), 0);
    // Up, down, delete, the tab submenu, |, multilingual, script, |, properties.
    EXPECT_EQ(Ids(menu.items), (QList<int>{4, 5, 2, -2, -1, 10, 6, -1, 1}));
    const MenuItem* toTab = Submenu(menu.items);
    ASSERT_NE(toTab, nullptr);
    EXPECT_EQ(toTab->text, "control_item_move_tab");
    // An id is 256 plus the index of the tab, and the gap of the current tab is kept: Two would be
    // 257, so Three stays 258 and the number can be turned back into a tab index directly.
    EXPECT_EQ(Ids(toTab->submenu), (QList<int>{256, 258}));  // the current tab is not offered
    EXPECT_EQ(toTab->submenu[0].text, "One");
    EXPECT_EQ(toTab->submenu[1].text, "Three");
    const MenuItem* multilingual = FindItem(menu.items, kMultilingual);
    ASSERT_NE(multilingual, nullptr);
    EXPECT_EQ(multilingual->text, "multilingual_field");
    EXPECT_FALSE(multilingual->checked);
    EXPECT_EQ(FindItem(menu.items, kProperties)->text, "control_item_properties");
}

TEST_F(DesignMenuTest, OneTabHasNoMoveToTabAndNoTabDeletion)
{
    Open(Layout({{"a", "Only", 0, 40}}));
    const MenuRequest controlMenu = ControlMenu(QStringLiteral("a"), 0);
    EXPECT_EQ(Submenu(controlMenu.items), nullptr);
    EXPECT_EQ(Ids(controlMenu.items), (QList<int>{4, 5, 2, -1, 10, 6, -1, 1}));

    const MenuRequest tabMenu = TabMenu(0, 0);
    // The two menus number their commands separately. 1 is the properties item at the end of the
    // control menu and a tab command here, so the constants of one menu must not be used with the
    // other.
    EXPECT_EQ(Ids(tabMenu.items), (QList<int>{1, 2, -1, 4, 5, 6}));
    // clang-format off
    const struct { int id; const char* text; bool enabled; } expected[] = {
        {kTabMoveLeft, "tabcontrol_move_left", false}, {kTabMoveRight, "tabcontrol_move_right", false},
        {kTabAdd, "tabcontrol_add", true}, {kTabDelete, "tabcontrol_delete", false},
        {kTabRename, "tabcontrol_rename", true},
    };
    // clang-format on
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        const MenuItem* item = FindItem(tabMenu.items, e.id);
        // The pointer is used in the next two lines, so a missing item has to end the test here.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, QString::fromLatin1(e.text));
        EXPECT_EQ(item->enabled, e.enabled);
    }
}

TEST_F(DesignMenuTest, TheTabMenuGreysTheMovesAtTheEnds)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "Two", 0, 40}, {"c", "Three", 0, 40}}));
    // clang-format off
    const struct { int tab; bool left, right; } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        const MenuRequest menu = TabMenu(c.tab, 0);
        // Three tabs give both ends and a middle: tab 0 cannot go left, tab 2 cannot go right and
        // tab 1 can do both. Deleting stays enabled for all three, since it is greyed just when a
        // single tab is left.
        EXPECT_EQ(FindItem(menu.items, kTabMoveLeft)->enabled, c.left);
        EXPECT_EQ(FindItem(menu.items, kTabMoveRight)->enabled, c.right);
        EXPECT_TRUE(FindItem(menu.items, kTabDelete)->enabled);
        // The clicked tab became the selected and current one.
        EXPECT_EQ(view->tabStrip->GetCurSel(), c.tab);
        EXPECT_EQ(view->currentTab, c.tab);
    }
}

TEST_F(DesignMenuTest, OnlyTheNestedTemplateAddsItsOwnItem)
{
    XmlElement tmpl = Layout({{"a", "One", 0, 40}});
    // Type 14 is what brings the extra item 30 into the menu. The ordinary field a in the same
    // template serves as the comparison without it.
    XmlElement nested = ControlRecord({{"type", "14"}, {"code", "12"}, {"tab", "One"}, {"y", "50"}, {"height", "40"}});
    nested.SetName(QStringLiteral("1"));
    tmpl.AddChild(nested);
    Open(tmpl);
    EXPECT_EQ(FindItem(ControlMenu(QStringLiteral("a"), 0).items, 30), nullptr);
    const MenuRequest menu = ControlMenu(QStringLiteral("12"), 0);
    // Its item comes just before the properties.
    EXPECT_EQ(Ids(menu.items), (QList<int>{4, 5, 2, -1, 10, 6, -1, 30, 1}));
    // Chosen, it asks the owner to open the template; the view changes nothing.
    owner.Clear();
    // Taken after the menus above have been opened and closed, so the comparison below covers the
    // one command alone.
    const XmlElement before = Written();
    ControlMenu(QStringLiteral("12"), 30);
    EXPECT_EQ(owner.Count("EditContentTemplate"), 1);
    EXPECT_EQ(Written().ToString(), before.ToString());
    EXPECT_EQ(view->templateModified, 0);
}

TEST_F(DesignMenuTest, ChoosingNothingChangesNothing)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "One", 50, 40}, {"c", "Two", 0, 40}}));
    const XmlElement before = Written();
    ControlMenu(QStringLiteral("b"), 0);
    // Opening this menu selects tab 1 even though nothing is chosen. The equal text below
    // therefore also shows that the selected tab is not part of the written template.
    TabMenu(1, 0);
    // A disabled item cannot be chosen either.
    view->SelectTab(0);
    TabMenu(0, kTabMoveLeft);
    EXPECT_EQ(Written().ToString(), before.ToString());
    EXPECT_EQ(view->templateModified, 0);
}

TEST_F(DesignMenuTest, MultilingualFlipsTheFlagAloneAndShowsItTicked)
{
    Open(Layout({{"a", "One", 0, 40}}));
    // The pointer stays good through the whole test because the view is not opened again.
    CTControl* a = ControlOf(*view, QStringLiteral("a"));
    ControlMenu(QStringLiteral("a"), kMultilingual);
    EXPECT_EQ(a->multilanguage, 1);
    EXPECT_EQ(view->templateModified, 0);
    // The request was copied when the menu opened, so it shows the tick for the flag being 1. The
    // same choice then flips the flag back to 0, which the next line checks.
    EXPECT_TRUE(FindItem(ControlMenu(QStringLiteral("a"), kMultilingual).items, kMultilingual)->checked);
    EXPECT_EQ(a->multilanguage, 0);
    // Set by hand to show the other side: flipping the flag leaves an existing mark alone just as
    // it sets none. The third flip takes the flag back to 1, which is the value found in the
    // written record.
    view->templateModified = 1;
    ControlMenu(QStringLiteral("a"), kMultilingual);
    EXPECT_EQ(view->templateModified, 1);
    EXPECT_EQ(Written().ChildAt(0).Find(QStringLiteral("multilanguage"))->text, "1");
}

// ---------------------------------------------------------------- rows

TEST_F(DesignMenuTest, MovingUpAndDownExchangesWholeRows)
{
    // Row 0: a and b side by side; row 50: c; row 120: d (30 high) beside e
    // (50 high); on another tab f at 0.
    const auto tmpl = Layout({{"a", "One", 0, 40, 0},
                              {"b", "One", 0, 40, 50},
                              {"c", "One", 50, 60},
                              {"d", "One", 120, 30, 0},
                              {"e", "One", 120, 50, 50},
                              {"f", "Two", 0, 40}});
    // The letters hold the expected y of each control, starting from 0, 0, 50, 120, 120. In an
    // exchange the lower row takes the upper row's y, and the upper row goes down from there by a
    // height. For c down, d and e take 50 and c lands at 50 + 50 = 100.
    struct Case {
        const char* code;
        int id;
        int a, b, c, d, e;
    };
    // clang-format off
    const Case cases[] = {
        {"a", kMoveUp,   0,  0,  50, 120, 120},  // the top row stays
        {"b", kMoveUp,   0,  0,  50, 120, 120},
        {"c", kMoveUp,   60, 60, 0,  120, 120},  // the row above moves by c's height
        {"d", kMoveUp,   0,  0,  80, 50,  50},   // by d's 30, though e beside it is 50
        {"a", kMoveDown, 60, 60, 0,  120, 120},  // the row below comes up; a's row by its tallest
        {"c", kMoveDown, 0,  0,  100, 50, 50},   // the row below's tallest is e's 50
        {"e", kMoveDown, 0,  0,  50, 120, 120},  // the bottom row stays
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.id == kMoveUp ? " up" : " down"));
        // Opened anew for each case, because the expected places are counted from the untouched
        // layout.
        Open(tmpl);
        ControlMenu(QString::fromLatin1(c.code), c.id);
        EXPECT_EQ((std::vector<int>{Y("a"), Y("b"), Y("c"), Y("d"), Y("e")}),
                  (std::vector<int>{c.a, c.b, c.c, c.d, c.e}));
        // f shares y 0 with a and b but lies on the other tab, so a search for rows that ignored
        // the tab would move it.
        EXPECT_EQ(Y("f"), 0);
        // Set even when nothing moved.
        EXPECT_EQ(view->templateModified, 1);
    }
}

TEST_F(DesignMenuTest, ADeletedControlNeitherMovesNorCountsAsARow)
{
    Open(Layout({{"a", "One", 0, 40}, {"gone", "One", 50, 40}, {"c", "One", 100, 40}}));
    // Puts the control into the state that the delete command leaves, without the question: the
    // object stays in the view with created at 0.
    ControlOf(*view, QStringLiteral("gone"))->created = 0;
    ControlMenu(QStringLiteral("c"), kMoveUp);
    // With the deleted control passed over, the row above c is a's. c takes a's y 0, a goes down
    // by c's 40, and the deleted one keeps its 50.
    EXPECT_EQ(Y("c"), 0);
    EXPECT_EQ(Y("a"), 40);
    EXPECT_EQ(Y("gone"), 50);
}

TEST_F(DesignMenuTest, MovingToATabLandsBelowItsLowestControl)
{
    Open(Layout({{"a", "One", 30, 40, 25}, {"b", "Two", 0, 40}, {"c", "Two", 50, 70}, {"d", "Three", 0, 10}}));
    ControlOf(*view, QStringLiteral("d"))->created = 0;  // a deleted control leaves "Three" empty
    struct Case {
        int tab;
        const char* caption;
        int y;
    };
    // clang-format off
    const Case cases[] = {{1, "Two", 120}, {2, "Three", 0}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Open(Layout({{"a", "One", 30, 40, 25}, {"b", "Two", 0, 40}, {"c", "Two", 50, 70}, {"d", "Three", 0, 10}}));
        ControlOf(*view, QStringLiteral("d"))->created = 0;
        // The item's id is built from the index of the target tab. On Two the lowest bottom is c's
        // 50 + 70 = 120, which becomes a's new y. On Three the one control is deleted, so its
        // bottom of 10 does not count and a starts at 0.
        ControlMenu(QStringLiteral("a"), kFirstTabCommand + c.tab);
        const CTControl* a = ControlOf(*view, QStringLiteral("a"));
        EXPECT_EQ(a->tabId, c.tab);
        EXPECT_EQ(a->y, c.y);
        // The move replaces y and the tab and nothing else: the old y 30 is dropped, while x,
        // width and height are those from the record.
        EXPECT_EQ(a->x, 25);
        EXPECT_EQ(a->width, 50);
        EXPECT_EQ(a->height, 40);
        EXPECT_EQ(view->templateModified, 1);
        EXPECT_EQ(WrittenTabs()[QStringLiteral("a")], QString::fromLatin1(c.caption));
    }
}

TEST_F(DesignMenuTest, PropertiesPushTheControlsBelowByTheChangeOfHeight)
{
    const CContentView::KindFactory old =
        CContentView::SetKindFactory(CT_TREE, []() -> CTControl* { return new CTSized; });
    // a (40 high at 0) beside s (60 high at 0); below: b at 60 and c at 100;
    // on another tab d at 60.
    const auto tmpl = [] {
        XmlElement t = Layout({{"a", "One", 0, 40}, {"b", "One", 60, 30}, {"c", "One", 100, 30}, {"d", "Two", 60, 30}});
        // Added by hand since Layout writes one type for its whole list. Type 9 makes the
        // registered factory build this control as a CTSized, and the name 4 follows the four
        // records of the list.
        XmlElement s =
            ControlRecord({{"type", "9"}, {"code", "s"}, {"tab", "One"}, {"x", "50"}, {"y", "0"}, {"height", "60"}});
        s.SetName(QStringLiteral("4"));
        t.AddChild(s);
        return t;
    }();
    // b and c are the expected places, from 60 and 100 at the start. The shift is the new height
    // less the old 60: 100 gives +40, so b goes to 100 and c to 140, while 40 gives -20, so they
    // go to 40 and 80.
    struct Case {
        bool accept;
        int newHeight;
        int b, c;
        int modified;
    };
    // clang-format off
    const Case cases[] = {
        {true,  100, 100, 140, 1},  // taller: pushed down by 40
        {true,  40,  40,  80,  1},  // shorter: pulled up by 20
        {true,  60,  60,  100, 1},  // same height: nothing moves
        {false, 100, 60,  100, 0},  // cancelled
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newHeight);
        Open(tmpl);
        // Set before the menu opens, because EditProperties reads both when the properties command
        // runs.
        CTSized::accept = c.accept;
        CTSized::newHeight = c.newHeight;
        ControlMenu(QStringLiteral("s"), kProperties);
        EXPECT_EQ(Y("b"), c.b);
        EXPECT_EQ(Y("c"), c.c);
        EXPECT_EQ(Y("a"), 0);   // beside it, above its old bottom
        EXPECT_EQ(Y("d"), 60);  // another tab
        EXPECT_EQ(view->templateModified, c.modified);
    }
    // The factory table is shared by the views of the process. Without this, later tests with a
    // tree field would still get CTSized.
    CContentView::SetKindFactory(CT_TREE, old);
}

// The text field's dialog answered as its author would: one more line.
struct MoreLines : CPropertiesCEdit {
    // Changes the dialog's fields and reports OK without opening a window. lineChoice is raised
    // from the value it was preset with, so the result is one step more whatever the field had,
    // and lineCountChanged marks the choice as altered.
    int DoModal() override
    {
        ++lineChoice;
        lineCountChanged = 1;
        return IDOK;
    }
};

TEST_F(DesignMenuTest, MoreLinesInATextFieldPushTheFieldsBelowItDown)
{
    // The previous factory is kept and moved back in at the end, since the registration lasts
    // beyond this test.
    auto old = TPropertyDialogs::SetFactory<CPropertiesCEdit>([](QWidget*) { return std::make_unique<MoreLines>(); });
    Open(Layout({{"a", "One", 0, 40}, {"b", "One", 50, 40}, {"c", "Two", 50, 40}}));
    auto* a = static_cast<CTEdit*>(ControlOf(*view, QStringLiteral("a")));
    // The expected growth is worked out from the field itself rather than written as a number, so
    // the test does not depend on the height of one line.
    const int lines = a->LinesForHeight(a->height);
    const int added = a->HeightForLines(lines + 1) - 40;
    // Guards against an empty proof: with no growth, the checks below would pass even if nothing
    // had been pushed down.
    ASSERT_GT(added, 0);
    ControlMenu(QStringLiteral("a"), kProperties);
    EXPECT_EQ(a->height, 40 + added);
    EXPECT_EQ(Y("b"), 50 + added);
    // Stands at the same y as b but on the other tab, so it must not follow.
    EXPECT_EQ(Y("c"), 50);
    EXPECT_EQ(view->templateModified, 1);
    TPropertyDialogs::SetFactory<CPropertiesCEdit>(std::move(old));
}

// ---------------------------------------------------------------- deleting

TEST_F(DesignMenuTest, DeletingAsksFirstAndFreesTheCodeAtOnce)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "One", 50, 40}}));
    QStringList asked;
    const auto answer = [&](int button) {
        // The button is captured by value because it is a parameter of the outer lambda and ends
        // when that returns. The list lives in the test, so a reference to it is fine.
        return [&asked, button](ModalRequest& r) {
            asked << r.kind + u'|' + r.caption + u'|' + r.text;
            // The mask leaves just the choice of buttons in the style, so icon and default-button
            // flags can change without breaking the test.
            EXPECT_EQ(r.style & MB_TYPEMASK, unsigned(MB_OKCANCEL));
            return button;
        };
    };
    ControlMenu(QStringLiteral("b"), kDelete, answer(IDCANCEL));
    EXPECT_EQ(asked, QStringList{"message|control_item_delete|control_item_delete_confirm"});
    EXPECT_EQ(WrittenTabs().count(QStringLiteral("b")), 1u);
    EXPECT_EQ(view->templateModified, 0);

    ControlMenu(QStringLiteral("b"), kDelete, answer(IDOK));
    // Deleting leaves the object in the view: it can still be found, is hidden, and has created at
    // 0, which keeps it out of the written template. Code that walks the controls has to look at
    // that flag.
    CTControl* b = ControlOf(*view, QStringLiteral("b"));
    EXPECT_EQ(b->created, 0);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(WrittenTabs().count(QStringLiteral("b")), 0u);
    EXPECT_EQ(view->templateModified, 1);
    QString error;
    // The code is free although the object still exists, so a new control can take it. The check
    // on a shows that codes of live controls are still refused.
    EXPECT_TRUE(view->CheckControlCode(QStringLiteral("b"), error, -1));
    EXPECT_FALSE(view->CheckControlCode(QStringLiteral("a"), error, -1));
}

// ---------------------------------------------------------------- the script

TEST_F(DesignMenuTest, TheScriptDialogEditsTheOnChangeScriptAndKeepsTheOnSaveScript)
{
    XmlElement tmpl = Layout({{"plain", "One", 0, 40}});
    // The second list adds the script elements to the record. The on-save text holds angle
    // brackets, an ampersand, quotes and a final newline, so escaping twice or trimming would
    // show.
    XmlElement scripted = ControlRecord({{"type", "1"}, {"code", "s"}, {"tab", "One"}, {"y", "50"}, {"height", "40"}},
                                        {{"script_onchange", "old"}, {"script_onsave", "<#keep#> & \"this\"\n"}});
    scripted.SetName(QStringLiteral("1"));
    tmpl.AddChild(scripted);
    Open(tmpl);

    // Cancelled on a control without scripts: the reading added both, empty.
    QString shown;
    ControlMenu(QStringLiteral("plain"), kScript, [&](ModalRequest& r) {
        EXPECT_EQ(r.kind, "IDD_VELLAMOR_P_SCRIPTS");
        // Read through the property by name, so the control need not be cast to its class. It
        // happens before the button is pressed, while the dialog and its controls certainly exist.
        shown = ModalSeam::Control(r.dialog, CPropertiesScripts::kScriptId)->property("plainText").toString();
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    const CTControl* plain = ControlOf(*view, QStringLiteral("plain"));
    ASSERT_TRUE(plain->extra.HasChild(QStringLiteral("script_onchange")));
    ASSERT_TRUE(plain->extra.HasChild(QStringLiteral("script_onsave")));
    EXPECT_EQ(plain->extra.Find(QStringLiteral("script_onchange"))->text, "");
    EXPECT_EQ(plain->extra.Find(QStringLiteral("script_onsave"))->text, "");
    // The two empty elements added by reading do not count as a change of the template.
    EXPECT_EQ(view->templateModified, 0);

    // Confirmed: the typed text goes in, the on-save text stays as it was.
    ControlMenu(QStringLiteral("s"), kScript, ModalSeam::Pressing(IDOK, [&](QDialog* d) {
                    shown = ModalSeam::Control(d, CPropertiesScripts::kScriptId)->property("plainText").toString();
                    ModalSeam::SetControlText(d, CPropertiesScripts::kScriptId, QStringLiteral("<#a#>\nnew"));
                }));
    // The text was read before the new one was typed, so this is what the dialog was opened with.
    EXPECT_EQ(shown, "old");
    const CTControl* s = ControlOf(*view, QStringLiteral("s"));
    EXPECT_EQ(s->extra.Find(QStringLiteral("script_onchange"))->text, "<#a#>\nnew");
    EXPECT_EQ(s->extra.Find(QStringLiteral("script_onsave"))->text, "<#keep#> & \"this\"\n");
    EXPECT_EQ(view->templateModified, 1);
}

TEST_F(DesignMenuTest, TheScriptDialogGrowsItsTextAndKeepsItsButtonsInTheCorner)
{
    CPropertiesScripts dialog;
    // The responder runs while DoModal is waiting for its answer, which is the time when the
    // dialog's controls exist and can be measured.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        QWidget* text = ModalSeam::Control(r.dialog, CPropertiesScripts::kScriptId);
        QWidget* label = ModalSeam::Control(r.dialog, CPropertiesScripts::kLabelId);
        QWidget* ok = ModalSeam::Control(r.dialog, IDOK);
        // The starting places are taken before the resize, so the expectations are differences and
        // do not depend on the size of the template or the font.
        const QRect t0 = text->geometry(), l0 = label->geometry(), o0 = ok->geometry();
        // A hidden window gets its size change only when shown.
        r.dialog->show();
        r.dialog->resize(r.dialog->size() + QSize(100, 60));
        // For 100 more in width and 60 more in height the text takes up both, the label gets wider
        // alone, and the button keeps its size and moves with the corner.
        EXPECT_EQ(text->geometry(), t0.adjusted(0, 0, 100, 60));
        EXPECT_EQ(label->geometry(), l0.adjusted(0, 0, 100, 0));
        EXPECT_EQ(ok->geometry(), o0.translated(100, 60));
        return int(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// ---------------------------------------------------------------- tabs

TEST_F(DesignMenuTest, MovingTabsKeepsEveryCaptionByteForByte)
{
    // 64 characters, most of them outside Latin-1, to show a caption that is long as well as one
    // that could suffer from a wrong encoding. The other special caption ends in dots of its own,
    // as if it had already been shortened.
    const QString longCaption = QString(60, u'ж') + QStringLiteral(" end");
    const QString dots = QStringLiteral("Looks cut...");
    XmlElement tmpl = Layout({{"a", "One", 0, 40}, {"b", "x", 0, 40}, {"c", "x", 50, 40}, {"d", "Last", 0, 40}});
    // Set after the fact on both b and c, with the same text, so that they land on one shared tab.
    // The "x" in the layout is just a place holder for it.
    tmpl.ChildAt(1).Set(QStringLiteral("tab"), longCaption);
    tmpl.ChildAt(2).Set(QStringLiteral("tab"), longCaption);
    tmpl.ChildAt(3).Set(QStringLiteral("tab"), dots);
    Open(tmpl);
    const std::map<QString, QString> before = WrittenTabs();

    // clang-format off
    const struct { int tab; int id; int selected; } moves[] = {
        {1, kTabMoveLeft, 0}, {0, kTabMoveRight, 1}, {2, kTabMoveLeft, 1}, {1, kTabMoveLeft, 0}, {0, kTabMoveRight, 1},
    };
    // clang-format on
    for (const auto& m : moves) {
        SCOPED_TRACE(m.tab);
        // Numbering the tabs One, long and dots as 1, 2, 3, the order goes 2 1 3, then 1 2 3, 1 3
        // 2, 3 1 2 and finally 1 3 2. The moved tab stays selected, and its new index is the one
        // the next step counts with.
        TabMenu(m.tab, m.id);
        EXPECT_EQ(view->tabStrip->GetCurSel(), m.selected);
        EXPECT_EQ(view->currentTab, m.selected);
    }
    // Every control is written with the caption it came with.
    EXPECT_EQ(WrittenTabs(), before);
    // The strip order changed: the long caption went to the end.
    EXPECT_EQ(view->tabCaptions, (QStringList{QStringLiteral("One"), dots, longCaption}));
    EXPECT_EQ(view->templateModified, 1);
    // The strip shows them shaped, as it shows any caption.
    TCITEM item;
    // Two forms of a caption exist side by side: tabCaptions has the full text that is written to
    // the template, and the strip has the shaped one. Text read back from the strip must not be
    // used for writing.
    view->tabStrip->Tabs()->GetItem(2, &item);
    EXPECT_EQ(item.text, XTabCtrl::ShapeCaption(longCaption));
}

TEST_F(DesignMenuTest, AddingAndRenamingTakeTheTypedName)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "Two", 0, 40}}));
    QString preset;
    const auto typing = [&](const QString& name, int button) {
        // The name and the button are copied into the responder, since they are parameters that
        // end with the outer call. preset is shared, and so holds the text from the latest dialog.
        return [&preset, name, button](ModalRequest& r) {
            EXPECT_EQ(r.kind, "IDD_VELLAMOR_TAB_NAME");
            auto* edit = qobject_cast<QLineEdit*>(ModalSeam::Control(r.dialog, CDialogTabName::kNameId));
            // Read before setText replaces it, otherwise the test would see its own text.
            preset = edit->text();
            EXPECT_EQ(edit->selectedText(), preset);  // the whole preset is selected
            edit->setText(name);
            return ModalSeam::PressButton(r.dialog, button);
        };
    };
    TabMenu(0, kTabAdd, typing(QStringLiteral("Ignored"), IDCANCEL));
    EXPECT_EQ(view->tabCaptions.size(), 2);
    EXPECT_EQ(view->templateModified, 0);

    TabMenu(0, kTabAdd, typing(QStringLiteral("  Extra  tab "), IDOK));
    EXPECT_EQ(preset, "tabcontrol_new");
    // The list keeps the name exactly as typed, spaces included, and the new tab goes to the end
    // although tab 0 was clicked.
    EXPECT_EQ(view->tabCaptions, (QStringList{"One", "Two", "  Extra  tab "}));
    EXPECT_EQ(view->tabStrip->GetCurSel(), 2);
    EXPECT_EQ(view->currentTab, 2);
    EXPECT_EQ(view->templateModified, 1);

    // A control moved there is written under the trimmed caption.
    view->SelectTab(0);
    ControlMenu(QStringLiteral("a"), kFirstTabCommand + 2);
    // Writing trims the ends alone: the two spaces inside the name stay.
    EXPECT_EQ(WrittenTabs()[QStringLiteral("a")], "Extra  tab");

    // Cleared so that the cancelled rename can be seen to leave it at 0. The add above had set it
    // to 1.
    view->templateModified = 0;
    TabMenu(1, kTabRename, typing(QStringLiteral("Nope"), IDCANCEL));
    EXPECT_EQ(view->templateModified, 0);
    TabMenu(1, kTabRename, typing(QString(70, u'q'), IDOK));
    EXPECT_EQ(preset, "Two");  // the caption itself, not the strip's shaped text
    EXPECT_EQ(WrittenTabs()[QStringLiteral("b")], QString(70, u'q'));
    EXPECT_EQ(view->templateModified, 1);
    // An empty caption is taken too.
    TabMenu(0, kTabRename, typing(QString(), IDOK));
    EXPECT_EQ(view->tabCaptions.at(0), "");
}

TEST_F(DesignMenuTest, DeletingATabKeepsEveryControlOnAnExistingTab)
{
    const auto tmpl = Layout({{"a1", "Left", 0, 40},
                              {"a2", "Left", 50, 70},
                              {"m1", "Middle", 10, 40, 0},
                              {"m2", "Middle", 10, 40, 50},
                              {"m3", "Middle", 60, 20},
                              {"r1", "Right", 0, 40}});
    struct Case {
        int tab;
        const char* moved;  // where the deleted tab's controls went
        int selected;
        // Read just for the case that deletes Middle. The case that deletes Left checks a1 and a2
        // with numbers of its own further down.
        int m1, m3;  // their new places
        QStringList captions;
    };
    // The moved controls shift together so that the topmost lands at the lowest bottom of the
    // receiving tab. For Middle going to Left that is 50 + 70 = 120: m1 goes from 10 to 120, a
    // shift of 110, and m3 from 60 to 170.
    const Case cases[] = {
        {1, "Left", 0, 120, 170, {"Left", "Right"}},     // below a2's bottom 120, m3 still 50 below m1
        {0, "Middle", 0, 80, 130, {"Middle", "Right"}},  // the first: to its right, below m3's 80
        {2, "Middle", 1, 10, 60, {"Left", "Middle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Open(tmpl);
        // No responder is passed, and the default one cancels dialogs. The tab being gone
        // afterwards shows that its deletion does not wait for a confirmation, unlike the deletion
        // of a control.
        TabMenu(c.tab, kTabDelete);
        EXPECT_EQ(view->tabCaptions, c.captions);
        EXPECT_EQ(view->tabStrip->GetItemCount(), 2);
        EXPECT_EQ(view->tabStrip->GetCurSel(), c.selected);
        EXPECT_EQ(view->currentTab, c.selected);
        EXPECT_EQ(view->templateModified, 1);
        const std::map<QString, QString> written = WrittenTabs();
        // Six codes went in, so none may be lost with the tab.
        EXPECT_EQ(written.size(), 6u);
        for (const auto& [code, caption] : written) {
            SCOPED_TRACE(code.toStdString());
            EXPECT_TRUE(c.captions.contains(caption));
            const CTControl* control = ControlOf(*view, code);
            EXPECT_GE(control->tabId, 0);
            EXPECT_LT(control->tabId, 2);
            // Ties the two records of a control's tab together: the index must name the same
            // caption in the new, shorter list. After deleting Middle, r1 has to go from index 2
            // to 1 although it did not move itself.
            EXPECT_EQ(c.captions.at(control->tabId), caption);
        }
        const QString deleted = QStringList{"Left", "Middle", "Right"}.at(c.tab);
        if (deleted == "Middle") {
            EXPECT_EQ(written.at(QStringLiteral("m1")), QString::fromLatin1(c.moved));
            EXPECT_EQ(Y("m1"), c.m1);
            EXPECT_EQ(Y("m2"), c.m1);  // still beside m1
            EXPECT_EQ(Y("m3"), c.m3);
        }
        if (deleted == "Left") {
            EXPECT_EQ(written.at(QStringLiteral("a1")), QString::fromLatin1(c.moved));
            // Left's controls go below m3, whose bottom is 60 + 20 = 80. The topmost is at 0, so
            // both shift by 80: a1 to 80 and a2 from 50 to 130.
            EXPECT_EQ(Y("a1"), 80);
            EXPECT_EQ(Y("a2"), 130);
        }
        // The shown controls are those of the selected tab.
        for (const CTControl* control : view->controls)
            EXPECT_EQ(control->isVisibleTo(view.get()), control->tabId == c.selected);
    }
}

TEST(DesignMenuRules, RemovingTheOnlyTabOrNoTabChangesNothing)
{
    CTSized a, b;
    // Controls with created at 0 are passed over as deleted. Left so, they would stay unchanged
    // for the wrong reason and the test would prove nothing.
    a.created = b.created = 1;
    a.SetTabId(0);
    b.SetTabId(1);
    a.y = b.y = 7;
    const Controls controls{&a, &b};
    // clang-format off
    const struct { int removed, count; } cases[] = {{0, 1}, {-1, 2}, {2, 2}, {5, 2}};
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        // -1 reports that nothing was removed. The cases are the only tab, an index below the
        // range, the first index past the end and one well beyond it.
        EXPECT_EQ(DesignMenus::RemoveTab(controls, c.removed, c.count), -1);
        EXPECT_EQ(a.tabId, 0);
        EXPECT_EQ(b.tabId, 1);
        EXPECT_EQ(a.y + b.y, 14);
    }
}

TEST_F(DesignMenuTest, ARightClickOnTheStripOpensTheTabMenuOnlyInDesignMode)
{
    for (int design : {1, 0}) {
        SCOPED_TRACE(design);
        Open(Layout({{"a", "One", 0, 40}, {"b", "Two", 0, 40}}), design);
        // The clicks below go through the real event path of the strip, so the view has to be
        // shown, unlike in the tests that call the menus directly.
        view->show();
        QWidget* strip = view->tabStrip->GetSafeHwnd();
        const QPoint at = view->tabStrip->GetItemRect(1).center();
        int menus = 0;
        MenuSeam::SetResponder([&](const MenuRequest&) {
            ++menus;
            return 0;
        });
        // The cursor is put where the click goes, so the code meets the same point whether it
        // reads the event or the cursor.
        QCursor::setPos(strip->mapToGlobal(at));
        QTest::mouseClick(strip, Qt::RightButton, {}, at);
        // Outside any tab: no menu.
        QCursor::setPos(strip->mapToGlobal(QPoint(strip->width() - 2, 2)));
        QTest::mouseClick(strip, Qt::RightButton, {}, QPoint(strip->width() - 2, 2));
        MenuSeam::SetResponder({});
        // design doubles as the expected count: in design mode the click on the tab gives one menu
        // and the click beside the tabs none, and when filling in neither gives one.
        EXPECT_EQ(menus, design);
        // The right click selects the tab as part of opening the menu, so without design mode the
        // first tab stays current.
        EXPECT_EQ(view->currentTab, design ? 1 : 0);
        // The entry of the design mouse handling takes only the strip and controls.
        EXPECT_EQ(view->Menus().ShowDesignMenu(view->caption, QPoint(1, 1)), false);
    }
}

// The design menus by keys, as an author without a mouse opens them: Shift+F10
// or the Menu key on a control's focused field opens that control's menu,
// whose "properties" opens its property dialog as the right click's does; on
// the tab strip they open the tab menu of the current tab.
TEST_F(DesignMenuTest, TheContextMenuKeysOpenTheDesignMenusAsARightClickDoes)
{
    Open(Layout({{"a", "One", 0, 40}, {"b", "One", 80, 40}, {"c", "Two", 0, 40}}));
    view->show();
    view->activateWindow();
    // Key presses and focus changes need an active window, and activation can come some time after
    // the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The text field's property dialog, counted and cancelled.
    static int opened = 0;
    // A local class cannot use the ordinary local variables of its function, so the counter it
    // raises is static. It therefore keeps its value between uses and is reset before each count.
    struct Counted : CPropertiesCEdit {
        int DoModal() override
        {
            ++opened;
            return IDCANCEL;
        }
    };
    auto old = TPropertyDialogs::SetFactory<CPropertiesCEdit>([](QWidget*) { return std::make_unique<Counted>(); });
    // What a right click's menu shows, and its "properties".
    opened = 0;
    // The reference for the keyboard cases: the items of the menu as opened by position, and one
    // opened dialog. Counted answers without reaching the modal seam, so the strict default
    // responder stays quiet.
    const MenuRequest mouseMenu = ControlMenu(QStringLiteral("b"), kProperties);
    ASSERT_EQ(opened, 1);
    const auto field = [this](const char* code) -> QWidget* {
        return static_cast<CTEdit*>(ControlOf(*view, QString::fromLatin1(code)))->Edit()->Editor();
    };
    struct Case {
        const char* name;
        // A function rather than a pointer, so the widget is looked up when the case runs, after
        // the edit mode has been set.
        std::function<QWidget*()> focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        int design;
        const char* menu;  // "control", "tab" or "" for none
    };
    // clang-format off
    const Case cases[] = {
        {"the Menu key on a field",    [&] { return field("b"); }, Qt::Key_Menu, Qt::NoModifier,    1, "control"},
        {"Shift+F10 on a field",       [&] { return field("b"); }, Qt::Key_F10,  Qt::ShiftModifier, 1, "control"},
        {"the Menu key on the strip",  [&] { return view->tabStrip->GetSafeHwnd(); }, Qt::Key_Menu, Qt::NoModifier, 1, "tab"},
        {"F10 alone",                  [&] { return field("b"); }, Qt::Key_F10,  Qt::NoModifier,    1, ""},
        {"Ctrl+F10",                   [&] { return field("b"); }, Qt::Key_F10,  Qt::ControlModifier, 1, ""},
        {"the Menu key filling in",    [&] { return field("b"); }, Qt::Key_Menu, Qt::NoModifier,    0, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetEditMode(c.design);
        QWidget* w = c.focus();
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }));
        QList<MenuRequest> menus;
        opened = 0;
        MenuSeam::SetResponder([&](const MenuRequest& r) {
            menus << r;
            // A control menu is answered with its properties item, to see the dialog open.
            // Elsewhere nothing is chosen.
            return std::string(c.menu) == "control" ? kProperties : 0;
        });
        ModalSeam::SetResponder([](ModalRequest& r) {
            ADD_FAILURE() << "unexpected dialog " << r.kind.toStdString();
            return int(IDCANCEL);
        });
        QTest::keyClick(w, Qt::Key(c.key), c.modifiers);
        if (*c.menu) {
            // The platform's own keyboard menu of that press opens nothing more.
            QContextMenuEvent platform(QContextMenuEvent::Keyboard, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            // A platform may follow the key press with a context menu event of its own. It is sent
            // by hand here so that the check for exactly one menu below also covers that second
            // event.
            QApplication::sendEvent(w, &platform);
        }
        MenuSeam::SetResponder({});
        ModalSeam::SetResponder({});
        if (std::string(c.menu).empty()) {
            EXPECT_TRUE(menus.isEmpty());
            continue;
        }
        ASSERT_EQ(menus.size(), 1);
        if (std::string(c.menu) == "control") {
            // The same items in the same order as in the reference menu, compared by id.
            EXPECT_EQ(Ids(menus[0].items), Ids(mouseMenu.items));
            EXPECT_EQ(opened, 1);
        } else {
            EXPECT_NE(FindItem(menus[0].items, kTabRename), nullptr);
            EXPECT_EQ(opened, 0);
        }
    }
    TPropertyDialogs::SetFactory<CPropertiesCEdit>(std::move(old));
}

// ---------------------------------------------------------------- edit commands

class EditCommandTest : public DesignMenuTest {
protected:
    void SetUp() override
    {
        DesignMenuTest::SetUp();
        // Single-line fields.
        Open(Layout({{"a", "One", 0, 30}, {"b", "One", 50, 30}}), 0);
        view->show();
        view->activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    QLineEdit* EditOf(const char* code)
    {
        auto* edit = static_cast<CTEdit*>(ControlOf(*view, QString::fromLatin1(code)));
        return edit->Edit()->LineEdit();
    }
    // Asks in the fixed order copy, cut, paste, undo, redo, which is how the lists in the test are
    // to be read. The answers are numbers and not bool, because a third value tells of an id that
    // is no edit command.
    std::vector<int> States()
    {
        std::vector<int> states;
        for (int id : {CContentView::kEditCopy, CContentView::kEditCut, CContentView::kEditPaste,
                       CContentView::kEditUndo, CContentView::kEditRedo})
            states.push_back(view->EditCommandEnabled(id));
        return states;
    }
};

TEST_F(EditCommandTest, EnablingFollowsTheFocusedField)
{
    QLineEdit* a = EditOf("a");
    ASSERT_NE(a, nullptr);
    a->setText(QStringLiteral("hello"));
    a->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), a);
    //                                   copy cut paste undo redo
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 1, 1, 1}));
    // Copy and cut need selected text, so selecting two letters turns both on. Undo and redo are
    // reported as enabled throughout this test.
    a->setSelection(0, 2);
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 1, 1}));
    a->setReadOnly(true);
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 0, 1, 1}));
    // -1 keeps "not an edit command" apart from 0, which means a known command that is off at the
    // moment.
    EXPECT_EQ(view->EditCommandEnabled(57600), -1);

    // The page of an HTML field: paste only with text on the clipboard.
    auto* page = new QWebEngineView(ControlOf(*view, QStringLiteral("b")));
    page->show();
    page->setFocus();
    // Asked of the application and not assumed to be the page, because a web view hands its focus
    // to an inner widget. The recognition has to work for that one.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(ContentEditing::IsBrowserWindow(focus));
    // Emptied first, since the clipboard is shared and may still hold text from another test.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 0, 1, 1}));
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 1, 1}));

    // Anything else, or no focus in the view: copy, cut and paste are off.
    view->caption->setFocusPolicy(Qt::StrongFocus);
    view->caption->setFocus();
    EXPECT_FALSE(ContentEditing::IsBrowserWindow(view->caption));
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 1, 1}));
    // Deleting a child by hand takes it off its parent, so the control will not delete it a second
    // time.
    delete page;
}

TEST_F(EditCommandTest, TheCommandsWorkOnTheFocusedEditAndUndoSetsModified)
{
    QLineEdit* a = EditOf("a");
    a->setFocus();
    // Typed as keys and not set with setText, which would clear the line's undo history.
    QTest::keyClicks(a, QStringLiteral("abc"));
    a->setSelection(0, 2);
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(view->OnEditCommand(CContentView::kEditCut));
    EXPECT_EQ(a->text(), "c");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ab");
    // Behind the remaining letter, so that pasting "ab" gives "cab".
    a->setCursorPosition(1);
    EXPECT_TRUE(view->OnEditCommand(CContentView::kEditPaste));
    EXPECT_EQ(a->text(), "cab");

    // Cut and paste have changed the field but left this mark alone. The undo below takes back the
    // whole paste in one step and does set it.
    EXPECT_EQ(view->templateModified, 0);
    EXPECT_TRUE(view->OnEditCommand(CContentView::kEditUndo));
    EXPECT_EQ(a->text(), "c");
    EXPECT_EQ(view->templateModified, 1);
    EXPECT_FALSE(view->OnEditCommand(57600));

    // Through the frame's host routing as the window's menu reaches it.
    QAction action;
    CContentFrame frame;
    bool handled = false;
    // Called by name as the host does, so the method's name and its parameter types int and
    // QAction* are part of the contract. The outer result tells whether the call was found, and
    // handled is the method's own answer.
    ASSERT_TRUE(QMetaObject::invokeMethod(&frame, "OnUpdateCommand", Q_RETURN_ARG(bool, handled),
                                          Q_ARG(int, CContentView::kEditRedo), Q_ARG(QAction*, &action)));
    EXPECT_TRUE(handled);
    ASSERT_TRUE(QMetaObject::invokeMethod(&frame, "OnUpdateCommand", Q_RETURN_ARG(bool, handled), Q_ARG(int, 57600),
                                          Q_ARG(QAction*, &action)));
    // handled was true from the call before, so false here must have come from this call.
    EXPECT_FALSE(handled);
}

// ---------------------------------------------------------------- keys and focus

class EditorKeysTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        system.handle = HostBus::BusRegister(u"System", &system);
        frame = std::make_unique<CContentFrame>();
        frame->resize(800, 600);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // In the list out of reading order; b beside a; z on another tab.
        ASSERT_EQ(
            Load(*frame->view,
                 Layout({{"c", "One", 100, 40}, {"b", "One", 0, 40, 50}, {"a", "One", 0, 40, 0}, {"z", "Two", 0, 40}})),
            1);
    }
    void TearDown() override
    {
        // The frame with its view goes first, while the fixture it reports to is still there.
        frame.reset();
        EditorTest::TearDown();
    }
    // Names the control that has the focus or contains the focused widget, and gives "-" when
    // there is none. The index is tested before it is turned into the unsigned type, where -1
    // would become a huge position.
    QString Focused() const
    {
        const int i = frame->view->Editing().GetFocusedControlIndex();
        return i < 0 ? QStringLiteral("-") : frame->view->controls[size_t(i)]->code;
    }
    // The focused field's code, or the focused button's text key.
    QString FocusedName() const
    {
        const std::pair<int, const char*> buttons[] = {{CContentView::kSave, "save"},
                                                       {CContentView::kSaveAndClose, "save_and_close"},
                                                       {CContentView::kSavePublishAndClose, "save_publish_and_close"},
                                                       {CContentView::kClose, "close"}};
        // The first test is needed as well as the comparison: a button that does not exist would
        // be null and match when no widget has the focus.
        for (const auto& [id, name] : buttons)
            if (frame->view->Button(id) && frame->view->Button(id) == QApplication::focusWidget())
                return QString::fromLatin1(name);
        return Focused();
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sent to whatever has the focus at that moment, so a series of presses follows the focus
        // from field to field as typing does.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    struct System : SystemStub {
        BusHandle handle = 0;
    } system;
    std::unique_ptr<CContentFrame> frame;
};

TEST_F(EditorKeysTest, TabWalksTheTabsFieldsInReadingOrderThenTheButtonsAndWraps)
{
    // The controls were loaded as c, b, a, z. The walk a, b, c therefore has to come from their
    // places, by y and then by x, and z is left out because its tab is not the current one.
    ControlOf(*frame->view, QStringLiteral("a"))->setFocus();
    ASSERT_EQ(Focused(), "a");
    // clang-format off
    const struct { int key; Qt::KeyboardModifiers mods; const char* focused; } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, "b"},
        {Qt::Key_Tab, Qt::NoModifier, "c"},
        // The buttons after the last field, as they stand from left to right.
        {Qt::Key_Tab, Qt::NoModifier, "save_publish_and_close"},
        {Qt::Key_Tab, Qt::NoModifier, "save_and_close"},
        {Qt::Key_Tab, Qt::NoModifier, "save"},
        {Qt::Key_Tab, Qt::NoModifier, "close"},
        {Qt::Key_Tab, Qt::NoModifier, "a"},          // wraps to the start
        {Qt::Key_Backtab, Qt::ShiftModifier, "close"},  // and back round
        {Qt::Key_Backtab, Qt::ShiftModifier, "save"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "save_and_close"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "save_publish_and_close"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "c"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "b"},
    };
    // clang-format on
    for (const auto& s : steps) {
        SCOPED_TRACE(s.focused);
        Press(s.key, s.mods);
        EXPECT_EQ(FocusedName(), s.focused);
    }

    // Each button stands left of the one Tab goes to next.
    for (const int id : {CContentView::kSavePublishAndClose, CContentView::kSaveAndClose, CContentView::kSave}) {
        frame->view->Button(id)->setFocus();
        // Compared in global coordinates, since the two positions may be given relative to
        // different parents.
        const int left = frame->view->Button(id)->mapToGlobal(QPoint()).x();
        Press(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_GT(QApplication::focusWidget()->mapToGlobal(QPoint()).x(), left) << FocusedName().toStdString();
    }

    // A hidden button is passed by (a page of its own buttons hides them all: the fields wrap).
    frame->view->Button(CContentView::kSave)->hide();
    // With save hidden, Tab from its left neighbour has to land on the next visible button.
    frame->view->Button(CContentView::kSaveAndClose)->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "close");
    for (const int id : {CContentView::kSavePublishAndClose, CContentView::kSaveAndClose, CContentView::kClose})
        frame->view->Button(id)->hide();
    // All four buttons are hidden by now, save from the step above and the others in the loop, so
    // the last field leads straight back to the first.
    ControlOf(*frame->view, QStringLiteral("c"))->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "a");

    // Ctrl+Tab is left to the normal handling.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // 0 means that the view did not take the key and leaves it to others. It is called directly
    // here, so the answer is seen without a change of focus getting in between.
    EXPECT_EQ(frame->view->TranslateKey(&ctrlTab), 0);
    // In design mode Tab is not the view's either.
    frame->view->SetEditMode(1);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(frame->view->TranslateKey(&tab), 0);
}

TEST_F(EditorKeysTest, CtrlSSavesAndTheEditorStaysOpen)
{
    CTControl* a = ControlOf(*frame->view, QStringLiteral("a"));
    a->setFocus();
    a->SetModified(1);
    // 0 lets the key pass on to the view. With 1 the owner would have used it up and there would
    // be no save.
    owner.acceleratorAnswer = 0;
    owner.Clear();
    // From a field and from a button alike; with Shift or Alt it is no save.
    const struct {
        QWidget* from;
        Qt::KeyboardModifiers mods;
        int saves;
    } cases[] = {
        {a, Qt::ControlModifier, 1},
        {frame->view->Button(CContentView::kClose), Qt::ControlModifier, 1},
        {a, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {a, Qt::ControlModifier | Qt::AltModifier, 0},
    };
    for (const auto& c : cases) {
        owner.Clear();
        c.from->setFocus();
        // Marked again in each round, so that a save in the round before cannot influence this
        // one.
        a->SetModified(1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, c.mods);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(owner.Count("VellamorSaveDocument"), c.saves);
        // Saving by key must not go on to close the editor, which would be seen as this command.
        EXPECT_EQ(owner.Count("VellamorExit"), 0);
    }
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(EditorKeysTest, TabReachesTheFieldInsideAControlThatDoesNotTakeTheFocusItself)
{
    // A kind whose window takes no focus and does not hand it on: its field does.
    const CContentView::KindFactory old =
        CContentView::SetKindFactory(CT_TREE, []() -> CTControl* { return new CTSized; });
    XmlElement tmpl = Layout({{"t", "One", 0, 40}});
    XmlElement tree = ControlRecord({{"type", "9"}, {"code", "s"}, {"tab", "One"}, {"y", "50"}, {"height", "120"}});
    tree.SetName(QStringLiteral("1"));
    tmpl.AddChild(tree);
    // A second load into the same view replaces the fields from SetUp, so just t and s take part
    // in the walk.
    ASSERT_EQ(Load(*frame->view, tmpl), 1);
    // The controls have been built by now, so the factory can be put back at once and does not
    // reach other tests if something below fails.
    CContentView::SetKindFactory(CT_TREE, old);
    CTControl* s = ControlOf(*frame->view, QStringLiteral("s"));
    // Confirms the situation that the test is about. If the control took the focus by Tab itself,
    // the inner field would prove nothing.
    ASSERT_FALSE(s->focusPolicy() & Qt::TabFocus);
    auto* field = new QLineEdit(s);
    field->show();
    ControlOf(*frame->view, QStringLiteral("t"))->setFocus();
    ASSERT_EQ(Focused(), "t");
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The focus is in a child that knows nothing of the view, and still it is counted as the
    // control s that contains it.
    EXPECT_EQ(Focused(), "s");
}

TEST_F(EditorKeysTest, TheOwnerSeesEveryKeyFirstAndCtrlPPublishes)
{
    CTControl* a = ControlOf(*frame->view, QStringLiteral("a"));
    a->setFocus();
    a->SetModified(1);
    // One press each, without the separate presses of the modifier keys.
    const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // keyClick would send more than a single press, and the owner's list is compared as a
        // whole below.
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    // An owner that ran a shortcut of its own takes the key.
    owner.acceleratorAnswer = 1;
    owner.Clear();
    key(Qt::Key_Tab);
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Focused(), "a");
    // One question for each press and nothing after it: no move of the focus, no save and no
    // publishing.
    EXPECT_EQ(owner.commands, (std::vector<QString>{"TranslateAccelerators", "TranslateAccelerators"}));

    owner.acceleratorAnswer = 0;
    owner.Clear();
    key(Qt::Key_P, Qt::ControlModifier);
    const auto save = std::find(owner.commands.begin(), owner.commands.end(), "VellamorSaveDocument");
    const auto publish = std::find(owner.commands.begin(), owner.commands.end(), "VellamorPublishDocument");
    ASSERT_NE(save, owner.commands.end());
    ASSERT_NE(publish, owner.commands.end());
    // The order in the list is the order of sending. Publishing must come after the save, so that
    // what is published includes the unsaved change made above.
    EXPECT_LT(save, publish);
    // values runs parallel to commands, so the position of the command found is also the index of
    // its value.
    EXPECT_EQ(owner.values[size_t(publish - owner.commands.begin())], 1);  // now, without closing
    EXPECT_EQ(owner.Count("VellamorExit"), 0);
}

TEST_F(EditorKeysTest, TheFocusGoesOnToTheFocusControlAndAnnouncesTheModesHelpPage)
{
    CContentView* view = frame->view;
    struct Case {
        int design;
        const char* focusControl;  // "z" lies on another tab
        const char* focused;
        const char* page;
    };
    // clang-format off
    const Case cases[] = {
        {0, "c", "c", "/doc/users/vellamor/htmlcontrol/edit/index.htm"},
        {1, "b", "b", "/doc/users/vellamor/create/index.htm"},
        {0, "z", "-", "/doc/users/vellamor/htmlcontrol/edit/index.htm"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusControl);
        view->SetEditMode(c.design);
        // The view is told which control to hand the focus to by index. For z that control is on a
        // tab not shown, so it cannot take the focus and no control is reported.
        view->currentControl = ControlOf(*view, QString::fromLatin1(c.focusControl))->index;
        view->setFocus();
        // Drops what the first setFocus announced, so the last page read below comes from the
        // second one.
        system.pages.clear();
        // Needed where the focus stayed on the view itself, as it can for z: setting the focus on
        // a widget that already has it sends no event, and no page would be announced.
        view->clearFocus();
        view->setFocus();
        EXPECT_EQ(Focused(), c.focused);
        ASSERT_FALSE(system.pages.isEmpty());
        EXPECT_EQ(system.pages.last(), c.page);
    }
}

}  // namespace
