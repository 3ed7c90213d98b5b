// The dual list: choosing, returning and reordering items by dragging, the
// Delete key, and the change notification after every move.
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JListBox.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {
class DualListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(420, 220);
        dual = new JDualList(&parent);
        dual->setGeometry(0, 0, 400, 200);
        dual->items = {{"W", "w"}, {"X", "x"}, {"Y", "y"}, {"Z", "z"}};
        parent.show();
        Pump();
    }

    static QStringList Rows(const CJListBox* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r) out << list->item(r)->text();
        return out;
    }
    CJListBox* Left() const { return dual->LeftList(); }
    CJListBox* Right() const { return dual->RightList(); }
    static QPoint RowPoint(CJListBox* list, int row) { return list->visualItemRect(list->item(row)).center(); }
    static QPoint BelowRows(CJListBox* list) { return QPoint(20, list->viewport()->height() - 4); }

    // Input to a list's viewport, as the window system delivers it.
    void Hover(CJListBox* list, QPoint at) { Mouse(list->viewport(), QEvent::MouseMove, at); }
    void Click(CJListBox* list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint at = RowPoint(list, row);
        Hover(list, at);
        Mouse(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        Mouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Press in one list, move with the button held over the other (or the same)
    // list, release there.
    void Drag(CJListBox* from, QPoint start, CJListBox* to, QPoint end)
    {
        Hover(from, start);
        Mouse(from->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        Mouse(to->viewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        dropLineDuringDrag = to->DropLine();
        Mouse(to->viewport(), QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    }
    int Changes() const
    {
        int n = 0;
        for (const Command& c : parent.commands) {
            EXPECT_EQ(c.id, 0);
            EXPECT_EQ(c.code, EN_CHANGE);
            EXPECT_EQ(c.control, nullptr);
            ++n;
        }
        return n;
    }

    CommandLog parent;
    JDualList* dual = nullptr;
    int dropLineDuringDrag = -1;
};
}  // namespace

TEST_F(DualListTest, ChosenValuesFillTheRightListInTheirOrder)
{
    dual->SetSelectedValues({"z", "x"});
    EXPECT_EQ(Rows(Right()), QStringList({"Z", "X"}));
    EXPECT_EQ(Rows(Left()), QStringList({"W", "Y"}));
    EXPECT_EQ(dual->GetSelectedValues(), QStringList({"z", "x"}));
    const auto items = dual->GetSelectedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], JDualList::Item("Z", "z"));
    EXPECT_EQ(items[1], JDualList::Item("X", "x"));
    EXPECT_EQ(XWin::Id(Left()), 1);
    EXPECT_EQ(XWin::Id(Right()), 2);
    // The lists share the width, 10 pixels apart.
    EXPECT_EQ(Left()->geometry(), QRect(0, 0, 195, 200));
    EXPECT_EQ(Right()->geometry(), QRect(205, 0, 190, 200));
}

TEST_F(DualListTest, ValuesThatNameNoItemAreSkipped)
{
    struct Row {
        const char* name;
        std::vector<JDualList::Item> items;
        QStringList values;
        QStringList right, left;
    };
    // clang-format off
    const Row rows[] = {
        {"unknown value among known ones", {{"W", "w"}, {"X", "x"}}, {"nope", "x"}, {"X"}, {"W"}},
        {"no items at all", {}, {"w"}, {}, {}},
        {"nothing chosen", {{"W", "w"}, {"X", "x"}}, {}, {}, {"W", "X"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dual->items = row.items;
        dual->SetSelectedValues(row.values);
        EXPECT_EQ(Rows(Right()), row.right);
        EXPECT_EQ(Rows(Left()), row.left);
    }
}

TEST_F(DualListTest, ReturningAnItemPutsItBackInItemOrder)
{
    dual->SetSelectedValues({"z", "x"});
    Click(Right(), 1);  // X
    Drag(Right(), RowPoint(Right(), 1), Left(), RowPoint(Left(), 0));
    EXPECT_EQ(dropLineDuringDrag, 0);  // the line shows where it comes back
    EXPECT_EQ(Rows(Left()), QStringList({"W", "X", "Y"}));
    EXPECT_EQ(Rows(Right()), QStringList({"Z"}));
    EXPECT_EQ(dual->GetSelectedValues(), QStringList({"z"}));
    EXPECT_EQ(Changes(), 1);
}

TEST_F(DualListTest, ItemsDraggedTogetherLandAboveTheDropRowInTheirOrder)
{
    dual->SetSelectedValues({"z", "x"});
    Click(Left(), 0);                       // W
    Click(Left(), 1, Qt::ControlModifier);  // and Y
    EXPECT_EQ(Changes(), 0);
    Drag(Left(), RowPoint(Left(), 1), Right(), RowPoint(Right(), 0));
    EXPECT_EQ(dropLineDuringDrag, 0);
    EXPECT_EQ(Right()->DropLine(), -1);  // gone with the release
    EXPECT_EQ(Rows(Right()), QStringList({"W", "Y", "Z", "X"}));
    EXPECT_TRUE(Rows(Left()).isEmpty());
    EXPECT_EQ(dual->GetSelectedValues(), QStringList({"w", "y", "z", "x"}));
    EXPECT_EQ(Changes(), 1);
}

TEST_F(DualListTest, ReorderingTheRightList)
{
    struct Row {
        const char* name;
        int from;
        int onto;  // -1: below the last row
        QStringList after;
    };
    // clang-format off
    const Row rows[] = {
        {"last row onto the first", 3, 0, {"Z", "W", "X", "Y"}},
        {"first row onto the third", 0, 2, {"X", "W", "Y", "Z"}},
        {"second row below the last", 1, -1, {"W", "Y", "Z", "X"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        parent.commands.clear();
        dual->SetSelectedValues({"w", "x", "y", "z"});
        Click(Right(), row.from);
        Drag(Right(), RowPoint(Right(), row.from), Right(),
             row.onto < 0 ? BelowRows(Right()) : RowPoint(Right(), row.onto));
        EXPECT_EQ(Rows(Right()), row.after);
        EXPECT_EQ(Changes(), 1);
    }
}

TEST_F(DualListTest, EveryReturnNotifiesEvenWhenNothingMoves)
{
    dual->SetSelectedValues({"z", "x"});
    // Nothing selected on the right: the drag over the left list returns nothing.
    Drag(Right(), BelowRows(Right()), Left(), RowPoint(Left(), 0));
    EXPECT_EQ(Rows(Right()), QStringList({"Z", "X"}));
    EXPECT_EQ(Changes(), 1);
}

TEST_F(DualListTest, DeleteReturnsOnlyAfterADragOverTheLeftList)
{
    dual->SetSelectedValues({"z", "x"});
    Click(Right(), 1);  // X

    // No drop place in the left list yet: nothing moves, the window still hears of it.
    Key(Right(), Qt::Key_Delete);
    EXPECT_EQ(Rows(Right()), QStringList({"Z", "X"}));
    EXPECT_EQ(Changes(), 1);

    // Dragged over the left list and back onto its own (selected) row: a drop
    // place is left, no move.
    Hover(Right(), RowPoint(Right(), 1));
    Mouse(Right()->viewport(), QEvent::MouseButtonPress, RowPoint(Right(), 1), Qt::LeftButton, Qt::LeftButton);
    Mouse(Left()->viewport(), QEvent::MouseMove, RowPoint(Left(), 1), Qt::NoButton, Qt::LeftButton);
    Mouse(Right()->viewport(), QEvent::MouseMove, RowPoint(Right(), 1), Qt::NoButton, Qt::LeftButton);
    Mouse(Right()->viewport(), QEvent::MouseButtonRelease, RowPoint(Right(), 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Rows(Right()), QStringList({"Z", "X"}));
    EXPECT_EQ(Changes(), 1);

    // A plain movement over the left list ends that drop place.
    Hover(Left(), RowPoint(Left(), 0));
    Key(Right(), Qt::Key_Delete);
    EXPECT_EQ(Rows(Right()), QStringList({"Z", "X"}));
    EXPECT_EQ(Changes(), 2);

    // Once more dragged over the left list: now Delete returns X.
    Mouse(Right()->viewport(), QEvent::MouseButtonPress, RowPoint(Right(), 1), Qt::LeftButton, Qt::LeftButton);
    Mouse(Left()->viewport(), QEvent::MouseMove, RowPoint(Left(), 1), Qt::NoButton, Qt::LeftButton);
    Mouse(Right()->viewport(), QEvent::MouseMove, RowPoint(Right(), 1), Qt::NoButton, Qt::LeftButton);
    Mouse(Right()->viewport(), QEvent::MouseButtonRelease, RowPoint(Right(), 1), Qt::LeftButton, Qt::NoButton);
    Key(Right(), Qt::Key_Delete);
    EXPECT_EQ(Rows(Right()), QStringList({"Z"}));
    EXPECT_EQ(Rows(Left()), QStringList({"W", "X", "Y"}));
    EXPECT_EQ(Changes(), 3);
}

TEST_F(DualListTest, SelectingWithKeysAndModifiers)
{
    dual->SetSelectedValues({});
    const auto selected = [](CJListBox* list) {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->isSelected()) out << list->item(r)->text();
        return out;
    };
    Click(Left(), 1);
    EXPECT_EQ(selected(Left()), QStringList({"X"}));
    Click(Left(), 3, Qt::ShiftModifier);  // from the anchor X to Z
    EXPECT_EQ(selected(Left()), QStringList({"X", "Y", "Z"}));
    Click(Left(), 2, Qt::ControlModifier);  // Y flips off
    EXPECT_EQ(selected(Left()), QStringList({"X", "Z"}));
    Click(Left(), 0);  // a plain click keeps only the clicked row
    EXPECT_EQ(selected(Left()), QStringList({"W"}));
    Key(Left(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(selected(Left()), QStringList({"W", "X", "Y", "Z"}));
    // After Ctrl+A there is no anchor: Shift selects every row.
    Left()->clearSelection();
    Click(Left(), 2, Qt::ShiftModifier);
    EXPECT_EQ(selected(Left()), QStringList({"W", "X", "Y", "Z"}));
    EXPECT_EQ(Changes(), 0);  // selecting moves nothing
}
