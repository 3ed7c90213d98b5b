// The type chooser with 1000 types: one keystroke in the filter to the
// refilled list (aim: under 20 ms). Every type shows the same 48 x 48
// picture; the keystrokes alternate between a filter that keeps about a
// tenth of the list and the empty one that lists everything again.
#include "Main/dialogs/DocumentDialogs.h"
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <benchmark/benchmark.h>

namespace {

QByteArray Picture()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(40, 110, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void BM_ChooserFilterKeystroke(benchmark::State& state)
{
    TypeImageMap images;
    images[1020].images.Load(QStringLiteral("image48x48"), Picture());
    DocumentTypeMap types;
    for (int id = 1; id <= 1000; ++id)
        types[id] = {id, 1020, QStringLiteral("Тип документа %1").arg(id), 0, {}, {}, {}};
    CDocumentTypeSelect chooser(types);
    chooser.images = &images;
    chooser.Create();
    const QString filters[] = {QStringLiteral("а 7"), QString()};
    int turn = 0;
    for (auto _ : state) {
        chooser.SetDlgItemText(CDocumentTypeSelect::kFilterId, filters[turn++ % 2]);
        benchmark::DoNotOptimize(chooser.positions.size());
    }
    state.counters["listed"] = double(chooser.Item<QListWidget>(CDocumentTypeSelect::kListId)->count());
}
BENCHMARK(BM_ChooserFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
