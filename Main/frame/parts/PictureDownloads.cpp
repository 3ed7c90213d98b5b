#include "Main/frame/parts/PictureDownloads.h"
#include "bus/ThreadSignalStack.h"
#include "Main/frame/FrameCommandTable.h"
#include "bus/GridRecords.h"
#include "Main/images/ModuleLock.h"
#include <QUrl>
#include <QWidget>
#include <chrono>

namespace {
std::atomic<int> g_runningWorkers{0};

bool IsWebScheme(const QString& scheme) { return scheme == u"http" || scheme == u"https"; }

// "scheme://server[:port]" of a web address; credentials written into the
// address are never sent on. Empty for anything but http and https.
QString Origin(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (!IsWebScheme(scheme) || url.host().isEmpty()) return QString();
    url.setUserInfo(QString());
    return scheme + QStringLiteral("://") + url.authority(QUrl::FullyEncoded);
}

// The path and query of an address, as sent.
QString PathOf(const QUrl& url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery()) path += u'?' + url.query(QUrl::FullyEncoded);
    return path;
}
}  // namespace

PictureDownloads::PictureDownloads(const FrameContext& context, const PictureViews* views)
    : m_context(context), m_views(views), m_shared(std::make_shared<WorkerShared>())
{
    // The module lock exists from the library's load; touching it here makes
    // sure it is ready before any worker may take it.
    (void)Main::MainModuleLock();
    m_workers.resize(kQueueCount);
}

PictureDownloads::~PictureDownloads() { Stop(); }

void PictureDownloads::SetSessionParams(const OpenSessionParams& params)
{
    m_ownParams = params;
    m_otherParams = params;
    // A certificate trusted for the connection vouches for that server only.
    m_otherParams.trustedCertFile.clear();
    for (FileFetchQueue& queue : m_shared->queues) queue.SetSessionParams(m_otherParams);
}

PictureSource PictureDownloads::PictureAddress(const QString& cellText, const QString& connectionHost)
{
    const QUrl url(cellText.trimmed());
    if (!url.isValid() || cellText.trimmed().isEmpty()) return {};
    PictureSource source;
    if (url.scheme().isEmpty() && url.authority().isEmpty()) {
        // A path on the connection's own server, by the connection's scheme.
        if (!url.path().startsWith(u'/')) return {};
        source.host = Origin(QUrl(FileFetchQueue::SessionHost(connectionHost)));
    } else {
        source.host = Origin(url);
    }
    source.path = PathOf(url);
    if (source.host.isEmpty() || !source.path.startsWith(u'/')) return {};
    return source;
}

bool PictureDownloads::IsOwnServer(const QString& host, const QString& connectionHost)
{
    const QUrl a(FileFetchQueue::SessionHost(host));
    const QUrl b(FileFetchQueue::SessionHost(connectionHost));
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == u"https" ? 443 : 80;
    return !a.host().isEmpty() && scheme == b.scheme().toLower() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

const QImage* PictureDownloads::RequestImage(const QString& cellText, COLORREF background)
{
    const PictureSource source = PictureAddress(cellText, m_host);
    if (source.IsEmpty()) return nullptr;  // no address of a picture: nothing is fetched
    const QString key = source.Key();
    if (!m_shared->images.Contains(key)) {
        {
            ModuleLockGuard lock(Main::MainModuleLock());
            if (!m_shared->fetching.insert(key).second) return nullptr;  // on its way already
        }
        StartWorkers();
        DataStruct reply = MakeCommand(u"AsyncLoadImage");
        // Names the preview pane when it shows, so that it repaints too.
        reply.value = m_views && m_views->ShowsPreview() ? 1 : 0;
        // The downloads are dealt over the queues in turn. A queue takes a
        // request's parameters when it is added (on this thread only), so the
        // connection's certificate goes with the requests for its own server.
        int& counter = DealingCounter();
        FileFetchQueue& queue = m_shared->queues[size_t(counter)];
        const bool own = IsOwnServer(source.host, m_host);
        queue.SetSessionParams(own ? m_ownParams : m_otherParams);
        queue.Add(m_context.ownHandle, reply, source.host, source.path);
        if (own) queue.SetSessionParams(m_otherParams);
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
    const QString key = FileFetchQueue::SessionHost(request->session.host) + request->session.path;
    // Decoded off the GUI thread; the store takes the module lock itself.
    if (bytes && !bytes->isEmpty()) m_shared->images.Store(key, *bytes);
    {
        // A download that brought nothing may be asked for again.
        ModuleLockGuard lock(Main::MainModuleLock());
        m_shared->fetching.erase(key);
    }
    if (!bytes || bytes->isEmpty()) return 1;
    // The list (and the preview, when the request named it) repaints on the
    // GUI thread and asks again; the panes are looked up there, so a list
    // replaced meanwhile is not touched.
    const bool preview = request->reply.value != 0;
    if (QWidget* window = m_context.window; window && m_views)
        QMetaObject::invokeMethod(
            window, [views = m_views, preview] { views->RepaintPictures(preview); }, Qt::QueuedConnection);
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

bool PictureDownloads::OnItsWay(const QString& key) const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_shared->fetching.count(key) != 0;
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
    const ThreadSignalStack signalStack;
    while (shared->stop.load() == 0) {
        int served = 0;
        for (FileFetchQueue& queue : shared->queues) served += queue.ProcessOne();
        // A pass that found work goes on at once: a list of hundreds of
        // pictures would otherwise fill a few per pause. Idle workers pause.
        if (served != 0) continue;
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
