// A page calling into the program 1000 times through the page bridge: each
// call is a synchronous round trip (page -> javaScriptPrompt -> "ExecuteCommand"
// over the bus to the owner -> answer text back to the page). Measured: the
// time per call. Own main: the page scheme is registered before the application.
#include "xcontrols/web/HTML.h"
#include "QUOR/HostBus.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

namespace {
constexpr int kCalls = 1000;

// The owner: answers every page call with "ok".
struct Owner : ListenCom {
    Owner() : ListenCom(QStringLiteral("BenchOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ExecuteCommand")) return 0;
        static_cast<PluginDataStruct*>(out)->SetText(QStringLiteral("ok"));
        return 1;
    }
};

HTML* g_html = nullptr;

// OpenDocument with one argument: the page's arguments, the call's XML and the answer all travel.
void BM_BridgeCalls(benchmark::State& state)
{
    const QString script =
        QStringLiteral(
            "(function () { var n = 0; for (var i = 0; i < %1; ++i) n += quor.OpenDocument(i).length; return n; })()")
            .arg(kCalls);
    for (auto _ : state) {
        if (BridgePage::Evaluate(g_html->Page(), script, 60000).value_or(0).toInt() != 2 * kCalls) {
            state.SkipWithError("the page did not get its answers");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["per_call"] =
        benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BridgeCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Owner owner;
    const BusHandle ownerHandle = HostBus::BusRegister(u"BenchOwner", &owner);
    HTML html(nullptr, &HostBus::BusSend);
    html.SetOwner(ownerHandle);
    g_html = &html;
    QEventLoop loaded;
    QObject::connect(html.Page(), &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    html.ShowHTML(QStringLiteral("<html><body>bench</body></html>"));
    loaded.exec();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_html = nullptr;
    return 0;
}
