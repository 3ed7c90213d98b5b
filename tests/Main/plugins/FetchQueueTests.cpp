// File fetch queues: order, duplicates, what is fetched and how the result
// comes back, one download per queue while queues download in parallel.
#include "tests/Main/plugins/FetchTestSupport.h"
#include "tests/Main/plugins/PluginTestSupport.h"
#include <QElapsedTimer>

namespace {
using namespace std::chrono_literals;

class FetchQueueTest : public MainBusFixture {
protected:
    void SetUp() override
    {
        MainBusFixture::SetUp();
        communicator = std::make_unique<CommunicatorStandIn>();
        communicator->Register();
        requester = std::make_unique<RequesterStandIn>();
        requester->Register();
        OpenSessionParams params;
        params.host = QStringLiteral("http://conn.example");
        params.path = QStringLiteral("/cgi-bin/quor/quorserver");
        params.useProxy = 1;
        params.proxyHost = QStringLiteral("proxy.example:3128");
        params.proxyUser = QStringLiteral("proxy-user");
        params.port = 8080;
        queue.SetSessionParams(params);
    }
    void TearDown() override
    {
        communicator->OpenGate();
        MainBusFixture::TearDown();
    }
    BusHandle Requester() const { return requester->moduleHandle; }

    std::unique_ptr<CommunicatorStandIn> communicator;
    std::unique_ptr<RequesterStandIn> requester;
    FileFetchQueue queue;
};

TEST_F(FetchQueueTest, NewestRequestIsServedFirst)
{
    const QString host = QStringLiteral("http://img.example");
    for (const char* p : {"/a.png", "/b.png", "/c.png"}) {
        communicator->Serve(host + QLatin1String(p), QByteArray(p));
        queue.Add(Requester(), ImageReply(), host, QLatin1String(p));
    }
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_EQ(queue.ProcessOne(), 0);  // nothing left
    EXPECT_EQ(communicator->fetched, QStringList({host + "/c.png", host + "/b.png", host + "/a.png"}));
    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].path, QStringLiteral("/c.png"));
    EXPECT_EQ(results[0].bytes, QByteArray("/c.png"));
    EXPECT_EQ(results[2].path, QStringLiteral("/a.png"));
    EXPECT_EQ(communicator->opened, 3);
    EXPECT_EQ(communicator->closed, 3);
    EXPECT_FALSE(queue.Busy());
}

TEST_F(FetchQueueTest, OnlyTheSameRequesterHostAndPathIsADuplicate)
{
    RequesterStandIn other(u"OtherRequester");
    other.Register();
    const QString host = QStringLiteral("img.example");
    queue.Add(Requester(), ImageReply(), host, QStringLiteral("/a.png"));
    queue.Add(Requester(), ImageReply(5), host, QStringLiteral("/a.png"));  // dropped, even with another record
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Add(other.moduleHandle, ImageReply(), host, QStringLiteral("/a.png"));
    queue.Add(Requester(), ImageReply(), QStringLiteral("IMG.example"), QStringLiteral("/a.png"));
    queue.Add(Requester(), ImageReply(), host, QStringLiteral("/A.png"));
    EXPECT_EQ(queue.Pending(), 4u);

    while (queue.ProcessOne()) {}
    // Once served, the same request may be queued again.
    queue.Add(Requester(), ImageReply(), host, QStringLiteral("/a.png"));
    EXPECT_EQ(queue.Pending(), 1u);
    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.back().value, 0);  // the first record queued, not the dropped one
}

TEST_F(FetchQueueTest, SessionIsOpenedWithTheQueuesParametersAndClosed)
{
    communicator->Serve(QStringLiteral("http://img.example/p/x.png"), QByteArray("png"));
    queue.Add(Requester(), ImageReply(), QStringLiteral("img.example"), QStringLiteral("/p/x.png"));
    ASSERT_EQ(queue.ProcessOne(), 1);

    ASSERT_EQ(communicator->opened, 1);
    EXPECT_EQ(communicator->sizesSeen, QList<int>({int(sizeof(OpenSessionParams))}));
    EXPECT_EQ(communicator->feedbackFlags, QList<int>({0}));
    // A bare server name is fetched over http, never another guessed scheme.
    EXPECT_EQ(communicator->openRequests, QStringList({"http://img.example/p/x.png"}));
    EXPECT_EQ(communicator->closed, 1);
    EXPECT_EQ(communicator->closeValues, QList<int>({1}));
    EXPECT_TRUE(communicator->sessions.empty());

    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 1u);
    // The requester sees the host and path as it asked for them.
    EXPECT_EQ(results[0].host, QStringLiteral("img.example"));
    EXPECT_EQ(results[0].bytes, QByteArray("png"));
}

