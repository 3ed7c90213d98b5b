// Opening the document type editor for a type with three links on a server
// with 2,000 link libraries that answers every request 5 ms late (and, for
// comparison, at once): the grid list, the linked folders' names and the
// libraries with their names and mount points, each a request of the built
// Communicator (bin/DLL/communicator.so) to the fake server. Counters:
// "requests" per opening (aim: 3, however many libraries), "ratio" of the
// time to the sum of the latencies (with three requests the libraries'
// reply, not the latency, makes most of the time), and "gui_gap_ms", the
// longest the window went without a turn of its event loop while the editor
// opened (a 2 ms heartbeat on the GUI thread; aim: under 100 ms). The fake
// server runs in this process, so its own work on the libraries' script counts
// in the time: "server_ms" is that work's CPU time an opening, and
// "ratio_to_work" the time over the latencies and that work together.
// Under load: QUOR_BENCH_CLIENT_CPUS="4,5" keeps the client on those cores
// (client_cpus.h).
#include "bench/client_cpus.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/CommRecords.h"
#include "testserver/FakeServer.h"
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <dlfcn.h>

namespace {

constexpr int kLibraries = 2000;

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

struct Setup {
    Setup()
    {
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        library = dlopen(TYPE_EDITOR_BENCH_BIN_DIR "/DLL/communicator.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                       HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                       HostBus::BusReleaseHandle);
        if (!server.LoadSeedFile(QStringLiteral(TYPE_EDITOR_BENCH_SOURCE_DIR "/testserver/seed.xml"))) return;
        // The seed's two libraries and 1,998 more, each with two mount points.
        server.WithStore([](TestServer::ServerStore& store) {
            // The fake server indexes its whole store for every request: the
            // seed's 1 200 generated documents would make that indexing, not
            // the editor, the largest cost (about 3 ms a request).
            XmlElement& documents = store.Root().Child(QStringLiteral("documents"));
            for (int i = documents.ChildCount() - 1; i >= 0; --i)
                if (documents.children[i].Value(QStringLiteral("id")).toInt() >= 100000) documents.RemoveChildAt(i);
            for (XmlElement& objects : store.Root().children) {
                if (objects.name != u"objects") continue;
                for (XmlElement& settings : objects.children)
                    for (XmlElement& folder : settings.children)
                        if (folder.name == u"folder" && folder.Value(QStringLiteral("_code")) == u"links")
                            for (int i = 0; i < kLibraries - 2; ++i)
                                folder.AddChild(XmlElement(
                                    QStringLiteral("<folder><_id>%1</_id><_name>Library %2</_name><links><link>"
                                                   "<code>a%2</code><name>A</name><sort>1</sort></link><link>"
                                                   "<code>b%2</code><name>B</name><sort>2</sort></link></links>"
                                                   "</folder>")
                                        .arg(50000 + i)
                                        .arg(i)));
            }
        });
        if (!server.Start()) return;
        OpenSessionParams params;
        params.host = server.Host();
        params.path = server.ScriptPath();
        DataStruct open = MakeCommand(u"OpenSession");
        open.value = int(sizeof params);
        open.payload = &params;
        DataStruct opened;
        HostBus::BusSend(HostBus::BusFind(u"Communicator"), &open, &opened);
        session = opened.handle;
        // The seed's administrator, so no login dialog is asked for.
        const QString login = QStringLiteral("admin"), password = QStringLiteral("admin"), id = QStringLiteral("bench");
        QString status;
        LoginParams credentials{&login, &password, &status, &id};
        DataStruct logIn = MakeCommand(u"Login");
        logIn.value = int(sizeof credentials);
        logIn.value2 = 1;
        logIn.payload = &credentials;
        DataStruct loggedIn = logIn;
        HostBus::BusSend(session, &logIn, &loggedIn);
        if (loggedIn.value != 1) session = 0;
        if (!session) return;
        QString text;
        DataStruct read = MakeCommand(u"ReadDocument");
        read.value = 1004;
        read.payload = &text;
        DataStruct reply = read;
        HostBus::BusSend(session, &read, &reply);
        record = XmlElement(text);
        record.SetName(QStringLiteral("root"));
    }
    SystemStandIn system;
    void* library = nullptr;
    TestServer::FakeServer server;
    BusHandle session = 0;
    XmlElement record;
};

void BM_OpenTypeEditorWith2000Libraries(benchmark::State& state)
{
    static Setup setup;
    if (!setup.session || setup.record.Find(QStringLiteral("_links")) == nullptr) {
        state.SkipWithError("no session or no record");
        return;
    }
    static const bool clientPinned = PinClientThread();
    const int latencyMs = int(state.range(0));
    setup.server.SetLatency(latencyMs);
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDCANCEL); });
    qint64 elapsedNs = 0, serverNs = 0;
    int requests = 0;
    size_t libraries = 0;
    // The heartbeat: the longest gap between two turns of the GUI thread's
    // event loop while the editor opens.
    QElapsedTimer beats;
    qint64 lastBeat = 0, longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = beats.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    for (auto _ : state) {
        setup.server.ClearLog();
        QElapsedTimer clock;
        clock.start();
        beats.start();
        lastBeat = 0;
        heartbeat.start();
        DocumentTypeEdit editor;
        editor.sessionHandle = setup.session;
        editor.record = setup.record;
        editor.DoModal();
        longestGap = std::max(longestGap, beats.nsecsElapsed() - lastBeat);
        heartbeat.stop();
        elapsedNs += clock.nsecsElapsed();
        requests += setup.server.RequestCount();
        serverNs += setup.server.HandlingTime().count();
        libraries = editor.Page()->links.libraries.size();
    }
    ModalSeam::SetResponder({});
    setup.server.SetLatency(0);
    const double latencyNs = double(requests) * latencyMs * 1e6;
    state.counters["requests"] = double(requests) / double(state.iterations());
    state.counters["libraries"] = double(libraries);
    state.counters["ratio"] = latencyNs > 0 ? double(elapsedNs) / latencyNs : 0;
    state.counters["server_ms"] = double(serverNs) / 1e6 / double(state.iterations());
    state.counters["ratio_to_work"] = double(elapsedNs) / (latencyNs + double(serverNs));
    state.counters["client_pinned"] = clientPinned ? 1 : 0;
    state.counters["gui_gap_ms"] = double(longestGap) / 1e6;
}
BENCHMARK(BM_OpenTypeEditorWith2000Libraries)
    ->Arg(5)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
