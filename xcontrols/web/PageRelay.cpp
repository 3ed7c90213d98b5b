#include "xcontrols/web/PageRelay.h"
#include "bus/ThreadSignalStack.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>

namespace PageRelay {
namespace {
// SOCKS5 (RFC 1928): the greeting, one method (no authentication), CONNECT.
constexpr char kVersion = 5;
constexpr char kNoAuthentication = 0;
constexpr char kNoAcceptableMethod = char(0xFF);
constexpr char kConnect = 1;
constexpr char kAddressIPv4 = 1;
constexpr char kAddressName = 3;
constexpr char kAddressIPv6 = 4;
enum Reply : char {
    kSucceeded = 0,
    kNotAllowed = 2,
    kHostUnreachable = 4,
    kRefused = 5,
    kCommandNotSupported = 7,
    kAddressNotSupported = 8,
};
// A client that has not named its destination by then is dropped: the engine
// sends its greeting and request as soon as it is connected.
constexpr int kHandshakeMs = 5000;
// The greeting and the request together are shorter than this.
constexpr qsizetype kHandshakeMax = 1024;
// What one side may hold unsent before the relay stops reading the other.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kHighWater = 4 * kChunk;
// Connections the gate takes in one turn, before it hands those it admitted
// to the serving thread and looks whether it is to stop.
constexpr int kAcceptBatch = 32;
// When the process has no descriptor left for a connection, accepting rests
// this long rather than spin on the connection that waits.
constexpr int kAcceptRestMs = 100;
// The accepting thread's niceness: below the program's other threads.
constexpr int kGateNice = 10;

struct State {
    QMutex lock;
    QHash<QString, int> allowed;  // "host:port" -> windows allowing it
    int listener = -1;
    quint16 port = 0;
    bool failed = false;        // Open found no port
    QThread* thread = nullptr;  // serves the connections
    std::thread gate;           // accepts and checks them
    int gateStop = -1;          // an event that ends the gate
    // The connections the gate admitted, for the serving thread, which the
    // event tells of them.
    std::mutex admittedLock;
    std::vector<int> admitted;
    int admittedEvent = -1;
    std::atomic<int> waiting{0};  // connections admitted whose handshake has not ended
    std::atomic<int> handshakeMs{kHandshakeMs};
    std::atomic<int> lookup{-1};  // an OwnerLookup, -1 until it is known
};

State& Shared()
{
    static State state;
    return state;
}

QByteArray Bytes(std::initializer_list<char> bytes) { return QByteArray(bytes.begin(), qsizetype(bytes.size())); }

// The answer to a request: what came of it, and an address of all zeros (the
// address the server was reached from is nobody's business).
QByteArray Answer(Reply reply) { return Bytes({kVersion, reply, 0, kAddressIPv4, 0, 0, 0, 0, 0, 0}); }

QString Key(const QString& host, quint16 port) { return host.toLower() + u':' + QString::number(port); }

QString KeyOf(const QUrl& origin)
{
    if (origin.host().isEmpty() || origin.port() <= 0) return QString();
    return Key(origin.host(QUrl::FullyEncoded), quint16(origin.port()));
}

// Whether the peer of socket has ended the connection: its end (or a reset)
// waits in the socket, unread.
bool EndWaiting(const QTcpSocket* socket)
{
    char byte = 0;
    const ssize_t got = ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// One client connection: the SOCKS handshake, then the bytes both ways.
//
// The server's connection is made when the client names it, so that the
// client learns whether it can be reached, but the client speaks only after
// the answer has gone through the relay and through the engine, each of which
// a loaded machine may hold back for seconds. A server that gives up a
// connection on which no request came within its idle time has then closed it
// before the request arrives, and the engine, which takes the connection for a
// new one, does not send its request again: a page's frame or picture is
// lost. So a server connection that ended before anything passed either way
// is made again, once, for the client's first bytes: to both ends the new
// connection is the same as the old.
class Tunnel : public QObject {
public:
    Tunnel(QTcpSocket* client, QObject* parent) : QObject(parent), m_client(client)
    {
        m_client->setParent(this);
        m_client->setReadBufferSize(kChunk);
        connect(m_client, &QTcpSocket::readyRead, this, &Tunnel::OnClientData);
        connect(m_client, &QTcpSocket::bytesWritten, this, [this] { Pump(m_server, m_client); });
        connect(m_client, &QTcpSocket::disconnected, this, &Tunnel::OnClosed);
        // Its place among the connections in their handshake was taken as it
        // was admitted (Admits); it gives it back as its handshake ends.
        m_handshake.setSingleShot(true);
        connect(&m_handshake, &QTimer::timeout, this, &Tunnel::Drop);
        m_handshake.start(Shared().handshakeMs.load());
    }
    ~Tunnel() override { EndHandshake(); }

private:
    void OnClientData()
    {
        if (m_open) return ToServer();
        if (m_connecting) return;  // the rest waits in the socket until the server answers
        m_in += m_client->read(kHandshakeMax - m_in.size());
        if (m_in.size() >= kHandshakeMax) return Drop();
        if (!m_greeted) {
            if (m_in.size() < 2) return;
            const int methods = quint8(m_in[1]);
            if (m_in[0] != kVersion) return Drop();
            if (m_in.size() < 2 + methods) return;
            const QByteArray offered = m_in.mid(2, methods);
            m_in.remove(0, 2 + methods);
            if (!offered.contains(kNoAuthentication)) {
                m_client->write(Bytes({kVersion, kNoAcceptableMethod}));
                return Drop();
            }
            m_greeted = true;
            m_client->write(Bytes({kVersion, kNoAuthentication}));
        }
        ReadRequest();
    }

    void ReadRequest()
    {
        if (m_in.size() < 4) return;
        if (m_in[0] != kVersion) return Drop();
        if (m_in[1] != kConnect) return Refuse(kCommandNotSupported);
        const char type = m_in[3];
        qsizetype length = 0;
        if (type == kAddressIPv4) {
            length = 4;
        } else if (type == kAddressIPv6) {
            length = 16;
        } else if (type == kAddressName) {
            if (m_in.size() < 5) return;
            length = 1 + quint8(m_in[4]);
        } else {
            return Refuse(kAddressNotSupported);
        }
        if (m_in.size() < 4 + length + 2) return;
        const QByteArray address = m_in.mid(4, length);
        const quint16 port = quint16(quint8(m_in[4 + length]) << 8 | quint8(m_in[4 + length + 1]));
        m_in.remove(0, 4 + length + 2);
        QString host;
        if (type == kAddressIPv4) {
            host = QHostAddress(qFromBigEndian<quint32>(address.constData())).toString();
        } else if (type == kAddressIPv6) {
            Q_IPV6ADDR bytes;
            std::memcpy(bytes.c, address.constData(), 16);
            host = QHostAddress(bytes).toString();
        } else {
            host = QString::fromLatin1(address.mid(1));
        }
        if (host.isEmpty() || !Allows(host, port)) return Refuse(kNotAllowed);
        EndHandshake();
        m_host = host;
        m_port = port;
        ConnectServer();
    }

    void ConnectServer()
    {
        m_connecting = true;
        m_server = new QTcpSocket(this);
        m_server->setReadBufferSize(kChunk);
        connect(m_server, &QTcpSocket::connected, this, &Tunnel::OnServerConnected);
        connect(m_server, &QTcpSocket::readyRead, this, [this] { Pump(m_server, m_client); });
        connect(m_server, &QTcpSocket::bytesWritten, this, [this] { Pump(m_client, m_server); });
        connect(m_server, &QTcpSocket::disconnected, this, &Tunnel::OnServerClosed);
        connect(m_server, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!m_open)
                Refuse(error == QAbstractSocket::ConnectionRefusedError ? kRefused : kHostUnreachable);
            else if (m_connecting)
                Drop();  // the connection made again failed; an open one ends by its disconnection
        });
        m_server->connectToHost(m_host, m_port);
    }

