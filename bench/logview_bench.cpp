// The audit log view's work for 100 000 entries: the "ReadLogs" reply text
// parsed into grid rows (times formatted, events labelled, the time's sort
// values), handed to the built "Grid" module's view with "SetGridData" and
// sorted by the time column with "Resort". The request itself is the
// server's time. Then the view opened on a reply from the wire, up to
// 1 000 000 entries, of which it keeps its bound.
#include "Main/admin/LogView.h"
#include "Main/model/admin/LogRecords.h"
#include "QUOR/HostBus.h"
#include "bench/wire_session.h"
#include "bus/BusApi.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/EmbeddedView.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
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

// The "ReadLogs" reply of count entries, as its UTF-8 bytes.
QByteArray ReplyUtf8(int count)
{
    static const char* events[] = {"documentRead", "documentWrite", "userLogin", "documentCreate", "whoKnows"};
    QByteArray text = "<root>";
    text.reserve(qsizetype(count) * 175 + 16);
    for (int i = 0; i < count; ++i) {
        text += "<row><time>" + QByteArray::number(1765000000 + (qint64(i) * 7919) % count) + "</time><userName>user" +
                QByteArray::number(i % 40) + "</userName><event>" + events[i % 5] + "</event><documentName>" +
                (i % 3 ? "Document " + QByteArray::number(i) : QByteArray()) +
                "</documentName><fields>id=" + QByteArray::number(i) + "; name=Document " + QByteArray::number(i) +
                "</fields></row>";
    }
    return text + "</root>";
}

QString Reply(int count) { return QString::fromUtf8(ReplyUtf8(count)); }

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

// The log view opened on 10 000 (its bound), 100 000 and 1 000 000 entries
// from the wire: the fake server sends them packed, the built Communicator
// unpacks them, the view cuts them to its bound, makes its rows and hands
// them to the grid, which sorts them. The resident size is measured from
// before the view opens to the peak on the way and to what stays while it
// shows, against the reply's unpacked bytes; the longest GUI stall is the
// longest time the GUI thread ran no timer from the view's opening until it
// shows its rows.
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
    qsizetype rawSize = 0;
    const TestServer::ReplyPlan answer = [&] {
        const QByteArray raw = ReplyUtf8(int(state.range(0)));
        rawSize = raw.size();
        return WireBench::PackedAnswer(raw);
    }();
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
    qint64 longestStallNs = 0;
    WireBench::Growth growth;
    for (auto _ : state) {
        wire.server.EnqueueFor(QStringLiteral("readLogs"), answer);
        // A timer every millisecond: the gaps between its runs are the stalls.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        bool shown = false;
        auto tick = [&] {
            const qint64 now = clock.nsecsElapsed();
            if (!shown) longestStallNs = std::max(longestStallNs, now - lastTick);
            lastTick = now;
        };
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, tick);
        growth.Start();
        clock.start();
        ticker.start(1);
        {
            CLogView view(&frame);
            view.sessionHandle = wire.handle;
            // The view reads the log as it opens; it is measured while it
            // shows (and while it says that entries were left out).
            ModalSeam::SetResponder([&](ModalRequest&) {
                tick();
                shown = true;
                rows = view.Rows().size();
                growth.NoteKept();
                return int(IDOK);
            });
            view.DoModal();
        }
        ticker.stop();
        growth.End();
        // The grid's window goes with the event loop's next turn, as in the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ModalSeam::SetResponder({});
    state.counters["rows"] = double(rows);
    state.counters["longest_stall_ms"] = double(longestStallNs) / 1e6;
    growth.Report(state, rawSize);
}
BENCHMARK(BM_LogReplyFromTheWire)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
