// The editor view loading a content template of n text fields on two tabs,
// two fields a row, into a shown 1000 × 700 editor: the template read, the
// controls made, laid out and painted once (each iteration replaces the
// controls of the one before, as a reload does).
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentView.h"
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The editor is module code: the module's name and its listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;
}
ListenCom* BusModuleListener() { return &g_app; }

namespace {
XmlElement TextFields(int n)
{
    XmlElement t;
    for (int i = 0; i < n; ++i) {
        XmlElement r;
        r.SetName(QString::number(i));
        r.Add(QStringLiteral("type"), QStringLiteral("1"));
        r.Add(QStringLiteral("code"), QStringLiteral("field%1").arg(i));
        r.Add(QStringLiteral("description"), QStringLiteral("Field number %1").arg(i));
        r.Add(QStringLiteral("value"), QStringLiteral("The value of field %1").arg(i));
        r.Add(QStringLiteral("x"), i % 2 ? QStringLiteral("50") : QStringLiteral("0"));
        r.Add(QStringLiteral("width"), QStringLiteral("50"));
        r.Add(QStringLiteral("y"), QString::number((i / 2) % (n / 4 + 1) * 45));
        r.Add(QStringLiteral("height"), QStringLiteral("40"));
        r.Add(QStringLiteral("tab"), i < n / 2 ? QStringLiteral("Main") : QStringLiteral("More"));
        t.AddChild(r);
    }
    return t;
}

void BM_LoadTextFields(benchmark::State& state)
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const XmlElement tmpl = TextFields(int(state.range(0)));
    CContentView view;
    view.resize(1000, 700);
    view.show();
    view.OnInitialUpdate();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (view.LoadTemplate(&tmpl) != 1) state.SkipWithError("not loaded");
        view.repaint();
        QCoreApplication::processEvents();
    }
    state.counters["controls"] = double(view.controls.size());
    HostBus::BusClearTables();
}
BENCHMARK(BM_LoadTextFields)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace
