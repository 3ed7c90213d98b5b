// The editor's tree field filled with 10 000 item lines: from the script
// answer handed to SetTreeData to the built "Tree" module's (bin/DLL/Tree.so)
// filled view — the lines parsed, the node records built, the view fed and
// rebuilt. A site of ten sections, each with ten branches of a hundred
// entries, as a data script over the folders would answer it.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TTree.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include <QTreeWidget>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

constexpr int kLines = 10000;

QString Lines()
{
    QString text;
    for (int id = 1; id <= kLines; ++id) {
        const int parent = id <= 10 ? 0 : id <= 110 ? (id - 11) / 10 + 1 : (id - 111) / 100 + 11;
        text += QStringLiteral("%1:%2:Entry number %1\r\n").arg(id).arg(parent);
    }
    return text;
}

void BM_TreeFieldFill(benchmark::State& state)
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    static void* lib = dlopen(TREE_FIELD_BENCH_BIN_DIR "/DLL/Tree.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("bin/DLL/Tree.so is not built");
        return;
    }
    reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind,
                                                               HostBus::BusAllocateHandle, HostBus::BusReleaseHandle);
    QWidget surface;
    surface.resize(600, 400);
    auto* field = new CTTree;
    XmlElement record;
    record.Add(QStringLiteral("type"), QStringLiteral("9"));
    record.Add(QStringLiteral("code"), QStringLiteral("place"));
    record.Add(QStringLiteral("width"), QStringLiteral("100"));
    record.Add(QStringLiteral("height"), QStringLiteral("300"));
    if (!field->Create(&record, 0, &surface) || !field->TreeWindow()) {
        state.SkipWithError("no tree view");
        return;
    }
    surface.show();
    auto* tree = static_cast<QTreeWidget*>(field->TreeWindow());
    const QString lines = Lines();
    for (auto _ : state) {
        field->SetTreeData(lines);
        benchmark::DoNotOptimize(tree->topLevelItemCount());
    }
    if (field->items.size() != size_t(kLines) || tree->topLevelItemCount() != 10)
        state.SkipWithError("the tree was not filled");
    state.counters["nodes"] = double(field->items.size());
}
BENCHMARK(BM_TreeFieldFill)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

ListenCom* BusModuleListener() { return &g_app; }
