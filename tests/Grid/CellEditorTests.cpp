// The in-cell editors inside a grid view: typing and Enter, Esc, right
// clicks, key forwarding, check boxes with and without immediate save,
// choice lists, scrolling while editing and read-only columns.
#include "Grid/CellEditors.h"
#include "tests/Grid/ViewFixture.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

class CellEditorTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Init({MakeColumn(80, "Text"), MakeColumn(60, "Check", kColumnCheckBox), MakeColumn(90, "Choice", kColumnChoice),
              MakeColumn(80, "Fixed", kColumnText, 1), MakeColumn(60, "Fixed check", kColumnCheckBox, 1)});
        std::vector<GridRow> rows;
        for (int i = 0; i < 30; ++i)
            rows.push_back(MakeRow({QStringLiteral("text %1").arg(i), QString(), QStringLiteral("Red"),
                                    QStringLiteral("fixed %1").arg(i), QString()},
                                   i + 1, {7, 0, 10, 0, 1}));
        SetData(rows);
        ComboControlMap choices;
        GridCell red, green, blue;
        red.text = "Red";
        red.sortValue = 10;
        green.text = "Green";
        green.sortValue = 0;
        blue.text = "Blue";
        blue.sortValue = 30;
        choices[2] = {red, green, blue};
        Send(u"SetComboControls", [&](DataStruct& d) { d.payload = &choices; });
        view->setFocus();
        Pump();
        owner.notes.clear();
    }
    void ImmediateSave(int on)
    {
        Send(u"ImmediateSave", [&](DataStruct& d) { d.value = on; });
    }
    template <class T>
    T* Editor(int column)
    {
        return dynamic_cast<T*>(view->GetCellEditor(column, 0));
    }
    void Type(QWidget* w, const QString& text)
    {
        for (QChar c : text) Key(w, QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    }
    int CurrentRow() { return view->currentRow - view->fixedRows; }
    int CurrentColumn() { return view->currentColumn - view->fixedColumns; }
    // Each key pressed in the editor, then the current cell it leads to.
    struct Move {
        int key;
        Qt::KeyboardModifiers mods;
        int row, column;
    };
    void ExpectMoves(QWidget* editor, std::initializer_list<Move> moves)
    {
        for (const Move& m : moves) {
            Key(editor, QEvent::KeyPress, m.key, m.mods);
            Pump();
            EXPECT_EQ(CurrentRow(), m.row) << m.key;
            EXPECT_EQ(CurrentColumn(), m.column) << m.key;
        }
    }
};

