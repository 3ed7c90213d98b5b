// 1000 cell pictures drained through a connection window's five fetch queues
// into its picture store, while the GUI thread keeps painting: it asks the
// store for the rows in view and queues what is missing, as a grid repaint
// does. Measured: the longest time the GUI thread waited for Main's module
// lock, and the time to drain.
//
// The "Communicator" is a stand-in answering from memory (optionally after a
// delay per download); five workers serve the queues with a 1 ms pass
// interval instead of the window's 500 ms, so the run is about decoding and
// locking, not waiting. Argument 1 of the reference run makes the result
// handler decode while holding the module lock, which the store never does:
// it shows what the GUI thread would wait then.
#include "bus/BusApi.h"
#include "Main/images/FileFetchQueue.h"
#include "QUOR/HostBus.h"
#include "Main/images/ImageCache.h"
#include "Main/images/ModuleLock.h"
#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <atomic>
#include <benchmark/benchmark.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

constexpr int kImages = 1000;
constexpr int kQueues = 5;
constexpr int kRowsInView = 30;
const QString kHost = QStringLiteral("img.example");

QString PathOf(int i) { return QStringLiteral("/thumbs/%1.png").arg(i); }

// Pictures with some detail, so that decoding costs what a thumbnail costs.
const std::vector<QByteArray>& Pictures()
{
    static const std::vector<QByteArray> pictures = [] {
        std::vector<QByteArray> all;
        QRandomGenerator random(4711);
        for (int i = 0; i < kImages; ++i) {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            for (int k = 0; k < 12; ++k)
                p.fillRect(int(random.bounded(56)), int(random.bounded(56)), 8, 8,
                           QColor::fromRgb(random.generate() | 0xFF000000u));
            p.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, i % 4 == 3 ? "JPEG" : "PNG");
            all.push_back(bytes);
        }
        return all;
    }();
    return pictures;
}

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

// Sessions and "GetFile" from memory.
struct CommunicatorStandIn : ListenCom {
    CommunicatorStandIn() : ListenCom(QStringLiteral("Communicator")) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (handle == moduleHandle) {
            if (!in->Is(u"OpenSession")) return 0;
            const auto* params = static_cast<const OpenSessionParams*>(in->payload);
            DataStruct reply = *in;
            reply.handle = HostBus::BusAllocateHandle(moduleHandle);
            std::lock_guard lock(mutex);
            sessions[reply.handle] = params->path;
            *static_cast<DataStruct*>(out) = reply;
            return 1;
        }
        if (in->Is(u"GetFile")) {
            QString path;
            {
                std::lock_guard lock(mutex);
                path = sessions[handle];
            }
            if (delay.count()) std::this_thread::sleep_for(delay);
            const int i = path.mid(8).chopped(4).toInt();
            static_cast<FileRequest*>(in->payload)->reply = Pictures()[size_t(i)];
            return 1;
        }
        if (in->Is(u"CloseSession")) {
            {
                std::lock_guard lock(mutex);
                sessions.erase(handle);
            }
            HostBus::BusReleaseHandle(handle);
            return 1;
        }
        return 0;
    }
    std::mutex mutex;
    std::map<BusHandle, QString> sessions;
    std::chrono::microseconds delay{0};
};

// The connection window's "AsyncLoadImage": the picture goes into the store.
struct FrameStandIn : ListenCom {
    FrameStandIn() : ListenCom(QStringLiteral("Frame")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        const FetchRequest* request = FetchedRequest(in);
        const QByteArray* bytes = FetchedBytes(in);
        if (!request || !bytes || bytes->isEmpty()) return 1;
        const QString key = QStringLiteral("http://") + request->session.host + request->session.path;
        if (decodeUnderLock) {
            ModuleLockGuard lock(Main::MainModuleLock());
            cache->Store(key, *bytes);
        } else {
            cache->Store(key, *bytes);
        }
        ++stored;
        return 1;
    }
    ImageCache* cache = nullptr;
    bool decodeUnderLock = false;
    std::atomic<int> stored{0};
};

void BM_DrainThousandPictures(benchmark::State& state)
{
    HostBus::BusClearTables();
    SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    CommunicatorStandIn communicator;
    communicator.moduleHandle = HostBus::BusRegister(u"Communicator", &communicator);
    communicator.delay = std::chrono::microseconds(state.range(1));
    FrameStandIn frame;
    frame.moduleHandle = HostBus::BusRegister(u"Frame", &frame);
    frame.decodeUnderLock = state.range(0) != 0;
    Pictures();

    double longestWaitUs = 0;
    std::uint64_t contended = 0;
    std::uint64_t paints = 0;
    for (auto _ : state) {
        ImageCache cache;
        frame.cache = &cache;
        frame.stored = 0;
        std::vector<std::unique_ptr<FileFetchQueue>> queues;
        for (int q = 0; q < kQueues; ++q) queues.push_back(std::make_unique<FileFetchQueue>());
        Main::MainModuleLock().ResetWaitStatistics();

        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        for (int w = 0; w < kQueues; ++w)
            workers.emplace_back([&] {
                while (!stop) {
                    for (auto& q : queues) q->ProcessOne();
                    std::this_thread::sleep_for(1ms);
                }
            });

        // The GUI thread: the list scrolls over all rows; each paint asks for
        // the rows in view, queueing misses on the next queue in turn.
        int dealing = 0;
        int first = 0;
        DataStruct reply = MakeCommand(u"AsyncLoadImage");
        while (frame.stored < kImages) {
            for (int r = 0; r < kRowsInView; ++r) {
                const int i = (first + r) % kImages;
                const QString key = QStringLiteral("http://") + kHost + PathOf(i);
                if (cache.Contains(key)) {
                    benchmark::DoNotOptimize(cache.GetBitmap(key, 0xFFFFFF, i % 2));
                } else {
                    queues[size_t(dealing)]->Add(frame.moduleHandle, reply, kHost, PathOf(i));
                    dealing = (dealing + 1) % kQueues;
                }
            }
            first = (first + kRowsInView / 3) % kImages;
            ++paints;
            std::this_thread::sleep_for(1ms);  // the next repaint
        }
        stop = true;
        for (auto& t : workers) t.join();

        const double waitUs =
            std::chrono::duration<double, std::micro>(Main::MainModuleLock().LongestGuiWait()).count();
        longestWaitUs = std::max(longestWaitUs, waitUs);
        contended += Main::MainModuleLock().ContendedGuiWaits();
        frame.cache = nullptr;
    }
    state.counters["gui_wait_max_us"] = longestWaitUs;
    state.counters["gui_waits_contended"] = double(contended) / double(state.iterations());
    state.counters["paints"] = double(paints) / double(state.iterations());
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(kImages) * double(state.iterations()), benchmark::Counter::kIsRate);
    HostBus::BusClearTables();
}
// Arguments: decode under the lock (0 = as built, 1 = reference), download delay in microseconds.
BENCHMARK(BM_DrainThousandPictures)
    ->ArgNames({"decode_under_lock", "delay_us"})
    ->Args({0, 0})
    ->Args({0, 2000})
    ->Args({1, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace
