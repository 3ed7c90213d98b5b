// Geometry and scrolling: row heights, points to cells with frozen columns,
// and scroll-bar positions above the 32766-pixel range of a bar.
#include "tests/Grid/GridFixture.h"
#include <QScrollBar>

namespace {
using GeometryTest = GridTest;

TEST_F(GeometryTest, RowsAreTextHighPlusFiveOr64WithAPictureColumn)
{
    grid->Fill({60, 60}, 5);
    EXPECT_EQ(grid->headerHeight, 23);
    EXPECT_EQ(grid->rowHeight, QFontMetrics(grid->normalFont).height() + 5);
    grid->SetFixedColumns(1);
    EXPECT_EQ(grid->fixedColumnWidth, grid->rowHeight / 2);

    grid->SetColumnEditor(1, GridEditor::kPicture, GridEditor::kChildStyle, 0);
    EXPECT_EQ(grid->rowHeight, 64);
    EXPECT_EQ(grid->fixedColumnWidth, 32);
}

TEST_F(GeometryTest, PointsToCellsWithFrozenColumns)
{
    grid->Fill({50, 80, 0, 120}, 30);  // engine columns 2..5 after two frozen ones; column 4 is hidden
    grid->SetFixedColumns(2);
    Size(200, 150);
    const int fw = 2 * grid->fixedColumnWidth, hh = 23, rh = grid->rowHeight;
    ASSERT_EQ(grid->FixedWidth(), fw);
    ASSERT_GE(grid->MaxScrollX(), 30);

    struct Case {
        QPoint p;
        GridHit want;
    };
    // clang-format off
    const Case unscrolled[] = {
        {{0, 0}, {0, 0}},                         // corner
        {{fw - 1, hh - 1}, {1, 0}},               // second frozen column, header row
        {{fw, 0}, {2, 0}},                        // first data column's header
        {{fw + 49, hh}, {2, 1}},                  // last pixel of the first column, first row
        {{fw + 50, hh + rh - 1}, {3, 1}},
        {{fw + 50, hh + rh}, {3, 2}},
        {{fw + 129, 10}, {3, 0}},
        {{fw + 130, hh + 2 * rh + 5}, {5, 3}},    // the zero-width column is never hit
        {{5, hh + 4 * rh}, {0, 5}},               // frozen cell
        {{-1, 5}, {-1, -1}},
        {{5, -1}, {-1, -1}},
    };
    // clang-format on
    for (const Case& c : unscrolled) EXPECT_EQ(grid->HitTest(c.p), c.want) << c.p.x() << "," << c.p.y();

    grid->ScrollTo(30, 2 * rh + 7);
    ASSERT_EQ(grid->scrollX, 30);
    ASSERT_EQ(grid->scrollY, 2 * rh + 7);
    // clang-format off
    const Case scrolled[] = {
        {{3, 3}, {0, 0}},                  // the corner does not scroll
        {{fw + 10, 5}, {2, 0}},            // the header scrolls sideways only
        {{fw + 25, 5}, {3, 0}},
        {{fw - 1, hh + 1}, {1, 3}},        // frozen columns scroll up and down only
        {{fw, hh}, {2, 3}},
        {{fw + 100, hh + rh}, {5, 4}},
    };
    // clang-format on
    for (const Case& c : scrolled) EXPECT_EQ(grid->HitTest(c.p), c.want) << c.p.x() << "," << c.p.y();

    // Right of the last column and below the last row there is no cell.
    grid->ScrollTo(grid->MaxScrollX(), 0);
    const int lastX = grid->ClientSize().width() - 1;
    EXPECT_EQ(grid->HitTest({lastX, hh + 1}), (GridHit{5, 1}));
    grid->SetRowCount(3);
    EXPECT_EQ(grid->HitTest({fw + 5, hh + 3 * rh}), GridHit());
    EXPECT_EQ(grid->HitTest({fw + 5, hh + 3 * rh - 1}).row, 3);
}

// The last row lies wholly inside the client area, below the header.
void ExpectLastRowWhole(TestGrid& g, int rows)
{
    const QRect last = g.CellRect(0, rows);
    EXPECT_GE(last.top(), g.HeaderAreaHeight());
    EXPECT_EQ(last.bottom(), g.ClientSize().height() - 1);
    // And it is painted there: its bottom grid line is the image's last line.
    const QImage img = g.RenderImage();
    EXPECT_EQ(img.pixel(last.left() + 10, last.bottom()) & 0xFFFFFF, 0xE5E5E5u);
}

TEST_F(GeometryTest, EndShowsTheLastOf2000RowsWhole)
{
    grid->Fill({80, 80, 80}, 2000);
    const int content = 23 + 2000 * grid->rowHeight;
    ASSERT_GT(content, 32766);
    EXPECT_GT(grid->scaleY, 1.0f);  // the bar counts in scaled units
    EXPECT_LE(grid->verticalScrollBar()->maximum(), 32767);

    SendKey(*grid, Qt::Key_End);
    EXPECT_EQ(grid->currentRow, 2000);
    EXPECT_EQ(grid->scrollY, grid->MaxScrollY());
    ExpectLastRowWhole(*grid, 2000);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
}

TEST_F(GeometryTest, ScrollBarAtItsEndShowsTheLastRowWhole)
{
    for (int rows : {2000, 100000}) {
        grid->Fill({80, 80}, rows);
        grid->ScrollTo(0, 0);
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        EXPECT_EQ(grid->scrollY, grid->MaxScrollY()) << rows;
        ExpectLastRowWhole(*grid, rows);

        // Positions below the end are scaled, and never run past it.
        bar->setValue(bar->maximum() - 1);
        EXPECT_LT(grid->scrollY, grid->MaxScrollY());
        EXPECT_GE(grid->scrollY, grid->MaxScrollY() - 2 * int(grid->scaleY)) << rows;
        bar->setValue(bar->maximum() / 2);
        EXPECT_NEAR(grid->scrollY, grid->MaxScrollY() / 2, 2 * grid->scaleY) << rows;
    }
}

TEST_F(GeometryTest, ScrollBarsAppearOnlyWhenTheContentIsLarger)
{
    grid->Fill({100, 100}, 3);
    Pump();
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->MaxScrollY(), 0);

    grid->SetRowCount(100);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    grid->Fill({300, 300}, 100);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The page is the client area left beside the bars.
    Pump();
    EXPECT_EQ(grid->pageY, grid->viewport()->height());
    EXPECT_EQ(grid->pageX, grid->viewport()->width());
}

TEST_F(GeometryTest, WheelScrollsByLinesCappedToAPage)
{
    grid->Fill({80, 80}, 200);
    const int lines = QApplication::wheelScrollLines();
    grid->OnMouseWheel(-120, Qt::Vertical, Qt::NoModifier);
    EXPECT_EQ(grid->scrollY, std::min(lines * grid->rowHeight, grid->pageY));
    grid->OnMouseWheel(-120 * 50, Qt::Vertical, Qt::NoModifier);
    EXPECT_EQ(grid->scrollY, std::min(lines * grid->rowHeight, grid->pageY) + grid->pageY);
    grid->OnMouseWheel(120 * 100, Qt::Vertical, Qt::NoModifier);
    EXPECT_EQ(grid->scrollY, std::max(0, std::min(lines * grid->rowHeight, grid->pageY)));
}
}  // namespace
