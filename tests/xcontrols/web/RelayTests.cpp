// The relay every connection of the pages goes through: it speaks SOCKS5 to
// the engine and connects only to the servers the page windows name, and a
// page that tries to open a connection elsewhere (a preconnection, WebRTC's
// TCP) reaches nothing.
#include "tests/xcontrols/web/WebTestSupport.h"
#include "xcontrols/web/PageRelay.h"
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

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

}  // namespace
