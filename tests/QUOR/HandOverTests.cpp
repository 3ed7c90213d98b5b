// The running instance's end of the link hand-over and the second instance's offer.
#include "tests/support/TestSupport.h"
#include "QUOR/HandOver.h"
#include "tests/QUOR/HostFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/time.h>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
// Runs a blocking client on a thread while this thread serves events.
template <class F>
auto WhileServing(F client)
{
    std::atomic<bool> done{false};
    decltype(client()) result{};
    std::thread t([&] {
        result = client();
        done = true;
    });
    // Served until the client is through: its thread is joined next, and a
    // client still waiting for the server then waits for nobody.
    TestSupport::WaitUntil([&] { return done.load(); }, 120000);
    t.join();
    return result;
}

// A bare client of the hand-over socket, as any program of the user could be:
// blocking, with every wait bounded so a test never hangs.
class RawPeer {
public:
    explicit RawPeer(const QString& path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(addr.sun_path, name.constData(), sizeof addr.sun_path - 1);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() { ::close(fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Sends until all is out or the server stops taking it; the bytes sent.
    qint64 Send(const QByteArray& bytes)
    {
        qint64 sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += n;
        }
        return sent;
    }
    qint64 SendHeader(quint32 length)
    {
        uchar header[4];
        qToBigEndian<quint32>(length, header);
        return Send(QByteArray(reinterpret_cast<const char*>(header), 4));
    }
    // The server's answer byte; 'E' when it closed without one, 'T' after the wait.
    char Reply()
    {
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        return n == 1 ? c : n == 0 ? 'E' : 'T';
    }

    int fd = -1;
    bool connected = false;
};

class HandOverTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        QFile::remove(HandOver::SocketPath());
    }
    int calls = 0;
    QString received;
    bool answer = true;
    CHandOverServer::Decide Decider()
    {
        return [this](const QString& text) {
            ++calls;
            received = text;
            return answer;
        };
    }
};

TEST(HandOverPeer, OnlyTheSameUserMayHandOver)
{
    const uid_t me = ::geteuid();
    EXPECT_TRUE(HandOver::PeerAllowed(me, me));
    EXPECT_FALSE(HandOver::PeerAllowed(me + 1, me));
    EXPECT_FALSE(HandOver::PeerAllowed(0, 1000));  // not even root for another user
    EXPECT_FALSE(HandOver::PeerAllowed(1000, 0));
    EXPECT_FALSE(HandOver::PeerAllowed(uid_t(-1), me));
}

