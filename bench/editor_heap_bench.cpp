// What the heap keeps for each document opened in the content editor and
// closed again: a logged-in connection window (the built Communicator, Tree
// and Grid modules, the fake server in this process) opens 100 documents in
// the built editor (bin/DLL/Vellamor.so), one at a time, each in a
// sub-window of an MDI area as the host shows it, and closes it the way the
// user does; the sub-window goes as the host's does. form:0 is the seed's
// article form (three text fields), form:1 its form of every kind of field on
// three tabs (the walk's document 920: an HTML field with its page, a tree,
// choices, dates, pictures). The heap in use (glibc's mallinfo2: the arenas'
// allocated bytes and the mapped chunks; the sanitizer's count in the
// sanitized build) is read after a warm-up of ten documents, which pays what
// the first editor sets up once (fonts, styles, the module's texts, the page
// engine), and after each round of 25. Counters: "bytes_per_document" over
// the 100 (aim: no steady growth — what stays is the fake server's lock
// record of each document, under 100 bytes, the allocator's own records and
// the page engine settling in the first round), "round1" … "round4" the same
// per round (a leak shows as rounds alike), "windows_left"
// the editor windows still alive (0).
#include "bus/BusApi.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/tree/FolderNode.h"
#include "Main/frame/ChildFrame.h"
#include "Main/frame/EditorRegistry.h"
#include "Main/frame/parts/ContentEditorSessions.h"
#include "Main/LocalDataStore.h"
#include "QUOR/HostBus.h"
#include "testserver/FakeServer.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <cstdio>
#include <functional>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_contexts);
#endif

namespace {

constexpr int kFirstDocument[] = {30000, 31000};
constexpr int kWarmUp = 10;
constexpr int kRounds = 4;
constexpr int kPerRound = 25;

// The host's part: parameters, and the editor windows as MDI sub-windows
// that are destroyed when closed.
struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) { area.resize(1000, 700); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in) return 0;
        if (in->Is(u"GetParameters"))
            if (auto* text = static_cast<QString*>(in->payload)) *text = QStringLiteral("<root></root>");
        if (in->Is(u"AddChildWindow")) {
            auto* window = static_cast<QWidget*>(in->payload);
            QMdiSubWindow* sub = area.addSubWindow(window);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            sub->showMaximized();
            if (out) static_cast<DataStruct*>(out)->value = 1;
        }
        return 1;
    }
    QMdiArea area;
};

// The sanitized build's allocator keeps its own books; glibc's say nothing there.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// In the sanitized build with QUOR_BENCH_HEAP_PROFILE set: the live heap by
// allocation stack on stderr, to compare the two prints for what grew
// (ASAN_OPTIONS=fast_unwind_on_malloc=0 gives whole stacks through Qt).
void PrintLiveHeap(const char* when)
{
#if defined(__SANITIZE_ADDRESS__)
    if (!qEnvironmentVariableIsSet("QUOR_BENCH_HEAP_PROFILE")) return;
    std::fprintf(stderr, "==== live heap %s\n", when);
    __sanitizer_print_memory_profile(100, 100000);
#else
    (void)when;
#endif
}

