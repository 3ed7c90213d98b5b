// The engine's side of in-cell editors: made once per column on first entry,
// loaded and placed over the current cell, committed before the current cell
// moves, hidden by scrolling.
#include "tests/Grid/GridFixture.h"
#include <QScrollBar>

namespace {
// Stands in for a real editor: it records what the grid asks of it and answers from plain fields,
// so a test can fake a typed change with modified = 1 or a rejected value with accept = 0.
struct FakeEditor : CXCellCtrl {
    explicit FakeEditor(int editorKind) : kind(editorKind) {}
    int Place(int x, int y, int w, int h) override
    {
        placed = QRect(x, y, w, h);
        shown = true;
        return 1;
    }
    int Hide() override
    {
        shown = false;
        return 1;
    }
    void SetValue(const CellValue& v) override
    {
        CXCellCtrl::SetValue(v);
        // Keeps each loaded text in order, so a second load into the same editor shows up as a
        // second entry.
        loads.push_back(v.text);
    }
    int IsModified() override { return modified; }
    void SetModified(int f) override { modified = f; }
    int Accept() override { return accept; }
    int IsShown() override { return shown ? 1 : 0; }

    int kind;
    QRect placed;
    bool shown = false;
    int modified = 0;
    int accept = 1;
    std::vector<QString> loads;
};

class EditorGrid : public TestGrid {
public:
    using TestGrid::TestGrid;
    CXCellCtrl* MakeTypedEditor(int kind) override
    {
        // Kinds outside kEdit to kList get no editor and leave made unchanged, so its size counts
        // the editors really created.
        if (kind < GridEditor::kEdit || kind > GridEditor::kList) return nullptr;
        made.push_back(new FakeEditor(kind));
        return made.back();
    }
    int OnCellEdited(int column, int row) override
    {
        // Logged before the base class handles the edit. The row arrives counted from 0, while
        // currentRow counts from 1 below the header.
        edits.emplace_back(column, row);
        return TestGrid::OnCellEdited(column, row);
    }
    // The cast holds because MakeTypedEditor creates nothing but FakeEditor; a column without an
    // editor gives null.
    FakeEditor* Editor(int column) { return static_cast<FakeEditor*>(GetCellEditor(column, 0)); }
    std::vector<FakeEditor*> made;  // owned by the columns
    std::vector<std::pair<int, int>> edits;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(500, 400);
        grid = new EditorGrid(&parent);
        grid->SetFixedColumns(0);
        grid->Fill({80, 90, 70}, 40);
        grid->SetColumnEditor(2, GridEditor::kNone, GridEditor::kChildStyle, 0);
        grid->setGeometry(0, 0, 400, 300);
        parent.show();
        Pump();
        // Showing the widgets may already have delivered messages; clearing them here lets a test
        // count just its own.
        parent.messages.clear();
    }
    MessageLog parent;
    EditorGrid* grid = nullptr;
};

TEST_F(EditorTest, AColumnsEditorIsMadeOnceLoadedAndPlacedOverTheCell)
{
    ASSERT_EQ(grid->SetCurrentCell(1, 3, true), 1);
    ASSERT_EQ(grid->made.size(), 1u);
    FakeEditor* e = grid->Editor(1);
    ASSERT_NE(e, nullptr);
    // Engine row 3 is data row 2, hence "r2c1".
    EXPECT_EQ(e->loads, std::vector<QString>{"r2c1"});
    const QRect cell = grid->CellRect(1, 3);
    // The editor starts one pixel left of and above the cell, and takes the column's width of 90
    // and the full row height.
    EXPECT_EQ(e->placed, QRect(cell.x() - 1, cell.y() - 1, 90, grid->rowHeight));

    grid->SetCurrentCell(1, 5, true);  // same column: the same editor, the new value
    EXPECT_EQ(grid->made.size(), 1u);
    EXPECT_EQ(e->loads, (std::vector<QString>{"r2c1", "r4c1"}));
    EXPECT_EQ(grid->SetColumnEditor(1, GridEditor::kList, 0, 0), 0);  // refused while it has one

    grid->SetCurrentCell(2, 5, true);  // a column without an editor kind gets none
    EXPECT_EQ(grid->made.size(), 1u);
    EXPECT_FALSE(e->shown);
}

