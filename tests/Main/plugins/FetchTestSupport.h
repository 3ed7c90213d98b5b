#pragma once
// Stand-ins for the fetch queue tests: a "Communicator" that opens sessions
// and answers "GetFile" from memory (with a delay, a gate that holds
// downloads, 404 and refused sessions), a requester that records what comes
// back, and worker threads that serve queues the way a connection window's
// fetch workers do.
#include "Main/images/FileFetchQueue.h"
#include "QUOR/HostBus.h"
#include "Main/images/ModuleLock.h"
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class CommunicatorStandIn : public ListenCom {
public:
    CommunicatorStandIn() : ListenCom(QStringLiteral("Communicator")) {}

    void Register() { moduleHandle = HostBus::BusRegister(u"Communicator", this); }

    // A file at host + path (as the session names them); status other than
    // 200 gives no bytes, like the real session does.
    void Serve(const QString& url, const QByteArray& bytes, int status = 200)
    {
        std::lock_guard lock(mutex);
        files[url] = {bytes, status};
    }
    void SetDelay(std::chrono::milliseconds d) { delay = d; }
    void RefuseSessions(bool refuse) { refuseSessions = refuse; }
    // While closed, every download waits at the gate.
    void CloseGate()
    {
        std::lock_guard lock(mutex);
        gateOpen = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard lock(mutex);
            gateOpen = true;
        }
        changed.notify_all();
    }
    // Waits until n downloads are inside (at the gate or in their delay).
    bool WaitInFlight(int n, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return inFlight >= n; });
    }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (!in) return 0;
        if (handle == moduleHandle) {
            if (!in->Is(u"OpenSession")) return 0;
            DataStruct reply = *in;
            reply.handle = 0;
            const auto* params = static_cast<const OpenSessionParams*>(in->payload);
            std::lock_guard lock(mutex);
            openRequests << (params ? params->host + params->path : QString());
            sizesSeen << in->value;
            feedbackFlags << in->value2;
            if (params && in->value == int(sizeof(OpenSessionParams)) && !refuseSessions) {
                reply.handle = HostBus::BusAllocateHandle(moduleHandle);
                sessions[reply.handle] = *params;
                ++opened;
            }
            if (out) *static_cast<DataStruct*>(out) = reply;
            return 1;
        }
        if (in->Is(u"GetFile")) return GetFile(handle, *in);
        if (in->Is(u"CloseSession")) {
            std::lock_guard lock(mutex);
            if (sessions.erase(handle)) ++closed;
            closeValues << in->value;
            HostBus::BusReleaseHandle(handle);
            return 1;
        }
        return 0;
    }

    int GetFile(BusHandle handle, const DataStruct& in)
    {
        auto* request = static_cast<FileRequest*>(in.payload);
        QString url;
        QString host;
        {
            std::unique_lock lock(mutex);
            const auto it = sessions.find(handle);
            if (it == sessions.end() || !request) return 0;
            host = it->second.host;
            url = host + it->second.path;
            fetched << url;
            ++inFlight;
            peakInFlight = std::max(peakInFlight, inFlight);
            peakPerHost[host] = std::max(peakPerHost[host], ++inFlightPerHost[host]);
            lockHeldDuringFetch = lockHeldDuringFetch || Main::MainModuleLock().HeldByCurrentThread();
        }
        changed.notify_all();
        std::this_thread::sleep_for(delay.load());
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return gateOpen; });
        const auto file = files.find(url);
        request->reply = file != files.end() && file->second.status == 200 ? file->second.bytes : QByteArray();
        --inFlight;
        --inFlightPerHost[host];
        return 1;
    }

    struct File {
        QByteArray bytes;
        int status = 200;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<QString, File> files;
    std::map<BusHandle, OpenSessionParams> sessions;
    std::atomic<std::chrono::milliseconds> delay{std::chrono::milliseconds(0)};
    std::atomic<bool> refuseSessions{false};
    bool gateOpen = true;
    QStringList openRequests;
    QList<int> sizesSeen;
    QList<int> feedbackFlags;
    QList<int> closeValues;
    QStringList fetched;
    int opened = 0;
    int closed = 0;
    int inFlight = 0;
    int peakInFlight = 0;
    std::map<QString, int> inFlightPerHost;
    std::map<QString, int> peakPerHost;
    bool lockHeldDuringFetch = false;
};

// The requester of fetches: what a connection window's "AsyncLoadImage" sees.
class RequesterStandIn : public ListenCom {
public:
    struct Result {
        QString command;
        int value = 0;
        QString host;
        QString path;
        QByteArray bytes;
        bool bytesGiven = false;
        bool lockHeld = false;         // the module lock held by the delivering thread
        bool othersCouldLock = false;  // another thread could take the module lock meanwhile
    };

    explicit RequesterStandIn(const char16_t* name = u"Requester") : ListenCom(QString::fromUtf16(name)), m_name(name)
    {}
    void Register() { moduleHandle = HostBus::BusRegister(m_name, this); }

    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        Result r;
        r.command = in->Command();
        r.value = in->value;
        if (const FetchRequest* request = FetchedRequest(in)) {
            r.host = request->session.host;
            r.path = request->session.path;
        }
        if (const QByteArray* bytes = FetchedBytes(in)) {
            r.bytes = *bytes;
            r.bytesGiven = true;
        }
        r.lockHeld = Main::MainModuleLock().HeldByCurrentThread();
        r.othersCouldLock = std::async(std::launch::async, [] {
                                if (!Main::MainModuleLock().try_lock()) return false;
                                Main::MainModuleLock().unlock();
                                return true;
                            }).get();
        if (onResult) onResult(r);
        std::lock_guard lock(mutex);
        results.push_back(r);
        return 1;
    }

    std::vector<Result> Results()
    {
        std::lock_guard lock(mutex);
        return results;
    }

    std::function<void(const Result&)> onResult;
    std::mutex mutex;
    std::vector<Result> results;

private:
    const char16_t* m_name;
};

// Threads that serve queues as a connection window's fetch workers do: each
// pass takes one step of every queue in turn, then waits the interval.
class FetchWorkers {
public:
    FetchWorkers(std::vector<FileFetchQueue*> queues, int count, std::chrono::milliseconds interval)
        : m_queues(std::move(queues))
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, interval] {
                while (!m_stop.load()) {
                    for (FileFetchQueue* q : m_queues) m_served += q->ProcessOne();
                    std::this_thread::sleep_for(interval);
                }
            });
    }
    ~FetchWorkers() { Stop(); }
    void Stop()
    {
        m_stop = true;
        for (auto& t : m_threads)
            if (t.joinable()) t.join();
    }
    int Served() const { return m_served.load(); }

private:
    std::vector<FileFetchQueue*> m_queues;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_served{0};
};

// A reply record as a connection window prepares it for a cell picture.
inline DataStruct ImageReply(int value = 0)
{
    DataStruct d = MakeCommand(u"AsyncLoadImage");
    d.value = value;
    return d;
}