    void OnServerConnected()
    {
        m_connecting = false;
        if (!m_open) {
            m_open = true;
            m_client->write(Answer(kSucceeded));
            // What the client sent after its request goes first.
            if (!m_in.isEmpty()) {
                m_server->write(std::exchange(m_in, {}));
                m_passed = true;
            }
        }
        Pump(m_client, m_server);
    }

    // The client's bytes go to the server, over a new connection when the
    // server has ended one that nothing passed over yet (its end may still
    // wait unread when the relay takes the client's bytes first).
    void ToServer()
    {
        if (!m_passed && !m_connecting && !m_closing && m_client->bytesAvailable() > 0 &&
            (!m_server || EndWaiting(m_server)))
            return Reconnect();
        Pump(m_client, m_server);
    }

    void Reconnect()
    {
        if (m_renewed) return OnClosed();  // once only: this server does not want the client
        m_renewed = true;
        ForgetServer();
        ConnectServer();
    }

    void ForgetServer()
    {
        if (!m_server) return;
        m_server->disconnect(this);
        m_server->abort();
        m_server->deleteLater();
        m_server = nullptr;
    }

    void OnServerClosed()
    {
        // Nothing passed: the client may still speak; it then gets a new connection.
        if (m_open && !m_passed && !m_renewed && !m_dropped && !m_closing &&
            m_client->state() == QAbstractSocket::ConnectedState) {
            ForgetServer();
            if (m_client->bytesAvailable() > 0) Reconnect();
            return;
        }
        OnClosed();
    }

