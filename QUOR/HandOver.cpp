#include "HandOver.h"
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace HandOver {

QString SocketPath()
{
    // Qt makes sure this folder belongs to the user and is 0700.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) return QString();
    return dir + QStringLiteral("/QUOR.handover");
}

bool PeerAllowed(uid_t peerUid, uid_t ownUid)
{
    return peerUid == ownUid;
}

bool PeerUid(qintptr socketDescriptor, uid_t* uid)
{
    if (socketDescriptor < 0 || !uid) return false;
    struct ucred cred{};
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
    : QObject(parent), m_decide(std::move(decide))
{
}

CHandOverServer::~CHandOverServer() = default;

bool CHandOverServer::Listen(const QString& requested)
{
    const QString path = requested.isEmpty() ? HandOver::SocketPath() : requested;
    if (path.isEmpty()) return false;
    // Another instance answering there keeps its place; a socket left by a
    // program that ended is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CHandOverServer::OnNewConnection);
    return true;
}

QString CHandOverServer::Path() const
{
    return m_server ? m_server->fullServerName() : QString();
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

void CHandOverServer::OnNewConnection()
{
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        uid_t peer = uid_t(-1);
        if (!HandOver::PeerUid(s->socketDescriptor(), &peer) || !HandOver::PeerAllowed(peer, ::geteuid())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // A peer that stalls is dropped after a while.
        auto* timer = new QTimer(s);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, s, [s] {
            s->abort();
            s->deleteLater();
        });
        timer->start(5000);
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        struct State { QByteArray buffer; bool answered = false; };
        auto state = std::make_shared<State>();
        connect(s, &QLocalSocket::readyRead, this, [this, s, peer, state] {
            if (state->answered) {
                s->readAll();
                return;
            }
            QByteArray* buffer = &state->buffer;
            buffer->append(s->readAll());
            if (buffer->size() > HandOver::MaxTextBytes + 4) buffer->truncate(HandOver::MaxTextBytes + 4);
            if (buffer->size() < 4) return;
            const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(buffer->constData()));
            bool accepted = false;
            if (length <= quint32(HandOver::MaxTextBytes)) {
                if (buffer->size() < qsizetype(length) + 4) return;
                state->answered = true;
                // Deciding may run a nested event loop (a message box): keep the socket safe.
                QPointer<QLocalSocket> guard(s);
                accepted = HandleRequest(peer, buffer->mid(4, length));
                if (!guard) return;
            }
            state->answered = true;
            buffer->clear();
            s->write(accepted ? "1" : "0", 1);
            s->flush();
            s->disconnectFromServer();
        });
    }
}
