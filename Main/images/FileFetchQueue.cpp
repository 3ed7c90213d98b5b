/*
 * Holds pending downloads and serves them one at a time per queue. Add copies the session
 * parameters into each request; a worker calling ProcessOne takes the newest, downloads it through
 * a short Communicator session and sends the requester's record back. Main's module lock guards
 * the parameters, the list and the busy mark, but is not held during the download or the delivery.
 */
#include "Main/images/FileFetchQueue.h"
#include "bus/BusGlue.h"
#include "Main/images/ModuleLock.h"

namespace {
// Matters because a line break inside a host or path could split the HTTP request built from it.
bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

const QString kSchemeMark = QStringLiteral("://");
}  // namespace

FileFetchQueue::FileFetchQueue()
{
    // The parameters start empty: no proxy, no port.
    m_params.port = 0;
}

void FileFetchQueue::SetSessionParams(const OpenSessionParams& params)
{
    ModuleLockGuard lock(Main::MainModuleLock());
    m_params = params;
}

OpenSessionParams FileFetchQueue::SessionParams() const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_params;
}

void FileFetchQueue::Add(BusHandle requester, const DataStruct& reply, const QString& host, const QString& path)
{
    ModuleLockGuard lock(Main::MainModuleLock());
    // Only waiting requests are compared: one already being downloaded has left the list, so the
    // same file can be queued again. For a duplicate the first reply record is kept.
    for (const FetchRequest& pending : m_pending)
        if (pending.requester == requester && pending.session.host == host && pending.session.path == path) return;
    FetchRequest request;
    // The parameters are copied now, so a later SetSessionParams affects only requests added after
    // it.
    request.session = m_params;
    request.session.host = host;
    request.session.path = path;
    request.requester = requester;
    request.reply = reply;
    m_pending.push_back(std::move(request));
}

int FileFetchQueue::ProcessOne()
{
    FetchRequest request;
    {
        ModuleLockGuard lock(Main::MainModuleLock());
        // Test and mark happen under one lock, so two workers cannot both take a request from this
        // queue.
        if (m_busy || m_pending.empty()) return 0;
        m_busy = 1;
        request = std::move(m_pending.back());
        m_pending.pop_back();
    }
    // The queue stays busy until the result was delivered, whatever happens.
    struct BusyUntilDone {
        int& busy;
        ~BusyUntilDone()
        {
            ModuleLockGuard lock(Main::MainModuleLock());
            busy = 0;
        }
    } done{m_busy};

    // The download and the result run without the module lock: the GUI thread
    // keeps queueing and reading pictures meanwhile, and the requester's
    // handler may take the lock itself (to store the picture) or post to the
    // GUI thread.
    QByteArray bytes = Fetch(request);
    request.reply.payload = &bytes;
    // Copied before its payload is redirected, which gives the chain the receiver follows: record
    // to request, request.reply to bytes. All of these are locals of this call.
    DataStruct record = request.reply;
    record.payload = &request;
    DataStruct answer = record;
    Bus::Send(request.requester, &record, &answer);
    return 1;
}

// Every failure gives an empty array, and the request is not queued again; the requester still
// gets its record.
QByteArray FileFetchQueue::Fetch(const FetchRequest& request) const
{
    // Only web addresses, and only absolute paths on the server.
    if (!IsFetchable(request.session.host, request.session.path)) return QByteArray();
    const BusHandle communicator = Bus::Find(QStringLiteral("Communicator"));
    if (!communicator) return QByteArray();

    OpenSessionParams params = request.session;
    params.host = SessionHost(params.host);
    DataStruct open = MakeCommand(u"OpenSession");
    open.handle = Bus::OwnHandle();
    open.value = int(sizeof(OpenSessionParams));
    open.value2 = 0;  // no server-message channel for a file fetch
    open.payload = &params;
    DataStruct opened = open;
    opened.handle = 0;
    if (Bus::Send(communicator, &open, &opened) == 0) return QByteArray();
    const BusHandle session = opened.handle;
    if (!session) return QByteArray();

    // Names no file itself: host and path went to the Communicator with the parameters of
    // "OpenSession". The result of "GetFile" is not tested, so the session is closed either way.
    FileRequest file;
    DataStruct get = MakeCommand(u"GetFile");
    get.handle = Bus::OwnHandle();
    get.value = 0;  // no progress window
    get.payload = &file;
    Bus::Send(session, &get, nullptr);

    DataStruct close = MakeCommand(u"CloseSession");
    close.handle = session;
    close.value = 1;
    Bus::Send(session, &close, nullptr);
    return file.reply;
}

size_t FileFetchQueue::Pending() const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_pending.size();
}

bool FileFetchQueue::Busy() const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_busy != 0;
}

bool FileFetchQueue::IsFetchable(const QString& host, const QString& path)
{
    if (host.isEmpty() || !path.startsWith(u'/')) return false;
    if (HasControlCharacter(host) || HasControlCharacter(path)) return false;
    const qsizetype mark = host.indexOf(kSchemeMark);
    if (mark < 0) return true;
    const QString scheme = host.left(mark);
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 && scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    return host.size() > mark + kSchemeMark.size();
}

QString FileFetchQueue::SessionHost(const QString& host)
{
    return host.contains(kSchemeMark) ? host : QStringLiteral("http://") + host;
}