// Runs the event loop until done() or five seconds have passed.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside a running loop only this delivers a deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Deferred deletions and queued calls, until nothing more comes.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Setup {
    Setup()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        for (const char* file : {"/DLL/communicator.so", "/DLL/Tree.so", "/DLL/Grid.so", "/DLL/Vellamor.so"}) {
            void* library = dlopen((QByteArray(EDITOR_HEAP_BENCH_BIN_DIR) + file).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                error = dlerror();
                return;
            }
            reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                           HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                           HostBus::BusReleaseHandle);
        }
        if (!server.LoadSeedFile(QStringLiteral(EDITOR_HEAP_BENCH_SOURCE_DIR "/testserver/seed.xml")) ||
            !server.Start()) {
            error = "the fake server did not start";
            return;
        }
        // Documents of each form, each opened once.
        server.WithStore([](TestServer::ServerStore& store) {
            XmlElement& documents = store.Root().Child(QStringLiteral("documents"));
            XmlElement everyKind;
            for (const XmlElement& d : documents.children)
                if (d.ChildText(u"id") == u"920") everyKind = d;
            for (int d = 0; d < kWarmUp + kRounds * kPerRound; ++d) {
                documents.AddChild(XmlElement(
                    QStringLiteral("<document><id>%1</id><parent>2</parent><type>article</type><status>1060</status>"
                                   "<name>Item %1</name><fields><title>Item %1</title><body>Text of item %1.</body>"
                                   "<author>Ann</author></fields></document>")
                        .arg(kFirstDocument[0] + d)));
                XmlElement copy = everyKind;
                copy.Set(QStringLiteral("id"), QString::number(kFirstDocument[1] + d));
                copy.Set(QStringLiteral("name"), QStringLiteral("Every control %1").arg(d));
                documents.AddChild(copy);
            }
        });
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        XmlElement r;
        r.SetName(QStringLiteral("session"));
        r.Add(QStringLiteral("host"), QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        r.Add(QStringLiteral("path"), server.ScriptPath());
        r.Add(QStringLiteral("login"), QStringLiteral("admin"));
        r.Add(QStringLiteral("password"), QStringLiteral("admin"));
        r.Add(QStringLiteral("id"), QStringLiteral("bench-editor"));
        list.AddChild(r);
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QStringLiteral("0"));
        ModalSeam::SetResponder([](ModalRequest& asked) {
            if (!asked.dialog) return int(IDOK);
            if (asked.kind == u"IDD_COMMUNICATOR_LOGIN_WINDOW")
                ModalSeam::SetControlText(asked.dialog, 3003, QStringLiteral("admin"));
            return ModalSeam::PressButton(asked.dialog, IDOK);
        });
        auto* made = static_cast<CChildFrame*>(CChildFrame::Create(nullptr, nullptr));
        if (!made) {
            error = "the window did not log in";
            return;
        }
        made->setAttribute(Qt::WA_DontShowOnScreen, true);
        made->resize(900, 600);
        made->show();
        frame.reset(made);
        system.area.setAttribute(Qt::WA_DontShowOnScreen, true);
        system.area.show();
        Settle();
    }

    // Opens document id in the editor and closes it as the user does.
    bool OpenAndClose(int id)
    {
        ContentEditorSessions& editors = frame->Editors();
        const int opened = editors.OpenDocument(0, ServerKey(id), DocumentKey());
        if (opened != ContentEditorSessions::Handled) return Failed("not opened", opened);
        if (editors.Count() != 1) return Failed("editors open", editors.Count());
        QPointer<QWidget> window = editors.Find(editors.Handles().front())->window;
        if (!window) return Failed("no window", id);
        QPointer<QWidget> closable = EditorRegistry::Closable(window);
        QCoreApplication::processEvents();
        closable->close();
        if (!WaitFor([&] { return editors.Empty() && !closable && !window; }))
            return Failed(editors.Empty() ? "the window stays" : "the editor stays", id);
        // The fake server's request log is the server's memory, not the client's.
        server.ClearLog();
        Settle();
        return true;
    }

    bool Failed(const char* what, int value)
    {
        error = std::string(what) + " (" + std::to_string(value) + ")";
        return false;
    }

    QTemporaryDir profile;
    SystemStandIn system;
    TestServer::FakeServer server;
    std::unique_ptr<CChildFrame> frame;
    std::string error;
};

void BM_EditorOpenCloseHeap(benchmark::State& state)
{
    // Never destroyed: at the process's exit its windows would go after the
    // application object.
    static Setup& setup = *new Setup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    for (auto _ : state) {
        int next = kFirstDocument[state.range(0)];
        for (int i = 0; i < kWarmUp; ++i)
            if (!setup.OpenAndClose(next++)) {
                state.SkipWithError(setup.error.c_str());
                return;
            }
        PrintLiveHeap("after the warm-up");
        const size_t start = HeapInUse();
        size_t before = start;
        for (int round = 1; round <= kRounds; ++round) {
            for (int i = 0; i < kPerRound; ++i)
                if (!setup.OpenAndClose(next++)) {
                    state.SkipWithError(setup.error.c_str());
                    return;
                }
            const size_t after = HeapInUse();
            state.counters["round" + std::to_string(round)] = (double(after) - double(before)) / kPerRound;
            before = after;
        }
        PrintLiveHeap("after the rounds");
        state.counters["bytes_per_document"] = (double(before) - double(start)) / (kRounds * kPerRound);
        state.counters["windows_left"] = double(setup.system.area.subWindowList().size());
    }
}
BENCHMARK(BM_EditorOpenCloseHeap)->ArgName("form")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The HTML field's pages come through the page scheme, which the engine
    // takes only before the application starts, as the program does.
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
