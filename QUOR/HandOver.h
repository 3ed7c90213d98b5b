#pragma once
// Hand-over of a second instance's parameter tree to the running instance.
// A local socket in the user's private runtime folder; both ends check that
// the other end runs as the same user. The text is only parsed by the
// receiver, never run: the running main window decides whether one of its
// connection windows takes the link.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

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
class CHandOverServer : public QObject {
    Q_OBJECT
public:
    using Decide = std::function<bool(const QString& text)>;
    explicit CHandOverServer(Decide decide, QObject* parent = nullptr);
    ~CHandOverServer() override;

    // Starts listening at path (HandOver::SocketPath() when empty).
    bool Listen(const QString& path = QString());
    QString Path() const;

    // One complete request: the peer's uid and the bytes it sent (length
    // prefix already removed). Refuses other users, oversized or non-UTF-8 texts.
    bool HandleRequest(uid_t peerUid, const QByteArray& utf8);

private:
    void OnNewConnection();

    Decide m_decide;
    QLocalServer* m_server = nullptr;
};
