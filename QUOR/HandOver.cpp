#include "QUOR/HandOver.h"
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// Why folder may not hold the hand-over socket; empty when it may. Whoever can
// enter or write there can put a socket of their own in its place and be
// handed the links of this user's second starts: the folder must be this
// account's own (not a link to one) and closed to every other account.
QString RefusedFolder(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("it cannot be looked at (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another account (uid %1)").arg(st.st_uid);
    if (st.st_mode & 077)
        return QStringLiteral("its mode %1 lets other accounts in").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

// The folder Qt falls back on when XDG_RUNTIME_DIR names none it can use.
QString FallbackRuntimeFolder()
{
    QString name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    return QDir::tempPath() + QStringLiteral("/runtime-") + name;
}

std::atomic<bool> g_refusalSaid{false};
}  // namespace

namespace HandOver {

QString SocketPath()
{
    // Qt answers no folder for one it will not use (another account's, or one open to others)
    // and warns in its own words; the folder is checked here as well, and a refusal says what it
    // costs.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = FallbackRuntimeFolder();
    const QString why = RefusedFolder(folder);
    if (why.isEmpty()) return folder + QStringLiteral("/QUOR.handover");
    if (!g_refusalSaid.exchange(true))
        std::fprintf(stderr,
                     "QUOR: the folder %s is not used to hand links to a running program: %s. A second start opens "
                     "a program of its own.\n",
                     qPrintable(folder), qPrintable(why));
    return QString();
}

bool PeerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

bool PeerUid(qintptr socketDescriptor, uid_t* uid)
{
    if (socketDescriptor < 0 || !uid) return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    *uid = cred.uid;
    return true;
}

bool Offer(const QString& text, int connectTimeoutMs, int answerTimeoutMs)
{
    const QString path = SocketPath();
    if (path.isEmpty() || !QFile::exists(path)) return false;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > MaxTextBytes) return false;

    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs)) return false;
    // Hand our parameters only to a program of our own user.
    uid_t peer = uid_t(-1);
    if (!PeerUid(socket.socketDescriptor(), &peer) || !PeerAllowed(peer, ::geteuid())) return false;

    uchar header[4];
    qToBigEndian<quint32>(quint32(utf8.size()), header);
    socket.write(reinterpret_cast<const char*>(header), 4);
    socket.write(utf8);
    if (!socket.waitForBytesWritten(connectTimeoutMs)) return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(answerTimeoutMs)) return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == '1';
}
}  // namespace HandOver

CHandOverServer::CHandOverServer(Decide decide, QObject* parent)
    : QObject(parent), m_decide(std::move(decide)), m_watch(new QTimer(this))
{
    m_watch->setInterval(DefaultWatchInterval);
    connect(m_watch, &QTimer::timeout, this, &CHandOverServer::Watch);
}

CHandOverServer::~CHandOverServer()
{
    // The peers go first, so that none reports back to a half-destroyed server.
    for (Peer& p : m_peers) {
        disconnect(p.socket, nullptr, this, nullptr);
        p.socket->abort();
        if (p.deciding) {
            // Its signal is still being handled further down the stack.
            p.socket->setParent(nullptr);
            p.socket->deleteLater();
        } else {
            delete p.socket;
        }
    }
    m_peers.clear();
}

void CHandOverServer::SetMaxPeers(int count) { m_maxPeers = std::max(1, count); }

void CHandOverServer::SetIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

void CHandOverServer::SetWatchInterval(std::chrono::milliseconds interval) { m_watch->setInterval(interval); }

bool CHandOverServer::Listen(const QString& requested)
{
    const QString path = requested.isEmpty() ? HandOver::SocketPath() : requested;
    if (path.isEmpty()) return false;
    m_path = path;
    m_watch->start();
    // Another instance answering there keeps its place; a socket left by a
    // program that ended is replaced.
    const QByteArray name = QFile::encodeName(path);
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            // Not probed again while that socket stays (see Watch).
            struct stat other {};
            if (::lstat(name.constData(), &other) == 0) {
                m_otherDev = other.st_dev;
                m_otherIno = other.st_ino;
            }
            return false;
        }
    }
    // Peers already taken live on: they are children of this object, not of the server.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        m_dev = st.st_dev;
        m_ino = st.st_ino;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CHandOverServer::OnNewConnection);
    return true;
}

QString CHandOverServer::Path() const { return m_server ? m_server->fullServerName() : QString(); }

bool CHandOverServer::IsListening() const { return m_server && m_server->isListening(); }

bool CHandOverServer::Owned() const
{
    struct stat st {};
    return IsListening() && ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_dev == m_dev && st.st_ino == m_ino;
}

void CHandOverServer::Watch()
{
    // A failed accept (say, out of descriptors) makes the server close and
    // remove its file; someone may also have removed the file. Either way a
    // second start would not find this instance.
    if (m_path.isEmpty() || Owned()) return;
    struct stat st {};
    const bool present = ::lstat(QFile::encodeName(m_path).constData(), &st) == 0;
    // Another instance's socket that answered before is not probed every time;
    // once it is gone (that instance ended) this one takes the place.
    if (present && st.st_dev == m_otherDev && st.st_ino == m_otherIno) return;
    Listen(m_path);
}

