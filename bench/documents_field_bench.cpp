// The editor's linked-documents field with 5 000 documents: the item lines of
// a data script's answer to the filled list, and one item dragged from the
// top to the bottom (every move refills the whole list and both maps).
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/widgets/JListBox.h"
#include "bus/BusGlue.h"
#include <QListWidget>
#include <QWidget>
#include <benchmark/benchmark.h>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

constexpr int kItems = 5000;

QString Lines()
{
    QString text;
    for (int id = 1; id <= kItems; ++id) text += QStringLiteral("%1:Document number %1\r\n\r\n").arg(100000 + id);
    return text;
}

struct Field {
    Field()
    {
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        surface.resize(600, 400);
        field = new CTDocuments;
        XmlElement record;
        record.Add(QStringLiteral("type"), QStringLiteral("16"));
        record.Add(QStringLiteral("code"), QStringLiteral("related"));
        record.Add(QStringLiteral("width"), QStringLiteral("100"));
        record.Add(QStringLiteral("height"), QStringLiteral("300"));
        field->Create(&record, 0, &surface);
        field->show();
        surface.show();
    }
    QWidget surface;
    CTDocuments* field = nullptr;
};

void BM_DocumentsSetItems(benchmark::State& state)
{
    Field f;
    const QString lines = Lines();
    for (auto _ : state) {
        f.field->SetItems(lines, QString());
        benchmark::DoNotOptimize(f.field->List()->count());
    }
    if (f.field->List()->count() != kItems) state.SkipWithError("the list was not filled");
}
BENCHMARK(BM_DocumentsSetItems)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DocumentsMoveItem(benchmark::State& state)
{
    Field f;
    f.field->SetItems(Lines(), QString());
    for (auto _ : state) f.field->MoveItem(0, kItems - 1);
    if (f.field->ItemCount() != kItems || f.field->idByIndex.value(kItems - 1) != QLatin1String("105000"))
        state.SkipWithError("the moves went wrong");
}
BENCHMARK(BM_DocumentsMoveItem)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

ListenCom* BusModuleListener() { return &g_app; }