    // Moves what from holds to to, as long as to is not holding too much unsent.
    void Pump(QTcpSocket* from, QTcpSocket* to)
    {
        if (!m_open || m_connecting || !from || !to) return;
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < kHighWater) {
            to->write(from->read(kChunk));
            m_passed = true;
        }
        if (m_closing) Finish();
    }

    void OnClosed()
    {
        if (m_dropped) {
            if (m_client->state() == QAbstractSocket::UnconnectedState) deleteLater();
            return;
        }
        if (!m_open) return Drop();
        m_closing = true;
        Finish();
    }

    // One side has gone: what the other side still has to receive goes, then both close.
    void Finish()
    {
        for (QTcpSocket* s : {m_client, m_server}) {
            QTcpSocket* other = s == m_client ? m_server : m_client;
            if (!s || s->state() != QAbstractSocket::ConnectedState) continue;
            if (other && other->bytesAvailable() > 0) return;  // still draining into s
            s->disconnectFromHost();
        }
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            (!m_server || m_server->state() == QAbstractSocket::UnconnectedState))
            deleteLater();
    }

    void Refuse(Reply reply)
    {
        m_client->write(Answer(reply));
        Drop();
    }

    void EndHandshake()
    {
        m_handshake.stop();
        if (std::exchange(m_inHandshake, false)) --Shared().waiting;
    }

    void Drop()
    {
        if (m_dropped) return;
        m_dropped = true;
        EndHandshake();
        m_open = false;
        m_connecting = false;
        if (m_server) m_server->abort();
        // What was written (a refusal) goes before the connection does.
        m_client->disconnectFromHost();
        if (m_client->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    QTcpSocket* m_client;
    QTcpSocket* m_server = nullptr;
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_in;
    QTimer m_handshake;
    bool m_inHandshake = true;
    bool m_greeted = false;
    bool m_connecting = false;
    bool m_open = false;
    bool m_closing = false;
    bool m_dropped = false;
    bool m_passed = false;   // a byte went to the server or came from it
    bool m_renewed = false;  // the server's connection was made again
};

// The hexadecimal digits of text as a number; nullopt when text is empty, too
// long or holds anything else.
std::optional<quint32> Hex(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 8) return std::nullopt;
    quint32 value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | quint32(digit);
    }
    return value;
}

// "0100007F:C35A" of /proc/net/tcp, or its 32-digit IPv6 form: the address is
// printed as the kernel holds it, in 32-bit words of this machine's byte
// order, the port as a number.
bool ParseEndpoint(QByteArrayView text, QHostAddress* address, quint16* port)
{
    const qsizetype colon = text.indexOf(':');
    if (colon != 8 && colon != 32) return false;
    const std::optional<quint32> number = Hex(text.sliced(colon + 1));
    if (!number || text.size() - colon - 1 != 4) return false;
    quint8 bytes[16];
    for (qsizetype word = 0; word < colon / 8; ++word) {
        const std::optional<quint32> value = Hex(text.sliced(word * 8, 8));
        if (!value) return false;
        std::memcpy(bytes + word * 4, &*value, 4);
    }
    if (colon == 8) {
        quint32 v4 = 0;
        std::memcpy(&v4, bytes, 4);
        address->setAddress(qFromBigEndian(v4));
    } else {
        address->setAddress(bytes);
    }
    *port = quint16(*number);
    return true;
}