TEST_F(FetchQueueTest, RequestsCarryTheConnectionsProxySettings)
{
    OpenSessionParams seen;
    communicator->Serve(QStringLiteral("https://img.example/x.png"), QByteArray("png"));
    queue.Add(Requester(), ImageReply(), QStringLiteral("https://img.example"), QStringLiteral("/x.png"));
    // The stand-in keeps the parameters of open sessions only: look while it is open.
    communicator->CloseGate();
    std::thread worker([&] { queue.ProcessOne(); });
    ASSERT_TRUE(communicator->WaitInFlight(1));
    {
        std::lock_guard lock(communicator->mutex);
        ASSERT_EQ(communicator->sessions.size(), 1u);
        seen = communicator->sessions.begin()->second;
    }
    communicator->OpenGate();
    worker.join();
    EXPECT_EQ(seen.host, QStringLiteral("https://img.example"));
    EXPECT_EQ(seen.path, QStringLiteral("/x.png"));
    EXPECT_EQ(seen.useProxy, 1);
    EXPECT_EQ(seen.proxyHost, QStringLiteral("proxy.example:3128"));
    EXPECT_EQ(seen.proxyUser, QStringLiteral("proxy-user"));
    EXPECT_EQ(seen.port, 8080);
}

struct Unfetchable {
    const char* label;
    QString host;
    QString path;
};
void PrintTo(const Unfetchable& c, std::ostream* os) { *os << c.label; }

class FetchRefused : public FetchQueueTest, public ::testing::WithParamInterface<Unfetchable> {};

TEST_P(FetchRefused, RecordComesBackEmptyWithoutASession)
{
    const Unfetchable& c = GetParam();
    queue.Add(Requester(), ImageReply(3), c.host, c.path);
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_TRUE(communicator->openRequests.isEmpty());
    EXPECT_EQ(communicator->opened, 0);
    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].command, QStringLiteral("AsyncLoadImage"));
    EXPECT_EQ(results[0].value, 3);
    EXPECT_EQ(results[0].host, c.host);
    EXPECT_EQ(results[0].path, c.path);
    EXPECT_TRUE(results[0].bytesGiven);
    EXPECT_TRUE(results[0].bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, FetchRefused,
                         ::testing::Values(Unfetchable{"empty_path", "img.example", ""},
                                           Unfetchable{"relative_path", "img.example", "images/x.png"},
                                           Unfetchable{"empty_host", "", "/x.png"},
                                           Unfetchable{"file_scheme", "file://", "/etc/passwd"},
                                           Unfetchable{"ftp_scheme", "ftp://files.example", "/x.png"},
                                           Unfetchable{"scheme_without_server", "http://", "/x.png"},
                                           Unfetchable{"line_break_in_path", "img.example", "/x.png\r\nX-Injected: 1"},
                                           Unfetchable{"control_in_host", "img.example\t", "/x.png"}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(FetchQueueTest, RefusedSessionGivesTheRecordBackWithoutClosing)
{
    communicator->RefuseSessions(true);
    communicator->Serve(QStringLiteral("http://img.example/x.png"), QByteArray("png"));
    queue.Add(Requester(), ImageReply(), QStringLiteral("img.example"), QStringLiteral("/x.png"));
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_EQ(communicator->openRequests.size(), 1);
    EXPECT_TRUE(communicator->fetched.isEmpty());
    EXPECT_TRUE(communicator->closeValues.isEmpty());
    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].bytes.isEmpty());
}

TEST_F(FetchQueueTest, NoCommunicatorGivesTheRecordBack)
{
    HostBus::BusClearTables();
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    requester->Register();
    queue.Add(requester->moduleHandle, ImageReply(), QStringLiteral("img.example"), QStringLiteral("/x.png"));
    EXPECT_EQ(queue.ProcessOne(), 1);
    ASSERT_EQ(requester->Results().size(), 1u);
    EXPECT_TRUE(requester->Results()[0].bytes.isEmpty());
}

TEST_F(FetchQueueTest, ServerAnswersReachTheRequesterAsTheyCame)
{
    struct Row {
        const char* path;
        QByteArray bytes;
        int status;
        QByteArray expected;
    };
    const QByteArray garbage("\x00\xff\x13garbage\x89PNG", 15);
    // clang-format off
    const Row rows[] = {
        {"/missing.png", QByteArray("Not Found"), 404, QByteArray()},
        {"/empty.png", QByteArray(), 200, QByteArray()},
        {"/garbage.png", garbage, 200, garbage},
        {"/unknown.png", QByteArray(), -1, QByteArray()},  // not served at all
    };
    // clang-format on
    const QString host = QStringLiteral("http://img.example");
    for (const Row& r : rows) {
        if (r.status >= 0) communicator->Serve(host + QLatin1String(r.path), r.bytes, r.status);
        queue.Add(Requester(), ImageReply(), host, QLatin1String(r.path));
        ASSERT_EQ(queue.ProcessOne(), 1);
        const auto results = requester->Results();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().path, QLatin1String(r.path));
        EXPECT_EQ(results.back().bytes, r.expected) << r.path;
    }
    EXPECT_EQ(communicator->opened, communicator->closed);
}

