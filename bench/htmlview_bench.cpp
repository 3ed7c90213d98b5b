// The HTML view field: one call of a page function from the program and
// back (a round trip into the page's script), and what a save asks of a form
// of 20 view fields (whether the page may close, whether it changed, its
// value). Own main: the page scheme is registered before the application.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/view/ContentView.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

// The editor's code runs here as module code: its name and real listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

namespace {
constexpr int kFields = 20;

// The editor's owner: a server of version 106 that accepts everything.
struct Owner : ListenCom {
    Owner() : ListenCom(QStringLiteral("BenchOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetServerVersion")) return Bus::ReplyValue(*in, out, 106);
        return Bus::ReplyValue(*in, out, 1);
    }
};

const QString kPage = QStringLiteral(
    "<input id=v><script>"
    "function GetValue() { return document.getElementById('v').value; }"
    "function SetValue(v) { document.getElementById('v').value = v; }"
    "function CanExit() { return true; }</script>");

std::unique_ptr<CContentView> MakeForm(BusHandle owner, int fields)
{
    auto view = std::make_unique<CContentView>();
    view->resize(900, 700);
    view->OnInitialUpdate();
    XmlElement tmpl;
    for (int i = 0; i < fields; ++i) {
        XmlElement& r = tmpl.Child(QString::number(i));
        r.Set(QStringLiteral("type"), QStringLiteral("11"));
        r.Set(QStringLiteral("code"), QStringLiteral("page%1").arg(i));
        r.Set(QStringLiteral("data_parsed"), kPage);
        r.Set(QStringLiteral("value"), QStringLiteral("value %1").arg(i));
        r.Set(QStringLiteral("y"), QString::number(i * 240));
        r.Set(QStringLiteral("width"), QStringLiteral("100"));
        r.Set(QStringLiteral("height"), QStringLiteral("230"));
    }
    DataStruct d = MakeCommand(u"LoadContentTemplate");
    d.handle = owner;
    d.payload = &tmpl;
    view->OnLoadContentTemplate(d);
    return view;
}

BusHandle g_owner = 0;

void BM_CallPageFunction(benchmark::State& state)
{
    const std::unique_ptr<CContentView> view = MakeForm(g_owner, 1);
    auto* field = dynamic_cast<CTHtmlCtrl*>(view->controls.at(0));
    if (!field || field->CallPageFunction(QStringLiteral("GetValue")).toString() != u"value 0") {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(field->CallPageFunction(QStringLiteral("GetValue")));
}
BENCHMARK(BM_CallPageFunction)->Unit(benchmark::kMillisecond)->UseRealTime();

// The values a save collects: every field changed, so each is asked
// "CanExit", "GetValue" ("check") and "GetValue".
void BM_GetValuesOf20Fields(benchmark::State& state)
{
    const std::unique_ptr<CContentView> view = MakeForm(g_owner, kFields);
    for (CTControl* c : view->controls) {
        auto* field = dynamic_cast<CTHtmlCtrl*>(c);
        if (!field || field->CallPageFunction(QStringLiteral("GetValue")).toString().isEmpty()) {
            state.SkipWithError("a page did not load");
            return;
        }
        field->referenceValue = QStringLiteral("before");
    }
    for (auto _ : state) {
        XmlElement values;
        if (!view->GetValues(&values, 0) || values.ChildCount() != kFields) {
            state.SkipWithError("not every value came");
            break;
        }
    }
}
BENCHMARK(BM_GetValuesOf20Fields)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    Owner owner;
    g_owner = HostBus::BusRegister(u"BenchOwner", &owner);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    HostBus::BusClearTables();
    return 0;
}