TEST_F(EditorTest, AChangedValueIsCommittedBeforeTheCellMoves)
{
    grid->SetCurrentCell(0, 2, true);
    grid->Editor(0)->modified = 1;
    ASSERT_EQ(SendKey(*grid, Qt::Key_Down), 1);
    EXPECT_EQ(grid->currentRow, 3);
    // The edit names the cell being left: engine row 2, reported as data row 1.
    EXPECT_EQ(grid->edits, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(grid->Editor(0)->modified, 0);
    // The grid posts its messages, so kCellEdited is not in the log until the events are
    // delivered.
    Pump();
    ASSERT_EQ(parent.Count(GridMessage::kCellEdited), 1);
    const size_t i = size_t(std::find(parent.messages.begin(), parent.messages.end(), GridMessage::kCellEdited) -
                            parent.messages.begin());
    // messages and params grow together, so the index of a message also finds its parameters.
    EXPECT_EQ(parent.params[i], (std::pair<quintptr, qintptr>{0, 1}));
}

TEST_F(EditorTest, AChangeInAReadOnlyCellIsDropped)
{
    grid->SetCurrentCell(0, 2, true);
    // Set after the move, so the editor is already loaded and shown when the cell turns read-only.
    grid->readOnly = 1;
    grid->Editor(0)->modified = 1;
    SendKey(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow, 3);
    EXPECT_TRUE(grid->edits.empty());
    EXPECT_EQ(grid->Editor(0)->modified, 0);
    // No editor is placed over a read-only cell.
    EXPECT_FALSE(grid->Editor(0)->shown);
}

TEST_F(EditorTest, ARefusedValueKeepsTheCurrentCell)
{
    grid->SetCurrentCell(0, 2, true);
    grid->Editor(0)->modified = 1;
    grid->Editor(0)->accept = 0;
    // With accept at 0 the commit fails, and SetCurrentCell returns 0 without moving.
    EXPECT_EQ(grid->SetCurrentCell(0, 6, true), 0);
    EXPECT_EQ(grid->currentRow, 2);
    // A commit that hides gives the change up.
    EXPECT_EQ(grid->CommitEditor(true), 0);
    EXPECT_EQ(grid->Editor(0)->modified, 0);
    // accept is still 0 here; the move succeeds because the commit above cleared the modified
    // flag, leaving nothing to accept.
    EXPECT_EQ(grid->SetCurrentCell(0, 6, true), 1);
}

TEST_F(EditorTest, ScrollingHidesTheEditorAndTheChangeWaitsForTheNextMove)
{
    grid->SetCurrentCell(1, 2, true);
    FakeEditor* e = grid->Editor(1);
    ASSERT_TRUE(e->shown);
    e->modified = 1;
    // Moves the bar directly, so the view scrolls while the current cell stays where it was.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 3);
    EXPECT_FALSE(e->shown);
    EXPECT_TRUE(grid->edits.empty());
    SendKey(*grid, Qt::Key_Tab);
    // The hidden editor's change is still committed to its own cell, engine row 2 of column 1,
    // once Tab moves on.
    EXPECT_EQ(grid->edits, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(EditorTest, AnEditorBesideAnImageStartsRightOfIt)
{
    grid->SetColumnImage(0, GridImage::kImageList, 16, 16);
    grid->SetCurrentCell(0, 4, true);
    const QRect cell = grid->CellRect(0, 4);
    // The 16-pixel image takes 18 pixels of the cell, so the editor starts 17 right of the cell's
    // left edge and is 62 wide instead of 80.
    EXPECT_EQ(grid->Editor(0)->placed, QRect(cell.x() - 1 + 18, cell.y() - 1, 80 - 18, grid->rowHeight));
}
}  // namespace
