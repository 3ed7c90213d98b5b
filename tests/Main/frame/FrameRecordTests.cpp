// The connection window's own small rules, without a server: where a cell's
// picture comes from, and how downloads are dealt to the fetch queues (the
// folder rights of a user record: tests/Main/model).
#include "tests/support/TestSupport.h"
#include "Main/frame/ChildFrame.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/images/ModuleLock.h"
#include "testserver/FakeServer.h"
#include "testserver/TestCertificate.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>
#include <QBuffer>

namespace {

// PNG keeps pixels and alpha exactly, so tests can compare colours after a picture has been
// encoded, stored or served, and decoded again. The buffer writes straight into png through the
// pointer.
QByteArray PngOf(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

TEST(PictureAddress, FromTheCellText)
{
    struct Case {
        const char* text;
        // Supplies the server only for a text that starts with a single slash; a full address
        // ignores it.
        const char* connection;
        const char* host;  // "" for nothing fetched
        const char* path;
    };
    // clang-format off
    const Case cases[] = {
        {"http://h/p.png",              "server:8080",        "http://h",           "/p.png"},
        {"https://h:8443/p.png",        "server:8080",        "https://h:8443",     "/p.png"},
        {"/p.png",                      "https://c:8443",     "https://c:8443",     "/p.png"},   // stays https
        {"/p.png",                      "server:8080",        "http://server:8080", "/p.png"},   // a bare name is http
        {"http://word",                 "server:8080",        "",                   ""},         // a server, no picture
        {"ftp://h/x",                   "server:8080",        "",                   ""},
        {"javascript:x",                "server:8080",        "",                   ""},
        {"",                            "server:8080",        "",                   ""},
        {"p.png",                       "server:8080",        "",                   ""},         // relative: nothing
        {"//h/p.png",                   "server:8080",        "",                   ""},         // no scheme of its own
        {"http:///x.png",               "server:8080",        "",                   ""},         // no server
        {"/p.png",                      "",                   "",                   ""},         // no connection
        {"  http://h/p.png ",           "server:8080",        "http://h",           "/p.png"},   // blanks around it
        {"HTTP://H/a%20b.png?w=16#top", "server:8080",        "http://h",           "/a%20b.png?w=16"},
        {"http://user:secret@h/p.png",  "server:8080",        "http://h",           "/p.png"},   // no credentials sent on
        {"http://[::1]:81/p.png",       "server:8080",        "http://[::1]:81",    "/p.png"},
        {"http://h/a b.png",            "server:8080",        "http://h",           "/a%20b.png"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A failed expectation does not end the loop, so the trace has to say which row it belongs
        // to.
        SCOPED_TRACE(c.text);
        const PictureSource source =
            PictureDownloads::PictureAddress(QString::fromLatin1(c.text), QString::fromLatin1(c.connection));
        EXPECT_EQ(source.host, QString::fromLatin1(c.host));
        EXPECT_EQ(source.path, QString::fromLatin1(c.path));
        // The first character of an empty literal is its terminator, so this reads "the source is
        // empty exactly when the row expects no host".
        EXPECT_EQ(source.IsEmpty(), *c.host == 0);
        if (!source.IsEmpty()) {
            // The key is the full address. No separator is needed because the path brings its own
            // slash.
            EXPECT_EQ(source.Key(), QString::fromLatin1(c.host) + QString::fromLatin1(c.path));
        }
    }
}

TEST(PictureAddress, OnlyTheConnectionsOwnServerIsItsOwn)
{
    struct Case {
        const char* host;
        const char* connection;
        bool own;
    };
    // clang-format off
    const Case cases[] = {
        {"http://server:8080",   "server:8080",          true},
        {"https://c:8443",       "https://c:8443",       true},
        {"https://C:8443",       "https://c:8443",       true},    // names compare without case
        {"https://c",            "https://c:443",        true},    // the scheme's own port
        {"http://c:8443",        "https://c:8443",       false},   // another scheme
        {"https://c:9443",       "https://c:8443",       false},   // another port
        {"https://other:8443",   "https://c:8443",       false},
        {"https://c.evil:8443",  "https://c:8443",       false},
        {"",                     "https://c:8443",       false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The first operand must be a std::string: adding two char pointers would not compile.
        SCOPED_TRACE(std::string(c.host) + " / " + c.connection);
        EXPECT_EQ(PictureDownloads::IsOwnServer(QString::fromLatin1(c.host), QString::fromLatin1(c.connection)), c.own);
    }
}

// Adds nothing to MainOnBus; googletest takes the suite's name from the class, so these tests are
// listed under this one.
class FrameWithoutLogin : public MainOnBus {};

// Two windows live at once, so that equal handles would show. The session's handle is still 0 and
// no worker runs: workers start with the first miss, not with the window.
TEST_F(FrameWithoutLogin, ANewWindowHasItsHandleAHundredHistoryEntriesAndFiveQueues)
{
    CChildFrame a, b;
    EXPECT_NE(a.OwnHandle(), 0u);
    EXPECT_NE(a.OwnHandle(), b.OwnHandle());
    // The history has its full length from the start, filled with empty keys, so its size does not
    // tell how many entries were used.
    EXPECT_EQ(a.Clipboard().History().size(), 100u);
    for (const DocumentKey& k : a.Clipboard().History()) EXPECT_TRUE(k.IsEmpty());
    EXPECT_EQ(a.Session().Handle(), 0u);
    EXPECT_EQ(a.Pictures().WorkerCount(), 0);
    EXPECT_FALSE(a.Session().LoginFailed());
}

TEST_F(FrameWithoutLogin, MissesAreDealtToTheQueuesInTurn)
{
    CChildFrame frame;
    // The counter is reached without a window and outlives each one, so the test sets its start
    // value instead of relying on what earlier tests left there.
    int& counter = PictureDownloads::DealingCounter();
    counter = 3;
    {
        // The workers wait for the lock, so the queues show what was dealt.
        ModuleLockGuard hold(Main::MainModuleLock());
        // Six different addresses, since a repeated one that is still pending would not be queued
        // again. A null result means the picture is not on hand yet.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(frame.Pictures().RequestImage(QStringLiteral("http://h/p%1.png").arg(i), 0xFFFFFF), nullptr);
        // Indexed by queue number: queue 3 takes the first and the sixth request, the others one
        // each.
        const size_t expected[5] = {1, 1, 1, 2, 1};  // 3, 4, 0, 1, 2, 3
        for (int q = 0; q < 5; ++q) EXPECT_EQ(frame.Pictures().Queue(q).Pending(), expected[q]) << "queue " << q;
        // The counter is kept wrapped to the five queues: 3 + 6 = 9, and 9 mod 5 = 4, the queue
        // whose turn is next.
        EXPECT_EQ(counter, 4);
        EXPECT_EQ(frame.Pictures().WorkerCount(), 5) << "every free slot got a worker at the first miss";
    }
}

TEST_F(FrameWithoutLogin, APictureOnHandIsDrawnOnTheAskedBackground)
{
    CChildFrame frame;
    QImage picture(4, 4, QImage::Format_ARGB32);
    // Fully transparent, so the pixel read below shows the background and nothing of the picture.
    picture.fill(Qt::transparent);
    const QByteArray png = PngOf(picture);
    ASSERT_TRUE(frame.Pictures().DownloadedImages().Store(QStringLiteral("http://h/p.png"), png));
    const QImage* white = frame.Pictures().RequestImage(QStringLiteral("http://h/p.png"), 0xFFFFFF);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->pixelColor(0, 0), QColor(Qt::white));
    // The colour has red in its lowest byte, so 0x0000FF is red and not blue. The same stored
    // bytes are drawn a second time for the new background; the first pointer is not used after
    // this call.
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
    // The messages only point to these locals, so the receiver may read them but must not free
    // them. The empty delivery is answered with 1 just like the full one.
    for (QByteArray* bytes : {&empty, &png}) {
        request.reply = MakeCommand(u"AsyncLoadImage");
        request.reply.payload = bytes;
        // Two levels: the message copies the reply's command, but its payload is the request, and
        // the bytes hang on the reply inside that request.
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
        // Unequal sides, so a picture with width and height swapped would be noticed.
        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        server.WithStore([&](TestServer::ServerStore& s) {
            s.SetFile(QStringLiteral("/pictures/red.png"), {PngOf(red)});
            TestServer::ServerStore::PlainFile junk;
            junk.garbage = true;
            s.SetFile(QStringLiteral("/pictures/junk.png"), junk);
        });
        ASSERT_TRUE(server.Start());
        // A fatal failure inside the helper leaves only the helper; this wrapper ends SetUp too.
        ASSERT_NO_FATAL_FAILURE(LoadCommunicator(module, communicator));
    }
    // The order matters: the workers run code of the Communicator, so they must have finished
    // before its library is closed. The server stops last, when nobody can be fetching from it.
    void TearDown() override
    {
        DataStruct exit = MakeCommand(u"Exit");
        HostBus::BusSend(communicator, &exit, nullptr);
        EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
        MainOnBus::TearDown();
        // TearDown also runs after a failed SetUp, when the library may never have been loaded.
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
    // The grid asks again at every paint until the picture is there.
    TestSupport::WaitUntil([&] { return (image = frame->Pictures().RequestImage(url, 0xFFFFFF)) != nullptr; }, 10000);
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
    // Null again, but for another reason than before: the bytes are here and cannot be drawn. The
    // result alone does not tell the two cases apart, hence the wait on the store above.
    EXPECT_EQ(frame->Pictures().RequestImage(junk, 0xFFFFFF), nullptr);
    // Gives a wrongly repeated fetch time to reach the server before the requests are counted.
    QTest::qWait(700);
    EXPECT_EQ(Gets("/pictures/junk.png"), 1);
    frame.reset();
}

TEST_F(FramePictures, TheConnectionsCertificateGoesToItsOwnServerOnly)
{
    // Two https servers with one certificate: a client that trusted it for
    // the other server too would fetch from there.
    QTemporaryDir dir;
    const TestServer::TestCertificate cert = TestServer::MakeTestCertificate(dir.path());
    ASSERT_TRUE(cert.ok()) << cert.error.toStdString();
    TestServer::FakeServer::Options tls;
    tls.tls = true;
    tls.certFile = cert.certFile;
    tls.keyFile = cert.keyFile;
    TestServer::FakeServer own(tls), other(tls);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both serve the same picture, so only the trust in the certificate can make their results
    // differ.
    for (TestServer::FakeServer* s : {&own, &other}) {
        s->WithStore([&](TestServer::ServerStore& store) { store.SetFile(QStringLiteral("/p.png"), {PngOf(blue)}); });
        ASSERT_TRUE(s->Start());
    }

    auto frame = std::make_unique<CChildFrame>();
    OpenSessionParams params;
    params.host = own.Host();
    params.path = own.ScriptPath();
    params.trustedCertFile = cert.certFile;
    frame->Pictures().SetConnectionHost(own.Host());
    frame->Pictures().SetSessionParams(params);

    const QString ownPath = QStringLiteral("/p.png");  // the connection's https
    const QString ownWritten = own.Host() + QStringLiteral("/p.png");
    const QString elsewhere = other.Host() + QStringLiteral("/p.png");
    for (const QString& cell : {ownPath, elsewhere}) EXPECT_EQ(frame->Pictures().RequestImage(cell, 0xFFFFFF), nullptr);
    // Waits for the end of both fetches rather than for stored pictures: a failed download leaves
    // nothing in the store. OnItsWay is asked with the full address, also for the cell that held
    // only a path.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !frame->Pictures().OnItsWay(ownWritten) && !frame->Pictures().OnItsWay(elsewhere); }, 10000));
    const QImage* mine = frame->Pictures().RequestImage(ownPath, 0xFFFFFF);
    ASSERT_NE(mine, nullptr) << "the own server's https picture shows";
    EXPECT_EQ(mine->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_NE(frame->Pictures().RequestImage(ownWritten, 0xFFFFFF), nullptr) << "one address, one picture";
    // The path and the written-out address share one key, so the second spelling caused no second
    // request.
    EXPECT_EQ(own.RequestCount(), 1);
    EXPECT_FALSE(frame->Pictures().DownloadedImages().Contains(elsewhere));
    EXPECT_EQ(other.RequestCount(), 0) << "the other server was not trusted with the connection's certificate";
    frame.reset();
    own.Stop();
    other.Stop();
}

TEST_F(FramePictures, ThreePicturesInThreeQueuesAreFetchedAtOnce)
{
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const char* path : {"/held/a.png", "/held/b.png", "/held/c.png"}) {
            // Copies the record SetUp stored, which must therefore exist; only the stall differs,
            // which makes the server hold its answer.
            TestServer::ServerStore::PlainFile held = *s.File(QStringLiteral("/pictures/red.png"));
            held.stall = true;
            s.SetFile(QString::fromLatin1(path), held);
        }
    });
    auto frame = std::make_unique<CChildFrame>();
    // Starting at 0 deals the three to queues 0, 1 and 2. Two in one queue would be fetched one
    // after the other, and the server would never hold three at once.
    PictureDownloads::DealingCounter() = 0;
    for (const char* path : {"/held/a.png", "/held/b.png", "/held/c.png"})
        EXPECT_EQ(frame->Pictures().RequestImage(Url(path), 0xFFFFFF), nullptr);
    // An EXPECT and not an ASSERT: the release below must run even after a failure, or the held
    // downloads would keep their workers busy into TearDown.
    EXPECT_TRUE(server.WaitForStalled(3, 10000)) << "the server holds three downloads at once";
    server.ReleaseStalled();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const char* path : {"/held/a.png", "/held/b.png", "/held/c.png"})
                if (!frame->Pictures().DownloadedImages().Contains(Url(path))) return false;
            return true;
        },
        10000));
    frame.reset();
}

}  // namespace