TEST_F(CellEditorTest, TypingAndEnterCommitsAndMovesDown)
{
    Click(CellCentre(0, 2));
    auto* edit = Editor<CXEditCtrl>(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "text 2");
    EXPECT_EQ(edit->selectedText(), "text 2");  // typing replaces it
    const QRect cell = view->CellRect(view->fixedColumns, view->fixedRows + 2);
    EXPECT_EQ(edit->geometry(), QRect(cell.x() + 1, cell.y() + 1, 80 - 3, view->rowHeight - 3));

    Type(edit, "new");
    EXPECT_EQ(edit->text(), "new");
    Key(edit, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(owner.Count("UpdateItem"), 0);  // the grid gets the key from its queue
    Pump();
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    const Note n = owner.Named("UpdateItem")[0];
    EXPECT_EQ(n.cell.text, "new");
    EXPECT_EQ(n.cell.sortValue, 7);  // the number is left as it was
    EXPECT_EQ(n.cell.key.id, 3);
    EXPECT_EQ(n.cell.row, 2);
    EXPECT_EQ(n.cell.column, 0);
    EXPECT_EQ(n.handle, view->Handle());
    EXPECT_EQ(CellOf(0, 2).text, "new");
    EXPECT_EQ(CurrentRow(), 3);
    EXPECT_EQ(edit->text(), "text 3");
    EXPECT_TRUE(edit->isVisible());
}

TEST_F(CellEditorTest, ARefusedEditLeavesTheCell)
{
    owner.acceptEdits = false;
    Click(CellCentre(0, 2));
    auto* edit = Editor<CXEditCtrl>(0);
    Type(edit, "refused");
    Key(edit, QEvent::KeyPress, Qt::Key_Tab);
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(CellOf(0, 2).text, "text 2");
    EXPECT_EQ(CurrentColumn(), 1);  // Tab moved on all the same
}

// Esc takes back the whole edit, however many steps it took (a Del that
// blanked the selected text, typing, a Backspace): the cell keeps its value,
// the edit ends, and nothing is sent then or at the next move.
TEST_F(CellEditorTest, EscPutsTheCellsValueBackAndNothingIsSent)
{
    Click(CellCentre(0, 4));
    auto* edit = Editor<CXEditCtrl>(0);
    ASSERT_EQ(edit->selectedText(), "text 4");
    Key(edit, QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QString());
    Type(edit, "oops");
    Key(edit, QEvent::KeyPress, Qt::Key_Backspace);
    Key(edit, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "text 4");
    EXPECT_EQ(edit->IsModified(), 0);
    EXPECT_FALSE(edit->isVisible()) << "the edit is over";
    EXPECT_EQ(CellOf(0, 4).text, "text 4");
    Key(view, QEvent::KeyPress, Qt::Key_Down);
    Pump();
    EXPECT_EQ(CurrentRow(), 5);
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
}

// A right click on the open edit field is one on its row: the edit is
// dropped (a right click confirms no typed text), the field's own menu does
// not open, and the owner is asked for the row's menu.
TEST_F(CellEditorTest, ARightClickOnTheEditFieldEndsTheEditAndAsksForTheRowsMenu)
{
    // Should a menu of the field's own open, it is closed rather than wait.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start(50);
    Click(CellCentre(0, 4));
    auto* edit = Editor<CXEditCtrl>(0);
    Key(edit, QEvent::KeyPress, Qt::Key_Delete);
    const QPoint inside(5, edit->height() / 2);
    const QPoint global = edit->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inside), QPointF(global), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, global);
    QCoreApplication::sendEvent(edit, &menu);
    Pump();
    ASSERT_EQ(owner.Count("NotifyRClick"), 1);
    EXPECT_EQ(owner.Named("NotifyRClick")[0].key.id, 5);
    EXPECT_EQ(owner.Named("NotifyRClick")[0].point, global);
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(edit->text(), "text 4");
    EXPECT_EQ(CellOf(0, 4).text, "text 4");
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{4});
}

// A right click on a cell gives it no click of its own: a check box is not
// toggled (and so not written), no editor opens over the cell.
TEST_F(CellEditorTest, ARightClickOnACellChangesNothingInIt)
{
    ImmediateSave(1);
    Mouse(QEvent::MouseButtonPress, CellCentre(1, 6), Qt::RightButton);
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
    EXPECT_EQ(CellOf(1, 6).sortValue, 0);
    auto* check = Editor<CXButtonCtrl>(1);
    EXPECT_TRUE(!check || !check->isVisible());
    ASSERT_EQ(owner.Count("NotifyRClick"), 1);
    EXPECT_EQ(owner.Named("NotifyRClick")[0].key.id, 7);
    EXPECT_EQ(CurrentRow(), 6);

    Mouse(QEvent::MouseButtonPress, CellCentre(0, 3), Qt::RightButton);
    EXPECT_FALSE(Editor<CXEditCtrl>(0) && Editor<CXEditCtrl>(0)->isVisible());
    EXPECT_EQ(owner.Named("NotifyRClick").back().key.id, 4);
}

// A value the owner did not take is never shown again as the cell's: the
// editor that opens over the cell next holds what the cell holds.
TEST_F(CellEditorTest, AValueTheOwnerRefusedIsNotShownAgain)
{
    owner.acceptEdits = false;
    Click(CellCentre(0, 2));
    auto* edit = Editor<CXEditCtrl>(0);
    Type(edit, "refused");
    Send(u"Resort");  // the edit is committed where it stands before rows may move
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_FALSE(edit->isVisible());
    Click(CellCentre(0, 2));  // the same cell again
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "text 2");
    EXPECT_EQ(CellOf(0, 2).text, "text 2");
}

