// The file fetch queues end to end: the built Communicator module loaded over
// the host bus, fetching plain files from the fake server, and the requester
// storing what comes back in an ImageCache the way a connection window does.
#include "tests/support/TestSupport.h"
#include "tests/Main/plugins/FetchTestSupport.h"
#include "testserver/FakeServer.h"
#include "Main/images/ImageCache.h"
#include "tests/Main/MainTestSupport.h"
#include "tests/Main/plugins/PluginTestSupport.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <dlfcn.h>

namespace {
using namespace std::chrono_literals;

QByteArray PngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Picture {
    const char* path;
    QSize size;
    QColor colour;
};
// clang-format off
const Picture kPictures[] = {
    {"/pictures/a.png", QSize(16, 16), QColor(Qt::red)},
    {"/pictures/b.png", QSize(24, 12), QColor(Qt::green)},
    {"/pictures/c.png", QSize(8, 32), QColor(Qt::blue)},
};
// clang-format on
const char* const kGarbage = "/pictures/garbage.png";
const char* const kMissing = "/pictures/missing.png";

class FetchFromServerTest : public MainBusFixture {
protected:
    void SetUp() override
    {
        MainBusFixture::SetUp();
        server.WithStore([](TestServer::ServerStore& store) {
            for (const Picture& p : kPictures) store.SetFile(QLatin1String(p.path), {PngBytes(p.size, p.colour)});
            TestServer::ServerStore::PlainFile junk;
            junk.garbage = true;
            store.SetFile(QLatin1String(kGarbage), junk);
        });
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();

        module = LoadBuiltModule(QStringLiteral("communicator.so"));
        ASSERT_NE(module, nullptr);
        communicator = HostBus::BusFind(u"Communicator");
        ASSERT_NE(communicator, 0u);

        requester.Register();
        // What the window's "AsyncLoadImage" does: store the bytes under the
        // fetch's URL (on the worker's thread).
        requester.onResult = [this](const RequesterStandIn::Result& r) {
            if (!r.bytes.isEmpty()) cache.Store(Url(r.host, r.path), r.bytes);
        };
        OpenSessionParams params;
        params.host = server.Host();
        params.path = server.ScriptPath();
        for (FileFetchQueue& q : queues) q.SetSessionParams(params);
    }
    void TearDown() override
    {
        if (communicator) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(communicator, &exit, nullptr);
        }
        MainBusFixture::TearDown();
        if (module) {
            EXPECT_EQ(dlclose(module), 0);
        }
        server.Stop();
    }

    static QString Url(const QString& host, const QString& path) { return FileFetchQueue::SessionHost(host) + path; }
    // Serves the queues on worker threads until n results came back; the GUI
    // thread keeps running what the transfers hand to it meanwhile.
    bool ServeUntil(size_t n, std::vector<FileFetchQueue*> which)
    {
        FetchWorkers workers(std::move(which), 1, 1ms);
        TestSupport::WaitUntil([&] { return requester.Results().size() >= n; }, 10000);
        workers.Stop();
        return requester.Results().size() == n;
    }
    QStringList FileRequestsSeen() const
    {
        QStringList paths;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.method == "GET") paths << QString::fromUtf8(r.path);
        return paths;
    }

    TestServer::FakeServer server;
    void* module = nullptr;
    BusHandle communicator = 0;
    RequesterStandIn requester;
    ImageCache cache;
    FileFetchQueue queues[5];
};

TEST_F(FetchFromServerTest, PicturesArriveNewestFirstAndDecoded)
{
    for (const Picture& p : kPictures)
        queues[0].Add(requester.moduleHandle, ImageReply(), server.Host(), QLatin1String(p.path));
    const std::uint32_t handles = HostBus::BusCounter();
    ASSERT_TRUE(ServeUntil(3, {&queues[0]}));
    EXPECT_NE(HostBus::BusCounter(), handles);  // sessions were opened

    EXPECT_EQ(FileRequestsSeen().join(u' ').toStdString(), "/pictures/c.png /pictures/b.png /pictures/a.png");
    const auto results = requester.Results();
    for (const auto& r : results) {
        EXPECT_EQ(r.command, QStringLiteral("AsyncLoadImage"));
        EXPECT_FALSE(r.lockHeld);
    }
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.path);
        const QString key = Url(server.Host(), QLatin1String(p.path));
        ASSERT_TRUE(cache.Contains(key));
        const QImage* image = cache.GetImage(key, RGB(255, 255, 255), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), p.size);
        EXPECT_EQ(image->pixelColor(p.size.width() - 1, p.size.height() - 1), p.colour);
    }
    EXPECT_EQ(cache.Size(), 3u);
}

TEST_F(FetchFromServerTest, GarbageAndMissingFilesComeBackWithoutPicture)
{
    // In two queues served side by side, as the window's workers do.
    queues[1].Add(requester.moduleHandle, ImageReply(1), server.Host(), QLatin1String(kGarbage));
    queues[2].Add(requester.moduleHandle, ImageReply(2), server.Host(), QLatin1String(kMissing));
    ASSERT_TRUE(ServeUntil(2, {&queues[1], &queues[2]}));

    QStringList seen = FileRequestsSeen();
    seen.sort();
    EXPECT_EQ(seen.join(u' ').toStdString(), std::string(kGarbage) + " " + kMissing);
    for (const auto& r : requester.Results()) {
        SCOPED_TRACE(r.path.toStdString());
        ASSERT_TRUE(r.bytesGiven);
        if (r.path == QLatin1String(kMissing)) {
            EXPECT_EQ(r.value, 2);  // the requester's own record
            EXPECT_TRUE(r.bytes.isEmpty());
            EXPECT_FALSE(cache.Contains(Url(server.Host(), r.path)));
        } else {
            EXPECT_EQ(r.value, 1);
            EXPECT_EQ(r.bytes.size(), 512);
            // Stored without a picture, so it is not fetched again.
            EXPECT_TRUE(cache.Contains(Url(server.Host(), r.path)));
            EXPECT_EQ(cache.GetImage(Url(server.Host(), r.path), RGB(255, 255, 255), 0), nullptr);
        }
    }
}

TEST_F(FetchFromServerTest, EmptyOrRelativePathOpensNoSession)
{
    const QString paths[] = {QString(), QStringLiteral("pictures/a.png"), QStringLiteral("../a.png")};
    for (const QString& p : paths) queues[3].Add(requester.moduleHandle, ImageReply(), server.Host(), p);
    const std::uint32_t handles = HostBus::BusCounter();
    ASSERT_TRUE(ServeUntil(3, {&queues[3]}));

    EXPECT_EQ(HostBus::BusCounter(), handles);  // no session handle was handed out
    EXPECT_EQ(server.RequestCount(), 0);
    for (const auto& r : requester.Results()) {
        EXPECT_TRUE(r.bytesGiven);
        EXPECT_TRUE(r.bytes.isEmpty());
    }
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
