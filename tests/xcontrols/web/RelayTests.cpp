// The relay every connection of the pages goes through: it speaks SOCKS5 to
// the engine and connects only to the servers the page windows name, and a
// page that tries to open a connection elsewhere (a preconnection, WebRTC's
// TCP) reaches nothing. It serves only the program's own user, and a flood
// of connections that never speak holds none of the program's descriptors for
// long. Without its port the pages get no network at all.
#include "tests/xcontrols/web/WebTestSupport.h"
#include "xcontrols/web/PageRelay.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>
#include <arpa/inet.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <set>
#include <vector>

namespace {

// A target that counts the connections reaching it and echoes, or sends
// what it is given and closes, or hangs up as a server does.
class Target : public QTcpServer {
public:
    Target()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                if (connections <= hangUps) {
                    s->disconnectFromHost();
                    continue;
                }
                if (hangUpAfterRequest) {
                    connect(s, &QTcpSocket::readyRead, s, [this, s] {
                        received += s->readAll();
                        s->disconnectFromHost();
                    });
                    continue;
                }
                if (!send.isEmpty()) {
                    s->write(send);
                    s->disconnectFromHost();
                    continue;
                }
                connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
            }
        });
    }
    QUrl Origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
    int connections = 0;
    QByteArray send;  // when set: sent to each connection, which then closes
    // The first hangUps connections are closed as they come, before anything
    // passed (a server whose wait for a request ran out).
    int hangUps = 0;
    // Each connection is closed when the first bytes came, with no answer.
    bool hangUpAfterRequest = false;
    QByteArray received;
};

// A client of the relay, as the engine is one.
struct Socks {
    QTcpSocket socket;
    QByteArray in;
    bool Connect()
    {
        socket.connectToHost(QHostAddress::LocalHost, PageRelay::Port());
        return socket.waitForConnected(5000);
    }
    void Send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Reads until n bytes are in or the relay closed; what came.
    QByteArray Read(qsizetype n, int ms = 5000)
    {
        WaitFor(
            [&] {
                in += socket.readAll();
                return in.size() >= n || socket.state() != QAbstractSocket::ConnectedState;
            },
            ms);
        in += socket.readAll();
        return in.left(n);
    }
    bool Closed(int ms = 5000)
    {
        return WaitFor(
            [&] {
                in += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
    }
};

QByteArray Port(quint16 port)
{
    QByteArray bytes(2, 0);
    qToBigEndian(port, bytes.data());
    return bytes;
}

QByteArray ConnectByName(const QByteArray& host, quint16 port)
{
    return QByteArray("\x05\x01\x00\x03", 4) + char(host.size()) + host + Port(port);
}

QByteArray ConnectByAddress(quint16 port) { return QByteArray("\x05\x01\x00\x01\x7f\x00\x00\x01", 8) + Port(port); }

const QByteArray kGreeting("\x05\x01\x00", 3);

class RelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(PageRelay::Port(), 0) << "the program's start opens the relay";
        PageRelay::Serve();
    }
    void TearDown() override
    {
        for (const QUrl& origin : std::as_const(allowed)) PageRelay::Forget(origin);
    }
    void Allow(const QUrl& origin)
    {
        PageRelay::Allow(origin);
        allowed << origin;
    }
    QList<QUrl> allowed;
};

