#pragma once
// Pictures of a connection window's grid cells: answered from the window's
// downloaded pictures, or dealt to its five fetch queues, whose workers bring
// them back as "AsyncLoadImage" on a worker's thread.
#include "Main/images/FileFetchQueue.h"
#include "Main/images/ImageCache.h"
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

struct FrameContext;
class FrameCommandTable;

class PictureDownloads {
public:
    static constexpr int kQueueCount = 5;
    // Bound of the wait for a fetch worker at Stop: tries × pause.
    static constexpr int kWorkerJoinTries = 30;
    static constexpr int kWorkerJoinPauseMs = 111;

    explicit PictureDownloads(const FrameContext& context);
    ~PictureDownloads();  // stops the workers
    PictureDownloads(const PictureDownloads&) = delete;
    PictureDownloads& operator=(const PictureDownloads&) = delete;

    // Where the downloads go: the connection's server through its proxy.
    void SetSessionParams(const OpenSessionParams& params);
    // The connection's host, for cells that name a path only.
    void SetConnectionHost(const QString& host) { m_host = host; }

    // The picture of a cell whose text is its URL or path, drawn on
    // background; null while it is being fetched (the download is queued and
    // the grid asks again when it repaints). The image stays valid until the
    // next look-up in the downloaded pictures.
    const QImage* RequestImage(const QString& cellText, COLORREF background);
    // The cache key and the address of a cell's picture: "http://" + host + path.
    static void PictureAddress(const QString& cellText, const QString& connectionHost, QString& host, QString& path);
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
    QString m_host;
    std::shared_ptr<WorkerShared> m_shared;
    std::vector<Worker> m_workers;
};
