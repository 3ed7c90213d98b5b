// Painting one viewport of a grid must not cost more with more rows: a grid
// of 10 columns with 500 rows and with 100 000 rows, each painted into an
// image the size of its viewport, scrolled to the middle.
#include "BusGlue.h"
#include "XGridView.h"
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
}  // namespace