TEST_F(RelayTest, ReachesOnlyTheServersThePagesName)
{
    Target server;
    Target other;
    Allow(server.Origin());
    const struct {
        const char* what;
        QByteArray request;
        bool through;
    } cases[] = {
        {"the server by address", ConnectByAddress(server.serverPort()), true},
        {"the server by name", ConnectByName("127.0.0.1", server.serverPort()), true},
        {"another port of the server's host", ConnectByAddress(other.serverPort()), false},
        {"the server's port under another name", ConnectByName("localhost", server.serverPort()), false},
        {"the relay itself", ConnectByAddress(PageRelay::Port()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = server.connections + other.connections;
        Socks client;
        ASSERT_TRUE(client.Connect());
        client.Send(kGreeting + c.request);
        EXPECT_EQ(client.Read(2), QByteArray("\x05\x00", 2)) << "no authentication";
        const QByteArray reply = client.Read(12).mid(2);
        ASSERT_EQ(reply.size(), 10);
        EXPECT_EQ(reply[1], c.through ? '\x00' : '\x02');
        if (c.through) {
            client.Send("ping");
            EXPECT_EQ(client.Read(16).mid(12), QByteArray("ping"));
        } else {
            EXPECT_TRUE(client.Closed());
        }
        QTest::qWait(50);
        EXPECT_EQ(server.connections + other.connections, before + (c.through ? 1 : 0));
    }
}

TEST_F(RelayTest, AServerStaysReachableWhileAWindowNamesIt)
{
    Target server;
    const QUrl origin = server.Origin();
    EXPECT_FALSE(PageRelay::Allows(QStringLiteral("127.0.0.1"), server.serverPort()));
    PageRelay::Allow(origin);
    PageRelay::Allow(origin);
    PageRelay::Forget(origin);
    EXPECT_TRUE(PageRelay::Allows(QStringLiteral("127.0.0.1"), server.serverPort())) << "one window still names it";
    PageRelay::Forget(origin);
    EXPECT_FALSE(PageRelay::Allows(QStringLiteral("127.0.0.1"), server.serverPort()));
    // Host names compare in any case; the default port is the scheme's.
    PageRelay::Allow(QUrl(QStringLiteral("https://Server.Example:443")));
    EXPECT_TRUE(PageRelay::Allows(QStringLiteral("server.example"), 443));
    EXPECT_TRUE(PageRelay::Allows(QStringLiteral("SERVER.example"), 443));
    EXPECT_FALSE(PageRelay::Allows(QStringLiteral("server.example"), 80));
    PageRelay::Forget(QUrl(QStringLiteral("https://server.example:443")));
    EXPECT_FALSE(PageRelay::Allows(QStringLiteral("server.example"), 443));
}

TEST_F(RelayTest, AHandshakeItCannotServeReachesNothing)
{
    Target server;
    Allow(server.Origin());
    const struct {
        const char* what;
        QByteArray sent;
        QByteArray answer;  // what the relay says before it closes
    } cases[] = {
        {"another protocol", QByteArray("GET / HTTP/1.1\r\n\r\n"), QByteArray()},
        {"a password only", QByteArray("\x05\x01\x02", 3), QByteArray("\x05\xff", 2)},
        {"a listening socket",
         kGreeting + QByteArray("\x05\x02\x00\x01\x7f\x00\x00\x01", 8) + Port(server.serverPort()),
         QByteArray("\x05\x00\x05\x07", 4)},
        {"an unknown kind of address", kGreeting + QByteArray("\x05\x01\x00\x09", 4),
         QByteArray("\x05\x00\x05\x08", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Socks client;
        ASSERT_TRUE(client.Connect());
        client.Send(c.sent);
        EXPECT_TRUE(client.Closed());
        EXPECT_EQ(client.in.left(c.answer.size()), c.answer);
    }
    QTest::qWait(50);
    EXPECT_EQ(server.connections, 0);
}

TEST_F(RelayTest, CarriesAWholeLargeReplyAndItsEnd)
{
    Target server;
    server.send = QByteArray(6 * 1024 * 1024, 'x') + "end";
    Allow(server.Origin());
    Socks client;
    ASSERT_TRUE(client.Connect());
    client.Send(kGreeting + ConnectByAddress(server.serverPort()));
    ASSERT_EQ(client.Read(12).mid(2, 2), QByteArray("\x05\x00", 2));
    EXPECT_TRUE(client.Closed(30000)) << "the server's end reaches the client";
    EXPECT_EQ(client.in.size(), 12 + server.send.size());
    EXPECT_TRUE(client.in.endsWith("xend"));
}

// The relay connects to the server when the client names it, but the client's
// request comes only after the answer went through the relay and the engine,
// which a loaded machine can hold back longer than a server waits on a
// connection that brought no request. The engine, for which the connection is
// new, would not send the request again (a page's frame went missing): a
// connection the server ended before anything passed is made again for the
// client's first bytes, once. What the server had is never sent twice.
TEST_F(RelayTest, AServerConnectionEndedBeforeAnythingPassedIsMadeAgainOnce)
{
    const struct {
        const char* what;
        int hangUps;
        bool hangUpAfterRequest;
        int pauseMs;  // between the server's hang-up and the client's request
        QByteArray echoed;
        int connections;
    } cases[] = {
        {"the client speaks as the server hangs up", 1, false, 0, "ping", 2},
        {"the client speaks well after", 1, false, 500, "ping", 2},
        {"a server that hangs up on every connection", 1000, false, 0, "", 2},
        {"a server that had the request and hung up", 0, true, 0, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target server;
        server.hangUps = c.hangUps;
        server.hangUpAfterRequest = c.hangUpAfterRequest;
        Allow(server.Origin());
        Socks client;
        ASSERT_TRUE(client.Connect());
        client.Send(kGreeting + ConnectByAddress(server.serverPort()));
        ASSERT_EQ(client.Read(12).mid(2, 2), QByteArray("\x05\x00", 2)) << "the server was reached";
        if (c.hangUps > 0) {
            ASSERT_TRUE(WaitFor([&] { return server.connections == 1; })) << "the server hung up";
        }
        Spin(c.pauseMs);
        client.Send("ping");
        if (c.echoed.isEmpty()) {
            EXPECT_TRUE(client.Closed()) << "the server's end reaches the client";
        } else {
            EXPECT_EQ(client.Read(12 + c.echoed.size()).mid(12), c.echoed);
        }
        QTest::qWait(50);
        EXPECT_EQ(server.connections, c.connections);
        if (c.hangUpAfterRequest) {
            EXPECT_EQ(server.received, QByteArray("ping"));
        }
    }
}

// The socket table of the kernel, a line at a time: only an established
// socket from the client's end to the relay's names the client's owner.
TEST(RelayPeer, TheOwnerIsReadFromTheClientsOwnSocketLine)
{
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) GTEST_SKIP() << "the lines are written as a little-endian kernel prints them";
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QHostAddress loopback6(QHostAddress::LocalHostIPv6);
    // The client's end 127.0.0.1:54321 (D431), the relay's 127.0.0.1:40000 (9C40).
    const QByteArray tail =
        " 00000000:00000000 00:00000000 00000000  1000        0 123456 1 0000000000000000 20 4 30 10 -1\n";
    const struct {
        const char* what;
        QByteArray line;
        QHostAddress from;
        std::optional<uint> owner;
    } cases[] = {
        {"IPv4", "   5: 0100007F:D431 0100007F:9C40 01" + tail, loopback, 1000u},
        {"another user's", "   5: 0100007F:D431 0100007F:9C40 01 00000000:00000000 00:00000000 00000000 65534 0 9 1\n",
         loopback, 65534u},
        {"the largest uid", "   5: 0100007F:D431 0100007F:9C40 01 0:0 0:0 0 4294967295 0 9\n", loopback, 4294967295u},
        {"lower-case digits", "   5: 0100007f:d431 0100007f:9c40 01" + tail, loopback, 1000u},
        {"IPv6", "   0: 00000000000000000000000001000000:D431 00000000000000000000000001000000:9C40 01" + tail,
         loopback6, 1000u},
        {"IPv4-mapped in tcp6",
         "   0: 0000000000000000FFFF00000100007F:D431 0000000000000000FFFF00000100007F:9C40 01" + tail, loopback,
         1000u},
        {"the relay's own end of it", "   6: 0100007F:9C40 0100007F:D431 01" + tail, loopback, std::nullopt},
        {"another client port", "   5: 0100007F:D432 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"to another port", "   5: 0100007F:D431 0100007F:9C41 01" + tail, loopback, std::nullopt},
        {"from another address", "   5: 0200007F:D431 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"IPv6 that is not the mapped address",
         "   0: 00000000000000000000000001000000:D431 "
         "00000000000000000000000001000000:9C40 01" +
             tail,
         loopback, std::nullopt},
        {"listening", "   0: 0100007F:D431 0100007F:9C40 0A" + tail, loopback, std::nullopt},
        {"closing", "   5: 0100007F:D431 0100007F:9C40 08" + tail, loopback, std::nullopt},
        {"the heading",
         "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
         "timeout inode\n",
         loopback, std::nullopt},
        {"empty", "", loopback, std::nullopt},
        {"cut short", "   5: 0100007F:D431 0100007F:9C40 01 00000000:00000000", loopback, std::nullopt},
        {"no slot", "0100007F:D431 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"not hexadecimal", "   5: 0100007G:D431 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"an address too short", "   5: 100007F:D431 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"a port too long", "   5: 0100007F:0D431 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"no port", "   5: 0100007F 0100007F:9C40 01" + tail, loopback, std::nullopt},
        {"a signed uid", "   5: 0100007F:D431 0100007F:9C40 01 0:0 0:0 0 -1 0 9\n", loopback, std::nullopt},
        {"a uid too large", "   5: 0100007F:D431 0100007F:9C40 01 0:0 0:0 0 4294967296 0 9\n", loopback, std::nullopt},
        {"a uid with letters", "   5: 0100007F:D431 0100007F:9C40 01 0:0 0:0 0 10x0 0 9\n", loopback, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QHostAddress to = c.from.protocol() == QAbstractSocket::IPv6Protocol ? loopback6 : loopback;
        EXPECT_EQ(PageRelay::ConnectionOwner(c.line, c.from, 54321, to, 40000), c.owner) << c.line.constData();
    }
}

// Connections made with plain system calls, for the lookups of their owners.
class Sockets {
public:
    ~Sockets()
    {
        for (int fd : m_fds) ::close(fd);
        for (pid_t child : m_children) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        }
    }
    struct End {
        QHostAddress address;
        quint16 port = 0;
    };
    // A listening socket on address: its end.
    std::optional<End> Listen(const QHostAddress& address)
    {
        const int fd = Socket(address);
        sockaddr_storage a = Address(address, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 4096) != 0)
            return std::nullopt;
        m_listeners[fd] = Own(fd);
        return m_listeners[fd];
    }
    struct Connection {
        End client;    // the client's own end
        End accepted;  // the listener's end of it
        int clientFd = -1;
    };
    // A connection to the listener at to from a socket of the given family
    // (an IPv6 socket reaches an IPv4 address in its IPv4-mapped form).
    // Made in a child process that becomes uid first, when given.
    std::optional<Connection> Connect(const End& to, QAbstractSocket::NetworkLayerProtocol family,
                                      std::optional<uid_t> uid = std::nullopt)
    {
        int listener = -1;
        for (const auto& [fd, end] : m_listeners)
            if (end.port == to.port) listener = fd;
        const QHostAddress target =
            family == QAbstractSocket::IPv6Protocol && to.address.protocol() == QAbstractSocket::IPv4Protocol
                ? QHostAddress(QStringLiteral("::ffff:") + to.address.toString())
                : to.address;
        const int domain = target.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
        sockaddr_storage a = Address(target, to.port);
        Connection c;
        if (uid) {
            int ready[2];
            if (::pipe(ready) != 0) return std::nullopt;
            const pid_t child = ::fork();
            if (child < 0) return std::nullopt;
            if (child == 0) {
                // The socket is its creator's: the user is changed before it
                // is made. Only system calls here: the parent has threads.
                ::close(ready[0]);
                if (::setgid(*uid) != 0 || ::setuid(*uid) != 0) ::_exit(1);
                const int fd = ::socket(domain, SOCK_STREAM, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) ::_exit(1);
                ssize_t sent = ::write(ready[1], "c", 1);
                (void)sent;
                ::pause();  // holds the connection until it is killed
                ::_exit(0);
            }
            ::close(ready[1]);
            m_children.push_back(child);
            char byte = 0;
            const bool connected = ::read(ready[0], &byte, 1) == 1;
            ::close(ready[0]);
            if (!connected) return std::nullopt;
        } else {
            c.clientFd = Socket(target);
            if (c.clientFd < 0 || ::connect(c.clientFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
                return std::nullopt;
        }
        const int accepted = ::accept(listener, nullptr, nullptr);
        if (accepted < 0) return std::nullopt;
        m_fds.push_back(accepted);
        sockaddr_storage peer{};
        socklen_t size = sizeof(peer);
        ::getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &size);
        c.client = EndOf(peer);
        c.accepted = Own(accepted);
        return c;
    }

private:
    int Socket(const QHostAddress& address)
    {
        const int fd = ::socket(address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET,
                                SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) m_fds.push_back(fd);
        return fd;
    }
    static sockaddr_storage Address(const QHostAddress& address, quint16 port)
    {
        sockaddr_storage a{};
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&v6.sin6_addr, bytes.c, 16);
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(a);
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        }
        return a;
    }
    static End EndOf(const sockaddr_storage& a)
    {
        End end;
        if (a.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
            end.address.setAddress(v6.sin6_addr.s6_addr);
            end.port = ntohs(v6.sin6_port);
        } else {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
            end.address.setAddress(ntohl(v4.sin_addr.s_addr));
            end.port = ntohs(v4.sin_port);
        }
        return end;
    }
    static End Own(int fd)
    {
        sockaddr_storage a{};
        socklen_t size = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        return EndOf(a);
    }
    std::map<int, End> m_listeners;
    std::vector<int> m_fds;
    std::vector<pid_t> m_children;
};

const PageRelay::OwnerLookup kWays[] = {PageRelay::OwnerLookup::Kernel, PageRelay::OwnerLookup::SocketTable};

const char* WayName(PageRelay::OwnerLookup way)
{
    return way == PageRelay::OwnerLookup::Kernel ? "the kernel's lookup" : "the socket table";
}

// Whether the kernel answers here; says so once when it does not.
bool KernelAnswers()
{
    const bool answers = PageRelay::OwnerLookupInUse() == PageRelay::OwnerLookup::Kernel;
    if (!answers) std::printf("the kernel answers no socket lookups here: only the socket table is tried\n");
    return answers;
}

// Real sockets, looked up both ways: the client's socket of a connection is
// found by its two ends and names its owner; no other socket does.
TEST(RelayPeer, TheOwnerOfTheClientsSocketIsFoundByItsTwoEnds)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QHostAddress loopback6(QHostAddress::LocalHostIPv6);
    Sockets sockets;
    const std::optional<Sockets::End> server = sockets.Listen(loopback);
    const std::optional<Sockets::End> other = sockets.Listen(loopback);
    ASSERT_TRUE(server && other);
    const std::optional<Sockets::Connection> v4 = sockets.Connect(*server, QAbstractSocket::IPv4Protocol);
    const std::optional<Sockets::Connection> mapped = sockets.Connect(*server, QAbstractSocket::IPv6Protocol);
    const std::optional<Sockets::Connection> closed = sockets.Connect(*server, QAbstractSocket::IPv4Protocol);
    ASSERT_TRUE(v4 && mapped && closed);
    ::shutdown(closed->clientFd, SHUT_WR);  // the client's end: FIN_WAIT2, the connection half closed
    const std::optional<Sockets::End> server6 = sockets.Listen(loopback6);
    const std::optional<Sockets::Connection> v6 =
        server6 ? sockets.Connect(*server6, QAbstractSocket::IPv6Protocol) : std::nullopt;
    const bool root = ::geteuid() == 0;
    const std::optional<Sockets::Connection> nobody =
        root ? sockets.Connect(*server, QAbstractSocket::IPv4Protocol, uid_t(65534)) : std::nullopt;
    ASSERT_EQ(nobody.has_value(), root);

    struct Case {
        const char* what;
        std::optional<Sockets::End> from, to;
        std::optional<uint> owner;
    };
    const std::optional<uint> me = ::getuid();
    const Case cases[] = {
        {"an IPv4 connection", v4->client, v4->accepted, me},
        {"an IPv6 socket connected to an IPv4 address", mapped->client, mapped->accepted, me},
        {"an IPv6 connection", v6 ? std::optional(v6->client) : std::nullopt,
         v6 ? std::optional(v6->accepted) : std::nullopt, me},
        {"another account's connection", nobody ? std::optional(nobody->client) : std::nullopt,
         nobody ? std::optional(nobody->accepted) : std::nullopt, 65534u},
        {"no connection between these ends", v4->client, *other, std::nullopt},
        {"a port no client has", Sockets::End{loopback, other->port}, v4->accepted, std::nullopt},
        {"a listening socket", *server, Sockets::End{QHostAddress(quint32(0)), 0}, std::nullopt},
        {"a connection its client began to close", closed->client, closed->accepted, std::nullopt},
    };
    const bool kernel = KernelAnswers();
    for (const PageRelay::OwnerLookup way : kWays) {
        if (way == PageRelay::OwnerLookup::Kernel && !kernel) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
            if (!c.from || !c.to) {
                std::printf("skipped \"%s\": %s\n", c.what,
                            c.owner == 65534u ? "only root can be another user" : "no IPv6 here");
                continue;
            }
            EXPECT_EQ(PageRelay::SocketOwner(way, c.from->address, c.from->port, c.to->address, c.to->port), c.owner);
        }
    }
}

// Among the many connections of a busy machine, each client's socket is found
// as its own, by both its ends: the system gives one client port to
// connections to different servers, so the client's end alone names no
// socket, and a connection to the other server that does not exist is not
// found.
TEST(RelayPeer, AmongManyConnectionsEachClientIsFoundAsItsOwn)
{
    Sockets sockets;
    const std::optional<Sockets::End> servers[] = {sockets.Listen(QHostAddress(QHostAddress::LocalHost)),
                                                   sockets.Listen(QHostAddress(QHostAddress::LocalHost))};
    ASSERT_TRUE(servers[0] && servers[1]);
    std::vector<Sockets::Connection> connections;
    for (int i = 0; i < 2000; ++i) {
        const std::optional<Sockets::Connection> c = sockets.Connect(*servers[i % 2], QAbstractSocket::IPv4Protocol);
        ASSERT_TRUE(c) << i;
        connections.push_back(*c);
    }
    std::set<std::pair<quint16, quint16>> made;  // client port, server port
    for (const Sockets::Connection& c : connections) made.emplace(c.client.port, c.accepted.port);
    int shared = 0;
    const bool kernel = KernelAnswers();
    for (const PageRelay::OwnerLookup way : kWays) {
        if (way == PageRelay::OwnerLookup::Kernel && !kernel) continue;
        SCOPED_TRACE(WayName(way));
        // The table is read through for each lookup: fewer of them.
        const size_t step = way == PageRelay::OwnerLookup::Kernel ? 7 : 101;
        for (size_t i = 0; i < connections.size(); i += step) {
            const Sockets::Connection& c = connections[i];
            EXPECT_EQ(PageRelay::SocketOwner(way, c.client.address, c.client.port, c.accepted.address, c.accepted.port),
                      ::getuid())
                << i;
            const Sockets::End& otherServer = *servers[(i + 1) % 2];
            const bool alsoThere = made.contains({c.client.port, otherServer.port});
            shared += alsoThere;
            EXPECT_EQ(
                PageRelay::SocketOwner(way, c.client.address, c.client.port, otherServer.address, otherServer.port),
                alsoThere ? std::optional<uint>(::getuid()) : std::nullopt)
                << (alsoThere ? "the same client port to the other server: " : "no connection to the other server: ")
                << i;
        }
    }
    std::printf("%d lookups of a client port that also had a connection to the other server\n", shared);
}

// A client of the relay in a child process, of uid when given: sends the
// greeting and reports what came. What the child does is only system calls.
enum class Greeted { Answered = 0, ClosedUnanswered = 1, NoAnswerInTime = 2, NotStarted = 3 };

Greeted GreetFromChild(std::optional<uid_t> uid)
{
    const quint16 port = PageRelay::Port();
    const pid_t child = ::fork();
    if (child < 0) return Greeted::NotStarted;
    if (child == 0) {
        // The socket is its creator's: the user is changed before it is made.
        if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(int(Greeted::NotStarted));
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        timeval wait{10, 0};
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(int(Greeted::NotStarted));
        ssize_t sent = ::write(fd, "\x05\x01\x00", 3);
        (void)sent;
        char answer[2];
        const ssize_t got = ::read(fd, answer, sizeof(answer));
        if (got > 0) ::_exit(int(Greeted::Answered));
        ::_exit(int(got < 0 && errno == EAGAIN ? Greeted::NoAnswerInTime : Greeted::ClosedUnanswered));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? Greeted(WEXITSTATUS(status)) : Greeted::NotStarted;
}

TEST_F(RelayTest, OnlyTheProgramsOwnUserIsServed)
{
    const struct {
        const char* what;
        std::optional<uid_t> uid;
        Greeted greeted;
    } cases[] = {
        {"the program's user", std::nullopt, Greeted::Answered},
        {"another account", uid_t(65534), Greeted::ClosedUnanswered},
    };
    const PageRelay::OwnerLookup inUse = PageRelay::OwnerLookupInUse();
    const bool kernel = KernelAnswers();
    for (const PageRelay::OwnerLookup way : kWays) {
        if (way == PageRelay::OwnerLookup::Kernel && !kernel) continue;
        PageRelay::UseOwnerLookup(way);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
            if (c.uid && ::geteuid() != 0) {
                std::printf("skipped \"%s\": only root can be another user\n", c.what);
                continue;
            }
            EXPECT_EQ(int(GreetFromChild(c.uid)), int(c.greeted));
        }
    }
    PageRelay::UseOwnerLookup(inUse);
    EXPECT_TRUE(WaitFor([] { return PageRelay::Waiting() == 0; }));
}

// Connections that never speak: those over the cap are closed as they come,
// the rest when their handshake time runs out; a client that speaks is then
// served again.
TEST_F(RelayTest, AFloodOfSilentConnectionsIsDropped)
{
    Target server;
    Allow(server.Origin());
    const auto open = [](int n) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < n; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, PageRelay::Port());
        }
        return sockets;
    };
    const auto closed = [](const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
        int n = 0;
        for (const auto& socket : sockets) n += socket->state() == QAbstractSocket::UnconnectedState;
        return n;
    };

    // Held long enough that only the cap can close them.
    PageRelay::SetHandshakeTime(60000);
    constexpr int kOver = 40;
    std::vector<std::unique_ptr<QTcpSocket>> flood = open(PageRelay::kWaitingMax + kOver);
    EXPECT_TRUE(WaitFor([&] { return closed(flood) >= kOver && PageRelay::Waiting() == PageRelay::kWaitingMax; }))
        << closed(flood) << " closed, " << PageRelay::Waiting() << " waiting";
    Spin(100);
    EXPECT_EQ(closed(flood), kOver);
    EXPECT_EQ(PageRelay::Waiting(), PageRelay::kWaitingMax);
    // Connections the clients end leave their place.
    flood.clear();
    EXPECT_TRUE(WaitFor([] { return PageRelay::Waiting() == 0; })) << PageRelay::Waiting() << " waiting";

    PageRelay::SetHandshakeTime(300);
    flood = open(20);
    Socks half;
    ASSERT_TRUE(half.Connect());
    half.Send(QByteArray("\x05\x01", 2));  // a greeting that never ends
    EXPECT_TRUE(WaitFor([&] { return closed(flood) == 20; })) << closed(flood) << " closed";
    EXPECT_TRUE(half.Closed());
    EXPECT_TRUE(WaitFor([] { return PageRelay::Waiting() == 0; })) << PageRelay::Waiting() << " waiting";
    PageRelay::SetHandshakeTime(0);

    Socks client;
    ASSERT_TRUE(client.Connect());
    client.Send(kGreeting + ConnectByAddress(server.serverPort()) + "ping");
    EXPECT_EQ(client.Read(16), QByteArray("\x05\x00\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00ping", 16));
}

