// Dragging a control in design mode over a template of 500 text fields in a
// shown 1000 × 700 editor: 1000 mouse moves of one drag, each snapping the
// dragged rectangle against every control (and with Shift filling the gap),
// with and without moving the control's window. Every heap allocation made
// during the moves is counted: the drag itself must make none.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/view/ContentView.h"
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

// The editor is module code: the module's name and its listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

// Every allocation of the program passes here; only those made while
// counting are counted.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void* Allocate(std::size_t n)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr int kControls = 500;
constexpr int kMoves = 1000;

XmlElement Fields()
{
    XmlElement t;
    for (int i = 0; i < kControls; ++i) {
        XmlElement r;
        r.SetName(QString::number(i));
        r.Add(QStringLiteral("type"), QStringLiteral("1"));
        r.Add(QStringLiteral("code"), QStringLiteral("field%1").arg(i));
        r.Add(QStringLiteral("description"), QStringLiteral("Field %1").arg(i));
        r.Add(QStringLiteral("x"), QString::number(i % 4 * 25));
        r.Add(QStringLiteral("width"), QStringLiteral("24"));
        r.Add(QStringLiteral("y"), QString::number(i / 4 * 45));
        r.Add(QStringLiteral("height"), QStringLiteral("40"));
        t.AddChild(r);
    }
    return t;
}

// The moves of one drag: a zigzag over the surface near other controls.
QPoint MoveAt(QPoint start, int i) { return start + QPoint((i * 7) % 600 - 300, (i * 13) % 400 - 200); }

void Drag(benchmark::State& state, bool moveWindow, Qt::KeyboardModifiers modifiers)
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const XmlElement tmpl = Fields();
    CContentView view;
    view.resize(1000, 700);
    view.show();
    view.OnInitialUpdate();
    view.SetEditMode(1);
    if (view.LoadTemplate(&tmpl) != 1 || view.controls.size() != size_t(kControls)) {
        state.SkipWithError("not loaded");
        return;
    }
    QCoreApplication::processEvents();
    CContentDesign& design = view.Design();
    CTControl* dragged = view.controls[size_t(kControls / 2)];
    const QPoint start = dragged->mapTo(&view, QPoint(60, 20));
    design.hitZone = 0;
    design.OnLButtonDown(dragged, start);

    long allocations = 0;
    for (auto _ : state) {
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < kMoves; ++i) {
            const QPoint at = MoveAt(start, i);
            if (moveWindow)
                design.DragTo(at.x(), at.y(), modifiers);
            else
                benchmark::DoNotOptimize(design.DragRectFor(at.x(), at.y(), modifiers));
        }
        g_counting = false;
        allocations += g_allocations;
        state.PauseTiming();
        QCoreApplication::processEvents();  // the repaints the moves asked for
        state.ResumeTiming();
    }
    design.OnLButtonUp();
    state.counters["move"] =
        benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_move"] = double(allocations) / (double(state.iterations()) * kMoves);
    HostBus::BusClearTables();
}

// The drag's own work: the rectangle of each move, snapped (and filled).
void BM_DragRect(benchmark::State& state) { Drag(state, false, Qt::NoModifier); }
void BM_DragRectShift(benchmark::State& state) { Drag(state, false, Qt::ShiftModifier); }
// Each move also places the control's window.
void BM_DragTo(benchmark::State& state) { Drag(state, true, Qt::NoModifier); }
void BM_DragToShift(benchmark::State& state) { Drag(state, true, Qt::ShiftModifier); }
BENCHMARK(BM_DragRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragRectShift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragToShift)->Unit(benchmark::kMillisecond);
}  // namespace
