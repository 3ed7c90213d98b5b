// Pasting 200 documents copied in a window of server A into a window of
// server B, both fake servers answering every request 5 ms late: the login
// on A, 200 reads, the logout, the conflict script on B and 200 creates, each
// a request of the built Communicator (bin/DLL/communicator.so); the windows
// with the built Tree and Grid modules. The fake servers run in this process,
// so the time also holds their own work (taking each request apart,
// answering it from the store, packing the reply), which a real server does
// on its own machine: the peer is the sum of the latencies and of that
// work's CPU time ("server_ms"). Aim: under 1.5 times the peer ("ratio"; against the
// latencies alone: "ratio_to_latencies"). The run at 0 ms shows the client's
// and the fake servers' own share.
//
// Under load: QUOR_BENCH_CLIENT_CPUS="4,5" keeps the client (the GUI thread
// and the threads it starts for its transfers) on those cores (client_cpus.h).
#include "bench/client_cpus.h"
#include "bus/BusApi.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/ChildFrame.h"
#include "Main/frame/Splitters.h"
#include "Main/LocalDataStore.h"
#include "Main/lists/DocumentContainer.h"
#include "QUOR/HostBus.h"
#include "testserver/FakeServer.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

constexpr int kDocuments = 200;

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in && in->Is(u"GetParameters"))
            if (auto* text = static_cast<QString*>(in->payload)) *text = QStringLiteral("<root></root>");
        return 1;
    }
};

// A list of the documents to copy, or the folder to paste into.
class BenchList : public CDocumentContainer {
public:
    BenchList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = chosen; }
    int CopySelectedDocumentsData() override { return 1; }
    int Reload(int) override { return 1; }
    std::vector<DocumentKey> chosen;
};

struct Setup {
    Setup()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        for (const char* file : {"/DLL/communicator.so", "/DLL/Tree.so", "/DLL/Grid.so"}) {
            void* library = dlopen((QByteArray(COPYPASTE_BENCH_BIN_DIR) + file).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                error = dlerror();
                return;
            }
            reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                           HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                           HostBus::BusReleaseHandle);
        }
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        for (int i = 0; i < 2; ++i) {
            TestServer::FakeServer& s = i == 0 ? a : b;
            if (!s.LoadSeedFile(QStringLiteral(COPYPASTE_BENCH_SOURCE_DIR "/testserver/seed.xml")) || !s.Start()) {
                error = "a fake server did not start";
                return;
            }
            s.WithStore([i](TestServer::ServerStore& store) {
                // The seed's generated documents would make the fake server's
                // indexing of its store, not the paste, the largest cost.
                XmlElement& documents = store.Root().Child(QStringLiteral("documents"));
                for (int d = documents.ChildCount() - 1; d >= 0; --d)
                    if (documents.children[d].Value(QStringLiteral("id")).toInt() >= 100000) documents.RemoveChildAt(d);
                store.Root()
                    .Child(QStringLiteral("folders"))
                    .AddChild(XmlElement(QStringLiteral(
                        "<folder><id>14</id><parent>1</parent><code>copies</code><name>Copies</name><type>1002</type>"
                        "<access>8208</access></folder>")));
                if (i == 0)
                    for (int d = 0; d < kDocuments; ++d)
                        documents.AddChild(
                            XmlElement(QStringLiteral("<document><id>%1</id><parent>14</parent><type>"
                                                      "article</type><name>Copy %1</name><code>c%1</code>"
                                                      "<fields><body>text %1</body></fields></document>")
                                           .arg(20000 + d)));
            });
            XmlElement r;
            r.SetName(QStringLiteral("session"));
            r.Add(QStringLiteral("host"), QStringLiteral("127.0.0.1:%1").arg(s.Port()));
            r.Add(QStringLiteral("path"), s.ScriptPath());
            r.Add(QStringLiteral("login"), QStringLiteral("admin"));
            r.Add(QStringLiteral("password"), QStringLiteral("admin"));
            r.Add(QStringLiteral("id"), i == 0 ? QStringLiteral("bench-a") : QStringLiteral("bench-b"));
            list.AddChild(r);
        }
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        // The connection list chosen, the login dialog (the list keeps no
        // password without a pass phrase) answered with the password.
        ModalSeam::SetResponder([](ModalRequest& r) {
            if (!r.dialog) return int(IDOK);
            if (r.kind == u"IDD_COMMUNICATOR_LOGIN_WINDOW")
                ModalSeam::SetControlText(r.dialog, 3003, QStringLiteral("admin"));
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        for (int i = 0; i < 2; ++i) {
            Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QString::number(i));
            auto* made = static_cast<CChildFrame*>(CChildFrame::Create(nullptr, nullptr));
            if (!made) {
                error = "a window did not log in:";
                for (const ModalRequest& r : ModalSeam::Shown()) error += (u' ' + r.kind + u' ' + r.text).toStdString();
                frameA.reset();
                return;
            }
            made->setAttribute(Qt::WA_DontShowOnScreen, true);
            made->resize(900, 600);
            made->show();
            (i == 0 ? frameA : frameB).reset(made);
        }
    }
    // Puts a list showing folder 14 with keys into frame, focused.
    static void Focus(CChildFrame* frame, std::vector<DocumentKey> keys)
    {
        auto* list = new BenchList;
        list->chosen = std::move(keys);
        list->SetFolder(ServerKey(14), XmlElement(), 0);
        frame->Panes().ViewTitle()->SetContainer(list);
        QApplication::setActiveWindow(frame);
        list->setFocus();
        QCoreApplication::processEvents();
    }

    QTemporaryDir profile;
    SystemStandIn system;
    TestServer::FakeServer a, b;
    std::unique_ptr<CChildFrame> frameA, frameB;
    std::string error;
};