TEST_F(CellEditorTest, NavigationKeysGoBackToTheGrid)
{
    Click(CellCentre(0, 4));
    auto* edit = Editor<CXEditCtrl>(0);
    // clang-format off
    ExpectMoves(edit, {
        {Qt::Key_Up,   Qt::NoModifier, 3, 0},
        {Qt::Key_Down, Qt::NoModifier, 4, 0},
        {Qt::Key_Tab,  Qt::NoModifier, 4, 1},
    });
    // clang-format on
    // The check box hands Shift+Tab back too.
    auto* box = Editor<CXButtonCtrl>(1);
    ASSERT_NE(box, nullptr);
    Key(box, QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(CurrentColumn(), 0);
    // Left and Right stay in the edit field.
    Key(edit, QEvent::KeyPress, Qt::Key_Left);
    Pump();
    EXPECT_EQ(CurrentColumn(), 0);
}

TEST_F(CellEditorTest, RowsMoveFromInsideTheEditFieldToo)
{
    view->SetCurrentDocument(DocumentKey{5});
    Click(CellCentre(0, 4));
    auto* edit = Editor<CXEditCtrl>(0);
    ASSERT_TRUE(edit->isVisible());
    Key(edit, QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(view->Rows()[3][0].key.id, 5);
    EXPECT_TRUE(edit->isVisible());
    // The release of Ctrl, unused by the edit field, reaches the grid.
    Key(edit, QEvent::KeyRelease, Qt::Key_Control);
    ASSERT_EQ(owner.Count("SwapDocumentsOrder"), 1);
    EXPECT_EQ(owner.Named("SwapDocumentsOrder")[0].secondKey.id, 4);
}

// Enter goes to the next row whatever modifier is held: Ctrl+Enter, which
// saves in the content editor, must not reorder the folder on the server.
TEST_F(CellEditorTest, CtrlEnterInTheEditFieldGoesDownWithoutMovingTheRow)
{
    view->SetCurrentDocument(DocumentKey{3});
    Click(CellCentre(0, 2));
    auto* edit = Editor<CXEditCtrl>(0);
    ASSERT_TRUE(edit && edit->isVisible());
    Type(edit, "new");
    Key(edit, QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    Pump();
    Key(edit, QEvent::KeyRelease, Qt::Key_Control);
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(CurrentRow(), 3);
    EXPECT_EQ(view->Rows()[2][0].key.id, 3) << "the edited row stays where it was";
    EXPECT_EQ(owner.Count("SwapDocumentsOrder"), 0);
}

TEST_F(CellEditorTest, ACheckBoxWithImmediateSaveCommitsAtOnce)
{
    ImmediateSave(1);
    Click(CellCentre(1, 5));
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.sortValue, 1);
    EXPECT_EQ(CellOf(1, 5).sortValue, 1);
    auto* box = Editor<CXButtonCtrl>(1);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());  // committed with hiding

    Click(CellCentre(1, 5));
    ASSERT_EQ(owner.Count("UpdateItem"), 2);
    EXPECT_EQ(owner.Named("UpdateItem")[1].cell.sortValue, 0);
    EXPECT_EQ(CellOf(1, 5).sortValue, 0);

    // The box's own click (the user hits the box itself) commits too, once the click is over.
    Click(CellCentre(1, 6));
    view->SetCurrentCell(view->currentColumn, view->currentRow, true);
    ASSERT_TRUE(box->isVisible());
    box->click();
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 4);
    EXPECT_EQ(CellOf(1, 6).sortValue, 0);
}

TEST_F(CellEditorTest, WithoutImmediateSaveACheckBoxCommitsWhenTheCellMoves)
{
    Click(CellCentre(1, 5));
    auto* box = Editor<CXButtonCtrl>(1);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->CheckState(), 1);
    // A bare check box stands centred in the cell.
    const QRect cell = view->CellRect(view->fixedColumns + 1, view->fixedRows + 5);
    EXPECT_EQ(box->geometry(), QRect(cell.x() - 1 + 5 + (60 - 16) / 2, cell.y() + 1, 13, view->rowHeight - 3));
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
    view->ProcessKeyDown(Qt::Key_Down, Qt::NoModifier);
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.sortValue, 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.row, 5);
}

TEST_F(CellEditorTest, TheListHandsTabAndEnterBackToTheGrid)
{
    Click(CellCentre(2, 4));
    auto* list = Editor<CXComboBoxCtrl>(2);
    ASSERT_NE(list, nullptr);
    // clang-format off
    ExpectMoves(list, {
        {Qt::Key_Return,  Qt::NoModifier,     5, 2},
        {Qt::Key_Enter,   Qt::KeypadModifier, 6, 2},
        {Qt::Key_Tab,     Qt::NoModifier,     6, 3},
        {Qt::Key_Backtab, Qt::ShiftModifier,  6, 2},
    });
    // clang-format on
    EXPECT_EQ(list->currentText(), "Red");  // no key changed the choice
}

