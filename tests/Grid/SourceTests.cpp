// Rows a view shows from its owner's source ("SetGridSource"): sorted by the
// same rule as rows of cells, shown, searched and copied through the view,
// and never asked for more of a cell's text than a cell shows.
#include "Grid/GridSort.h"
#include "bus/GridSource.h"
#include "tests/Grid/ViewFixture.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <numeric>

namespace {

// A source over a table of texts and numbers; it counts how much of a text
// it was asked for at most, from any thread.
class TableSource : public GridRowSource {
public:
    struct Cell {
        QString text;
        std::int32_t number = 0;
    };
    std::vector<std::vector<Cell>> rows;
    int columns = 2;
    mutable std::atomic<qsizetype> mostAsked{0};
    mutable std::atomic<int> wholeCompares{0};

    int RowCount() const override { return int(rows.size()); }
    int ColumnCount() const override { return columns; }
    QString CellText(int row, int column, qsizetype maxChars) const override
    {
        qsizetype seen = mostAsked;
        while (maxChars > seen && !mostAsked.compare_exchange_weak(seen, maxChars)) {}
        return rows[size_t(row)][size_t(column)].text.left(maxChars);
    }
    std::int32_t CellSortValue(int row, int column) const override { return rows[size_t(row)][size_t(column)].number; }
    int CompareCellTexts(int a, int b, int column, char16_t (*fold)(char16_t)) const override
    {
        ++wholeCompares;
        const QString& x = rows[size_t(a)][size_t(column)].text;
        const QString& y = rows[size_t(b)][size_t(column)].text;
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            const char16_t p = fold(x[i].unicode()), q = fold(y[i].unicode());
            if (p != q) return p < q ? -1 : 1;
        }
        return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
    }
    // The same table as rows of cells, each row's key the source row.
    std::vector<GridRow> AsGridRows() const
    {
        std::vector<GridRow> out;
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList texts;
            std::vector<int> numbers;
            for (const Cell& c : rows[r]) {
                texts << c.text;
                numbers.push_back(c.number);
            }
            out.push_back(MakeRow(texts, int(r), numbers));
        }
        return out;
    }
};

// Texts that tie as far as the sort keys go, and beyond, in every case;
// numbers zero, alike and distinct.
void FillRandomly(TableSource& t, int count, bool zeros)
{
    QRandomGenerator rng(7);
    const QString shared(GridSort::kKeyChars + 3, u'x');
    for (int i = 0; i < count; ++i) {
        QString text;
        switch (rng.bounded(4)) {
        case 0: text = QString(QChar(u'a' + int(rng.bounded(5)))); break;
        case 1: text = QString(QChar(u'A' + int(rng.bounded(5)))) + QChar(0x0401); break;
        case 2: text = shared + QChar(u'a' + int(rng.bounded(3))); break;
        default: text = shared.left(GridSort::kKeyChars) + QChar(u'X' + int(rng.bounded(2))); break;
        }
        const int number = zeros && rng.bounded(3) == 0 ? 0 : int(rng.bounded(40)) - 20;
        t.rows.push_back({{text, 0}, {QString::number(i % 7), number == 0 && !zeros ? 1 : number}});
    }
}

std::vector<int> KeyIds(const std::vector<GridRow>& rows)
{
    std::vector<int> ids;
    for (const GridRow& r : rows) ids.push_back(r[0].key.id);
    return ids;
}

