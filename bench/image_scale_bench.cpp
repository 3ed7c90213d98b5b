// The file field's image scaling on a camera-sized picture: a 6000 x 4000
// JPEG decoded, scaled to 800 x 600 and encoded both ways, the
// smaller kept, as a field does for a picture it must fit. The aim is
// 1.5 s per picture.
#include "Vellamor/controls/ResizeImage.h"
#include "bus/BusGlue.h"
#include "bus/Catcher.h"
#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <random>

// The controls are module code: the module's name and listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
ListenCom g_listener{QStringLiteral("Vellamor")};
}
ListenCom* BusModuleListener() { return &g_listener; }

namespace {
QByteArray CameraJpeg()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-24, 24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = noise(random);
            line[x] = qRgb(std::clamp(x / 24 + v, 0, 255), std::clamp(y / 16 + v, 0, 255), std::clamp(128 + v, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

void BM_ScaleCameraPictureTo800x600(benchmark::State& state)
{
    static const QByteArray jpeg = CameraJpeg();
    qint64 out = 0;
    for (auto _ : state) {
        ResizeImage preview;
        if (!preview.LoadImageBytes(jpeg)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
        preview.resize(1000, 800);
        preview.SetTargetSize(800, 600);
        preview.CenterFrame();
        const QByteArray bytes = preview.GetScaledImage();
        benchmark::DoNotOptimize(bytes.data());
        out = bytes.size();
    }
    state.counters["input_bytes"] = double(jpeg.size());
    state.counters["output_bytes"] = double(out);
}
BENCHMARK(BM_ScaleCameraPictureTo800x600)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace
