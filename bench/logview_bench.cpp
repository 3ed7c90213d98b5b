// The audit log view's work: 100 000 entries of a "ReadLogs" reply read into
// the log's entries (times, events labelled, the time's ranks), handed to the
// built "Grid" module's view as its source and sorted by the time column
// with "Resort"; the request itself is the server's time. Then the view
// opened on a reply from the wire of 10 000, 100 000 and 1 000 000 entries,
// every one of which it keeps, and on one of two entries, one of them with a
// document name of 200 MiB. QUOR_BENCH_CLIENT_CPUS keeps the client (the GUI
// thread and the threads it starts) on cores of its own (client_cpus.h).
#include "Main/admin/LogView.h"
#include "Main/model/admin/LogRecords.h"
#include "QUOR/HostBus.h"
#include "bench/client_cpus.h"
#include "bench/wire_session.h"
#include "bus/BusApi.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/EmbeddedView.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <utility>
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

// Two entries, the second with a document name of about `size` bytes of
// words (Cyrillic among them, so that its characters take two bytes too).
QByteArray HugeReplyUtf8(qsizetype size)
{
    static const char* words[] = {"report",
                                  "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82",
                                  "draft",
                                  "2026",
                                  "\xD0\xB4\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82",
                                  "final",
                                  "v7",
                                  "&amp;",
                                  "notes"};
    QByteArray name;
    name.reserve(size + 32);
    for (unsigned i = 1; name.size() < size; ++i) {
        name += words[(i * 2654435761u >> 7) % std::size(words)];
        name += ' ';
    }
    return "<root><row><time>1765000000</time><userName>admin</userName><event>documentRead</event>"
           "<documentName>Small</documentName><fields>id=1</fields></row>"
           "<row><time>1765000001</time><userName>admin</userName><event>documentWrite</event><documentName>" +
           name + "</documentName><fields>id=2</fields></row></root>";
}

int Send(EmbeddedView& grid, const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    return grid.Send(d);
}

// A command to a grid view by its handle.
void Send(BusHandle grid, const char16_t* command, int value, int value2)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    HostBus::BusSend(grid, &d, nullptr);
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
    const QByteArray text = ReplyUtf8(int(state.range(0)));
    std::map<QString, QString> labels;
    for (const auto& [name, key] : Main::LogEventKeys()) labels.emplace(name, key);
    for (auto _ : state) {
        Main::LogEntries entries;
        entries.Read(text, labels);
        Send(grid, u"SetGridSource", 0, 0, &entries);
        Send(grid, u"Resort");
        Send(grid, u"SetGridSource");
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_LogReplyToSortedGrid)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A timer every millisecond on the GUI thread: the longest gap between its
// runs is the longest stall. On a loaded machine a gap is also the time the
// thread waited for a core; the CPU time the thread spent between two runs
// is its own work alone.
class StallClock {
public:
    StallClock()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = ThreadCpuNs();
        m_ticker.start(1);
    }
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed(), cpu = ThreadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestWork = std::max(m_longestWork, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }
    void Stop()
    {
        Tick();
        m_ticker.stop();
    }
    double LongestMs() const { return double(m_longest) / 1e6; }
    double LongestWorkMs() const { return double(m_longestWork) / 1e6; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0, m_lastCpu = 0, m_longestWork = 0;
};

double MsSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The log view opened on the wire's session on an empty log; beforeRetrieve
// runs as it shows, then Retrieve reads the answer, and shown answers the
// view once its entries are shown.

void OpenView(WireBench::Session& wire, QWidget& frame, const TestServer::ReplyPlan& answer,
              const std::function<void(CLogView&)>& beforeRetrieve, const std::function<int(CLogView&)>& shown)
{
    wire.server.EnqueueFor(QStringLiteral("readLogs"), WireBench::PackedAnswer("<root></root>"));
    CLogView view(&frame);
    view.sessionHandle = wire.handle;
    ModalSeam::SetResponder([&](ModalRequest&) {
        if (beforeRetrieve) beforeRetrieve(view);
        wire.server.EnqueueFor(QStringLiteral("readLogs"), answer);
        ModalSeam::PressButton(&view, CLogView::kRetrieveId);
        return shown(view);
    });
    view.DoModal();
    ModalSeam::SetResponder({});
}

