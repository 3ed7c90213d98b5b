// Cost of one bus send: a listener lookup and a virtual call, nothing allocated.
#include "QUOR/HostBus.h"
#include <benchmark/benchmark.h>

namespace {
struct Sink : ListenCom {
    // Handing back the value makes the listener read the message, so the call does a minimum of
    // real work.
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override { return in->value; }
};

void BM_BusSend(benchmark::State& state)
{
    HostBus::BusClearTables();
    // A realistic table: the host and five modules.
    static Sink sinks[6];
    const char16_t* names[] = {u"System", u"Main", u"Communicator", u"Grid", u"Vellamor", u"Tree"};
    BusHandle h = 0;
    // h ends up as the handle of the last name, "Tree"; the sends then go to a handle allocated
    // from it, not to the registered one itself.
    for (int i = 0; i < 6; ++i) h = HostBus::BusRegister(names[i], &sinks[i]);
    const BusHandle sub = HostBus::BusAllocateHandle(h);
    DataStruct d = MakeCommand(u"GetCellImage");
    d.value = 1;
    for (auto _ : state) benchmark::DoNotOptimize(HostBus::BusSend(sub, &d, nullptr));
    HostBus::BusClearTables();
}
BENCHMARK(BM_BusSend);

void BM_BusFindThenSend(benchmark::State& state)
{
    HostBus::BusClearTables();
    // One listener serves all three names, since only the lookup differs between them.
    static Sink sink;
    HostBus::BusRegister(u"System", &sink);
    HostBus::BusRegister(u"Main", &sink);
    HostBus::BusRegister(u"Communicator", &sink);
    DataStruct d = MakeCommand(u"ReadGrid");
    d.value = 1;
    // The name is looked up again on every pass, so the time covers both the search and the send.
    for (auto _ : state) benchmark::DoNotOptimize(HostBus::BusSend(HostBus::BusFind(u"Communicator"), &d, nullptr));
    HostBus::BusClearTables();
}
BENCHMARK(BM_BusFindThenSend);
}  // namespace
