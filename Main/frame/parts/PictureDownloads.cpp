#include "Main/frame/parts/PictureDownloads.h"
#include "Main/frame/FrameCommandTable.h"
#include "bus/GridRecords.h"
#include "Main/images/ModuleLock.h"
#include <QWidget>
#include <chrono>

namespace {
std::atomic<int> g_runningWorkers{0};
}

PictureDownloads::PictureDownloads(const FrameContext& context)
    : m_context(context), m_shared(std::make_shared<WorkerShared>())
{
    // The module lock exists from the library's load; touching it here makes
    // sure it is ready before any worker may take it.
    (void)Main::MainModuleLock();
    m_workers.resize(kQueueCount);
}

PictureDownloads::~PictureDownloads() { Stop(); }

void PictureDownloads::SetSessionParams(const OpenSessionParams& params)
{
    for (FileFetchQueue& queue : m_shared->queues) queue.SetSessionParams(params);
}

void PictureDownloads::PictureAddress(const QString& cellText, const QString& connectionHost, QString& host,
                                      QString& path)
{
    host = connectionHost;
    path = cellText;
    if (cellText.contains(QLatin1String("http://"))) {
        path = path.mid(7);
        const qsizetype slash = path.indexOf(u'/');
        if (slash >= 1) {
            host = path.left(slash);
            path = path.mid(slash);
        }
    }
}

const QImage* PictureDownloads::RequestImage(const QString& cellText, COLORREF background)
{
    QString host;
    QString path;
    PictureAddress(cellText, m_host, host, path);
    const QString key = QStringLiteral("http://") + host + path;
    if (!m_shared->images.Contains(key)) {
        {
            ModuleLockGuard lock(Main::MainModuleLock());
            if (!m_shared->fetching.insert(key).second) return nullptr;  // on its way already
        }
        StartWorkers();
        const DataStruct reply = MakeCommand(u"AsyncLoadImage");
        // The downloads are dealt over the queues in turn.
        int& counter = DealingCounter();
        m_shared->queues[size_t(counter)].Add(m_context.ownHandle, reply, host, path);
        counter = (counter + 1) % kQueueCount;
        return nullptr;
    }
    // Null as well when the bytes were no picture: the cell stays empty.
    return m_shared->images.GetImage(key, background, 0);
}

int PictureDownloads::AsyncLoadImage(const DataStruct* in)
{
    const FetchRequest* request = FetchedRequest(in);
    if (!request) return 1;
    const QByteArray* bytes = FetchedBytes(in);
    const QString key = QStringLiteral("http://") + request->session.host + request->session.path;
    // Decoded off the GUI thread; the store takes the module lock itself.
    if (bytes && !bytes->isEmpty()) m_shared->images.Store(key, *bytes);
    {
        // A download that brought nothing may be asked for again.
        ModuleLockGuard lock(Main::MainModuleLock());
        m_shared->fetching.erase(key);
    }
    if (!bytes || bytes->isEmpty()) return 1;
    // The grids showing pictures repaint on the GUI thread and ask again.
    if (QWidget* window = m_context.window)
        QMetaObject::invokeMethod(
            window,
            [window] {
                for (QWidget* w : window->findChildren<QWidget*>()) w->update();
            },
            Qt::QueuedConnection);
    return 1;
}

void PictureDownloads::ClearImages() { m_shared->images.Clear(); }  // takes the module lock itself

void PictureDownloads::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"AsyncLoadImage",
                 [this](const DataStruct& in, void*) { return AsyncLoadImage(&in); });
    table.AddBus(Stage::FrameList, u"GetCellImage", [this](const DataStruct& in, void* out) {
        DataStruct reply = MakeCommand(u"GetCellImage");
        const auto* cell = static_cast<const GridCell*>(in.payload);
        reply.payload = const_cast<QImage*>(cell ? RequestImage(cell->text, COLORREF(in.value)) : nullptr);
        if (out) *static_cast<DataStruct*>(out) = reply;
        return 1;
    });
}

// ---------------------------------------------------------------- fetch workers

int PictureDownloads::WorkerCount() const
{
    int n = 0;
    for (const Worker& w : m_workers)
        if (w.thread.joinable()) ++n;
    return n;
}

int& PictureDownloads::DealingCounter()
{
    static int counter = 0;
    return counter;
}

int PictureDownloads::RunningWorkers() { return g_runningWorkers.load(); }

bool PictureDownloads::WaitForRunningWorkers(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (g_runningWorkers.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PictureDownloads::WorkerThread(std::shared_ptr<WorkerShared> shared, std::shared_ptr<std::atomic<bool>> done)
{
    using namespace std::chrono_literals;
    while (shared->stop.load() == 0) {
        for (FileFetchQueue& queue : shared->queues) queue.ProcessOne();
        // Sleeps in short steps so a closing window need not wait the whole pause.
        for (int i = 0; i < 10 && shared->stop.load() == 0; ++i) std::this_thread::sleep_for(50ms);
    }
    done->store(true);
    shared.reset();
    g_runningWorkers.fetch_sub(1);
}

void PictureDownloads::StartWorkers()
{
    for (Worker& w : m_workers) {
        if (w.thread.joinable()) continue;
        w.done = std::make_shared<std::atomic<bool>>(false);
        g_runningWorkers.fetch_add(1);
        w.thread = std::thread(&PictureDownloads::WorkerThread, m_shared, w.done);
    }
}

void PictureDownloads::Stop()
{
    m_shared->stop.store(1);
    for (Worker& w : m_workers) {
        if (!w.thread.joinable()) continue;
        for (int tries = 0; tries < kWorkerJoinTries && !w.done->load(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerJoinPauseMs));
        if (w.done->load()) {
            w.thread.join();
        } else {
            // A download that hangs is not killed: the thread is let go and
            // ends on its own; what it uses it shares, so nothing of it
            // is freed under it, and its result reaches no window.
            qWarning("QUOR: a picture download did not end in time; it is left to finish on its own");
            w.thread.detach();
        }
    }
}