// The owner of the one socket the table of sockets holds from from:fromPort
// to to:toPort, read line by line.
std::optional<uint> TableOwner(const QHostAddress& from, quint16 fromPort, const QHostAddress& to, quint16 toPort)
{
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::FILE* file = std::fopen(path, "re");
        if (!file) continue;
        char* line = nullptr;
        size_t capacity = 0;
        std::optional<uint> owner;
        for (ssize_t n; !owner && (n = ::getline(&line, &capacity, file)) > 0;)
            owner = ConnectionOwner(QByteArrayView(line, n), from, fromPort, to, toPort);
        std::free(line);
        std::fclose(file);
        if (owner) return owner;
    }
    return std::nullopt;
}

// What the kernel says of one TCP socket: its state and its owner.
struct SocketFacts {
    int state = 0;
    uint uid = 0;
};

// A question to the kernel's socket diagnostics about one socket.
struct DiagnosticsRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// A thread's way to the kernel's socket diagnostics: one netlink socket, kept
// for the thread's next questions (the relay asks one for every connection).
class Diagnostics {
public:
    Diagnostics() = default;
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;
    ~Diagnostics() { Close(); }

    // The answer to one request for a single socket: nullopt when there is no
    // such socket or no answer.
    std::optional<SocketFacts> Ask(DiagnosticsRequest& request)
    {
        if (m_fd < 0 && !Open()) return std::nullopt;
        request.header.nlmsg_seq = ++m_sequence;
        const quint16 fromPort = ntohs(request.body.id.idiag_sport);
        const quint16 toPort = ntohs(request.body.id.idiag_dport);
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_fd, &request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) !=
            ssize_t(sizeof(request))) {
            Close();
            return std::nullopt;
        }
        // The kernel answers while it takes the request. An answer to an
        // earlier request that came too late is passed over.
        for (;;) {
            alignas(nlmsghdr) char answer[4096];
            const ssize_t got = ::recv(m_fd, answer, sizeof(answer), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                Close();  // no answer within the bound: a late one must not be taken for the next
                return std::nullopt;
            }
            for (size_t at = 0; at + sizeof(nlmsghdr) <= size_t(got);) {
                const auto* m = reinterpret_cast<const nlmsghdr*>(answer + at);
                if (m->nlmsg_len < sizeof(nlmsghdr) || m->nlmsg_len > size_t(got) - at) break;
                at += NLMSG_ALIGN(m->nlmsg_len);
                if (m->nlmsg_seq != m_sequence) continue;
                // NLMSG_ERROR: no such socket (or no answer for TCP at all).
                if (m->nlmsg_type != SOCK_DIAG_BY_FAMILY || m->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                    return std::nullopt;
                inet_diag_msg facts;
                std::memcpy(&facts, reinterpret_cast<const char*>(m) + NLMSG_HDRLEN, sizeof(facts));
                if (ntohs(facts.id.idiag_sport) != fromPort || ntohs(facts.id.idiag_dport) != toPort)
                    return std::nullopt;
                return SocketFacts{facts.idiag_state, facts.idiag_uid};
            }
        }
    }

private:
    bool Open()
    {
        m_fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        // The bound only keeps a kernel that never answers from holding the relay.
        const timeval bound{1, 0};
        if (m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound)) == 0) return true;
        Close();
        return false;
    }
    void Close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    quint32 m_sequence = 0;
};
thread_local Diagnostics t_diagnostics;