TEST_F(FetchQueueTest, ResultHandlerAndDownloadRunWithoutTheModuleLock)
{
    communicator->Serve(QStringLiteral("http://img.example/x.png"), QByteArray("png"));
    // The handler may queue the next picture on the same queue.
    requester->onResult = [this](const RequesterStandIn::Result&) {
        queue.Add(Requester(), ImageReply(), QStringLiteral("img.example"), QStringLiteral("/next.png"));
    };
    queue.Add(Requester(), ImageReply(42), QStringLiteral("img.example"), QStringLiteral("/x.png"));
    std::thread worker([&] { queue.ProcessOne(); });
    worker.join();
    const auto results = requester->Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value, 42);
    EXPECT_FALSE(results[0].lockHeld);
    EXPECT_TRUE(results[0].othersCouldLock);
    EXPECT_FALSE(communicator->lockHeldDuringFetch);
    EXPECT_EQ(queue.Pending(), 1u);
}

TEST_F(FetchQueueTest, BusyQueueReturnsAtOnceWithoutTouchingTheList)
{
    const QString host = QStringLiteral("http://img.example");
    queue.Add(Requester(), ImageReply(), host, QStringLiteral("/a.png"));
    queue.Add(Requester(), ImageReply(), host, QStringLiteral("/b.png"));
    communicator->CloseGate();
    std::thread worker([&] { EXPECT_EQ(queue.ProcessOne(), 1); });
    ASSERT_TRUE(communicator->WaitInFlight(1));
    EXPECT_TRUE(queue.Busy());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(queue.ProcessOne(), 0);
    EXPECT_LT(t.elapsed(), 50);
    EXPECT_EQ(queue.Pending(), 1u);
    communicator->OpenGate();
    worker.join();
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(queue.ProcessOne(), 1);
    EXPECT_EQ(communicator->fetched, QStringList({host + "/b.png", host + "/a.png"}));
}

// Five queues served by five workers while the server takes its time: each
// queue has one download in flight, the queues download in parallel, and
// queueing from the GUI thread does not wait for any download.
TEST_F(FetchQueueTest, OneDownloadPerQueueWhileQueuesRunInParallel)
{
    constexpr int kQueues = 5;
    constexpr auto kServerDelay = 300ms;
    communicator->SetDelay(kServerDelay);
    std::vector<std::unique_ptr<FileFetchQueue>> queues;
    std::vector<FileFetchQueue*> served;
    for (int q = 0; q < kQueues; ++q) {
        queues.push_back(std::make_unique<FileFetchQueue>());
        served.push_back(queues.back().get());
        const QString host = QStringLiteral("http://q%1.example").arg(q);
        for (const char* p : {"/1.png", "/2.png"}) {
            communicator->Serve(host + QLatin1String(p), QByteArray(p));
            queues.back()->Add(Requester(), ImageReply(), host, QLatin1String(p));
        }
    }
    QElapsedTimer total;
    total.start();
    FetchWorkers workers(served, kQueues, 5ms);
    ASSERT_TRUE(communicator->WaitInFlight(kQueues));

    // Downloads are running in every queue; queueing answers at once.
    for (int q = 0; q < kQueues; ++q) {
        QElapsedTimer t;
        t.start();
        queues[size_t(q)]->Add(Requester(), ImageReply(), QStringLiteral("http://q%1.example").arg(q),
                               QStringLiteral("/late.png"));
        EXPECT_LT(t.elapsed(), 50) << "queue " << q;
    }
    for (int i = 0; i < 400 && int(requester->Results().size()) < 3 * kQueues; ++i) std::this_thread::sleep_for(10ms);
    workers.Stop();
    EXPECT_EQ(int(requester->Results().size()), 3 * kQueues);
    EXPECT_EQ(communicator->peakInFlight, kQueues);
    for (const auto& [host, peak] : communicator->peakPerHost) EXPECT_EQ(peak, 1) << qPrintable(host);
    // Three rounds of one delay each, not fifteen.
    EXPECT_LT(total.elapsed(), 3 * 300 + 1500);
}

}  // namespace
