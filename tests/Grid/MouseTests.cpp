// Mouse: row selection with Shift and Ctrl, header clicks, column resizing
// by dragging the header border.
#include "tests/Grid/GridFixture.h"

namespace {
class MouseTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        grid->Fill({60, 80, 70}, 20);
        Pump();
        parent->messages.clear();
    }
    // Engine row of data row r.
    static int Row(int r) { return r + 1; }
    // The x of the right border of data column c (no frozen columns).
    int Border(int c) { return grid->ColumnContentLeft(c + 1) - grid->scrollX; }
};

TEST_F(MouseTest, ShiftClickSelectsARangeAndCtrlClickTogglesOneRow)
{
    Click(*grid, Centre(1, Row(2)));
    EXPECT_EQ(grid->currentRow, Row(2));
    EXPECT_EQ(grid->currentColumn, 1);
    Click(*grid, Centre(0, Row(5)), Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    Click(*grid, Centre(2, Row(3)), Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(grid->currentRow, Row(3));
    // Ctrl+click again puts it back; a plain click leaves one row.
    Click(*grid, Centre(2, Row(3)), Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    Click(*grid, Centre(0, Row(7)));
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{7});
    // Shift+click upwards from the new anchor.
    Click(*grid, Centre(0, Row(4)), Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(MouseTest, ClicksOutsideTheCellsAreIgnored)
{
    Click(*grid, Centre(1, Row(2)));
    const int rowsEnd = 23 + 20 * grid->rowHeight;
    Click(*grid, QPoint(30, rowsEnd + 2));                              // below the last row
    Click(*grid, QPoint(grid->totalWidth + 5, Centre(0, Row(4)).y()));  // right of the last column
    EXPECT_EQ(grid->currentRow, Row(2));
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{2});
}

class HeaderCountingGrid : public TestGrid {
public:
    using TestGrid::TestGrid;
    void OnHeaderClick(int column, int row) override
    {
        clicks.push_back(column);
        TestGrid::OnHeaderClick(column, row);
    }
    std::vector<int> clicks;
};

TEST(MouseHeader, ADoubleClickOnAHeaderRunsTheHeaderClickTwice)
{
    MessageLog parent;
    HeaderCountingGrid g(&parent);
    g.SetFixedColumns(0);
    g.Fill({60, 80}, 5);
    parent.resize(300, 200);
    g.setGeometry(0, 0, 300, 200);
    parent.show();
    const QPoint p = g.CellRect(1, 0).center();
    SendMouse(g, QEvent::MouseButtonPress, p, Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(g.pressedHeaderColumn, 1);
    SendMouse(g, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(g.pressedHeaderColumn, -1);
    SendMouse(g, QEvent::MouseButtonDblClick, p, Qt::NoModifier, Qt::LeftButton);
    SendMouse(g, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(g.clicks, (std::vector<int>{1, 1}));
    // Without the cell-range style a header click makes the column current.
    EXPECT_EQ(g.currentColumn, 1);
}

TEST_F(MouseTest, DraggingABorderPastTheColumnsLeftEdgeGivesWidthZero)
{
    std::vector<std::string> sequence;
    grid->onWidthChanged = [&](int c, int w) {
        sequence.push_back("hook " + std::to_string(c) + "=" + std::to_string(w));
    };
    parent->onMessage = [&](int m) { sequence.push_back("message " + std::to_string(m)); };

    const QPoint grab(Border(1), 10);
    EXPECT_TRUE(grid->OnSetCursor(grab));
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::SizeHorCursor);
    SendMouse(*grid, QEvent::MouseButtonPress, grab, Qt::NoModifier, Qt::LeftButton);
    EXPECT_TRUE(grid->resizing);
    // Past the column's own left edge (60) and further.
    for (int x : {100, 61, 40, 10}) SendMouse(*grid, QEvent::MouseMove, QPoint(x, 12), Qt::NoModifier, Qt::LeftButton);
    EXPECT_TRUE(grid->widthChanges.empty());  // nothing until the button comes up
    SendMouse(*grid, QEvent::MouseButtonRelease, QPoint(10, 12));
    EXPECT_FALSE(grid->resizing);
    EXPECT_EQ(grid->GetColumnWidth(1, 0), 0);
    EXPECT_EQ(grid->totalWidth, 60 + 0 + 70);
    Pump();
    EXPECT_EQ(sequence, (std::vector<std::string>{"hook 1=0", "message 1926"}));
    EXPECT_EQ(parent->params.back().first, quintptr(static_cast<QWidget*>(grid)));

    // The hidden column's border sits on its neighbour's: dragging there
    // widens the hidden column again.
    SendMouse(*grid, QEvent::MouseButtonPress, QPoint(60, 5), Qt::NoModifier, Qt::LeftButton);
    SendMouse(*grid, QEvent::MouseButtonRelease, QPoint(95, 5));
    EXPECT_EQ(grid->GetColumnWidth(1, 0), 35);
    EXPECT_EQ(grid->GetColumnWidth(0, 0), 60);
}

TEST_F(MouseTest, ResizingCountsTheScrollPosition)
{
    grid->Fill({300, 300, 300}, 20);
    grid->ScrollTo(250, 0);
    ASSERT_EQ(grid->scrollX, 250);
    const QPoint grab(Border(0), 10);  // 50: the first column's border, scrolled
    SendMouse(*grid, QEvent::MouseButtonPress, grab, Qt::NoModifier, Qt::LeftButton);
    ASSERT_TRUE(grid->resizing);
    SendMouse(*grid, QEvent::MouseButtonRelease, QPoint(grab.x() + 20, 10));
    EXPECT_EQ(grid->GetColumnWidth(0, 0), 320);
    EXPECT_EQ(grid->widthChanges.size(), 1u);
}

TEST_F(MouseTest, TheBorderIsFoundWithinTwoPixelsInTheHeaderOnly)
{
    const int b = Border(0);
    struct Case {
        QPoint p;
        bool over;
        // clang-format off
    } cases[] = {
        {{b, 5}, true},      {{b - 2, 5}, true},   {{b + 2, 22}, true}, {{b - 3, 5}, false},
        {{b + 3, 5}, false}, {{b, 24}, false},     {{b, 40}, false},    {{b + 20, 5}, false},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(grid->OnSetCursor(c.p), c.over) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MouseTest, ADoubleClickInTheDataMovesTheCurrentCell)
{
    SendMouse(*grid, QEvent::MouseButtonDblClick, Centre(2, Row(6)), Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(grid->currentColumn, 2);
    EXPECT_EQ(grid->currentRow, Row(6));
}
}  // namespace