// Asks the kernel's socket diagnostics for the TCP socket whose own end is
// from:fromPort and whose peer is to:toPort: the kernel finds it in its table
// of connections by the two ends (a listening socket by its own end), as it
// does for an arriving packet. nullopt when there is none or the kernel
// cannot answer.
std::optional<SocketFacts> AskKernel(const QHostAddress& from, quint16 fromPort, const QHostAddress& to, quint16 toPort)
{
    DiagnosticsRequest request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    inet_diag_req_v2& r = request.body;
    r.sdiag_protocol = IPPROTO_TCP;
    r.idiag_states = ~0u;
    r.id.idiag_sport = htons(fromPort);
    r.id.idiag_dport = htons(toPort);
    r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    // An IPv6 socket connected to an IPv4 address sits in the IPv4 table too.
    bool fromV4 = false;
    bool toV4 = false;
    const quint32 from4 = from.toIPv4Address(&fromV4);
    const quint32 to4 = to.toIPv4Address(&toV4);
    if (fromV4 && toV4) {
        r.sdiag_family = AF_INET;
        r.id.idiag_src[0] = htonl(from4);
        r.id.idiag_dst[0] = htonl(to4);
    } else if (from.protocol() == QAbstractSocket::IPv6Protocol && to.protocol() == QAbstractSocket::IPv6Protocol) {
        r.sdiag_family = AF_INET6;
        const Q_IPV6ADDR fromBytes = from.toIPv6Address();
        const Q_IPV6ADDR toBytes = to.toIPv6Address();
        std::memcpy(r.id.idiag_src, fromBytes.c, 16);
        std::memcpy(r.id.idiag_dst, toBytes.c, 16);
    } else {
        return std::nullopt;
    }
    return t_diagnostics.Ask(request);
}

// Whether the kernel answers for a TCP socket: asked about a listening socket
// made for the purpose.
bool KernelAnswers()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    std::optional<SocketFacts> facts;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        facts = AskKernel(QHostAddress(QHostAddress::LocalHost), ntohs(address.sin_port), QHostAddress(quint32(0)), 0);
    ::close(fd);
    return facts && facts->state == TCP_LISTEN;
}

// An address and port of a socket's end; false for another kind of address.
bool EndOf(const sockaddr_storage& end, QHostAddress* address, quint16* port)
{
    if (end.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(end);
        address->setAddress(ntohl(v4.sin_addr.s_addr));
        *port = ntohs(v4.sin_port);
        return true;
    }
    if (end.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(end);
        address->setAddress(v6.sin6_addr.s6_addr);
        *port = ntohs(v6.sin6_port);
        return true;
    }
    return false;
}

// Whether the relay takes the connection fd accepted: made by this program's
// user (another account would reach the page windows' servers through the
// program), while fewer than kWaitingMax others are in their handshake
// (silent connections would otherwise hold the program's descriptors); an
// admitted connection takes its place among those at once. A process of the
// same user can already read the program's memory, so none of them is told
// apart. The client's socket is the one whose own end is this connection's
// peer and whose peer is this connection's own end.
bool Admits(int fd)
{
    sockaddr_storage peer{};
    sockaddr_storage own{};
    socklen_t peerSize = sizeof(peer);
    socklen_t ownSize = sizeof(own);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0)
        return false;
    QHostAddress from;
    QHostAddress to;
    quint16 fromPort = 0;
    quint16 toPort = 0;
    if (!EndOf(peer, &from, &fromPort) || !EndOf(own, &to, &toPort) ||
        SocketOwner(OwnerLookupInUse(), from, fromPort, to, toPort) != ::getuid())
        return false;
    if (Shared().waiting.fetch_add(1) < kWaitingMax) return true;
    --Shared().waiting;
    return false;
}

// The connections the gate admitted, on the thread that serves them: a tunnel
// for each, a child of tunnels.
void StartTunnels(QObject* tunnels)
{
    State& s = Shared();
    quint64 count = 0;
    const ssize_t got = ::read(s.admittedEvent, &count, sizeof(count));
    (void)got;
    std::vector<int> clients;
    {
        const std::lock_guard<std::mutex> l(s.admittedLock);
        clients.swap(s.admitted);
    }
    for (const int client : clients) {
        auto* socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(client)) {
            delete socket;
            ::close(client);
            --s.waiting;
            continue;
        }
        new Tunnel(socket, tunnels);
    }
}

