// The running instance's end of the link hand-over and the second instance's offer.
#include "HandOver.h"
#include "HostFixture.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <atomic>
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
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    return result;
}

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
    struct stat st{};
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
}  // namespace
