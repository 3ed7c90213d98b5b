#pragma once
// Hand-over of a second instance's parameter tree to the running instance.
// A local socket in the user's private runtime folder; both ends check that
// the other end runs as the same user. The text is only parsed by the
// receiver, never run: the running main window decides whether one of its
// connection windows takes the link.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <list>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace HandOver {
// Largest text accepted, in bytes of UTF-8.
inline constexpr qint64 MaxTextBytes = 256 * 1024;

// The socket's path: the user's runtime folder + "/QUOR.handover".
QString SocketPath();
// Only the user who runs this program may hand over.
bool PeerAllowed(uid_t peerUid, uid_t ownUid);
// The uid of the process at the other end of a connected local socket, or -1.
bool PeerUid(qintptr socketDescriptor, uid_t* uid);

// Second instance: offers the text to a running instance and waits for its
// answer (its connection window may first ask the user something). True only
// when a running instance of this user accepted it.
bool Offer(const QString& text, int connectTimeoutMs = 2000, int answerTimeoutMs = 30000);
}  // namespace HandOver

// The running instance's end: answers each connection with one byte,
// '1' accepted or '0' refused.
//
// Any program of the user can connect, so the server keeps itself usable:
// at most MaxPeers connections are held (past that the oldest one that is not
// being decided is dropped), a peer that has not sent its whole request
// within the idle time-out is dropped (what it sent in time counts, though
// this program read it late), a peer's bytes are read in bounded
// chunks and never beyond its announced length, and when the listening socket
// is lost (a server error closes it, or its file is removed) the server
// listens again — unless another live instance answers at the path by then.
class CHandOverServer : public QObject {
    Q_OBJECT
public:
    using Decide = std::function<bool(const QString& text)>;
    static constexpr int DefaultMaxPeers = 32;
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{5000};
    static constexpr std::chrono::milliseconds DefaultWatchInterval{1000};
    // Bytes the socket reads ahead of us at most.
    static constexpr qint64 ReadChunkBytes = 64 * 1024;

    explicit CHandOverServer(Decide decide, QObject* parent = nullptr);
    ~CHandOverServer() override;

    // Starts listening at path (HandOver::SocketPath() when empty).
    bool Listen(const QString& path = QString());
    QString Path() const;
    bool IsListening() const;

    // One complete request: the peer's uid and the bytes it sent (length
    // prefix already removed). Refuses other users, oversized or non-UTF-8 texts.
    bool HandleRequest(uid_t peerUid, const QByteArray& utf8);

    // Limits (tests shorten them).
    void SetMaxPeers(int count);
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    void SetWatchInterval(std::chrono::milliseconds interval);
    // Connections held now.
    int PeerCount() const { return int(m_peers.size()); }
    // The most bytes held for one peer at any time (read and buffered by the socket).
    qint64 LargestHeld() const { return m_largestHeld; }

private:
    struct Peer {
        QLocalSocket* socket = nullptr;
        uid_t uid = uid_t(-1);
        QByteArray buffer;
        bool answered = false;  // the request is complete (being decided, or answered)
        bool deciding = false;  // its request is being decided (perhaps in a nested event loop)
    };
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void OnDeadline(QLocalSocket* socket);
    void Answer(QLocalSocket* socket, bool accepted);
    Peer* Find(QLocalSocket* socket);
    void Watch();
    bool Owned() const;

    Decide m_decide;
    QLocalServer* m_server = nullptr;
    QString m_path;
    std::list<Peer> m_peers;  // in the order they came
    int m_maxPeers = DefaultMaxPeers;
    std::chrono::milliseconds m_idleTimeout = DefaultIdleTimeout;
    qint64 m_largestHeld = 0;
    QTimer* m_watch = nullptr;
    // The socket file this server made, and one found to belong to another live instance.
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    dev_t m_otherDev = 0;
    ino_t m_otherIno = 0;
};