// Takes the connections waiting at the listening socket fd, at most a batch
// at a time, and hands each one admitted to the serving thread; the others
// are closed before a byte is read. False when the process has no descriptor
// (or memory) for a connection now: it waits in the queue.
bool AcceptWaiting(int fd)
{
    State& s = Shared();
    bool handed = false;
    bool room = true;
    for (int i = 0; i < kAcceptBatch; ++i) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            room = errno == EAGAIN;  // EWOULDBLOCK is the same number here
            break;
        }
        if (!Admits(client)) {
            // Reset: a connection turned away leaves no closing connection
            // behind in the system's tables, whatever its client does.
            const linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(client);
            continue;
        }
        const std::lock_guard<std::mutex> l(s.admittedLock);
        s.admitted.push_back(client);
        handed = true;
    }
    if (handed) {
        const quint64 one = 1;
        const ssize_t written = ::write(s.admittedEvent, &one, sizeof(one));
        (void)written;
    }
    return room;
}

// The gate: accepts and checks the connections at the listening socket fd
// until stop is signalled, then closes fd. Plain system calls: it must go on
// where the process has no descriptor left, when nothing that needs one could.
void Gate(int fd, int stop)
{
    const ThreadSignalStack signalStack;
    ::pthread_setname_np(::pthread_self(), "QUOR relay gate");
    // Below the program's other threads: another account that floods the
    // relay with connections keeps this thread busy, not the pages.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), kGateNice);
    bool resting = false;
    for (;;) {
        // While it rests only the stop is waited for.
        pollfd waits[2] = {{stop, POLLIN, 0}, {fd, short(resting ? 0 : POLLIN), 0}};
        const int n = ::poll(waits, 2, resting ? kAcceptRestMs : -1);
        if (n < 0 && errno != EINTR) break;
        if (waits[0].revents) break;
        resting = !resting && waits[1].revents && !AcceptWaiting(fd);
    }
    ::close(fd);
}

void StopServing()
{
    State& s = Shared();
    std::thread gate;
    int gateStop = -1;
    QThread* thread = nullptr;
    {
        QMutexLocker l(&s.lock);
        gate = std::move(s.gate);
        gateStop = std::exchange(s.gateStop, -1);
        thread = std::exchange(s.thread, nullptr);
    }
    // The gate first: it hands connections to the other thread.
    if (gate.joinable()) {
        const quint64 one = 1;
        const ssize_t written = ::write(gateStop, &one, sizeof(one));
        (void)written;
        gate.join();
    }
    if (gateStop >= 0) ::close(gateStop);
    if (thread) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    // What the gate admitted and nobody served.
    for (const int client : std::exchange(s.admitted, {})) ::close(client);
    // The gate closed the listening socket as it went.
    QMutexLocker l(&s.lock);
    if (s.admittedEvent >= 0) ::close(std::exchange(s.admittedEvent, -1));
    s.listener = -1;
}
}  // namespace

quint16 Open()
{
    State& s = Shared();
    QMutexLocker l(&s.lock);
    if (s.listener >= 0) return s.port;
    s.failed = true;  // until a port is had
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    // The longest queue the system allows: a connection of a page that finds
    // the queue full (another account's flood) is not taken by the kernel, and
    // its client tries again only a second later.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return 0;
    }
    s.listener = fd;
    s.port = ntohs(address.sin_port);
    s.failed = false;
    return s.port;
}

bool Failed()
{
    State& s = Shared();
    QMutexLocker l(&s.lock);
    return s.failed;
}

quint16 Port()
{
    State& s = Shared();
    QMutexLocker l(&s.lock);
    return s.port;
}

