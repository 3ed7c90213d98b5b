// Picture downloads as a part on its own, without a window: what a miss
// queues for whom, what a finished download leaves, and its rows.
#include "Main/frame/FrameCommandTable.h"
#include "bus/GridRecords.h"
#include "tests/Main/MainTestSupport.h"
#include "Main/images/ModuleLock.h"
#include "Main/frame/parts/PictureDownloads.h"
#include <QBuffer>
#include <QImage>

namespace {
using Stage = FrameCommandTable::Stage;

QByteArray Png(QColor colour)
{
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

class PicturesPart : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        context.ownHandle = 0x5151;  // a requester nobody answers to: no window at all
        pictures = std::make_unique<PictureDownloads>(context);
        pictures->SetConnectionHost(QStringLiteral("server:8080"));
    }
    void TearDown() override
    {
        pictures.reset();
        EXPECT_TRUE(PictureDownloads::WaitForRunningWorkers(10000));
        MainOnBus::TearDown();
    }
    // A download coming back for host + path with these bytes.
    int Deliver(const QString& host, const QString& path, QByteArray bytes)
    {
        FetchRequest request;
        request.session.host = host;
        request.session.path = path;
        request.reply = MakeCommand(u"AsyncLoadImage");
        request.reply.payload = &bytes;
        DataStruct in = request.reply;
        in.payload = &request;
        return pictures->AsyncLoadImage(&in);
    }
    size_t Pending() const
    {
        size_t n = 0;
        for (int q = 0; q < PictureDownloads::kQueueCount; ++q) n += pictures->Queue(q).Pending();
        return n;
    }

    FrameContext context;
    std::unique_ptr<PictureDownloads> pictures;
};

TEST_F(PicturesPart, AMissIsQueuedOnceUntilItComesBack)
{
    PictureDownloads::DealingCounter() = 0;
    ModuleLockGuard hold(Main::MainModuleLock());  // the workers wait: the queues show what was dealt
    struct Case {
        const char* cell;
        size_t pending;  // after the request
    };
    // clang-format off
    const Case cases[] = {
        {"/a.png", 1},                       // the connection's own host
        {"http://other.example/b.png", 2},
        {"/a.png", 2},                       // on its way already
        {"http://server:8080/a.png", 2},     // the same address written out
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(pictures->RequestImage(QString::fromLatin1(c.cell), 0xFFFFFF), nullptr);
        EXPECT_EQ(Pending(), c.pending);
    }
    EXPECT_EQ(pictures->Queue(0).Pending(), 1u);
    EXPECT_EQ(pictures->Queue(1).Pending(), 1u);
    EXPECT_EQ(PictureDownloads::DealingCounter(), 2);
    EXPECT_EQ(pictures->WorkerCount(), PictureDownloads::kQueueCount);
}

TEST_F(PicturesPart, WhatCameBackIsDrawnAndAnEmptyAnswerMayBeAskedAgain)
{
    {
        ModuleLockGuard hold(Main::MainModuleLock());
        EXPECT_EQ(pictures->RequestImage(QStringLiteral("/a.png"), 0), nullptr);
        EXPECT_EQ(pictures->RequestImage(QStringLiteral("/c.png"), 0), nullptr);
    }
    // Without a window nothing repaints; the pictures are kept all the same.
    EXPECT_EQ(Deliver(QStringLiteral("server:8080"), QStringLiteral("/a.png"), Png(Qt::green)), 1);
    EXPECT_EQ(Deliver(QStringLiteral("server:8080"), QStringLiteral("/c.png"), QByteArray()), 1);
    const QImage* a = pictures->RequestImage(QStringLiteral("/a.png"), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pixelColor(1, 1), QColor(Qt::green));
    EXPECT_FALSE(pictures->DownloadedImages().Contains(QStringLiteral("http://server:8080/c.png")));

    pictures->Stop();
    ModuleLockGuard hold(Main::MainModuleLock());
    const size_t before = Pending();
    EXPECT_EQ(pictures->RequestImage(QStringLiteral("/c.png"), 0), nullptr);
    EXPECT_EQ(Pending(), before + 1) << "a download that brought nothing is asked for again";

    pictures->ClearImages();
    EXPECT_FALSE(pictures->DownloadedImages().Contains(QStringLiteral("http://server:8080/a.png")));
}

TEST_F(PicturesPart, ItsRowsAnswerCellsAndTakeDownloads)
{
    FrameCommandTable table;
    pictures->Register(table);
    EXPECT_TRUE(table.HasBus(Stage::Receiver, u"AsyncLoadImage"));
    EXPECT_TRUE(table.HasBus(Stage::FrameList, u"GetCellImage"));
    EXPECT_EQ(table.BusNames(Stage::Receiver).size() + table.BusNames(Stage::FrameList).size(), 2u);

    ASSERT_TRUE(pictures->DownloadedImages().Store(QStringLiteral("http://server:8080/d.png"), Png(Qt::blue)));
    GridCell cell;
    cell.text = QStringLiteral("/d.png");
    DataStruct in = MakeCommand(u"GetCellImage");
    in.payload = &cell;
    in.value = 0xFFFFFF;
    DataStruct out = MakeCommand(u"x");
    int result = 0;
    ASSERT_TRUE(table.RunBus(Stage::FrameList, in, &out, result));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(out.Is(u"GetCellImage"));
    ASSERT_NE(out.payload, nullptr);
    EXPECT_EQ(static_cast<const QImage*>(out.payload)->pixelColor(0, 0), QColor(Qt::blue));

    in.payload = nullptr;  // no cell: no picture, no download
    ASSERT_TRUE(table.RunBus(Stage::FrameList, in, &out, result));
    EXPECT_EQ(out.payload, nullptr);
    EXPECT_EQ(pictures->WorkerCount(), 0);
}

}  // namespace
