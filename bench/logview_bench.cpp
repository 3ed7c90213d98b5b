// The audit log view's work on the GUI thread for 100 000 entries: the
// "ReadLogs" reply text parsed into grid rows (times formatted, events
// labelled, the time's sort values), handed to the built "Grid" module's
// view with "SetGridData" and sorted by the time column with "Resort". The
// request itself is the server's time.
#include "Main/admin/LogView.h"
#include "Main/model/admin/LogRecords.h"
#include "QUOR/HostBus.h"
#include "bench/wire_session.h"
#include "bus/BusApi.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/EmbeddedView.h"
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

struct Owner : CCatcher {
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

QString Reply(int count)
{
    static const char* events[] = {"documentRead", "documentWrite", "userLogin", "documentCreate", "whoKnows"};
    QString text = QStringLiteral("<root>");
    text.reserve(count * 170);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(
                    "<row><time>%1</time><userName>user%2</userName><event>%3</event>"
                    "<documentName>%4</documentName><fields>id=%5; name=Document %5</fields></row>")
                    .arg(1765000000 + (i * 7919) % count)
                    .arg(i % 40)
                    .arg(QLatin1String(events[i % 5]))
                    .arg(i % 3 ? QStringLiteral("Document %1").arg(i) : QString())
                    .arg(i);
    return text + QStringLiteral("</root>");
}

int Send(EmbeddedView& grid, const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    return grid.Send(d);
}

// Fresh bus tables with a "System" stand-in and the built "Grid" module on
// them; false when it cannot be loaded (dlerror says why).
bool OpenGridModule()
{
    HostBus::BusClearTables();
    static SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    static void* library = dlopen(LOGVIEW_BENCH_BIN_DIR "/DLL/Grid.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                   HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                   HostBus::BusReleaseHandle);
    return true;
}

void BM_LogReplyToSortedGrid(benchmark::State& state)
{
    if (!OpenGridModule()) {
        state.SkipWithError(dlerror());
        return;
    }
    QWidget dialog;
    dialog.resize(756, 484);
    Owner owner;
    EmbeddedView grid;
    if (!grid.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", &dialog, QRect(10, 108, 736, 366), &owner)) {
        state.SkipWithError("no grid view");
        return;
    }
    std::vector<ColumnDef> columns(5);
    for (ColumnDef& c : columns) c.width = 100, c.readOnly = 1;
    Send(grid, u"InitGrid", 0, 100, &columns);
    Send(grid, u"SetSort", 0, 0);
    const QString text = Reply(int(state.range(0)));
    std::map<QString, QString> labels;
    for (const auto& [name, key] : Main::LogEventKeys()) labels.emplace(name, key);
    for (auto _ : state) {
        std::vector<GridRow> rows = Main::LogRows(text, labels);
        Send(grid, u"SetGridData", 0, 0, &rows);
        Send(grid, u"Resort");
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_LogReplyToSortedGrid)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The log view opened on 100 000 entries from the wire: the fake server sends
// them packed, the built Communicator unpacks and decodes them, the view
// makes its rows and hands them to the grid, which sorts them. The resident
// size is measured from before the view opens to the peak on the way and to
// what stays while it shows, against the reply's unpacked bytes.
void BM_LogReplyFromTheWire(benchmark::State& state)
{
    static WireBench::Session wire;
    static const std::string failure = OpenGridModule()
                                           ? wire.Open(LOGVIEW_BENCH_BIN_DIR, QStringLiteral(LOGVIEW_BENCH_SEED))
                                           : std::string(dlerror());
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const QByteArray raw = Reply(int(state.range(0))).toUtf8();
    const TestServer::ReplyPlan answer = WireBench::PackedAnswer(raw);
    QWidget frame;
    // The view once on an empty log first: what its first opening in a
    // process costs (widgets, fonts, the grid's window) is not the reply's.
    wire.server.EnqueueFor(QStringLiteral("readLogs"), WireBench::PackedAnswer("<root></root>"));
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
    {
        CLogView empty(&frame);
        empty.sessionHandle = wire.handle;
        empty.DoModal();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    size_t rows = 0;
    WireBench::Growth growth;
    for (auto _ : state) {
        wire.server.EnqueueFor(QStringLiteral("readLogs"), answer);
        growth.Start();
        {
            CLogView view(&frame);
            view.sessionHandle = wire.handle;
            // The view reads the log as it opens; it is measured while it shows.
            ModalSeam::SetResponder([&](ModalRequest&) {
                rows = view.Rows().size();
                growth.NoteKept();
                return int(IDOK);
            });
            view.DoModal();
        }
        growth.End();
        // The grid's window goes with the event loop's next turn, as in the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ModalSeam::SetResponder({});
    state.counters["rows"] = double(rows);
    growth.Report(state, raw.size());
}
BENCHMARK(BM_LogReplyFromTheWire)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
