// A logged-in window over the fake server's Gallery folder (a template with a
// picture column, documents whose field holds picture addresses): the
// pictures fetched by the workers and drawn, the server's pushed messages and
// the refresh commands, with the built Communicator, Tree and Grid modules.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/support/ShotReport.h"
#include "Main/lists/GridBar.h"
#include "Main/model/server/FrameCaches.h"
#include "testserver/ServerActions.h"
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <thread>

using namespace FrameTest;

namespace {

constexpr int kGallery = 9;
constexpr int kNews = 2;

DocumentKey Folder(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

class GalleryWindow : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.WithStore([&](TestServer::ServerStore& s) {
            s.FillPlaceholder(QStringLiteral("http"), server.Host());
            // No second server runs here: an https picture nobody answers.
            s.FillPlaceholder(QStringLiteral("https"), QStringLiteral("https://127.0.0.1:1"));
            // The slow picture waits for the test, not for a clock.
            TestServer::ServerStore::PlainFile slow = *s.File(QStringLiteral("/pictures/slow.png"));
            slow.delayMs = 0;
            slow.stall = true;
            s.SetFile(QStringLiteral("/pictures/slow.png"), slow);
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    void Login()
    {
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 600);
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }
    // "SelectItem" as the tree object reports it; true once the list is loaded.
    bool Show(int folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = Folder(folder);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        return WaitFor([&] { return !frame->Tree().ListTimerPending(); }) && Loaded();
    }
    CGridContainer* List() const { return dynamic_cast<CGridContainer*>(frame->Panes().CurrentList()); }
    bool Loaded()
    {
        return WaitFor([&] {
            CGridContainer* list = List();
            return list && !list->Loading() && !list->HasPendingRequest() && list->RunningWorkers() == 0;
        });
    }
    int Requests(const QString& action, int folder = 0) const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log())
            n += r.Action() == action && (folder == 0 || r.Value(QStringLiteral("id")).toInt() == folder);
        return n;
    }
    int Gets(const QByteArray& path) const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.path == path;
        return n;
    }
    QString Own(const char* path) const { return server.Host() + QString::fromLatin1(path); }
    int Push(const QString& message)
    {
        DataStruct pushed = MakeCommand(u"CommunicatorMessage");
        QString text = message;
        pushed.payload = &text;
        return HostBus::BusSend(frame->OwnHandle(), &pushed, nullptr);
    }
    // A list that answers only after ms.
    void SlowLists(int ms)
    {
        std::map<QString, TestServer::FakeServer::ActionHandler> actions;
        TestServer::AddContentActions(actions);
        auto real = actions[QStringLiteral("readGridXml")];
        server.SetAction(QStringLiteral("readGridXml"),
                         [real, ms](const TestServer::LoggedRequest& r, TestServer::ServerStore& s) {
                             TestServer::ReplyPlan p = real(r, s);
                             p.delayMs = ms;
                             return p;
                         });
    }

    std::unique_ptr<CChildFrame> frame;
};

TEST_F(GalleryWindow, ThePictureColumnFillsAfterTheDownloads)
{
    Login();
    ASSERT_TRUE(Show(kGallery));
    ASSERT_EQ(List()->LastRows().size(), 6u);
    // The grid asks at its paints; the pictures come while the slow one waits.
    PictureDownloads& pictures = frame->Pictures();
    const QString red = Own("/pictures/red.png"), green = Own("/pictures/green.png"), slow = Own("/pictures/slow.png");
    ASSERT_TRUE(WaitFor([&] { return pictures.DownloadedImages().Contains(red); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return pictures.DownloadedImages().Contains(green); }, 10000));
    ASSERT_TRUE(server.WaitForStalled(1, 10000));
    EXPECT_TRUE(pictures.OnItsWay(slow));
    EXPECT_EQ(Gets("/pictures/red.png"), 1) << "two rows, one picture, one download";
    EXPECT_FALSE(pictures.OnItsWay(QStringLiteral("ftp://example/x.png")));

    // One picture on two backgrounds: two renderings of the one download.
    GridCell cell;
    cell.text = QStringLiteral("/pictures/red.png");
    QColor corners[2];
    const COLORREF backgrounds[2] = {0xFFFFFF, 0x00FF00};
    for (int i = 0; i < 2; ++i) {
        DataStruct ask = MakeCommand(u"GetCellImage");
        ask.payload = &cell;
        ask.value = int(backgrounds[i]);
        DataStruct reply = MakeCommand(u"x");
        EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &ask, &reply), 1);
        ASSERT_NE(reply.payload, nullptr);
        const auto* image = static_cast<const QImage*>(reply.payload);
        corners[i] = image->pixelColor(0, 0);  // outside the disc: the background
        EXPECT_EQ(image->pixelColor(8, 8), QColor(200, 40, 40));
    }
    EXPECT_EQ(corners[0], QColor(Qt::white));
    EXPECT_EQ(corners[1], QColor(Qt::green));
    EXPECT_EQ(Gets("/pictures/red.png"), 1);

    // The slow picture is drawn once it comes.
    server.ReleaseStalled();
    ASSERT_TRUE(WaitFor([&] { return pictures.DownloadedImages().Contains(slow); }, 10000));
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