void BM_Paste200DocumentsFromAnotherServer(benchmark::State& state)
{
    // Never destroyed: at the process's exit its windows would go after the
    // application object and after the frame caches they drop on the way.
    static Setup& setup = *new Setup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    static const bool clientPinned = PinClientThread();
    const int latencyMs = int(state.range(0));
    std::vector<DocumentKey> keys;
    for (int d = 0; d < kDocuments; ++d) keys.push_back(ServerKey(20000 + d));
    double ratio = 0, toLatencies = 0, serverMs = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh target each run, so every document is created, not a conflict.
        setup.b.WithStore([](TestServer::ServerStore& store) {
            XmlElement& documents = store.Root().Child(QStringLiteral("documents"));
            for (int d = documents.ChildCount() - 1; d >= 0; --d)
                if (documents.children[d].Value(QStringLiteral("parent")) == u"14") documents.RemoveChildAt(d);
        });
        Setup::Focus(setup.frameA.get(), keys);
        setup.frameA->OnCommand(CChildFrame::CmdCopy);
        Setup::Focus(setup.frameB.get(), {});
        setup.a.SetLatency(latencyMs);
        setup.b.SetLatency(latencyMs);
        setup.a.ClearLog();
        setup.b.ClearLog();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        setup.frameB->OnCommand(CChildFrame::CmdPaste);
        const qint64 elapsed = clock.nsecsElapsed();

        state.PauseTiming();
        requests = 0;
        double serverNs = 0;
        for (const TestServer::FakeServer* s : {&setup.a, &setup.b}) {
            for (const TestServer::LoggedRequest& r : s->Log()) requests += r.Action() != u"keepAlive";
            serverNs += double(s->HandlingTime().count());
        }
        const double latenciesNs = double(requests) * latencyMs * 1e6;
        serverMs = serverNs / 1e6;
        ratio = double(elapsed) / (latenciesNs + serverNs);
        toLatencies = latencyMs > 0 ? double(elapsed) / latenciesNs : 0;
        setup.a.SetLatency(0);
        setup.b.SetLatency(0);
        state.ResumeTiming();
    }
    state.counters["requests"] = requests;
    state.counters["ratio"] = ratio;
    state.counters["ratio_to_latencies"] = toLatencies;
    state.counters["server_ms"] = serverMs;
    state.counters["client_pinned"] = clientPinned ? 1 : 0;
    // The windows go while the application and the modules are there.
    if (latencyMs == 0) {
        setup.frameA.reset();
        setup.frameB.reset();
    }
}
BENCHMARK(BM_Paste200DocumentsFromAnotherServer)
    ->Arg(5)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
