// The keyboard table on a 50-row grid, and keys on a grid without rows.
#include "tests/Grid/GridFixture.h"

namespace {
class KeyboardTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        grid->Fill({60, 60, 60}, 50);  // engine rows 1..50, columns 0..2
    }
    int Page() const { return grid->pageY / grid->rowHeight; }
};

TEST_F(KeyboardTest, EnterMovesDownAndStaysOnTheLastRow)
{
    ASSERT_EQ(grid->SetCurrentCell(1, 10, true), 1);
    EXPECT_EQ(SendKey(*grid, Qt::Key_Return), 0);
    EXPECT_EQ(grid->currentRow, 11);
    EXPECT_EQ(grid->currentColumn, 1);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{10});

    grid->SetCurrentCell(1, 50, true);
    EXPECT_EQ(SendKey(*grid, Qt::Key_Return), 0);
    EXPECT_EQ(grid->currentRow, 50);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{49});
    EXPECT_EQ(SendKey(*grid, Qt::Key_Enter), 0);
    EXPECT_EQ(grid->currentRow, 50);
}

TEST_F(KeyboardTest, PageKeys)
{
    ASSERT_GT(Page(), 2);
    grid->SetCurrentCell(0, 40, true);
    EXPECT_EQ(SendKey(*grid, Qt::Key_PageUp, Qt::ControlModifier), 1);
    EXPECT_EQ(grid->currentRow, 1);
    EXPECT_EQ(grid->scrollY, 0);

    EXPECT_EQ(SendKey(*grid, Qt::Key_PageDown), 1);
    EXPECT_EQ(grid->currentRow, 1 + Page() - 1);  // a page less one row
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{Page() - 1});

    grid->SetCurrentCell(0, 30, true);
    EXPECT_EQ(SendKey(*grid, Qt::Key_PageUp), 1);
    EXPECT_EQ(grid->currentRow, 30 - (Page() - 1));
    grid->SetCurrentCell(0, 2, true);
    SendKey(*grid, Qt::Key_PageUp);
    EXPECT_EQ(grid->currentRow, 1);  // not above the first row

    // On the last page Page Down goes to the last row, not past it.
    grid->SetCurrentCell(0, 50 - Page() / 2, true);
    EXPECT_EQ(SendKey(*grid, Qt::Key_PageDown), 1);
    EXPECT_EQ(grid->currentRow, 50);
    grid->SetCurrentCell(0, 3, true);
    SendKey(*grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->currentRow, 50);
    EXPECT_EQ(grid->CellRect(0, 50).bottom(), grid->ClientSize().height() - 1);
}

TEST_F(KeyboardTest, HomeEndTabAndArrows)
{
    grid->SetCurrentCell(1, 20, true);
    EXPECT_EQ(SendKey(*grid, Qt::Key_End), 1);
    EXPECT_EQ(grid->currentRow, 50);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{49});
    EXPECT_EQ(SendKey(*grid, Qt::Key_Home), 1);
    EXPECT_EQ(grid->currentRow, 1);
    EXPECT_EQ(grid->scrollY, 0);

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int column, row;
        // clang-format off
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 2, 1},
        {Qt::Key_Tab, Qt::NoModifier, 2, 1},        // no column further right
        {Qt::Key_Tab, Qt::ShiftModifier, 1, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, 1},
        {Qt::Key_Left, Qt::NoModifier, 0, 1},
        {Qt::Key_Right, Qt::NoModifier, 1, 1},
        {Qt::Key_Down, Qt::NoModifier, 1, 2},
        {Qt::Key_Down, Qt::ControlModifier, 1, 2},  // Ctrl+Down does not move
        {Qt::Key_Up, Qt::NoModifier, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, 1, 1},          // not into the header
        {Qt::Key_Down, Qt::NoModifier, 1, 2},
        {Qt::Key_Up, Qt::ControlModifier, 1, 2},
    };
    // clang-format on
    for (const Step& s : steps) {
        EXPECT_EQ(SendKey(*grid, s.key, s.mods), 1) << s.key;
        EXPECT_EQ(grid->currentColumn, s.column) << s.key;
        EXPECT_EQ(grid->currentRow, s.row) << s.key;
    }
    // Shift and Ctrl alone are used and change nothing; other keys are not used.
    EXPECT_EQ(SendKey(*grid, Qt::Key_Shift, Qt::ShiftModifier), 1);
    EXPECT_EQ(SendKey(*grid, Qt::Key_Control, Qt::ControlModifier), 1);
    EXPECT_EQ(SendKey(*grid, Qt::Key_A), 0);
    EXPECT_EQ(grid->currentRow, 2);
}

TEST_F(KeyboardTest, ShiftArrowsExtendTheSelectionFromTheAnchor)
{
    Click(*grid, Centre(0, 4));
    SendKey(*grid, Qt::Key_Down, Qt::ShiftModifier);
    SendKey(*grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{3, 4, 5}));
    SendKey(*grid, Qt::Key_Up, Qt::ShiftModifier);
    SendKey(*grid, Qt::Key_Up, Qt::ShiftModifier);
    SendKey(*grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedRows(), (std::vector<int>{2, 3}));
    SendKey(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{3});
}

TEST_F(KeyboardTest, EveryMoveReportsTheCurrentCell)
{
    Pump();
    parent->messages.clear();
    SendKey(*grid, Qt::Key_Down);
    SendKey(*grid, Qt::Key_Tab);
    EXPECT_TRUE(parent->messages.empty());  // posted, not sent
    Pump();
    EXPECT_EQ(parent->Count(GridMessage::kCurrentCellChanged), 2);
    EXPECT_EQ(parent->params[0].first, quintptr(static_cast<QWidget*>(grid)));
}

TEST_F(GridTest, NoRowsNoKeyChangesAnything)
{
    grid->Fill({60, 60}, 0);
    Pump();
    parent->messages.clear();
    const int column = grid->currentColumn, row = grid->currentRow;
    const int keys[] = {Qt::Key_Return, Qt::Key_Enter,   Qt::Key_Up,       Qt::Key_Down, Qt::Key_Left,
                        Qt::Key_Right,  Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                        Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_A};
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    for (int key : keys)
        for (auto m : mods) {
            SendKey(*grid, key, m);
            EXPECT_EQ(grid->currentColumn, column) << key;
            EXPECT_EQ(grid->currentRow, row) << key;
            EXPECT_TRUE(grid->GetSelectedRows().empty()) << key;
            EXPECT_TRUE(grid->selectedRows.empty()) << key;
            EXPECT_EQ(grid->scrollY, 0);
        }
    EXPECT_EQ(SendKey(*grid, Qt::Key_Return), 0);
    // Clicks in the data area do nothing either.
    Click(*grid, QPoint(30, 23 + 3 * grid->rowHeight));
    EXPECT_EQ(grid->currentRow, row);
    EXPECT_TRUE(grid->selectedRows.empty());
    Pump();
    EXPECT_EQ(parent->Count(GridMessage::kCurrentCellChanged), 0);
}
}  // namespace
