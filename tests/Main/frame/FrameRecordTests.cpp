// The connection window's own small rules, without a server: the folder
// rights of a user record, where a cell's picture comes from, and how
// downloads are dealt to the fetch queues.
#include "Main/frame/ChildFrame.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/images/ModuleLock.h"
#include "testserver/FakeServer.h"
#include <QElapsedTimer>
#include <QTest>
#include <dlfcn.h>
#include <QBuffer>

namespace {

QByteArray PngOf(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

DocumentKey Folder(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

TEST(FolderAcl, PairsOfFolderAndRights)
{
    struct Case {
        const char* acl;
        std::vector<std::pair<int, int>> rights;
    };
    // clang-format off
    const Case cases[] = {
        {"12:3,15:7", {{12, 3}, {15, 7}}},
        {"12:3,15:7,", {{12, 3}, {15, 7}}},   // a trailing comma changes nothing
        {"12,15:7", {{15, 7}}},               // a piece without a colon is skipped
        {" 12 :3", {{12, 3}}},                // blanks in the id are ignored
        {"5:1,5:6", {{5, 6}}},                // a later pair replaces an earlier one
        {"", {}},
        {",,,", {}},
        {"7:x", {{7, 0}}},                    // rights that are no number are 0
        {"9:12abc", {{9, 12}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FolderRights rights = Main::ParseFolderAcl(QString::fromLatin1(c.acl));
        ASSERT_EQ(rights.size(), c.rights.size()) << c.acl;
        for (const auto& [id, value] : c.rights) {
            const auto it = rights.find(Folder(id));
            ASSERT_NE(it, rights.end()) << c.acl << " folder " << id;
            EXPECT_EQ(it->second, value) << c.acl;
            EXPECT_EQ(it->first.source, -1);
            EXPECT_EQ(it->first.source2, -1);
        }
    }
}

TEST(PictureAddress, FromTheCellText)
{
    struct Case {
        const char* text;
        const char* host;
        const char* path;
    };
    // clang-format off
    const Case cases[] = {
        {"http://pictures.example/a/b.png", "pictures.example", "/a/b.png"},
        {"/files/a.png", "server:8080", "/files/a.png"},   // the connection's own host
        {"http://word", "server:8080", "word"},            // no slash: the host stays
        {"http:///x.png", "server:8080", "/x.png"},        // a slash at 0 is no host
    };
    // clang-format on
    for (const Case& c : cases) {
        QString host, path;
        PictureDownloads::PictureAddress(QString::fromLatin1(c.text), QStringLiteral("server:8080"), host, path);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(path, QString::fromLatin1(c.path)) << c.text;
    }
}

class FrameWithoutLogin : public MainOnBus {};

TEST_F(FrameWithoutLogin, ANewWindowHasItsHandleAHundredHistoryEntriesAndFiveQueues)
{
    CChildFrame a, b;
    EXPECT_NE(a.OwnHandle(), 0u);
    EXPECT_NE(a.OwnHandle(), b.OwnHandle());
    EXPECT_EQ(a.Clipboard().History().size(), 100u);
    for (const DocumentKey& k : a.Clipboard().History()) EXPECT_TRUE(k.IsEmpty());
    EXPECT_EQ(a.Session().Handle(), 0u);
    EXPECT_EQ(a.Pictures().WorkerCount(), 0);
    EXPECT_FALSE(a.Session().LoginFailed());
}

TEST_F(FrameWithoutLogin, MissesAreDealtToTheQueuesInTurn)
{
    CChildFrame frame;
    int& counter = PictureDownloads::DealingCounter();
    counter = 3;
    {
        // The workers wait for the lock, so the queues show what was dealt.
        ModuleLockGuard hold(Main::MainModuleLock());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(frame.Pictures().RequestImage(QStringLiteral("http://h/p%1.png").arg(i), 0xFFFFFF), nullptr);
        const size_t expected[5] = {1, 1, 1, 2, 1};  // 3, 4, 0, 1, 2, 3
        for (int q = 0; q < 5; ++q) EXPECT_EQ(frame.Pictures().Queue(q).Pending(), expected[q]) << "queue " << q;
        EXPECT_EQ(counter, 4);
        EXPECT_EQ(frame.Pictures().WorkerCount(), 5) << "every free slot got a worker at the first miss";
    }
}

TEST_F(FrameWithoutLogin, APictureOnHandIsDrawnOnTheAskedBackground)
{
    CChildFrame frame;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QByteArray png = PngOf(picture);
    ASSERT_TRUE(frame.Pictures().DownloadedImages().Store(QStringLiteral("http://h/p.png"), png));
    const QImage* white = frame.Pictures().RequestImage(QStringLiteral("http://h/p.png"), 0xFFFFFF);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->pixelColor(0, 0), QColor(Qt::white));
    const QImage* red = frame.Pictures().RequestImage(QStringLiteral("http://h/p.png"), 0x0000FF);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(frame.Pictures().WorkerCount(), 0) << "nothing was fetched";
}

TEST_F(FrameWithoutLogin, AFinishedDownloadIsStoredUnderItsAddress)
{
    CChildFrame frame;
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png = PngOf(picture);

    FetchRequest request;
    request.session.host = QStringLiteral("h");
    request.session.path = QStringLiteral("/p.png");
    QByteArray empty;
    for (QByteArray* bytes : {&empty, &png}) {
        request.reply = MakeCommand(u"AsyncLoadImage");
        request.reply.payload = bytes;
        DataStruct in = request.reply;
        in.payload = &request;
        EXPECT_EQ(HostBus::BusSend(frame.OwnHandle(), &in, nullptr), 1);
    }
    EXPECT_TRUE(frame.Pictures().DownloadedImages().Contains(QStringLiteral("http://h/p.png")));
    EXPECT_EQ(frame.Pictures().DownloadedImages().Size(), 1u) << "empty bytes changed nothing";
}

}  // namespace

namespace {

// Pictures of grid cells fetched by a window's workers from the fake server
// through the built Communicator, while the GUI thread keeps asking.
class FramePictures : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        server.WithStore([&](TestServer::ServerStore& s) {
            s.SetFile(QStringLiteral("/pictures/red.png"), {PngOf(red)});
            TestServer::ServerStore::PlainFile junk;
            junk.garbage = true;
            s.SetFile(QStringLiteral("/pictures/junk.png"), junk);
        });
        ASSERT_TRUE(server.Start());
        ASSERT_NO_FATAL_FAILURE(LoadCommunicator(module, communicator));
    }
    void TearDown() override
    {
        DataStruct exit = MakeCommand(u"Exit");
        HostBus::BusSend(communicator, &exit, nullptr);
        EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
        MainOnBus::TearDown();
        if (module) dlclose(module);
        server.Stop();
    }
    QString Url(const char* path) const { return server.Host() + QString::fromLatin1(path); }
    int Gets(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : server.Log()) n += r.path == path;
        return n;
    }

    TestServer::FakeServer server;
    void* module = nullptr;
    BusHandle communicator = 0;
};

TEST_F(FramePictures, AMissIsFetchedOnceInTheBackgroundAndThenDrawn)
{
    auto frame = std::make_unique<CChildFrame>();
    const QString url = Url("/pictures/red.png");
    const QImage* image = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The grid asks again at every paint until the picture is there.
    while (!(image = frame->Pictures().RequestImage(url, 0xFFFFFF)) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(6, 4));
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(Gets("/pictures/red.png"), 1) << "pending requests for one picture are not repeated";
    EXPECT_TRUE(frame->Pictures().DownloadedImages().Contains(url));

    // Bytes that are no picture are kept as such: the cell stays empty and
    // nothing is fetched again.
    const QString junk = Url("/pictures/junk.png");
    EXPECT_EQ(frame->Pictures().RequestImage(junk, 0xFFFFFF), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Pictures().DownloadedImages().Contains(junk); }, 10000));
    EXPECT_EQ(frame->Pictures().RequestImage(junk, 0xFFFFFF), nullptr);
    QTest::qWait(700);
    EXPECT_EQ(Gets("/pictures/junk.png"), 1);
    frame.reset();
}

}  // namespace
