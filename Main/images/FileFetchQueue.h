#pragma once
// A connection window's file fetch queue: requests for files on a server
// (pictures of list cells), served newest first by the window's fetch
// workers, one download at a time per queue. A worker step opens a short
// session of its own with the Communicator, fetches the file with "GetFile",
// closes the session and sends the requester's prepared record back with the
// bytes.
#include "bus/CommRecords.h"
#include "bus/DataStruct.h"
#include <QByteArray>
#include <QString>
#include <vector>

// One pending download.
struct FetchRequest {
    OpenSessionParams session;  // the queue's parameters, host and path naming the file
    BusHandle requester = 0;    // where the result goes
    DataStruct reply;           // the requester's record, sent back with the result
};

// How a served request comes back: the requester's record (its command, its
// fields) with payload = the FetchRequest, whose reply.payload points at the
// fetched bytes (a QByteArray, empty when nothing came). Both live only for
// the call: the receiver copies what it keeps. The receiver runs on the
// worker's thread, without Main's module lock.
inline const FetchRequest* FetchedRequest(const DataStruct* in)
{
    return in ? static_cast<const FetchRequest*>(in->payload) : nullptr;
}
inline const QByteArray* FetchedBytes(const DataStruct* in)
{
    const FetchRequest* request = FetchedRequest(in);
    return request ? static_cast<const QByteArray*>(request->reply.payload) : nullptr;
}

class FileFetchQueue {
public:
    FileFetchQueue();
    FileFetchQueue(const FileFetchQueue&) = delete;
    FileFetchQueue& operator=(const FileFetchQueue&) = delete;

    // The connection's parameters, the base of every request of the queue.
    void SetSessionParams(const OpenSessionParams& params);
    OpenSessionParams SessionParams() const;

    // Queues a download of host + path for requester, unless one for the same
    // requester, host and path (exact, case-sensitive) is still pending.
    void Add(BusHandle requester, const DataStruct& reply, const QString& host, const QString& path);

    // One worker step: serves the newest pending request. 1 when a request was
    // served (its record was sent back), 0 when the queue was busy with another
    // worker or empty.
    int ProcessOne();

    size_t Pending() const;
    bool Busy() const;

    // True when host + path is a web address the queue fetches: path begins
    // with "/", the host is not empty and names no scheme or http/https, and
    // neither holds control characters.
    static bool IsFetchable(const QString& host, const QString& path);
    // The host as handed to the Communicator: a bare server name gets
    // "http://", so the transfer never guesses another scheme from the name.
    static QString SessionHost(const QString& host);

private:
    QByteArray Fetch(const FetchRequest& request) const;

    OpenSessionParams m_params;
    std::vector<FetchRequest> m_pending;  // arrival order; the last is served first
    int m_busy = 0;
};
