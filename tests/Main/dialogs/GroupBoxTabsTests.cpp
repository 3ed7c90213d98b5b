// Group boxes laid side by side on one page become tabs: which windows land
// in which tab and where, what a tab shows, and dropping rows from the first
// tab.
#include "Main/dialogs/GroupBoxTabs.h"
#include "xcontrols/XTabWindow.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// A tab control holding a page with the given children (id, rectangle in
// pixels; ids from 100 up are group boxes), all made in that order.
class Page {
public:
    explicit Page(const std::vector<std::pair<int, QRect>>& children)
    {
        tabs.resize(400, 300);
        tabs.InsertItem(0, TCITEM{TCIF_TEXT, QStringLiteral("one")});
        host = new QWidget(&tabs);
        host->resize(900, 300);
        for (const auto& [id, rect] : children) {
            auto* w = new QLabel(QStringLiteral("text %1").arg(id), host);
            XWin::SetId(w, id);
            w->setGeometry(rect);
            windows[id] = w;
        }
        tabs.show();
    }
    QWidget* operator[](int id) const { return windows.at(id); }
    std::vector<QWidget*> Of(std::initializer_list<int> ids) const
    {
        std::vector<QWidget*> list;
        for (int id : ids) list.push_back(windows.at(id));
        return list;
    }
    std::vector<int> Visible() const
    {
        std::vector<int> ids;
        for (const auto& [id, w] : windows)
            if (!w->isHidden()) ids.push_back(id);
        return ids;
    }

    XTabWindow tabs;
    QWidget* host = nullptr;
    std::map<int, QWidget*> windows;
};

// Three group boxes side by side, 100 pixels wide, 100 apart.
std::vector<std::pair<int, QRect>> ThreeTabs()
{
    return {
        {100, QRect(0, 0, 100, 100)},
        {101, QRect(200, 0, 100, 100)},
        {102, QRect(400, 0, 100, 100)},
        {1, QRect(10, 10, 50, 20)},
        {2, QRect(10, 40, 50, 20)},
        {3, QRect(210, 10, 50, 20)},
        // Only its bottom-right corner lies in the second box.
        {4, QRect(150, 50, 60, 20)},
        // Its top-left corner is on the first box's right edge, which is not
        // inside; its bottom-right corner lies between the boxes.
        {5, QRect(100, 10, 20, 20)},
    };
}

GroupBoxTabs& Built(GroupBoxTabs& tabs, Page& page)
{
    tabs.host = page.host;
    tabs.tabControl = &page.tabs;
    tabs.groupBoxIds = {100, 101, 102};
    tabs.Build();
    return tabs;
}

}  // namespace

TEST(GroupBoxTabs, BuildMovesEachBoxsWindowsOntoTheDisplayAreaAndHidesThemAll)
{
    Page page(ThreeTabs());
    GroupBoxTabs tabs;
    Built(tabs, page);
    QRect area = page.tabs.rect();
    page.tabs.AdjustRect(false, &area);
    EXPECT_EQ(page.host->geometry(), area);
    EXPECT_FALSE(page.host->isHidden());
    ASSERT_EQ(tabs.tabWindows.size(), 3u);
    EXPECT_EQ(tabs.tabWindows[0], page.Of({1, 2}));
    EXPECT_EQ(tabs.tabWindows[1], page.Of({3, 4}));
    EXPECT_TRUE(tabs.tabWindows[2].empty());
    // Moved by minus their box's top-left corner, sizes kept.
    EXPECT_EQ(page[3]->geometry(), QRect(10, 10, 50, 20));
    EXPECT_EQ(page[4]->geometry(), QRect(-50, 50, 60, 20));
    EXPECT_EQ(page[5]->geometry(), QRect(100, 10, 20, 20));
    EXPECT_EQ(page[101]->pos(), QPoint(0, 0));
    EXPECT_TRUE(page.Visible().empty());
}