// Sorted from the order as it stands, a source's rows come in the order the
// same rows of cells take, after one sort and after a second on top of it.
TEST(SortSourceRows, OrdersTheRowsAsTheSameRowsOfCells)
{
    struct Case {
        const char* name;
        SortList first, second;
        bool zeros;
    } const cases[] = {
        {"a text, ascending", {{0, 0}}, {}, true},         {"a text, descending", {{0, 1}}, {}, true},
        {"numbers with zeros", {{1, 0}}, {}, true},        {"distinct-ish numbers without zeros", {{1, 1}}, {}, false},
        {"two keys", {{1, 0}, {0, 1}}, {}, true},          {"a column the source lacks", {{5, 0}}, {}, true},
        {"one sort on another", {{0, 0}}, {{1, 1}}, true}, {"no keys", {}, {{0, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableSource source;
        FillRandomly(source, 2000, c.zeros);
        std::vector<GridRow> rows = source.AsGridRows();
        std::vector<std::int32_t> order(source.rows.size());
        std::iota(order.begin(), order.end(), 0);
        for (const SortList* keys : {&c.first, &c.second}) {
            GridSort::SortRows(rows, *keys);
            order = GridSort::SortSourceRows(source, order, *keys);
        }
        EXPECT_EQ(std::vector<int>(order.begin(), order.end()), KeyIds(rows));
    }
}

// A column of distinct numbers sorts without a text; texts are asked for no
// further than the keys, and compared whole only where their keys tie.
TEST(SortSourceRows, AsksForTextsOnlyAsFarAsItMust)
{
    TableSource source;
    for (int i = 0; i < 100; ++i)
        source.rows.push_back({{QString(100000, u'a') + QString::number(i % 3), 0}, {QString(), 100 - i}});
    std::vector<std::int32_t> order(100);
    std::iota(order.begin(), order.end(), 0);
    order = GridSort::SortSourceRows(source, order, {{1, 0}});
    EXPECT_EQ(order.front(), 99);
    EXPECT_EQ(source.mostAsked, 0);
    EXPECT_EQ(source.wholeCompares, 0);
    order = GridSort::SortSourceRows(source, order, {{0, 0}});
    EXPECT_EQ(source.mostAsked, GridSort::kKeyChars + 1);
    EXPECT_GT(source.wholeCompares, 0);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1] % 3, order[i] % 3) << i;
}

class SourceViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Init({MakeColumn(100, "Name"), MakeColumn(100, "Size")});
    }
    void SetSource(const GridRowSource* source)
    {
        Send(u"SetGridSource", [source](DataStruct& d) { d.payload = const_cast<GridRowSource*>(source); });
    }
    QString Shown(int column, int row)
    {
        CellValue v;
        view->GetCellValue(v, column, row);
        return v.text;
    }
    // What the view copies of its selected rows, a line a row.
    QStringList Copied()
    {
        QGuiApplication::clipboard()->clear();
        Send(u"CopySelectedDocumentsData");
        return QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(SourceViewTest, ASourcesRowsAreShownSearchedCopiedAndSorted)
{
    TableSource source;
    source.rows = {{{"pear", 0}, {"3", 3}}, {{"Apple", 0}, {"1", 1}}, {{"fig", 0}, {"2", 2}}};
    SetSource(&source);
    EXPECT_EQ(view->GetRowCount(), 3);
    EXPECT_EQ(view->ReportedRowCount(), 3);
    EXPECT_EQ(Shown(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(Shown(1, 2), QStringLiteral("2"));
    EXPECT_EQ(Shown(0, 3), QString());  // past the rows

    // Search looks from the current cell's column down and wraps.
    Send(u"SearchText", [](DataStruct& d) {
        static const QString text = QStringLiteral("fi");
        d.payload = const_cast<QString*>(&text);
    });
    EXPECT_EQ(view->currentRow - view->fixedRows, 2);
    EXPECT_EQ(Copied(), QStringList{QStringLiteral("fig\t2")});

    // A header click sorts and reports the sort list; the rows have no
    // documents to stay on, so the first row becomes the current one.
    Click(view->CellRect(view->fixedColumns, 0).center());
    EXPECT_EQ(Shown(0, 0), QStringLiteral("Apple"));
    EXPECT_EQ(Shown(0, 1), QStringLiteral("fig"));
    EXPECT_EQ(owner.Named("UpdateColumnSort").back().sortList, (SortList{{0, 0}}));
    ASSERT_EQ(view->SourceRow(view->currentRow - view->fixedRows), 1);
    // "SetSort" moves the current cell with its entry.
    Send(u"SetSort", [](DataStruct& d) {
        d.value = 1;
        d.value2 = 1;
    });
    EXPECT_EQ(Shown(0, 0), QStringLiteral("pear"));
    EXPECT_EQ(view->currentRow - view->fixedRows, 2);
    EXPECT_EQ(view->SourceRow(view->currentRow - view->fixedRows), 1);
    Send(u"SelectAll");
    EXPECT_EQ(Copied(), (QStringList{"pear\t3", "fig\t2", "Apple\t1"}));

    // Rows of cells replace the source, and a source replaces them.
    SetData({MakeRow({"a", "1"}, 1)});
    EXPECT_EQ(view->Source(), nullptr);
    EXPECT_EQ(view->GetRowCount(), 1);
    EXPECT_EQ(Shown(0, 0), QStringLiteral("a"));
    SetSource(&source);
    EXPECT_TRUE(view->Rows().empty());
    EXPECT_EQ(view->GetRowCount(), 3);
    SetSource(nullptr);
    EXPECT_EQ(view->GetRowCount(), 0);
}

// A text of megabytes: the view shows, paints and searches only its start
// and sorts by its keys, asking no more of the source; a large source sorts
// beside the GUI thread into the same order.
TEST_F(SourceViewTest, ALongTextIsAskedForOnlyAsFarAsACellShowsIt)
{
    TableSource source;
    FillRandomly(source, 12000, true);
    source.rows[5][0].text = QString(8 * 1024 * 1024, u'w');
    std::vector<GridRow> rows = source.AsGridRows();
    SetSource(&source);
    view->RenderImage();
    EXPECT_EQ(Shown(0, 5).size(), GridText::kShownChars + 1);
    Send(u"SetSort", [](DataStruct& d) { d.value = 0; });
    GridSort::SortRows(rows, {{0, 0}});
    std::vector<int> shown;
    for (int r = 0; r < view->GetRowCount(); ++r) shown.push_back(view->SourceRow(r));
    EXPECT_EQ(shown, KeyIds(rows));
    view->RenderImage();
    EXPECT_LE(source.mostAsked, GridText::kShownChars + 1);
}

}  // namespace
