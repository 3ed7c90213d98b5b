// The tab control of tabbed property dialogs: pages laid over its display
// area, one shown and enabled at a time, switched by the strip's own clicks.
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QMouseEvent>
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TabsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<QWidget>();
        dialog->resize(400, 300);
        auto* strip = new XTabWindow(dialog.get());
        strip->setGeometry(10, 10, 380, 280);
        ASSERT_TRUE(tabs.SubclassWindow(strip));
        dialog->show();
    }
    // Pages as the owning dialog makes them: child dialogs from templates
    // without the visible style, so they start hidden.
    TabPageList MakePages(int count)
    {
        TabPageList list;
        for (int i = 0; i < count; ++i) {
            XDialogTemplate t;
            t.name = QStringLiteral("IDD_PAGE_%1").arg(i);
            t.rect = QRect(0, 0, 200, 120);
            t.style = WS_CHILD | DS_SETFONT;
            t.controls << XT::LText(QStringLiteral("page_text"), 1000 + i, 5, 5, 100, 10);
            auto* page = new XDialog(t, dialog.get());
            EXPECT_TRUE(page->Create(dialog.get()));
            EXPECT_TRUE(page->isHidden());
            list.push_back({QStringLiteral("Page %1").arg(i), page});
        }
        return list;
    }
    void ClickTab(int index)
    {
        XTabWindow* strip = tabs.Tabs();
        const QPoint at = strip->GetItemRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(strip->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(strip->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &release);
    }
    // Per page: shown and enabled.
    std::vector<std::pair<bool, bool>> States() const
    {
        std::vector<std::pair<bool, bool>> s;
        for (const TabPage& p : tabs.Pages()) s.emplace_back(!p.page->isHidden(), p.page->isEnabled());
        return s;
    }

    CPropertiesTabCtrl tabs;  // declared before the dialog: it goes after it
    std::unique_ptr<QWidget> dialog;
};

using S = std::vector<std::pair<bool, bool>>;

}  // namespace

TEST_F(TabsFixture, ThreePagesShowOnlyTheFirstOverTheDisplayArea)
{
    TabPageList pages = MakePages(3);
    for (TabPage& p : pages) p.page->setEnabled(false);  // the pages start as their templates leave them
    tabs.SetPages(pages);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.Current(), 0);
    EXPECT_EQ(States(), (S{{true, true}, {false, false}, {false, false}}));

    QRect area = tabs.Tabs()->geometry();
    tabs.Tabs()->AdjustRect(false, &area);
    const QRect expected = area.adjusted(-2, 2, 2, 2);
    for (const TabPage& p : tabs.Pages()) EXPECT_EQ(p.page->geometry(), expected);
    EXPECT_EQ(tabs.PageRect(), expected);
}

TEST_F(TabsFixture, ClickingATabSwapsVisibilityAndEnablingAndBack)
{
    TabPageList pages = MakePages(3);
    for (TabPage& p : pages) p.page->setEnabled(false);
    tabs.SetPages(pages);

    ClickTab(1);
    EXPECT_EQ(tabs.Current(), 1);
    EXPECT_EQ(States(), (S{{false, false}, {true, true}, {false, false}}));
    ClickTab(1);  // the selected tab again: nothing changes
    EXPECT_EQ(States(), (S{{false, false}, {true, true}, {false, false}}));
    ClickTab(0);
    EXPECT_EQ(tabs.Current(), 0);
    EXPECT_EQ(States(), (S{{true, true}, {false, false}, {false, false}}));
}

TEST_F(TabsFixture, AnEmptyListGivesNoTabsAndShowsNothing)
{
    tabs.SetPages({});
    EXPECT_EQ(tabs.GetItemCount(), 0);
    EXPECT_TRUE(tabs.Pages().empty());
    EXPECT_EQ(tabs.Current(), 0);
}

TEST_F(TabsFixture, APageGoneBeforeTheControlIsLeftAlone)
{
    TabPageList pages = MakePages(2);
    tabs.SetPages(pages);
    delete pages[1].page.data();
    ClickTab(1);  // the strip still switches; the missing page is skipped
    EXPECT_EQ(tabs.Current(), 1);
    EXPECT_TRUE(tabs.Pages()[0].page->isHidden());
}