// How many times a thread of this process has gone to sleep, read without a
// new descriptor: its status file is opened once, by the thread's name.
class ThreadSleeps {
public:
    explicit ThreadSleeps(const QByteArray& name)
    {
        QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
            m_fd = ::open(QFile::encodeName(tasks.filePath(tid + QStringLiteral("/status"))).constData(),
                          O_RDONLY | O_CLOEXEC);
            break;
        }
    }
    ~ThreadSleeps()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // -1 when there is no such thread.
    long Now() const
    {
        char text[4096];
        const ssize_t got = m_fd < 0 ? -1 : ::pread(m_fd, text, sizeof(text) - 1, 0);
        if (got <= 0) return -1;
        text[got] = 0;
        const char* line = std::strstr(text, "\nvoluntary_ctxt_switches:");
        return line ? std::strtol(line + 25, nullptr, 10) : -1;
    }

private:
    int m_fd = -1;
};

// The process out of descriptors: every number below the lowered limit taken
// while the object lives.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        int highest = 0;
        for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, fd.toInt());
        const rlimit lowered{rlim_t(highest + 1), m_limit.rlim_max};
        m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        for (int fd; m_lowered && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_fillers.push_back(fd);
    }
    ~NoDescriptorsLeft()
    {
        for (int fd : m_fillers) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    bool Lowered() const { return m_lowered; }

private:
    rlimit m_limit{};
    bool m_lowered = false;
    std::vector<int> m_fillers;
};

