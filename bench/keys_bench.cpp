// One key press in a connection window with the program's two plug-ins
// loaded (bin/Plugins: Mirevo and Generic): the plug-ins asked about the key
// down and about the character it types, then the keyboard table looked up.
// The window never logs in; the table's operations are not run.
#include "Main/frame/ChildFrame.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include <QKeyEvent>
#include <benchmark/benchmark.h>

namespace {

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

void BM_KeyPressWithTwoPlugins(benchmark::State& state)
{
    HostBus::BusClearTables();
    SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    {
        CChildFrame frame;
        frame.Plugins().LoadAll(QStringLiteral(KEYS_BENCH_BIN_DIR));
        if (frame.Plugins().PluginCount() != 2) {
            state.SkipWithError("the two plug-ins are not built in bin/Plugins");
            return;
        }
        int ran = 0;
        frame.Keys().SetRunner([&ran](FrameKeys::Operation) { ++ran; });
        // A key no entry binds: the plug-ins hear of it twice (down, character).
        const QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        for (auto _ : state) benchmark::DoNotOptimize(frame.Keys().OnKeyDown(key));
        // Delete: once to the plug-ins, then the table's entry.
        const QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        frame.Keys().OnKeyDown(del);
        state.counters["table_ran"] = ran;
    }
    HostBus::BusClearTables();
}
BENCHMARK(BM_KeyPressWithTwoPlugins)->Unit(benchmark::kMicrosecond);

}  // namespace