bool CHandOverServer::HandleRequest(uid_t peerUid, const QByteArray& utf8)
{
    if (!HandOver::PeerAllowed(peerUid, ::geteuid())) return false;
    if (utf8.size() > HandOver::MaxTextBytes) return false;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(utf8);
    if (decode.hasError()) return false;
    return m_decide && m_decide(text);
}

CHandOverServer::Peer* CHandOverServer::Find(QLocalSocket* socket)
{
    for (Peer& p : m_peers)
        if (p.socket == socket) return &p;
    return nullptr;
}

void CHandOverServer::OnNewConnection()
{
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        uid_t peer = uid_t(-1);
        if (!HandOver::PeerUid(s->socketDescriptor(), &peer) || !HandOver::PeerAllowed(peer, ::geteuid())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // Room for the newcomer: the oldest peer still waiting for its request
        // goes; one whose request is being decided stays. With none to drop,
        // the newcomer is refused.
        if (int(m_peers.size()) >= m_maxPeers) {
            const auto oldest = std::find_if(m_peers.begin(), m_peers.end(), [](const Peer& p) { return !p.answered; });
            if (oldest == m_peers.end()) {
                s->abort();
                s->deleteLater();
                continue;
            }
            QLocalSocket* dropped = oldest->socket;
            m_peers.erase(oldest);
            disconnect(dropped, nullptr, this, nullptr);
            dropped->abort();
            dropped->deleteLater();
        }
        s->setParent(this);
        // The socket reads ahead of us at most this much; a peer that sends
        // more waits in the kernel until it is dropped.
        s->setReadBufferSize(ReadChunkBytes);
        m_peers.push_back(Peer{s, peer, {}, false});

        // A peer that has not sent its whole request in time is dropped.
        auto* timer = new QTimer(s);
        timer->setObjectName(QStringLiteral("idle"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, s] { OnDeadline(s); });
        timer->start(m_idleTimeout);
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QObject::destroyed, this,
                [this, s] { m_peers.remove_if([s](const Peer& p) { return p.socket == s; }); });
        connect(s, &QLocalSocket::readyRead, this, [this, s] { OnReadyRead(s); });
        if (s->bytesAvailable() > 0) OnReadyRead(s);
    }
}

void CHandOverServer::OnReadyRead(QLocalSocket* s)
{
    Peer* p = Find(s);
    if (!p || p->answered) return;  // anything after the request is left unread
    QByteArray& buffer = p->buffer;
    // Only what the request still lacks is taken: the header, then the announced text.
    while (true) {
        m_largestHeld = std::max(m_largestHeld, qint64(buffer.size()) + s->bytesAvailable());
        qint64 need = 4 - buffer.size();
        if (need <= 0) {
            const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(buffer.constData()));
            if (length > quint32(HandOver::MaxTextBytes)) {
                // Refused on the announcement, before any of the text is read.
                p->answered = true;
                buffer.clear();
                Answer(s, false);
                return;
            }
            need = qint64(length) + 4 - buffer.size();
            if (need == 0) break;
        }
        const qint64 take = std::min(need, s->bytesAvailable());
        if (take <= 0) return;
        buffer.append(s->read(take));
    }

    p->answered = true;
    if (QTimer* timer = s->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly)) timer->stop();
    const QByteArray text = buffer.mid(4);
    const uid_t uid = p->uid;
    buffer.clear();
    buffer.squeeze();
    // Deciding may run a nested event loop (a message box): the socket and
    // even this server may be gone afterwards.
    QPointer<QLocalSocket> guard(s);
    QPointer<CHandOverServer> self(this);
    p->deciding = true;
    const bool accepted = HandleRequest(uid, text);
    if (!self || !guard) return;
    if (Peer* still = Find(s)) still->deciding = false;
    Answer(s, accepted);
}

void CHandOverServer::OnDeadline(QLocalSocket* s)
{
    // The deadline runs on this program's clock. When the program was too busy
    // to read, what the peer sent in time already waits here: it is taken, as
    // far as it has come and never beyond the request, before the peer is judged.
    // Past its answer the peer is only cut.
    if (const Peer* p = Find(s); p && !p->answered) {
        QPointer<QLocalSocket> guard(s);
        QPointer<CHandOverServer> self(this);
        while (s->waitForReadyRead(0)) {
            // Reading may complete the request, and deciding it may end the
            // socket or even this server.
            if (!self || !guard) return;
            p = Find(s);
            if (!p) break;
            if (p->answered) return;
        }
        if (!guard) return;
    }
    s->abort();
    s->deleteLater();
}

void CHandOverServer::Answer(QLocalSocket* s, bool accepted)
{
    s->write(accepted ? "1" : "0", 1);
    s->flush();
    s->disconnectFromServer();
    // A peer that keeps the connection from closing is cut after the time-out.
    if (s->state() != QLocalSocket::UnconnectedState)
        if (QTimer* timer = s->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly))
            timer->start(m_idleTimeout);
}
