#pragma once
// Pictures of a connection window's grid cells: answered from the window's
// downloaded pictures, or dealt to its five fetch queues, whose workers bring
// them back as "AsyncLoadImage" on a worker's thread.
#include "Main/frame/PartInterfaces.h"
#include "Main/images/FileFetchQueue.h"
#include "Main/images/ImageCache.h"
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

struct FrameContext;
class FrameCommandTable;

// Where a cell's picture is fetched from: host (scheme, server, port) and
// path (with its query). An empty host: nothing to fetch.
struct PictureSource {
    QString host;
    QString path;
    // The key of the downloaded picture: the whole address.
    QString Key() const { return host + path; }
    bool IsEmpty() const { return host.isEmpty(); }
};

class PictureDownloads {
public:
    static constexpr int kQueueCount = 5;
    // Bound of the wait for a fetch worker at Stop: tries × pause.
    static constexpr int kWorkerJoinTries = 30;
    static constexpr int kWorkerJoinPauseMs = 111;

    // views (may be null) are repainted when a picture arrives.
    explicit PictureDownloads(const FrameContext& context, const PictureViews* views = nullptr);
    ~PictureDownloads();  // stops the workers
    PictureDownloads(const PictureDownloads&) = delete;
    PictureDownloads& operator=(const PictureDownloads&) = delete;

    // How the downloads go: through the connection's proxy; the connection's
    // trusted certificate only for its own server.
    void SetSessionParams(const OpenSessionParams& params);
    // The connection's host, for cells that name a path only.
    void SetConnectionHost(const QString& host) { m_host = host; }

    // The picture of a cell whose text is its URL or path, drawn on
    // background; null while it is being fetched (the download is queued and
    // the grid asks again when it repaints). The image stays valid until the
    // next look-up in the downloaded pictures.
    const QImage* RequestImage(const QString& cellText, COLORREF background);
    // Where a cell's picture comes from: an http or https address as written
    // (scheme, server and port kept), a path beginning with "/" on the
    // connection's own server and scheme; anything else is no picture.
    static PictureSource PictureAddress(const QString& cellText, const QString& connectionHost);
    // Whether host (scheme, server, port) is the connection's own server.
    static bool IsOwnServer(const QString& host, const QString& connectionHost);
    // A finished download (a fetch worker's thread): stored, and the window
    // repaints on the GUI thread.
    int AsyncLoadImage(const DataStruct* in);
    // Forgets the downloaded pictures (a refresh of the lists).
    void ClearImages();
    // Stops the workers: each gets kWorkerJoinTries × kWorkerJoinPauseMs,
    // then it is let go, never killed.
    void Stop();

    // "AsyncLoadImage" (the window's receiver), "GetCellImage" (its list in Main).
    void Register(FrameCommandTable& table);

    // The module-wide counter that deals downloads to the queues.
    static int& DealingCounter();
    // Fetch workers of any window that are still running (a window let go of
    // those that did not stop in time), and a bounded wait for them to end,
    // for before the modules they may be running in are unloaded.
    static int RunningWorkers();
    static bool WaitForRunningWorkers(int milliseconds);

    ImageCache& DownloadedImages() { return m_shared->images; }
    FileFetchQueue& Queue(int i) { return m_shared->queues[size_t(i)]; }
    int WorkerCount() const;
    // Whether the picture of that key is asked for and not back yet.
    bool OnItsWay(const QString& key) const;

private:
    // What the fetch workers share with the window; it outlives the window
    // while a worker that did not stop in time still holds it.
    struct WorkerShared {
        std::atomic<int> stop{0};
        std::vector<FileFetchQueue> queues;
        ImageCache images;
        // Pictures asked for and not yet back, under Main's module lock: a
        // grid asks again at every paint, and one download is enough.
        std::set<QString> fetching;
        WorkerShared() : queues(kQueueCount) {}
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void StartWorkers();
    static void WorkerThread(std::shared_ptr<WorkerShared> shared, std::shared_ptr<std::atomic<bool>> done);

    const FrameContext& m_context;
    const PictureViews* m_views;
    QString m_host;
    // The connection's parameters, and the same without its trusted
    // certificate for every other server.
    OpenSessionParams m_ownParams;
    OpenSessionParams m_otherParams;
    std::shared_ptr<WorkerShared> m_shared;
    std::vector<Worker> m_workers;
};
