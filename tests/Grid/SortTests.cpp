// Sorting rows: the folding table, the comparison of two rows, the merge sort
// that stays safe with the comparison's cycles, and sorting through the view
// (header clicks, Ctrl adding keys, "SetSort", "Resort").
#include "Grid/GridSort.h"
#include "tests/Grid/ViewFixture.h"
#include <QRandomGenerator>
#include <algorithm>

namespace {

TEST(FoldTable, MapsExactlyItsListedCodePoints)
{
    // The count notices an entry added or lost anywhere in the table; the cases below check single
    // mappings, at the edges of runs and at exceptions.
    EXPECT_EQ(GridSort::FoldedCount(), 780);
    struct Case {
        char16_t in, out;
    };
    // clang-format off
    const Case cases[] = {
        {u'A', u'a'},     {u'Z', u'z'},     {u'a', u'a'},     {u'[', u'['},       {0x00C4, 0x00E4},  // Ä
        {0x00D7, 0x00D7},  // ×, between the Latin-1 runs
        {0x0130, 0x0069},  // İ: its simple mapping
        {0x0178, 0x00FF},  {0x0241, 0x0294},  // the one older mapping
        {0x01C4, 0x01C6},  {0x01C5, 0x01C5},  // a title-case letter is not in the table
        {0x0401, 0x0451},  {0x042F, 0x044F},  {0x0410, 0x0430},  // Ё, Я, А
        {0x10A0, 0x2D00},  {0x1E9E, 0x1E9E},  {0x2126, 0x03C9},  {0x212A, 0x006B}, {0xFF21, 0xFF41},
        {0xFF3B, 0xFF3B},  {0xD800, 0xD800},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(int(GridSort::Fold(c.in)), int(c.out)) << std::hex << int(c.in);
}

TEST(FoldTable, TextsCompareByCodeUnitAfterFolding)
{
    EXPECT_EQ(GridSort::FoldText(QStringLiteral("AbÄЁ")), QStringLiteral("abäё"));
    // Texts that agree up to the end of the shorter one are decided by length, the shorter first.
    EXPECT_LT(GridSort::CompareOrdinal(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_GT(GridSort::CompareOrdinal(QStringLiteral("ä"), QStringLiteral("z")), 0);  // not by alphabet
    // Code units are unsigned: a high surrogate sorts above every BMP letter below it.
    EXPECT_GT(GridSort::CompareOrdinal(QString::fromUtf16(u"\xD83D\xDE00"), QStringLiteral("я")), 0);
}

// A row of one cell, so column 0 is the only one it can be sorted by; the id matters only to tests
// that read the order back through Ids.
GridRow Row(const QString& text, int number, int id = 0) { return MakeRow({text}, id, {number}); }

// A number of 0 counts as having none. So 5/"b" against 0/"a" goes by text and "b" comes after
// "a", while 2/"z" against 10/"a" goes by number and "z" comes first.
TEST(CompareRows, FollowsNumbersOnlyWhenBothHaveOne)
{
    // A key is a column and a direction, 0 for ascending and 1 for descending.
    const SortList asc = {{0, 0}}, desc = {{0, 1}};
    struct Case {
        const char* name;
        GridRow a, b;
        bool ascending, descending;  // a before b
        // clang-format off
    } cases[] = {
        {"b and B tie", Row("b", 0), Row("B", 0), false, false},
        {"Ä ties with ä", Row("Ä", 0), Row("ä", 0), false, false},
        {"a before B", Row("a", 0), Row("B", 0), true, false},
        {"numbers when both have one", Row("z", 2), Row("a", 10), true, false},
        {"numbers are signed", Row("a", -5), Row("b", 3), true, false},
        {"5 and 0 go by text", Row("b", 5), Row("a", 0), false, true},
        {"equal numbers go by text", Row("a", 7), Row("b", 7), true, false},
        {"a prefix first", Row("ab", 0), Row("abc", 0), true, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The result means strictly before, so a tie is false in both directions, and descending
        // is not simply the negated ascending answer.
        EXPECT_EQ(GridSort::CompareRows(c.a, c.b, asc), c.ascending) << c.name;
        EXPECT_EQ(GridSort::CompareRows(c.a, c.b, desc), c.descending) << c.name;
    }
}

// The short row has no column 1, so that key is passed over and column 0 decides; there both hold
// "x", which makes a tie whichever row is asked about first.
TEST(CompareRows, SkipsAKeyWhoseCellOneRowLacksAndTiesOnEveryKey)
{
    GridRow shortRow = MakeRow({"x"}, 1);
    GridRow longRow = MakeRow({"x", "a"}, 2);
    const SortList byTwo = {{1, 0}, {0, 0}};
    EXPECT_FALSE(GridSort::CompareRows(shortRow, longRow, byTwo));
    EXPECT_FALSE(GridSort::CompareRows(longRow, shortRow, byTwo));
    GridRow other = MakeRow({"y", "a"}, 3);
    EXPECT_TRUE(GridSort::CompareRows(longRow, other, byTwo));  // second key decides
    // A row is never before itself; a comparison that said so would break the keeping of ties.
    EXPECT_FALSE(GridSort::CompareRows(longRow, longRow, byTwo));
    EXPECT_FALSE(GridSort::CompareRows(longRow, other, {}));
    // Keys for columns outside the row are passed over like missing cells, which leaves nothing to
    // decide by.
    EXPECT_FALSE(GridSort::CompareRows(longRow, other, {{-1, 0}, {9, 1}}));  // no such columns
}

// Rows are told apart by the key of their first cell. A row without cells has none to read, so it
// gives -1 instead of an access past its end.
std::vector<int> Ids(const std::vector<GridRow>& rows)
{
    std::vector<int> ids;
    for (const GridRow& r : rows) ids.push_back(r.empty() ? -1 : r[0].key.id);
    return ids;
}

TEST(SortRows, OrdersTextsWithoutRegardToCaseAndKeepsTies)
{
    std::vector<GridRow> rows = {Row("b", 0, 1), Row("Ä", 0, 2), Row("B", 0, 3),
                                 Row("a", 0, 4), Row("ä", 0, 5), Row("z", 0, 6)};
    // Folded, the texts are b, ä, b, a, ä, z. "ä" (0xE4) lies above "z" (0x7A), so both of its
    // rows come last, and ids 1 and 3 keep the order they came in.
    GridSort::SortRows(rows, {{0, 0}});
    EXPECT_EQ(Ids(rows), (std::vector<int>{4, 1, 3, 6, 2, 5}));
    // This sorts the result of the first sort. Turning that list round would give 5, 2, 6, 3, 1,
    // 4; the sort must instead keep 2 before 5 and 1 before 3.
    GridSort::SortRows(rows, {{0, 1}});
    EXPECT_EQ(Ids(rows), (std::vector<int>{2, 5, 6, 1, 3, 4}));  // reversed, ties kept in place
}

TEST(SortRows, DescendingReversesNumbersToo)
{
    // The texts are all alike, so only the numbers can produce an order: 10, 3, -1.
    std::vector<GridRow> rows = {Row("x", 3, 1), Row("x", 10, 2), Row("x", -1, 3)};
    GridSort::SortRows(rows, {{0, 1}});
    EXPECT_EQ(Ids(rows), (std::vector<int>{2, 1, 3}));
}

TEST(SortRows, SeveralKeysMostSignificantFirst)
{
    std::vector<GridRow> rows;
    rows.push_back(MakeRow({"b", "2"}, 1));
    rows.push_back(MakeRow({"a", "9"}, 2));
    rows.push_back(MakeRow({"b", "1"}, 3));
    rows.push_back(MakeRow({"a", "1"}, 4));
    // Column 0 ascending puts the "a" rows 2 and 4 before the "b" rows 1 and 3; column 1
    // descending then orders within each pair, "9" before "1" and "2" before "1".
    GridSort::SortRows(rows, {{0, 0}, {1, 1}});
    EXPECT_EQ(Ids(rows), (std::vector<int>{2, 4, 1, 3}));
}

// 5/"a" < 0/"b" < 3/"c" < 5/"a": no order exists; the sort still ends, keeps
// every row once and gives the same answer for the same input.
TEST(SortRows, ACycleOfTheComparisonIsHandledSafely)
{
    const std::vector<GridRow> cycle = {Row("a", 5, 1), Row("b", 0, 2), Row("c", 3, 3)};
    std::vector<GridRow> once = cycle;
    GridSort::SortRows(once, {{0, 0}});
    std::vector<int> ids = Ids(once);
    std::sort(ids.begin(), ids.end());
    // The comparison allows no right order here, so only the survival of each row is checked, not
    // its place.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

    // Many rows mixing zeros and numbers, and rows with missing cells.
    std::vector<GridRow> many;
    // A fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int i = 0; i < 3000; ++i) {
        // About two rows in three get the number 0 and go by text; the rest get -25 to 24. This
        // mixture is what makes cycles.
        GridRow r = Row(QString(QChar(u'a' + int(rng.bounded(26)))), rng.bounded(3) ? 0 : int(rng.bounded(50)) - 25, i);
        // The extra cell gives these rows a column 1, so the second key counts only between two of
        // them.
        if (i % 97 == 0) r.push_back(GridCell());  // a longer row
        // Clearing comes last, so row 0, which meets both conditions, ends up empty.
        if (i % 89 == 0) r.clear();                // a row without cells
        many.push_back(r);
    }
    std::vector<GridRow> a = many, b = many;
    GridSort::SortRows(a, {{0, 0}, {1, 1}});
    GridSort::SortRows(b, {{0, 0}, {1, 1}});
    EXPECT_EQ(Ids(a), Ids(b));
    // Rows without cells all read as -1, 34 of them here, and comparing the sorted lists checks
    // their number as well as the ids.
    std::vector<int> sortedIds = Ids(a), originalIds = Ids(many);
    std::sort(sortedIds.begin(), sortedIds.end());
    std::sort(originalIds.begin(), originalIds.end());
    EXPECT_EQ(sortedIds, originalIds);
}

// ---------------------------------------------------------------- through the view

class ViewSortTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The base must go first: it creates the view that Init and SetData send their commands
        // to.
        ViewTest::SetUp();
        Init({MakeColumn(100, "Name"), MakeColumn(100, "Size")});
        SetData({MakeRow({"b", "2"}, 1), MakeRow({"C", "1"}, 2), MakeRow({"a", "2"}, 3), MakeRow({"B", "3"}, 4)});
    }
    // CellRect counts the fixed columns too, so they are added to reach a data column; row 0 is
    // the header.
    QPoint Header(int column) { return view->CellRect(column + view->fixedColumns, 0).center(); }
    std::vector<int> RowIds() { return Ids(view->Rows()); }
};

TEST_F(ViewSortTest, AHeaderClickSortsReportsTheListAndKeepsTheCurrentDocument)
{
    ASSERT_EQ(view->SetCurrentDocument(DocumentKey{2}), 1);
    // Drops what the owner has heard so far, so the count below covers the click alone.
    owner.notes.clear();
    Click(Header(0));
    EXPECT_EQ(RowIds(), (std::vector<int>{3, 1, 4, 2}));
    ASSERT_EQ(owner.Count("UpdateColumnSort"), 1);
    EXPECT_EQ(owner.Named("UpdateColumnSort")[0].sortList, (SortList{{0, 0}}));
    // The current document is followed by its key, not its position: "C" went from row 1 to row 3.
    EXPECT_EQ(view->GetCurrentDocument().id, 2);
    EXPECT_EQ(view->GetSelectedDocuments().size(), 1u);

    Click(Header(0));  // the same column again: descending
    EXPECT_EQ(RowIds(), (std::vector<int>{2, 1, 4, 3}));
    EXPECT_EQ(owner.Named("UpdateColumnSort").back().sortList, (SortList{{0, 1}}));
    EXPECT_EQ(view->GetCurrentDocument().id, 2);
}

TEST_F(ViewSortTest, CtrlAddsASortKeyAndTheNotificationCarriesTheWholeList)
{
    Click(Header(1));
    Click(Header(0), Qt::ControlModifier);
    EXPECT_EQ(owner.Named("UpdateColumnSort").back().sortList, (SortList{{1, 0}, {0, 0}}));
    // Size comes first: "1" is id 2, "3" is id 4, and the two rows with "2" are ordered by name,
    // "a" (3) before "b" (1).
    EXPECT_EQ(RowIds(), (std::vector<int>{2, 3, 1, 4}));
    Click(Header(1), Qt::ControlModifier);  // a listed column only turns round
    EXPECT_EQ(owner.Named("UpdateColumnSort").back().sortList, (SortList{{1, 1}, {0, 0}}));
    EXPECT_EQ(RowIds(), (std::vector<int>{4, 3, 1, 2}));
    Click(Header(0));  // without Ctrl the list starts again
    // Column 0 was listed as ascending, so the click turns it to descending even though column 1
    // leaves the list.
    EXPECT_EQ(owner.Named("UpdateColumnSort").back().sortList, (SortList{{0, 1}}));
}

TEST_F(ViewSortTest, SetSortMovesTheCurrentCellWithItsRowAndTellsNobody)
{
    view->SetCurrentDocument(DocumentKey{2});
    owner.notes.clear();
    EXPECT_EQ(Send(u"SetSort",
                   [](DataStruct& d) {
                       // The command carries the column in value and the direction in value2, here
                       // Size descending.
                       d.value = 1;
                       d.value2 = 1;
                   }),
              1);
    EXPECT_EQ(RowIds(), (std::vector<int>{4, 1, 3, 2}));
    // Document 2 has the smallest size, so its row is now the last, and the current cell is there
    // in the sorted column.
    EXPECT_EQ(view->currentRow - view->fixedRows, 3);
    EXPECT_EQ(view->currentColumn - view->fixedColumns, 1);
    EXPECT_TRUE(owner.notes.empty());
}

TEST_F(ViewSortTest, ResortReportsTheDocumentNowAtTheCurrentPosition)
{
    // Setting the list directly moves no rows; they stay as loaded until "Resort" applies it.
    view->sortList = {{0, 0}};
    view->SetCurrentDocument(DocumentKey{1});  // row 0
    owner.notes.clear();
    EXPECT_EQ(Send(u"Resort"), 1);
    EXPECT_EQ(RowIds(), (std::vector<int>{3, 1, 4, 2}));
    ASSERT_EQ(owner.Count("SelectItem"), 1);
    // Unlike a header click or "SetSort", "Resort" keeps the position, not the document: row 0
    // held document 1 and now holds document 3, so the owner has to be told.
    EXPECT_EQ(owner.Named("SelectItem")[0].key.id, 3);
    EXPECT_EQ(owner.Named("SelectItem")[0].value, 1);
}
}  // namespace
