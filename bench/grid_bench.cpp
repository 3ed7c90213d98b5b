// Painting one viewport of a grid must not cost more with more rows: a grid
// of 10 columns with 500 rows and with 100 000 rows, each painted into an
// image the size of its viewport, scrolled to the middle.
// Sorting 10 000 rows by a text column, and a grid view taking 500 rows
// ("SetGridData") up to its first paint.
#include "bus/BusGlue.h"
#include "Grid/GridSort.h"
#include "Grid/GridView.h"
#include "Grid/XGridView.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// The engine is linked as module code: it needs a module name and listener.
QString ModuleName = QStringLiteral("Grid");
ListenCom* BusModuleListener() { return nullptr; }

namespace {
QApplication& App()
{
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Texts like a document list's, from a small pool so that setting up
// 100 000 rows stays cheap; every cell still asks for its own text.
class BenchGrid : public CXGridView {
public:
    BenchGrid()
    {
        for (int i = 0; i < 997; ++i)
            pool.push_back(QStringLiteral("Document title %1 — revision %2").arg(i * 7919 % 100000).arg(i % 13));
    }
    void GetCellValue(CellValue& out, int column, int row) override
    {
        out.text = pool[size_t((row * 10 + column) % int(pool.size()))];
        out.value = 0;
    }
    std::vector<QString> pool;
};

void BM_PaintViewport(benchmark::State& state)
{
    App();
    const int rows = int(state.range(0));
    BenchGrid grid;
    grid.SetFixedColumns(0);
    grid.ModifyStyle(0, GridStyle::kRowSelect);
    for (int c = 0; c < 10; ++c)
        grid.InsertColumn(c, 110, QStringLiteral("Column %1").arg(c), GridText::kHeaderInsert,
                          c % 3 == 2 ? GridText::kCellRight : GridText::kCellLeft, GridFrame::kNone, 0, 0);
    grid.resize(1000, 700);
    grid.SetRowCount(rows);
    grid.ScrollTo(0, grid.MaxScrollY() / 2);
    for (int r = 0; r < rows; r += 3) grid.selectedRows[r + 1] = 1;
    grid.sortList = {{0, 0}, {3, 1}};
    grid.sortHeaderRow = 0;

    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        grid.Render(p, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["visible_rows"] = double(grid.pageY - grid.HeaderAreaHeight()) / grid.rowHeight;
}
BENCHMARK(BM_PaintViewport)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rows like a folder's document list: a title, a number, a date text and
// a few more columns; titles repeat now and then and differ in case.
std::vector<GridRow> DocumentRows(int count)
{
    std::vector<GridRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        GridRow row(10);
        const int n = int((i * 7919L) % count);
        row[0].text = (n % 3 ? QStringLiteral("Document ") : QStringLiteral("документ ")) + QString::number(n % 4000) +
                      (n % 2 ? QStringLiteral(" — Revision") : QStringLiteral(" draft"));
        row[1].text = QString::number(n);
        row[1].sortValue = n;
        row[2].text = QStringLiteral("%1.%2.2024").arg(1 + n % 28).arg(1 + n % 12);
        for (int c = 3; c < 10; ++c) row[size_t(c)].text = QStringLiteral("value %1/%2").arg(n % 97).arg(c);
        row[0].key.id = i + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_SortRowsByText(benchmark::State& state)
{
    const std::vector<GridRow> rows = DocumentRows(int(state.range(0)));
    const SortList byTitle = {{0, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<GridRow> work = rows;
        state.ResumeTiming();
        GridSort::SortRows(work, byTitle);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_SortRowsByText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SetGridDataToFirstPaint(benchmark::State& state)
{
    App();
    const std::vector<GridRow> rows = DocumentRows(int(state.range(0)));
    std::vector<ColumnDef> columns(10);
    for (int c = 0; c < 10; ++c) {
        columns[size_t(c)].width = 110;
        columns[size_t(c)].caption = QStringLiteral("Column %1").arg(c);
    }
    CGridView view;
    view.resize(1000, 700);
    view.InitGrid(&columns, 0, 0);
    for (auto _ : state) {
        view.SetGridData(&rows);
        QImage image = view.RenderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SetGridDataToFirstPaint)->Arg(500)->Unit(benchmark::kMillisecond);
}  // namespace
