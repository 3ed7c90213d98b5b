// The repository's put dialog for 5000 documents: the names' reply parsed and
// the list filled and selected (aim: under 1 s). The session stands in with a
// ready reply: the request is the server's time.
#include "Main/dialogs/DocumentDialogs.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include "bus/Catcher.h"
#include "bus/CommRecords.h"
#include <QListWidget>
#include <benchmark/benchmark.h>

namespace {

struct SessionStandIn : ListenCom {
    SessionStandIn() : ListenCom(QStringLiteral("Session")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ExecuteScript")) return 1;
        auto* params = static_cast<ScriptParams*>(in->payload);
        *params->reply = reply;
        if (auto* o = static_cast<DataStruct*>(out)) {
            o->value = 1;
            o->value2 = CommStatus::Success;
        }
        return 1;
    }
    QString reply;
};

void BM_PutDialogFilledList(benchmark::State& state)
{
    const int count = int(state.range(0));
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    static SessionStandIn session;
    const BusHandle handle = HostBus::BusRegister(u"Session", &session);
    session.reply = QStringLiteral("<root>");
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(1000 + i);
        session.reply += QStringLiteral("<document id=\"%1\">Документ номер %1</document>\n").arg(1000 + i);
    }
    session.reply += QStringLiteral("</root>");
    int listed = 0;
    for (auto _ : state) {
        CCVSPutDocuments put;
        put.sessionHandle = handle;
        put.documentIds = ids;
        put.Create();
        listed = put.Item<QListWidget>(1000)->count();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = listed;
}
BENCHMARK(BM_PutDialogFilledList)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