// The session on the wire and the Grid module, opened once in the process
// (null, the benchmark skipped, when they cannot be), and the view opened
// once on an empty log: what its first opening in a process costs
// (widgets, fonts, the grid's window) is not a reply's.
WireBench::Session* Wire(benchmark::State& state)
{
    static WireBench::Session wire;
    static const std::string failure = [] {
        std::string why = OpenGridModule() ? wire.Open(LOGVIEW_BENCH_BIN_DIR, QStringLiteral(LOGVIEW_BENCH_SEED))
                                           : std::string(dlerror());
        // With QUOR_BENCH_CLIENT_CPUS the client keeps those cores from
        // here on, the fake server (a user's machine runs none) its own.
        PinClientThread();
        if (why.empty()) {
            QWidget frame;
            OpenView(wire, frame, WireBench::PackedAnswer("<root></root>"), {}, [](CLogView&) { return int(IDOK); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return why;
    }();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return nullptr;
    }
    return &wire;
}

// One opening measured: the view shown, sorted by the object column (a text
// column: the heaviest sort) as the user chose before, the answer read with
// Retrieve and sorted, then `shown` with the view; the stall clock and the
// resident growth run from before the view opens until `shown` has done;
// then what stays is noted, also once the allocator has given back its free
// pages, beside what the entries hold, and the grid's window goes. Answers
// how long the read and its sort took.
qsizetype entriesBytes = 0;  // the most the view's entries held

double MeasuredOpening(WireBench::Session& wire, QWidget& frame, const TestServer::ReplyPlan& answer,
                       StallClock& stalls, WireBench::Growth& growth, const std::function<int(CLogView&)>& shown)
{
    growth.Start();
    stalls.Start();
    QElapsedTimer load;
    double loadMs = 0;
    OpenView(
        wire, frame, answer,
        [&](CLogView& view) {
            view.show();
            Send(view.GridHandle(), u"SetSort", 3, 0);
            load.start();
        },
        [&](CLogView& view) {
            loadMs = MsSince(load);
            const int result = shown(view);
            stalls.Stop();
            growth.NoteKept();
            growth.NoteKeptTrimmed();
            entriesBytes = std::max(entriesBytes, view.Entries().HeldBytes());
            return result;
        });
    growth.End();
    // The grid's window goes with the event loop's next turn, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return loadMs;
}

// The log view opened on 10 000, 100 000 and 1 000 000 entries from the
// wire: the fake server sends them packed, the built Communicator unpacks
// them, the view reads them into its entries and hands them to the grid,
// which sorts them by the object column the user chose before (a text
// column: the heaviest sort); then the user sorts by the user column. The
// resident size is measured from before the view opens to the peak on the
// way and to what stays while it shows, against the reply's unpacked bytes;
// the longest GUI stall is the longest time the GUI thread ran no timer from
// the view's opening until both sorts are done.
void BM_LogReplyFromTheWire(benchmark::State& state)
{
    WireBench::Session* const wire = Wire(state);
    if (!wire) return;
    qsizetype rawSize = 0;
    const TestServer::ReplyPlan answer = [&] {
        const QByteArray raw = ReplyUtf8(int(state.range(0)));
        rawSize = raw.size();
        return WireBench::PackedAnswer(raw);
    }();
    QWidget frame;
    int rows = 0;
    double loadMs = 0, sortMs = 0;
    StallClock stalls;
    WireBench::Growth growth;
    for (auto _ : state)
        loadMs = std::max(loadMs, MeasuredOpening(*wire, frame, answer, stalls, growth, [&](CLogView& view) {
                              QElapsedTimer sort;
                              sort.start();
                              Send(view.GridHandle(), u"SetSort", 1, 0);
                              sortMs = std::max(sortMs, MsSince(sort));
                              rows = view.Entries().RowCount();
                              return int(IDOK);
                          }));
    state.counters["rows"] = double(rows);
    state.counters["retrieve_ms"] = loadMs;
    state.counters["header_sort_ms"] = sortMs;
    state.counters["longest_stall_ms"] = stalls.LongestMs();
    state.counters["longest_gui_work_ms"] = stalls.LongestWorkMs();
    state.counters["entries_MB"] = double(std::exchange(entriesBytes, 0)) / 1e6;
    growth.Report(state, rawSize);
}
BENCHMARK(BM_LogReplyFromTheWire)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// How many pixels of the object cell of a row differ from the cell's
// background as the grid paints it now: the ink of its text.
int ObjectCellInk(CLogView& view, int row)
{
    QRect rect;
    DataStruct ask = MakeCommand(u"GetCellRect");
    ask.value = 3;
    ask.value2 = row;
    ask.payload = &rect;
    HostBus::BusSend(view.GridHandle(), &ask, nullptr);
    auto* area = view.GridFrame()->findChild<QAbstractScrollArea*>();
    if (!area || rect.isEmpty()) return 0;
    const QImage cell = area->viewport()->grab(rect).toImage();
    const QRgb background = cell.pixel(cell.width() / 2, 1);
    int ink = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) ink += cell.pixel(x, y) != background;
    return ink;
}

// One huge entry: a reply of two entries, the second with a document name of
// 200 MiB, from the wire. The peak against the reply, the longest stall while
// it is read and shown, whether the cell shows the start of the name, how
// long the window takes to paint with it in sight, and how long Escape takes
// to end the view.
void BM_LogOneHugeEntry(benchmark::State& state)
{
    WireBench::Session* const wire = Wire(state);
    if (!wire) return;
    qsizetype rawSize = 0;
    QString start;
    const TestServer::ReplyPlan answer = [&] {
        const QByteArray raw = HugeReplyUtf8(qsizetype(state.range(0)) << 20);
        rawSize = raw.size();
        const qsizetype name = raw.lastIndexOf("<documentName>") + 14;
        start = QString::fromUtf8(raw.mid(name, 200)).replace(QStringLiteral("&amp;"), QStringLiteral("&")).left(40);
        return WireBench::PackedAnswer(raw);
    }();
    QWidget frame;
    frame.resize(800, 600);
    double paintMs = 0, escapeMs = 0, loadMs = 0;
    bool startShown = true;
    int leastInk = std::numeric_limits<int>::max();
    StallClock stalls;
    WireBench::Growth growth;
    for (auto _ : state)
        loadMs = std::max(
            loadMs, MeasuredOpening(*wire, frame, answer, stalls, growth, [&](CLogView& view) {
                startShown = startShown && view.Entries().RowCount() == 2 && view.Entries().CellText(1, 3, 40) == start;
                QElapsedTimer paint;
                paint.start();
                view.repaint();
                paintMs = std::max(paintMs, MsSince(paint));
                leastInk = std::min(leastInk, std::min(ObjectCellInk(view, 0), ObjectCellInk(view, 1)));
                QElapsedTimer escape;
                escape.start();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &view, &press);
                escapeMs = std::max(escapeMs, MsSince(escape));
                return int(IDCANCEL);
            }));
    state.counters["start_shown"] = startShown ? 1 : 0;
    state.counters["object_cell_ink"] = leastInk;
    state.counters["retrieve_ms"] = loadMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["escape_ms"] = escapeMs;
    state.counters["longest_stall_ms"] = stalls.LongestMs();
    state.counters["longest_gui_work_ms"] = stalls.LongestWorkMs();
    state.counters["entries_MB"] = double(std::exchange(entriesBytes, 0)) / 1e6;
    growth.Report(state, rawSize);
}
BENCHMARK(BM_LogOneHugeEntry)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
