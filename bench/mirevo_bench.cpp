// Switching Main's plug-in view between two Mirevo folders 20 times: each
// switch is "CreateView" (the panel before closed, a new one made), then
// "ShowData" (the folder's script run by the fake server's interpreter over
// the seed, as the session would have the server run it) until the page has
// loaded. Measured: the time per switch, from "CreateView" to the page shown
// (aim: under 300 ms). Own main: the page scheme is registered before the
// application.
#include "Plugins/Mirevo/MirevoHTML.h"
#include "Plugins/Mirevo/MirevoPlugin.h"
#include "bus/PluginSide.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {
constexpr int kSwitches = 20;

XmlElement* g_store = nullptr;
QWidget* g_view = nullptr;

// Main's part: "ExecuteScript" runs on the seed's store; the host is fixed.
int Master(int, int, PluginDataStruct* in, PluginDataStruct* out)
{
    const QString command = in->Command();
    if (command == u"ExecuteScript") {
        TestServer::Script::XmlScriptStore objects(*g_store);
        const auto result = TestServer::Script::RunScript(in->GetText(), objects);
        out->SetText(result.Ok() ? result.text : QString());
    } else {
        out->SetText(QStringLiteral("127.0.0.1:1"));
    }
    return 1;
}

int Ask(const QString& command, const QString& text, void* window = nullptr)
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(command);
    out.Prepare(QString());
    in.SetText(text);
    in.hwnd = window;
    const int result = Mirevo::HandleCommand(&in, &out);
    in.FreeBuffers();
    out.FreeBuffers();
    return result;
}

// The seed's folder 12 script, for folder 12 and for a second folder of 60 documents.
QString g_code;

bool ShowFolder(int folder)
{
    Ask(QStringLiteral("CreateView"), QStringLiteral("<root><id>%1</id></root>").arg(folder), g_view);
    CMirevoHTML* panel = Mirevo::Panel();
    if (!panel) return false;
    panel->setGeometry(0, 0, g_view->width(), g_view->height());
    XmlElement data;
    data.SetName(QStringLiteral("data"));
    data.Set(QStringLiteral("code"), g_code);
    data.Set(QStringLiteral("id"), QString::number(folder));
    data.Set(QStringLiteral("folderId"), QString::number(folder));
    QEventLoop loop;
    bool loaded = false;
    BridgePage* page = panel->Bridge();
    // The folder's page: a page going on from the panel before first drops its document.
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&, page](bool ok) {
        if (!PageScheme::SameOrigin(page->url(), page->BaseUrl())) return;
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    Ask(QStringLiteral("ShowData"), data.ToString());
    loop.exec();
    return loaded;
}

void BM_SwitchMirevoFolders(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            if (!ShowFolder(i % 2 ? 12 : 13)) {
                state.SkipWithError("a page did not load");
                return;
            }
        }
        // The closed panels go as they would between the user's clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["per_switch"] =
        benchmark::Counter(kSwitches, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwitchMirevoFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QFile seed(QStringLiteral(MIREVO_BENCH_SEED));
    if (!seed.open(QIODevice::ReadOnly)) return 1;
    XmlElement store(QString::fromUtf8(seed.readAll()));
    // A second Mirevo folder beside the seed's, with 60 documents.
    XmlElement& folders = store.Child(QStringLiteral("folders"));
    for (const XmlElement& f : folders.children)
        if (f.Find(QStringLiteral("id")) && f.Find(QStringLiteral("id"))->text == u"12")
            g_code = f.Find(QStringLiteral("_plugin"))
                         ->Find(QStringLiteral("view"))
                         ->Find(QStringLiteral("data"))
                         ->Find(QStringLiteral("code"))
                         ->text;
    XmlElement second;
    second.SetName(QStringLiteral("folder"));
    second.Set(QStringLiteral("id"), QStringLiteral("13"));
    second.Set(QStringLiteral("parent"), QStringLiteral("1"));
    second.Set(QStringLiteral("name"), QStringLiteral("Second panel"));
    folders.AddChild(second);
    XmlElement& documents = store.Child(QStringLiteral("documents"));
    for (int i = 0; i < 60; ++i) {
        XmlElement d;
        d.SetName(QStringLiteral("document"));
        d.Set(QStringLiteral("id"), QString::number(5000 + i));
        d.Set(QStringLiteral("parent"), QStringLiteral("13"));
        d.Set(QStringLiteral("sort"), QString::number(i));
        d.Set(QStringLiteral("name"), QStringLiteral("Document %1").arg(i));
        documents.AddChild(d);
    }
    if (g_code.isEmpty()) return 1;
    g_store = &store;

    QWidget view;
    view.resize(800, 600);
    view.show();
    g_view = &view;
    PluginSide::SetMasterPointer(&Master, 1, 1);

    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