// A connection that comes while the process has no descriptor for it waits
// and is served once there is one again: the relay goes on accepting.
TEST_F(RelayTest, AConnectionThatFindsNoDescriptorIsServedWhenOneIsFree)
{
    Target server;
    Allow(server.Origin());
    Socks first;
    ASSERT_TRUE(first.Connect()) << "a connection before, so that the relay runs";
    first.Send(kGreeting + ConnectByAddress(server.serverPort()) + "ping");
    ASSERT_EQ(first.Read(16), QByteArray("\x05\x00\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00ping", 16));
    const ThreadSleeps gate("QUOR relay gate");
    const long before = gate.Now();
    ASSERT_GE(before, 0) << "the thread that accepts the relay's connections";

    // The client's socket is made first: the process has none left after.
    const int late = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(late, 0);
    const sockaddr_in relay{AF_INET, htons(PageRelay::Port()), {htonl(INADDR_LOOPBACK)}, {}};
    {
        NoDescriptorsLeft full;
        ASSERT_TRUE(full.Lowered());
        ASSERT_EQ(::connect(late, reinterpret_cast<const sockaddr*>(&relay), sizeof(relay)), 0);
        // The gate woke for the connection, found no descriptor for it and
        // went to sleep again.
        EXPECT_TRUE(WaitFor([&] { return gate.Now() > before; }));
    }
    const QByteArray request = kGreeting + ConnectByAddress(server.serverPort()) + "pong";
    ASSERT_EQ(::write(late, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QByteArray answer;
    WaitFor([&] {  // the server echoes on this thread: its events must run
        char chunk[64];
        for (ssize_t got; (got = ::recv(late, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0;) answer.append(chunk, got);
        return answer.size() >= 16;
    });
    ::close(late);
    EXPECT_EQ(answer, QByteArray("\x05\x00\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00pong", 16));
}

// A page's own server loads through the relay; a connection the page opens
// to another port (a preconnection, WebRTC's TCP to a TURN server) is never made.
TEST_F(PageTest, APageConnectsToItsServerAndNowhereElse)
{
    LocalHttpServer own;
    Target elsewhere;
    own.pages.insert(QStringLiteral("/p"),
                     QStringLiteral("<html><head><link rel=preconnect href='http://127.0.0.1:%1/'></head>"
                                    "<body><p id=p>own page</p></body></html>")
                         .arg(elsewhere.serverPort())
                         .toUtf8());
    html->SetServer(own.Host());
    ASSERT_TRUE(Load(own.Url(QStringLiteral("/p"))));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('p').textContent")).toString(), QStringLiteral("own page"));
    Spin(1500);
    EXPECT_EQ(elsewhere.connections, 0);
}

// The program started without a port for the relay: its page reaches no server,
// its own window's neither, and the user is told once; with the relay the same
// page reaches its server (the program in tests/bin/web_root_start).
TEST(RelayPort, WithoutItThePagesGetNoNetwork)
{
    const struct {
        const char* what;
        QStringList arguments;
        bool reached;
    } cases[] = {
        {"with the relay", {}, true},
        {"no port for the relay", {QStringLiteral("--no-relay-port")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHttpServer server;
        QProcess start;
        start.start(QCoreApplication::applicationDirPath() + QStringLiteral("/web_root_start"),
                    c.arguments + QStringList{QStringLiteral("--fetch"), QString::number(server.serverPort())});
        ASSERT_TRUE(WaitFor([&] { return start.state() == QProcess::NotRunning; }, 90000));
        const QString out = QString::fromUtf8(start.readAllStandardOutput());
        const QString err = QString::fromUtf8(start.readAllStandardError());
        EXPECT_EQ(start.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(out.contains(c.reached ? QStringLiteral("fetch:reached") : QStringLiteral("fetch:failed")))
            << out.toStdString();
        EXPECT_EQ(server.requested.contains(QStringLiteral("/fetched")), c.reached)
            << server.requested.join(u' ').toStdString();
        EXPECT_EQ(server.requested.contains(QStringLiteral("/picture")), c.reached)
            << server.requested.join(u' ').toStdString();
        EXPECT_EQ(out.count(QStringLiteral("told:")), c.reached ? 0 : 1) << out.toStdString();
        EXPECT_EQ(err.count(QStringLiteral("without network access")), c.reached ? 0 : 1) << err.toStdString();
    }
}

}  // namespace