TEST(GroupBoxTabs, SelectShowsOneTabAndAnIndexOutsideTheTabsShowsNothing)
{
    Page page(ThreeTabs());
    GroupBoxTabs tabs;
    Built(tabs, page);
    // clang-format off
    struct Case { int tab; std::vector<int> visible; } const cases[] = {
        {1, {3, 4}}, {0, {1, 2}}, {2, {}}, {3, {}}, {-1, {}}, {0, {1, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        tabs.Select(c.tab);
        EXPECT_EQ(page.Visible(), c.visible);
    }
}

TEST(GroupBoxTabs, GetItemTextReadsTheHostsChildAndIsEmptyForAnUnknownId)
{
    Page page(ThreeTabs());
    GroupBoxTabs tabs;
    Built(tabs, page);
    EXPECT_EQ(tabs.GetItemText(3), QStringLiteral("text 3"));
    EXPECT_EQ(tabs.GetItemText(999), QString());
}

TEST(GroupBoxTabs, RemoveControlsClosesTheGapBelowTheHighestRemovedRow)
{
    // The first tab's rows at 10, 40 (two windows), 64 and 90.
    const std::vector<std::pair<int, QRect>> rows = {
        {100, QRect(0, 0, 200, 150)}, {101, QRect(300, 0, 100, 100)}, {1, QRect(10, 10, 50, 20)},
        {2, QRect(10, 40, 50, 20)},   {3, QRect(70, 40, 50, 20)},     {4, QRect(10, 64, 50, 20)},
        {5, QRect(10, 90, 50, 20)},   {6, QRect(310, 10, 50, 20)},
    };
    // clang-format off
    struct Case {
        const char* name; std::vector<int> removed; int moveUp; int result;
        std::vector<int> left; std::map<int, int> tops;
    } const cases[] = {
        {"nothing", {}, 1, 0, {1, 2, 3, 4, 5}, {{1, 10}, {2, 40}, {4, 64}, {5, 90}}},
        {"the row at 40", {2, 3}, 1, 24, {1, 4, 5}, {{1, 10}, {4, 40}, {5, 66}}},
        {"the row at 40, staying", {2, 3}, 0, 0, {1, 4, 5}, {{1, 10}, {4, 64}, {5, 90}}},
        {"the two lowest", {4, 5}, 1, 0, {1, 2, 3}, {{1, 10}, {2, 40}, {4, 64}, {5, 90}}},
        {"another tab's window", {6}, 1, 0, {1, 2, 3, 4, 5}, {{1, 10}, {6, 10}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(rows);
        GroupBoxTabs tabs;
        tabs.host = page.host;
        tabs.tabControl = &page.tabs;
        tabs.groupBoxIds = {100, 101};
        tabs.Build();
        std::set<QWidget*> removed;
        for (int id : c.removed) removed.insert(page[id]);
        EXPECT_EQ(tabs.RemoveControls(removed, c.moveUp), c.result);
        std::vector<QWidget*> left;
        for (int id : c.left) left.push_back(page[id]);
        EXPECT_EQ(tabs.tabWindows[0], left);
        for (const auto& [id, top] : c.tops) EXPECT_EQ(page[id]->y(), top) << id;
        // The removed windows stay where they were, hidden.
        for (int id : c.removed) EXPECT_TRUE(page[id]->isHidden());
        tabs.Select(0);
        for (int id : c.removed) EXPECT_TRUE(page[id]->isHidden());
    }
}

TEST(GroupBoxTabs, AnOwnedHostGoesWithTheTabs)
{
    auto* tabControl = new XTabWindow;
    QPointer<QWidget> host = new QWidget(tabControl);
    {
        GroupBoxTabs tabs;
        tabs.host = host;
        tabs.ownsHost = 1;
        tabs.tabControl = tabControl;
        tabs.Build();
    }
    EXPECT_TRUE(host.isNull());
    delete tabControl;
}