void Serve()
{
    State& s = Shared();
    QMutexLocker l(&s.lock);
    if (s.listener < 0 || s.thread || !QCoreApplication::instance()) return;
    const int fd = s.listener;
    // The gate (Gate) accepts and checks the connections apart, so that a
    // flood of them does not hold up the bytes of those served: one event
    // ends it, the other tells the serving thread of what it admitted.
    s.gateStop = ::eventfd(0, EFD_CLOEXEC);
    s.admittedEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.gateStop < 0 || s.admittedEvent < 0) {
        for (int* event : {&s.gateStop, &s.admittedEvent})
            if (*event >= 0) ::close(std::exchange(*event, -1));
        return;
    }
    const int admittedEvent = s.admittedEvent;
    s.thread = QThread::create([admittedEvent] {
        const ThreadSignalStack signalStack;
        QObject tunnels;  // every connection served: they go with the thread
        QSocketNotifier admitted(qintptr(admittedEvent), QSocketNotifier::Read);
        QObject::connect(&admitted, &QSocketNotifier::activated, &tunnels, [&tunnels] { StartTunnels(&tunnels); });
        QEventLoop loop;  // until the thread is told to quit
        loop.exec();
    });
    s.thread->setObjectName(QStringLiteral("QUOR page relay"));
    s.thread->start();
    s.gate = std::thread(Gate, fd, s.gateStop);
    qAddPostRoutine(StopServing);
}

void Allow(const QUrl& origin)
{
    const QString key = KeyOf(origin);
    if (key.isEmpty()) return;
    State& s = Shared();
    QMutexLocker l(&s.lock);
    ++s.allowed[key];
}

void Forget(const QUrl& origin)
{
    const QString key = KeyOf(origin);
    if (key.isEmpty()) return;
    State& s = Shared();
    QMutexLocker l(&s.lock);
    const auto it = s.allowed.find(key);
    if (it != s.allowed.end() && --*it <= 0) s.allowed.erase(it);
}

bool Allows(const QString& host, quint16 port)
{
    if (host.isEmpty() || port == 0) return false;
    State& s = Shared();
    QMutexLocker l(&s.lock);
    return s.allowed.contains(Key(host, port));
}

int Waiting() { return Shared().waiting.load(); }

OwnerLookup OwnerLookupInUse()
{
    std::atomic<int>& lookup = Shared().lookup;
    int way = lookup.load();
    if (way < 0) {
        way = int(KernelAnswers() ? OwnerLookup::Kernel : OwnerLookup::SocketTable);
        int unknown = -1;
        if (!lookup.compare_exchange_strong(unknown, way)) way = unknown;  // chosen meanwhile
    }
    return OwnerLookup(way);
}

void UseOwnerLookup(OwnerLookup way) { Shared().lookup = int(way); }

std::optional<uint> SocketOwner(OwnerLookup way, const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                                quint16 toPort)
{
    if (way == OwnerLookup::SocketTable) return TableOwner(from, fromPort, to, toPort);
    const std::optional<SocketFacts> facts = AskKernel(from, fromPort, to, toPort);
    if (!facts || facts->state != TCP_ESTABLISHED) return std::nullopt;
    return facts->uid;
}

void SetHandshakeTime(int ms) { Shared().handshakeMs = ms > 0 ? ms : kHandshakeMs; }

std::optional<uint> ConnectionOwner(QByteArrayView line, const QHostAddress& from, quint16 fromPort,
                                    const QHostAddress& to, quint16 toPort)
{
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid …"
    QByteArrayView fields[8];
    int count = 0;
    for (qsizetype i = 0; i < line.size() && count < 8;) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\n') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n') ++end;
        fields[count++] = line.sliced(i, end - i);
        i = end;
    }
    if (count < 8 || !fields[0].endsWith(':')) return std::nullopt;
    constexpr QByteArrayView kEstablished("01");
    if (fields[3] != kEstablished) return std::nullopt;
    QHostAddress local;
    QHostAddress remote;
    quint16 localPort = 0;
    quint16 remotePort = 0;
    if (!ParseEndpoint(fields[1], &local, &localPort) || !ParseEndpoint(fields[2], &remote, &remotePort))
        return std::nullopt;
    if (localPort != fromPort || remotePort != toPort || !local.isEqual(from, QHostAddress::ConvertV4MappedToIPv4) ||
        !remote.isEqual(to, QHostAddress::ConvertV4MappedToIPv4))
        return std::nullopt;
    const QByteArrayView uid = fields[7];
    if (uid.isEmpty() || uid.size() > 10) return std::nullopt;
    quint64 value = 0;
    for (const char c : uid) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return uint(value);
}
}  // namespace PageRelay