TEST_F(HandOverTest, ARequestOfAnotherUserIsRefusedUnread)
{
    CHandOverServer server(Decider());
    EXPECT_FALSE(server.HandleRequest(::geteuid() + 1, "<root><quor><host>h</host></quor></root>"));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(server.HandleRequest(::geteuid(), "<root><quor><host>h</host></quor></root>"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, QStringLiteral("<root><quor><host>h</host></quor></root>"));
}

TEST_F(HandOverTest, OversizedOrBrokenTextIsRefused)
{
    CHandOverServer server(Decider());
    EXPECT_FALSE(server.HandleRequest(::geteuid(), QByteArray(HandOver::MaxTextBytes + 1, 'a')));
    EXPECT_FALSE(server.HandleRequest(::geteuid(), QByteArray("<root>\xff\xfe</root>")));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(server.HandleRequest(::geteuid(), QByteArray(HandOver::MaxTextBytes, 'a')));
}

TEST_F(HandOverTest, OfferReachesTheRunningInstanceWhichDecides)
{
    CHandOverServer server(Decider());
    ASSERT_TRUE(server.Listen());
    EXPECT_EQ(server.Path(), HandOver::SocketPath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server.Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // nobody else may even connect

    const QString text = QStringLiteral("<root><quor><host>h</host><login>я</login></quor></root>");
    EXPECT_TRUE(WhileServing([&] { return HandOver::Offer(text); }));
    EXPECT_EQ(received, text);
    answer = false;
    EXPECT_FALSE(WhileServing([&] { return HandOver::Offer(text); }));
    EXPECT_EQ(calls, 2);
}

TEST_F(HandOverTest, WithoutARunningInstanceTheOfferFailsAtOnce)
{
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(HandOver::Offer(QStringLiteral("<root></root>")));
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(HandOverTest, AStaleSocketIsReplacedButALiveOneIsLeftAlone)
{
    // A socket file left behind by a program that ended.
    const QByteArray path = QFile::encodeName(HandOver::SocketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_FALSE(WhileServing([&] { return HandOver::Offer(QStringLiteral("<root></root>"), 500); }));

    CHandOverServer first(Decider());
    ASSERT_TRUE(first.Listen());
    CHandOverServer second([](const QString&) { return false; });
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(WhileServing([&] { return HandOver::Offer(QStringLiteral("<root></root>")); }));
    EXPECT_EQ(calls, 1);
}

TEST_F(HandOverTest, AnAnnouncedOversizedTextIsRefusedWithoutDeciding)
{
    CHandOverServer server(Decider());
    ASSERT_TRUE(server.Listen());
    const char reply = WhileServing([&] {
        QLocalSocket s;
        s.connectToServer(HandOver::SocketPath());
        if (!s.waitForConnected(2000)) return 'x';
        uchar header[4];
        qToBigEndian<quint32>(quint32(HandOver::MaxTextBytes + 1), header);
        s.write(reinterpret_cast<const char*>(header), 4);
        s.write(QByteArray(1000, 'a'));
        s.waitForBytesWritten(2000);
        if (!s.waitForReadyRead(3000)) return 'y';
        char c = 0;
        s.getChar(&c);
        return c;
    });
    EXPECT_EQ(reply, '0');
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- a hostile user's programs

TEST_F(HandOverTest, PeersThatSendNothingOrOnlyPartAreDroppedAfterTheTimeOut)
{
    CHandOverServer server(Decider());
    server.SetIdleTimeout(std::chrono::milliseconds(100));
    ASSERT_TRUE(server.Listen());
    const auto replies = WhileServing([&] {
        RawPeer idle(server.Path());
        RawPeer partial(server.Path());
        partial.SendHeader(10);
        partial.Send("abc");
        return std::pair<char, char>(idle.connected ? idle.Reply() : 'C', partial.connected ? partial.Reply() : 'C');
    });
    EXPECT_EQ(replies.first, 'E');  // closed by the server, no answer
    EXPECT_EQ(replies.second, 'E');
    EXPECT_EQ(calls, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(server.PeerCount(), 0);
}

struct LateCase {
    const char* name;
    qint64 textBytes;
};
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class HandOverLate : public HandOverTest, public ::testing::WithParamInterface<LateCase> {};

// The running instance may be busy when a peer's time is up: a request the
// peer sent in time is answered even though it is read only after the deadline.
TEST_P(HandOverLate, ARequestSentInTimeIsAnsweredThoughReadAfterTheDeadline)
{
    const LateCase& c = GetParam();
    CHandOverServer server(Decider());
    server.SetIdleTimeout(std::chrono::milliseconds(100));
    ASSERT_TRUE(server.Listen());
    RawPeer peer(server.Path());
    ASSERT_TRUE(peer.connected);
    // Accepted: the peer's time runs from here.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return server.PeerCount() == 1; }, 10000));
    const QByteArray text(c.textBytes, 'a');
    std::atomic<bool> sent{false};
    std::atomic<char> reply{0};
    std::thread t([&] {
        peer.SendHeader(quint32(text.size()));
        peer.Send(text);
        sent = true;
        reply = peer.Reply();
    });
    // Busy, serving nothing, until the whole request is in the socket and the time is up.
    QElapsedTimer busy;
    busy.start();
    while (!sent && busy.elapsed() < 10000) QThread::msleep(5);
    QThread::msleep(300);
    TestSupport::WaitUntil([&] { return reply.load() != 0; }, 30000);
    t.join();
    EXPECT_EQ(reply.load(), '1');
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received.size(), text.size());
}

INSTANTIATE_TEST_SUITE_P(Table, HandOverLate,
                         ::testing::Values(LateCase{"WithinOneChunk", 100},
                                           // Taken over several reads, all after the deadline.
                                           LateCase{"OverSeveralChunks", 2 * CHandOverServer::ReadChunkBytes}),
                         [](const ::testing::TestParamInfo<LateCase>& i) { return std::string(i.param.name); });

TEST_F(HandOverTest, PastThePeerLimitTheOldestWaitingPeersGoAndAnOfferStillArrives)
{
    CHandOverServer server(Decider());
    server.SetMaxPeers(4);
    ASSERT_TRUE(server.Listen());
    std::vector<std::unique_ptr<RawPeer>> idle;
    // Each connect waits until the server took it, so all ten are in.
    const int connected = WhileServing([&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) {
            idle.push_back(std::make_unique<RawPeer>(server.Path()));
            n += idle.back()->connected;
        }
        return n;
    });
    ASSERT_EQ(connected, 10);
    const QString text = QStringLiteral("<root><quor><host>h</host></quor></root>");
    EXPECT_TRUE(WhileServing([&] { return HandOver::Offer(text); }));
    EXPECT_EQ(received, text);
    EXPECT_LE(server.PeerCount(), 4);
    // The first ones were closed by the server.
    const char first = WhileServing([&] { return idle.front()->Reply(); });
    EXPECT_EQ(first, 'E');
}

TEST_F(HandOverTest, AThousandIdlePeersDoNotKeepASecondStartFromHandingOver)
{
    CHandOverServer server(Decider());
    ASSERT_TRUE(server.Listen());
    std::vector<std::unique_ptr<RawPeer>> idle;
    const int connected = WhileServing([&] {
        int n = 0;
        for (int i = 0; i < 1100; ++i) {
            idle.push_back(std::make_unique<RawPeer>(server.Path()));
            n += idle.back()->connected;
        }
        return n;
    });
    EXPECT_EQ(connected, 1100);
    EXPECT_LE(server.PeerCount(), CHandOverServer::DefaultMaxPeers);
    const QString text = QStringLiteral("<root><quor><host>h</host></quor></root>");
    EXPECT_TRUE(WhileServing([&] { return HandOver::Offer(text); }));
    EXPECT_EQ(received, text);
}

struct FloodCase {
    const char* name;
    quint32 announced;
    qint64 sent;  // bytes after the header
    char reply;
    qint64 heldAtMost;
};
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class HandOverFlood : public HandOverTest, public ::testing::WithParamInterface<FloodCase> {};

// The server takes no more of a peer than its announced request: the rest of
// a flood stays in the kernel until the connection is closed.
TEST_P(HandOverFlood, APeerIsReadNoFurtherThanItsRequest)
{
    const FloodCase& c = GetParam();
    CHandOverServer server(Decider());
    ASSERT_TRUE(server.Listen());
    // Made before connecting: filling 64 MB takes seconds on a loaded machine,
    // and a peer that stops after its header for that long is one the server
    // rightly drops unanswered.
    const QByteArray flood(c.sent, 'a');
    const auto [reply, sent] = WhileServing([&] {
        RawPeer peer(server.Path());
        if (!peer.connected) return std::pair<char, qint64>('C', 0);
        peer.SendHeader(c.announced);
        const qint64 n = peer.Send(flood);
        return std::pair<char, qint64>(peer.Reply(), n);
    });
    EXPECT_EQ(reply, c.reply);
    EXPECT_LT(sent, c.sent);  // cut off before all of it went out
    EXPECT_LE(server.LargestHeld(), c.heldAtMost);
    EXPECT_EQ(calls, c.reply == '1' ? 1 : 0);
    if (calls) {
        EXPECT_EQ(received.size(), qsizetype(c.announced));
    }
}

constexpr qint64 kFlood = 64 * 1024 * 1024;
INSTANTIATE_TEST_SUITE_P(
    Table, HandOverFlood,
    ::testing::Values(FloodCase{"HugeAnnouncement", 0xFFFFFFFFu, kFlood, '0', CHandOverServer::ReadChunkBytes + 4},
                      FloodCase{"OneByteTooMany", quint32(HandOver::MaxTextBytes + 1), kFlood, '0',
                                CHandOverServer::ReadChunkBytes + 4},
                      FloodCase{"LargestTextThenMore", quint32(HandOver::MaxTextBytes), kFlood, '1',
                                HandOver::MaxTextBytes + 4 + CHandOverServer::ReadChunkBytes}),
    [](const ::testing::TestParamInfo<FloodCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- losing the socket

struct LossCase {
    const char* name;
    void (*lose)(CHandOverServer& server);
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class HandOverLoss : public HandOverTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(HandOverLoss, TheServerListensAgain)
{
    CHandOverServer server(Decider());
    // The watch waits while the loss is confirmed, so nothing can listen again in between.
    server.SetWatchInterval(std::chrono::hours(1));
    ASSERT_TRUE(server.Listen());
    GetParam().lose(server);
    EXPECT_FALSE(WhileServing([&] { return HandOver::Offer(QStringLiteral("<root></root>"), 200); }));
    server.SetWatchInterval(std::chrono::milliseconds(20));
    // A second start a little later finds this instance again.
    bool handedOver = false;
    QElapsedTimer t;
    t.start();
    while (!handedOver && t.elapsed() < 10000) {
        TestSupport::ServeEventsFor(10);
        handedOver = WhileServing([&] { return HandOver::Offer(QStringLiteral("<root></root>"), 200); });
    }
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(server.IsListening());
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, HandOverLoss,
                         ::testing::Values(
                             // What a failed accept (out of descriptors) does: the server closes and removes its file.
                             LossCase{"ServerError", [](CHandOverServer& s) { s.findChild<QLocalServer*>()->close(); }},
                             LossCase{"FileRemoved", [](CHandOverServer&) { QFile::remove(HandOver::SocketPath()); }},
                             LossCase{"FileReplacedByAStaleSocket",
                                      [](CHandOverServer&) {
                                          const QByteArray path = QFile::encodeName(HandOver::SocketPath());
                                          ::unlink(path.constData());
                                          const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                          sockaddr_un addr{};
                                          addr.sun_family = AF_UNIX;
                                          std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
                                          ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                                          ::close(fd);
                                      }}),
                         [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

TEST_F(HandOverTest, AnotherLiveInstanceThatTookThePlaceKeepsIt)
{
    CHandOverServer first([](const QString&) { return false; });
    first.SetWatchInterval(std::chrono::milliseconds(20));
    ASSERT_TRUE(first.Listen());
    QFile::remove(HandOver::SocketPath());
    CHandOverServer second(Decider());
    ASSERT_TRUE(second.Listen());
    // Some rounds of the first one's watch.
    TestSupport::ServeEventsFor(200);
    EXPECT_TRUE(WhileServing([&] { return HandOver::Offer(QStringLiteral("<root></root>")); }));
    EXPECT_EQ(calls, 1);
}
}  // namespace

namespace {
// Without XDG_RUNTIME_DIR the hand-over socket would live in a folder of the temporary folder,
// which anybody may have made first: only a folder of this account's own that no other account
// may enter is used; any other is refused (and said once, on stderr).
TEST(HandOverFolder, WithoutARuntimeFolderOnlyAPrivateFolderOfOurOwnHoldsTheSocket)
{
    struct Case {
        const char* name;
        uid_t owner;  // -1: ours
        mode_t mode;
        bool link;  // the name is a link to such a folder
        bool used;
    };
    // clang-format off
    const Case cases[] = {
        {"ours, 0700",                   uid_t(-1), 0700, false, true},
        {"ours, open to all",            uid_t(-1), 0755, false, false},
        {"ours, open to the group",      uid_t(-1), 0770, false, false},
        {"another account's, 0700",      65534,     0700, false, false},
        {"a link to a private folder",   uid_t(-1), 0700, true,  false},
    };
    // clang-format on
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != uid_t(-1) && ::geteuid() != 0) {
            std::printf("skipped \"%s\": giving a folder to another account needs root\n", c.name);
            continue;
        }
        const QString scratch = HostTest::PrivateDir();
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(scratch));
        // Where Qt looks without XDG_RUNTIME_DIR: "runtime-<user>" in the temporary folder.
        const passwd* me = ::getpwuid(::geteuid());
        const QString fallback =
            QDir::tempPath() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me ? me->pw_name : "");
        QString made = fallback;
        if (c.link) {
            made = scratch + QStringLiteral("/elsewhere");
            ASSERT_EQ(::symlink(QFile::encodeName(made).constData(), QFile::encodeName(fallback).constData()), 0);
        }
        ASSERT_EQ(::mkdir(QFile::encodeName(made).constData(), 0700), 0);
        ::chmod(QFile::encodeName(made).constData(), c.mode);
        if (c.owner != uid_t(-1)) {
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), c.owner, uid_t(-1)), 0);
        }

        const QString path = HandOver::SocketPath();
        CHandOverServer server([](const QString&) { return true; });
        if (c.used) {
            EXPECT_EQ(path, fallback + QStringLiteral("/QUOR.handover"));
            EXPECT_TRUE(server.Listen());
        } else {
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
            EXPECT_FALSE(server.Listen());
            EXPECT_FALSE(HandOver::Offer(QStringLiteral("<root/>"), 200, 200));
            struct stat st {};
            EXPECT_NE(::lstat(QFile::encodeName(made + QStringLiteral("/QUOR.handover")).constData(), &st), 0)
                << "nothing made in the refused folder";
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }
}
}  // namespace
