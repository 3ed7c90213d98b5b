// The keyboard table on a 50-row grid, and keys on a grid without rows; a
// grid among a dialog's controls reached, crossed and left by Tab.
#include "tests/Grid/GridFixture.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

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

namespace {
// A grid among a dialog's controls: a text field before it and a button
// after it in the Tab order. The keyboard reaches the grid, moves in it and
// leaves it; the focus shows on a cell the moment the grid has it.
class DialogGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<QDialog>();
        dialog->resize(500, 300);
        before = new QLineEdit(dialog.get());
        before->setGeometry(5, 5, 100, 20);
        grid = new TestGrid(dialog.get());
        grid->SetFixedColumns(0);
        grid->setGeometry(5, 30, 400, 200);
        after = new QPushButton(QStringLiteral("OK"), dialog.get());
        after->setGeometry(5, 240, 80, 24);
        grid->Fill({60, 60, 60}, 5);
        grid->ClearCurrentRow();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // Where the focus is: "before", "after", or the grid's current cell
    // "column,row" (engine numbers), the grid or the cell's editor holding it.
    std::string Focus() const
    {
        const QWidget* f = QApplication::focusWidget();
        if (f == before) return "before";
        if (f == after) return "after";
        if ((f == grid || grid->isAncestorOf(f)) && grid->GetRowCount() == 0) return "grid";
        if (f == grid || grid->isAncestorOf(f))
            return std::to_string(grid->currentColumn) + "," + std::to_string(grid->currentRow);
        return std::string("elsewhere ") + (f ? f->metaObject()->className() : "none");
    }
    // A key to what holds the focus; a cell's editor posts the grid's keys
    // on to the grid, delivered here too.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        Pump();
    }

    std::unique_ptr<QDialog> dialog;
    QLineEdit* before = nullptr;
    TestGrid* grid = nullptr;
    QPushButton* after = nullptr;
};

TEST_F(DialogGridTest, TabEntersOnAShownCellCrossesTheColumnsAndLeavesAtEitherEnd)
{
    before->setFocus(Qt::OtherFocusReason);
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    // Each key from where the one before left the focus.
    // clang-format off
    const struct Step { int key; Qt::KeyboardModifiers modifiers; const char* focus; } steps[] = {
        {Qt::Key_Tab,     None,  "0,1"},   // in: the first row's first cell, at once
        {Qt::Key_Down,    None,  "0,2"},
        {Qt::Key_Tab,     None,  "1,2"},   // across the row
        {Qt::Key_Tab,     None,  "2,2"},
        {Qt::Key_Tab,     None,  "after"}, // out past the last column
        {Qt::Key_Backtab, Shift, "2,2"},   // back in at the last column of the row left
        {Qt::Key_Backtab, Shift, "1,2"},
        {Qt::Key_Backtab, Shift, "0,2"},
        {Qt::Key_Backtab, Shift, "before"},// out before the first column
        {Qt::Key_Tab,     None,  "0,2"},   // in again on that row
        {Qt::Key_Tab,     Qt::ControlModifier, "1,2"},  // Ctrl+Tab moves as Tab does
        {Qt::Key_Tab,     Qt::ControlModifier, "2,2"},
        {Qt::Key_Tab,     Qt::ControlModifier, "2,2"},  // but is no way out
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focus);
        Press(s.key, s.modifiers);
        EXPECT_EQ(Focus(), s.focus);
    }
    // The row shown as current is the one selected.
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>{1});
}

TEST_F(DialogGridTest, TheFocusShowsOnACellWhateverBroughtItExceptAClick)
{
    struct Case {
        const char* name;
        bool rows;
        std::function<void()> focus;
        const char* focused;
    };
    const Case cases[] = {
        {"by Tab", true, [] { Press(Qt::Key_Tab); }, "0,1"},
        {"by Shift+Tab from after", true,
         [this] {
             after->setFocus();
             Press(Qt::Key_Backtab, Qt::ShiftModifier);
         },
         "2,1"},
        // The first row, in the column the grid stood in.
        {"given by the dialog", true, [this] { grid->setFocus(Qt::OtherFocusReason); }, "1,1"},
        // A click makes the cell it hits current itself.
        {"by a click", true, [this] { grid->setFocus(Qt::MouseFocusReason); }, "1,0"},
        // Without rows the grid holds the focus on no cell, and lets it go.
        {"by Tab without rows", false, [] { Press(Qt::Key_Tab); }, "grid"},
        {"through a grid without rows", false,
         [] {
             Press(Qt::Key_Tab);
             Press(Qt::Key_Tab);
         },
         "after"},
        {"back through a grid without rows", false,
         [this] {
             after->setFocus();
             Press(Qt::Key_Backtab, Qt::ShiftModifier);
             Press(Qt::Key_Backtab, Qt::ShiftModifier);
         },
         "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->Fill({60, 60, 60}, c.rows ? 5 : 0);
        grid->SetCurrentCell(1, 1, false);
        grid->ClearCurrentRow();
        grid->ClearRowSelection();
        before->setFocus(Qt::OtherFocusReason);
        c.focus();
        EXPECT_EQ(Focus(), c.focused);
        // The row shown as current is the one selected; a click selects on its own.
        EXPECT_EQ(grid->GetSelectedRows().size(), c.rows && std::string(c.name) != "by a click" ? 1u : 0u);
    }
}

// Outside a dialog the window around the grid places its rows: the focus
// arriving changes no cell.
TEST_F(GridTest, OutsideADialogTheFocusArrivingChangesNoCell)
{
    grid->Fill({60, 60}, 5);
    grid->ClearCurrentRow();
    const int row = grid->currentRow;
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
        SCOPED_TRACE(reason);
        grid->clearFocus();
        grid->setFocus(reason);
        EXPECT_EQ(grid->currentRow, row);
        EXPECT_TRUE(grid->GetSelectedRows().empty());
    }
}
}  // namespace