TEST_F(CellEditorTest, ChoosingFromTheListStoresTheChoicesValueAndText)
{
    ImmediateSave(1);
    Click(CellCentre(2, 1));
    auto* list = Editor<CXComboBoxCtrl>(2);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "Red");
    list->setCurrentIndex(1);                 // Green, value 0
    EXPECT_EQ(owner.Count("UpdateItem"), 0);  // after the list's own signal is over
    Pump();
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.text, "Green");
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.sortValue, 0);
    EXPECT_EQ(CellOf(2, 1).text, "Green");
    EXPECT_EQ(CellOf(2, 1).sortValue, 0);
    EXPECT_FALSE(list->isVisible());

    // Loading another cell selects the last item with its value, quietly.
    Click(CellCentre(2, 2));
    EXPECT_EQ(list->currentText(), "Red");
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 1);
    CellValue unknown{QStringLiteral("Purple"), -1};
    list->SetValue(unknown);
    EXPECT_EQ(list->WindowText(), "Purple");
    EXPECT_EQ(list->GetValue().value, -1);
}

TEST_F(CellEditorTest, ScrollingHidesTheEditorAndTheChangeWaitsForTheNextMove)
{
    Click(CellCentre(0, 1));
    auto* edit = Editor<CXEditCtrl>(0);
    Type(edit, "kept");
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 2);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
    view->ProcessKeyDown(Qt::Key_Tab, Qt::NoModifier);
    ASSERT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(owner.Named("UpdateItem")[0].cell.text, "kept");
    EXPECT_EQ(CellOf(0, 1).text, "kept");
}

TEST_F(CellEditorTest, AReadOnlyColumnOpensNoEditor)
{
    ImmediateSave(1);
    Click(CellCentre(3, 2));
    CXCellCtrl* e = view->GetCellEditor(3, 2);
    EXPECT_TRUE(!e || !e->IsShown());
    Click(CellCentre(4, 2));  // a read-only check box: the click changes nothing
    auto* box = Editor<CXButtonCtrl>(4);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->CheckState(), 1);
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 0);
    EXPECT_EQ(CellOf(4, 2).sortValue, 1);

    // The grid-wide flag does the same for every column.
    Send(u"SetReadOnly", [](DataStruct& d) { d.value = 1; });
    Click(CellCentre(0, 3));
    EXPECT_FALSE(Editor<CXEditCtrl>(0)->isVisible());
}

TEST_F(CellEditorTest, AnOwnerThatRebuildsTheGridDuringACommitIsSafe)
{
    ImmediateSave(1);
    owner.onUpdateItem = [&](const Note&) {
        // Answering the edit by rebuilding the grid: the editor in use goes later.
        Init({MakeColumn(80, "Only")});
    };
    Click(CellCentre(2, 1));
    Editor<CXComboBoxCtrl>(2)->setCurrentIndex(2);
    Pump();
    EXPECT_EQ(owner.Count("UpdateItem"), 1);
    EXPECT_EQ(view->GetColumnCount(), 1);
    Click(CellCentre(1, 1));  // a check box commits from inside the grid's own click
    owner.onUpdateItem = nullptr;
    Pump();
}

TEST_F(CellEditorTest, EditCommandsGoToTheCurrentEditor)
{
    EXPECT_EQ(view->CanEditCommand(CGridView::EditCommand::Copy), 0);  // no current cell
    Click(CellCentre(0, 1));
    EXPECT_EQ(view->CanEditCommand(CGridView::EditCommand::Copy), 1);  // the text is selected
    view->RunEditCommand(CGridView::EditCommand::Cut);
    EXPECT_EQ(Editor<CXEditCtrl>(0)->text(), QString());
    EXPECT_EQ(view->CanEditCommand(CGridView::EditCommand::Undo), 1);
    view->RunEditCommand(CGridView::EditCommand::Undo);
    EXPECT_EQ(Editor<CXEditCtrl>(0)->text(), "text 1");
}
}  // namespace