TEST_F(GalleryWindow, ADownloadRepaintsTheListNotTheWholeWindow)
{
    Login();
    ASSERT_TRUE(Show(kGallery));
    QWidget* gridView = List()->findChild<QAbstractScrollArea*>()->viewport();
    QWidget* treeView = frame->Tree().View()->findChild<QTreeWidget*>()->viewport();
    QTest::qWait(200);
    PaintCounter listPaints(gridView), treePaints(treeView);
    // A download coming back on a worker's thread, as the queues send it.
    std::thread worker([&] {
        QByteArray bytes;
        server.WithStore(
            [&](TestServer::ServerStore& s) { bytes = s.File(QStringLiteral("/pictures/red.png"))->bytes; });
        FetchRequest request;
        request.session.host = server.Host();
        request.session.path = QStringLiteral("/pictures/other.png");
        request.reply = MakeCommand(u"AsyncLoadImage");
        request.reply.payload = &bytes;
        DataStruct in = request.reply;
        in.payload = &request;
        HostBus::BusSend(frame->OwnHandle(), &in, nullptr);
    });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return listPaints.paints > 0; }));
    QTest::qWait(100);
    EXPECT_EQ(treePaints.paints, 0) << "the tree shows no downloaded picture";
}

TEST_F(GalleryWindow, ThreeQueuesFetchTogetherOneQueueInTurn)
{
    Login();
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const char* name : {"/q/a.png", "/q/b.png", "/q/c.png", "/q/d.png", "/q/e.png"}) {
            TestServer::ServerStore::PlainFile f = *s.File(QStringLiteral("/pictures/red.png"));
            f.stall = true;
            s.SetFile(QString::fromLatin1(name), f);
        }
    });
    PictureDownloads& pictures = frame->Pictures();
    int& counter = PictureDownloads::DealingCounter();
    counter = 0;
    for (const char* cell : {"/q/a.png", "/q/b.png", "/q/c.png"})
        EXPECT_EQ(pictures.RequestImage(QString::fromLatin1(cell), 0xFFFFFF), nullptr);
    EXPECT_TRUE(server.WaitForStalled(3, 10000)) << "three queues, three downloads at once";
    server.ReleaseStalled();
    ASSERT_TRUE(WaitFor([&] { return !pictures.OnItsWay(Own("/q/c.png")) && server.StalledCount() == 0; }, 10000));

    // Two in one queue: the second waits for the first.
    for (const char* cell : {"/q/d.png", "/q/e.png"}) {
        counter = 0;
        pictures.RequestImage(QString::fromLatin1(cell), 0xFFFFFF);
    }
    ASSERT_TRUE(server.WaitForStalled(1, 10000));
    QTest::qWait(1200);  // more than two passes of the other workers
    EXPECT_EQ(server.StalledCount(), 1);
    EXPECT_EQ(Gets("/q/d.png") + Gets("/q/e.png"), 1);
    server.ReleaseStalled();
    ASSERT_TRUE(WaitFor([&] { return Gets("/q/d.png") + Gets("/q/e.png") == 2; }, 10000));
    server.ReleaseStalled();
    ASSERT_TRUE(WaitFor([&] { return !pictures.OnItsWay(Own("/q/d.png")) && !pictures.OnItsWay(Own("/q/e.png")); }));
}

TEST_F(GalleryWindow, ARefreshPushedForTheShownFolderReloadsItOnceForAnotherOnlyForgetsIt)
{
    Login();
    ASSERT_TRUE(Show(kNews));
    const KeyedElement newsRequest = List()->LastDataRequest();
    GridResponseCache& cache = Main::FolderDataCache(frame->Session().Handle());
    ASSERT_TRUE(cache.Contains(newsRequest));
    ASSERT_TRUE(Show(kGallery));

    const int before = Requests(QStringLiteral("readGridXml"));
    const int galleryBefore = Requests(QStringLiteral("readGridXml"), kGallery);
    EXPECT_EQ(Push(QStringLiteral("<message><type>refreshGrid</type><id>1</id><text>9</text></message>")), 1);
    ASSERT_TRUE(WaitFor([&] { return Requests(QStringLiteral("readGridXml")) > before; }));
    ASSERT_TRUE(Loaded());
    QTest::qWait(100);
    EXPECT_EQ(Requests(QStringLiteral("readGridXml")), before + 1);
    EXPECT_EQ(Requests(QStringLiteral("readGridXml"), kGallery), galleryBefore + 1);

    EXPECT_EQ(Push(QStringLiteral("<message><type>refreshGrid</type><id>2</id><text>2</text></message>")), 1);
    QTest::qWait(100);
    EXPECT_EQ(Requests(QStringLiteral("readGridXml")), before + 1) << "another folder is not read";
    EXPECT_FALSE(cache.Contains(newsRequest)) << "its cached data is gone";
    EXPECT_TRUE(system->Trays().empty()) << "a list refresh is no message for the user";
}

TEST_F(GalleryWindow, AHundredChangedDocumentsInASecondReloadTheListAtMostTwiceWithoutTheFocus)
{
    Login();
    ASSERT_TRUE(Show(kGallery));
    // The user types in the tree's edit; pushed messages must not take the keys.
    QWidget* typing = frame->Tree().View();
    typing->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(typing); }));
    constexpr int kListMs = 300;
    SlowLists(kListMs);
    const int before = Requests(QStringLiteral("readGridXml"), kGallery);

    // Changes that come while the list loads wait as one reload after it. The
    // hundred should come well within a list's load, so at most two reloads;
    // a loaded machine may spread them wider, and each further load's time
    // may then bring one more.
    QElapsedTimer burst;
    burst.start();
    std::thread pusher([&] {
        for (int i = 0; i < 100; ++i)
            Push(QStringLiteral("<message><type>event</type><id>%1</id><text><event>UpdateDocument</event>"
                                "<id>500</id><title>Changed</title><text>Item %1</text></text></message>")
                     .arg(1000 + i));
    });
    ASSERT_TRUE(WaitFor([&] { return system->Trays().size() == 100u; }, 60000));
    const int allowed = 2 + int(burst.elapsed() / kListMs);
    pusher.join();
    ASSERT_TRUE(WaitFor([&] { return Requests(QStringLiteral("readGridXml"), kGallery) > before; }));
    ASSERT_TRUE(Loaded());
    QTest::qWait(400);  // a reload that still waited would have gone out now
    ASSERT_TRUE(Loaded());
    const int reloads = Requests(QStringLiteral("readGridXml"), kGallery) - before;
    EXPECT_GE(reloads, 1);
    EXPECT_LE(reloads, allowed);
    EXPECT_LE(frame->Messages().ReloadsRun(), allowed);
    EXPECT_EQ(system->Trays().back().text, QStringLiteral("Item 1099"));
    EXPECT_TRUE(Main::HoldsFocus(typing)) << "the focus stayed where the user had it";
}

TEST_F(GalleryWindow, RefreshingTheTreeFromTheListRefreshesOnlyTheListAndFromTheTreeObjectTheTree)
{
    Login();
    ASSERT_TRUE(Show(kGallery));
    PictureDownloads& pictures = frame->Pictures();
    // The downloads that can land have landed (the slow one is held), so none
    // arrives after the emptying.
    ASSERT_TRUE(WaitFor(
        [&] {
            return pictures.DownloadedImages().Contains(Own("/pictures/red.png")) &&
                   pictures.DownloadedImages().Contains(server.Host() + QStringLiteral("/pictures/green.png"));
        },
        10000));
    List()->SearchBox()->edit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(List()); }));

    const int trees = Requests(QStringLiteral("readTreeXml"));
    const int lists = Requests(QStringLiteral("readGridXml"), kGallery);
    EXPECT_TRUE(frame->OnCommand(CmdRefreshTree));
    EXPECT_EQ(pictures.DownloadedImages().Size(), 0u) << "the downloaded pictures are emptied";
    ASSERT_TRUE(WaitFor([&] { return Requests(QStringLiteral("readGridXml"), kGallery) > lists; }));
    EXPECT_EQ(Requests(QStringLiteral("readTreeXml")), trees) << "the tree is not reloaded";
    ASSERT_TRUE(Loaded());

    // "Refresh" from the tree object reloads the tree, the focus on the list.
    ASSERT_TRUE(Main::HoldsFocus(List()));
    DataStruct refresh = MakeCommand(u"Refresh");
    refresh.handle = frame->Tree().Handle();
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &refresh, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return Requests(QStringLiteral("readTreeXml")) > trees; }));
}

// The window with the Gallery's pictures drawn, saved where
// QUOR_PICTURES_SCREENSHOT names (tests/support/screenshot.sh runs it under a virtual X
// screen); skipped without it.
TEST_F(GalleryWindow, ScreenshotOfAListWithPictures)
{
    const QString out = qEnvironmentVariable("QUOR_PICTURES_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_PICTURES_SCREENSHOT names no file";
    server.WithStore([&](TestServer::ServerStore& s) {
        TestServer::ServerStore::PlainFile slow = *s.File(QStringLiteral("/pictures/slow.png"));
        slow.stall = false;
        s.SetFile(QStringLiteral("/pictures/slow.png"), slow);
    });
    Login();
    ASSERT_TRUE(Show(kGallery));
    PictureDownloads& pictures = frame->Pictures();
    ASSERT_TRUE(WaitFor(
        [&] {
            return pictures.DownloadedImages().Contains(Own("/pictures/red.png")) &&
                   pictures.DownloadedImages().Contains(Own("/pictures/green.png")) &&
                   pictures.DownloadedImages().Contains(Own("/pictures/slow.png"));
        },
        10000));
    QTest::qWait(300);
    ASSERT_TRUE(frame->grab().save(out));
    EXPECT_TRUE(ShotReport::WriteBeside(out, &*frame));
}

}  // namespace
