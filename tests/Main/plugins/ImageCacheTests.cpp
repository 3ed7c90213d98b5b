// Picture stores: decoding, renderings per background and overlay, reloads,
// bytes that are no picture, and the fetched-picture store shared with
// fetch workers.
#include "tests/Main/plugins/FetchTestSupport.h"
#include "Main/images/ImageCache.h"
#include "tests/Main/plugins/PluginTestSupport.h"
#include <QBuffer>
#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <chrono>
#include <thread>

namespace {
using namespace std::chrono_literals;

QImage Solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // QImage leaves new pixels undefined; the fill gives them the value the tests compare against.
    image.fill(colour);
    return image;
}

// Left half opaque in colour, right half fully transparent.
QImage HalfTransparent(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Cleared first because a new QImage holds undefined pixels and the painter touches the left
    // half alone. With w = 20 the fill covers columns 0 to 9, so x = 2 is opaque and x = 15
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, colour);
    return image;
}

// Goes through Qt's own image writer, so a format this Qt build cannot write shows up here as a
// failed expectation with the format's name, ahead of the cache checks that use the bytes.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Bitwise CRC-32 as PNG chunks need it. The mask 0 - (crc & 1) is all ones when the low bit is set
// and 0 otherwise, so the polynomial is mixed in for a set bit without a branch.
std::uint32_t Crc32(const QByteArray& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        // The cast keeps a byte such as 0x89 from being sign-extended, which would flip the upper
        // 24 bits of crc as well.
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length field counts the data alone, while the checksum covers type and data. For the header
// chunk that is length 13 and a CRC over 17 bytes; for "IEND" length 0 and a CRC over its 4
// letters.
void AppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    char length[4];
    qToBigEndian<std::uint32_t>(std::uint32_t(data.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type) + data;
    png.append(body);
    char crc[4];
    qToBigEndian<std::uint32_t>(Crc32(body), crc);
    png.append(crc, 4);
}

// A well-formed PNG whose header claims 100000 x 100000 pixels.
QByteArray HugePng()
{
    // The checksums are correct, so a decoder cannot turn this file down for a damaged chunk. At 4
    // bytes a pixel, 100000 x 100000 would take 40,000,000,000 bytes.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    qToBigEndian<std::uint32_t>(100000, header);
    qToBigEndian<std::uint32_t>(100000, header + 4);
    std::memcpy(header + 8, "\x08\x06\x00\x00\x00", 5);  // 8 bit RGBA
    AppendChunk(png, "IHDR", QByteArray(header, 13));
    // The explicit length matters: the literal contains zero bytes, and without it QByteArray
    // would stop at the first one.
    AppendChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// A null image gives an invalid QColor, which equals none of the expected colours, so a missing
// rendering fails the comparison instead of crashing the test run.
QColor At(const QImage* image, int x, int y) { return image ? image->pixelColor(x, y) : QColor(); }
QColor At(const QPixmap& pixmap, int x, int y) { return pixmap.toImage().pixelColor(x, y); }

const QString kKey = QStringLiteral("http://img.example/x.png");
constexpr COLORREF kWhite = RGB(255, 255, 255);
// COLORREF keeps red in the lowest byte, QRgb keeps blue there. This value is 0x00E6780A; taken
// for a QRgb it would read as red 230, green 120, blue 10. White would look the same either way.
constexpr COLORREF kOlive = RGB(10, 120, 230);  // distinct channels catch a swapped colour order

class ImageCacheTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no picture carries over from one
    // test to the next.
    ImageCache cache;
};

// ---------------------------------------------------------------- decoding

TEST_F(ImageCacheTest, DecodesTheFormatsListsAndDialogsUse)
{
    // Width and height differ so that swapped sides would show. Colours are not compared, since
    // JPEG does not keep them exactly.
    const QImage picture = Solid(16, 12, QColor(200, 30, 30));
    for (const char* format : {"PNG", "ICO", "JPEG", "BMP"}) {
        const QString key = QStringLiteral("http://img.example/x.") + QLatin1String(format);
        EXPECT_TRUE(cache.Store(key, Encode(picture, format))) << format;
        const QImage* drawn = cache.GetImage(key, kWhite, 0);
        // Asserted rather than expected because the next line dereferences the pointer.
        ASSERT_NE(drawn, nullptr) << format;
        EXPECT_EQ(drawn->size(), QSize(16, 12)) << format;
        EXPECT_FALSE(cache.GetIcon(key).isNull()) << format;
    }
}

// The label also becomes the last part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct Garbage {
    const char* label;
    QByteArray bytes;
};
// GoogleTest finds this by argument type and prints the label in place of a raw dump of the
// struct. It must stay in the same namespace as Garbage.
void PrintTo(const Garbage& c, std::ostream* os) { *os << c.label; }

class UndecodableBytes : public ImageCacheTest, public ::testing::WithParamInterface<Garbage> {};

TEST_P(UndecodableBytes, GiveNoPictureAndNoCrash)
{
    // Two separate answers: Store says whether the bytes gave a picture, Contains whether the key
    // has been seen. Undecodable bytes give false and true.
    EXPECT_FALSE(cache.Store(kKey, GetParam().bytes));
    EXPECT_TRUE(cache.Contains(kKey));  // known, so not fetched again until a refresh
    EXPECT_TRUE(cache.GetBitmap(kKey, kWhite, 0).isNull());
    // With an overlay the result must still be null, not a tick drawn on nothing.
    EXPECT_TRUE(cache.GetBitmap(kKey, kWhite, 1).isNull());
    EXPECT_EQ(cache.GetImage(kKey, kWhite, 0), nullptr);
    EXPECT_TRUE(cache.GetIcon(kKey).isNull());

    // ImageMap keeps the same rules under a size name instead of an address.
    ImageMap map;
    EXPECT_FALSE(map.Load(QStringLiteral("image16x16"), GetParam().bytes));
    EXPECT_TRUE(map.Contains(QStringLiteral("image16x16")));
    EXPECT_TRUE(map.GetBitmap(QStringLiteral("image16x16"), kWhite, 0).isNull());
    EXPECT_TRUE(map.GetIcon(QStringLiteral("image16x16")).isNull());
}

// Lengths are spelled out where a literal holds zero bytes. The truncated PNG keeps 40 bytes: 8 of
// signature, 25 of header chunk (4 + 4 + 13 + 4) and 7 of the next chunk, so its size can be read
// but no pixels follow.
INSTANTIATE_TEST_SUITE_P(Bytes, UndecodableBytes,
                         ::testing::Values(Garbage{"text", QByteArray("<html><body>404 Not Found</body></html>")},
                                           Garbage{"random", QByteArray("\x13\x37\x00\xff\xfe\x01garbage", 14)},
                                           Garbage{"png_signature_only", QByteArray("\x89PNG\r\n\x1a\n", 8)},
                                           Garbage{"truncated_png", Encode(Solid(32, 32, Qt::red), "PNG").left(40)},
                                           Garbage{"huge_png", HugePng()},
                                           Garbage{"ico_header_only", QByteArray("\x00\x00\x01\x00\x01\x00", 6)}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(ImageCacheTest, EmptyBytesStoreNothing)
{
    EXPECT_FALSE(cache.Store(kKey, QByteArray()));
    EXPECT_FALSE(cache.Contains(kKey));
    ImageMap map;
    EXPECT_FALSE(map.Load(QStringLiteral("image48x48"), QByteArray()));
    EXPECT_FALSE(map.Contains(QStringLiteral("image48x48")));
}

TEST_F(ImageCacheTest, KeyNeverLoadedGivesNothing)
{
    EXPECT_TRUE(cache.GetBitmap(kKey, kWhite, 0).isNull());
    EXPECT_TRUE(cache.GetIcon(kKey).isNull());
    EXPECT_EQ(cache.GetImage(kKey, kWhite, 1), nullptr);
    ImageMap map;
    EXPECT_TRUE(map.GetBitmap(QStringLiteral("image16x16"), kWhite, 0).isNull());
    EXPECT_TRUE(map.GetIcon(QStringLiteral("image16x16")).isNull());
}

// ---------------------------------------------------------------- renderings

TEST_F(ImageCacheTest, SameBackgroundAndOverlayGiveTheSameRendering)
{
    ASSERT_TRUE(cache.Store(kKey, Encode(HalfTransparent(20, 20, Qt::red), "PNG")));
    const QPixmap first = cache.GetBitmap(kKey, kWhite, 0);
    const QPixmap again = cache.GetBitmap(kKey, kWhite, 0);
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean both pixmaps share one set of pixels, so the second call handed out
    // the kept rendering instead of painting another. The next check asks the same of GetImage by
    // comparing addresses.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_EQ(cache.GetImage(kKey, kWhite, 0), cache.GetImage(kKey, kWhite, 0));
}

TEST_F(ImageCacheTest, EachBackgroundAndOverlayHasItsOwnRendering)
{
    ASSERT_TRUE(cache.Store(kKey, Encode(HalfTransparent(20, 20, Qt::red), "PNG")));
    const QPixmap onWhite = cache.GetBitmap(kKey, kWhite, 0);
    const QPixmap onOlive = cache.GetBitmap(kKey, kOlive, 0);
    const QPixmap ticked = cache.GetBitmap(kKey, kWhite, 1);
    EXPECT_NE(onWhite.cacheKey(), onOlive.cacheKey());
    EXPECT_NE(onWhite.cacheKey(), ticked.cacheKey());
    // The transparent half shows the background, the opaque half the picture.
    EXPECT_EQ(At(onWhite, 15, 15), QColor(255, 255, 255));
    // Background and picture use different colours, so this pixel also shows that red, green and
    // blue arrive in the right order.
    EXPECT_EQ(At(onOlive, 15, 15), QColor(10, 120, 230));
    EXPECT_EQ(At(onOlive, 2, 15), QColor(Qt::red));
    EXPECT_EQ(onOlive.size(), QSize(20, 20));
}

TEST_F(ImageCacheTest, OverlayIsDrawnTransparentlyAndClippedToSmallPictures)
{
    ASSERT_TRUE(cache.Store(kKey, Encode(Solid(10, 10, Qt::green), "PNG")));
    const QImage* ticked = cache.GetImage(kKey, kWhite, 1);
    ASSERT_NE(ticked, nullptr);
    // The overlay must not enlarge the picture to its own size; what does not fit into 10 x 10 is
    // cut off.
    EXPECT_EQ(ticked->size(), QSize(10, 10));
    EXPECT_EQ(At(ticked, 0, 0), QColor(Qt::green));  // the tick's magenta corner is transparent
    EXPECT_EQ(At(ticked, 5, 5), QColor(Qt::black));  // the disc
    EXPECT_EQ(At(ticked, 5, 9), QColor(Qt::white));  // the tick
    // Without the overlay the same pixel is still green, so the tick was painted on a separate
    // rendering and not into the stored picture.
    EXPECT_EQ(At(cache.GetImage(kKey, kWhite, 0), 5, 5), QColor(Qt::green));
}

TEST_F(ImageCacheTest, ReloadReplacesPictureIconAndRenderings)
{
    ASSERT_TRUE(cache.Store(kKey, Encode(Solid(8, 8, Qt::red), "PNG")));
    const QPixmap before = cache.GetBitmap(kKey, kWhite, 0);
    // Kept as a number, so it can be compared after the reload has replaced the icon.
    const qint64 iconBefore = cache.GetIcon(kKey).cacheKey();
    EXPECT_EQ(At(before, 4, 4), QColor(Qt::red));

    ASSERT_TRUE(cache.Store(kKey, Encode(Solid(12, 12, Qt::blue), "PNG")));
    const QPixmap after = cache.GetBitmap(kKey, kWhite, 0);
    EXPECT_EQ(At(after, 4, 4), QColor(Qt::blue));
    // The new picture differs in size as well as colour, so a rendering left over from the 8 x 8
    // one cannot pass.
    EXPECT_EQ(after.size(), QSize(12, 12));
    EXPECT_NE(cache.GetIcon(kKey).cacheKey(), iconBefore);
    // Pixel 0, 0 lies outside the tick and shows the picture itself, which proves the overlay
    // rendering is new too.
    EXPECT_EQ(At(cache.GetImage(kKey, kWhite, 1), 0, 0), QColor(Qt::blue));

    // Bytes that do not decode leave no stale rendering behind.
    EXPECT_FALSE(cache.Store(kKey, QByteArray("not a picture")));
    // The failed Store still took the place of the blue picture: null is expected here, not the
    // last good one.
    EXPECT_TRUE(cache.GetBitmap(kKey, kWhite, 0).isNull());
}

TEST_F(ImageCacheTest, ImageMapReloadDropsOldRenderings)
{
    ImageMap map;
    const QString size = QStringLiteral("image16x16");
    ASSERT_TRUE(map.Load(size, Encode(Solid(16, 16, Qt::red), "PNG")));
    EXPECT_EQ(At(map.GetImage(size, kWhite, 0), 3, 3), QColor(Qt::red));
    const qint64 first = map.GetBitmap(size, kWhite, 0).cacheKey();
    EXPECT_EQ(map.GetBitmap(size, kWhite, 0).cacheKey(), first);
    // The reload comes in another format, since a key is not tied to the format it was first
    // loaded with.
    ASSERT_TRUE(map.Load(size, Encode(Solid(16, 16, Qt::blue), "ICO")));
    EXPECT_EQ(At(map.GetImage(size, kWhite, 0), 3, 3), QColor(Qt::blue));
    EXPECT_EQ(At(map.GetBitmap(size, kWhite, 0), 3, 3), QColor(Qt::blue));
}

TEST_F(ImageCacheTest, ClearForgetsEverything)
{
    ASSERT_TRUE(cache.Store(kKey, Encode(Solid(8, 8, Qt::red), "PNG")));
    // Makes a rendering before Clear, so that the test covers dropping renderings along with the
    // picture.
    ASSERT_FALSE(cache.GetBitmap(kKey, kWhite, 0).isNull());
    cache.Clear();
    EXPECT_FALSE(cache.Contains(kKey));
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_TRUE(cache.GetBitmap(kKey, kWhite, 0).isNull());
}

// ---------------------------------------------------------------- threads

TEST_F(ImageCacheTest, WorkersStoreAndDecodeButMakeNoPixmaps)
{
    const QByteArray png = Encode(Solid(8, 8, Qt::red), "PNG");
    bool stored = false;
    // Both flags start as true, so the test fails if the worker does not get as far as setting
    // them. Plain bools are enough because they are read after join.
    bool pixmapOffGui = true;
    bool iconOffGui = true;
    std::thread worker([&] {
        stored = cache.Store(kKey, png);
        // Qt allows pixmaps on the GUI thread alone, so the cache has to answer a worker with null
        // even though the picture is stored.
        pixmapOffGui = !cache.GetBitmap(kKey, kWhite, 0).isNull();
        iconOffGui = !cache.GetIcon(kKey).isNull();
    });
    worker.join();
    EXPECT_TRUE(stored);
    EXPECT_FALSE(pixmapOffGui);
    EXPECT_FALSE(iconOffGui);
    // The worker's null answer must not be remembered: the same request from the GUI thread now
    // gives the picture.
    EXPECT_EQ(At(cache.GetBitmap(kKey, kWhite, 0), 1, 1), QColor(Qt::red));
}

TEST_F(ImageCacheTest, GuiReadsWhileAWorkerReloads)
{
    const QByteArray red = Encode(Solid(8, 8, Qt::red), "PNG");
    const QByteArray blue = Encode(Solid(8, 8, Qt::blue), "PNG");
    std::atomic<bool> stop{false};
    std::atomic<int> stores{0};
    // Even rounds store blue, odd rounds red, and after every 50th store (i = 49, 99, ...) the
    // cache is emptied, so the reader meets reloads as well as missing keys.
    std::thread worker([&] {
        for (int i = 0; !stop; ++i) {
            cache.Store(kKey, i % 2 ? red : blue);
            ++stores;
            if (i % 50 == 49) cache.Clear();
        }
    });
    while (stores == 0) std::this_thread::yield();
    int drawn = 0;
    // A busy worker may clear the cache at every read of a short run; go on
    // until something was drawn (bounded, so a fault cannot hang the test).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The first 2000 rounds run in any case; later ones run while nothing has been drawn and the
    // 20 seconds are not over. Overlay 0 and 1 take turns.
    for (int i = 0; i < 2000 || (drawn == 0 && std::chrono::steady_clock::now() < giveUp); ++i) {
        const QPixmap p = cache.GetBitmap(kKey, kWhite, i % 2);
        // Null is a normal answer here: the worker may just have cleared the cache.
        if (p.isNull()) continue;
        ++drawn;
        const QColor c = At(p, 0, 0);  // outside the tick
        EXPECT_TRUE(c == QColor(Qt::red) || c == QColor(Qt::blue));
    }
    // Must come before join, or the worker would loop on. The loop above uses EXPECT for the same
    // reason: an ASSERT would leave the test with the thread still running, and destroying a
    // joinable std::thread ends the process.
    stop = true;
    worker.join();
    EXPECT_GT(drawn, 0);
}

// ---------------------------------------------------------------- with the fetch queue

TEST(FetchedPictures, ReachTheCacheAndTheGui)
{
    // This test has no fixture, so it empties the bus tables itself, here and at the end, when the
    // registered locals are about to go out of scope.
    HostBus::BusClearTables();
    LanguageSystemStandIn system;
    system.moduleHandle = HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    CommunicatorStandIn communicator;
    communicator.Register();
    RequesterStandIn frame;
    frame.Register();
    ImageCache cache;
    // What a connection window's "AsyncLoadImage" does: the key from the
    // request, the picture stored by the worker.
    frame.onResult = [&cache](const RequesterStandIn::Result& r) {
        // Runs on a fetch worker. The requester calls onResult before it records the result, so
        // once two results are listed both pictures have been stored.
        if (!r.bytes.isEmpty()) cache.Store(QStringLiteral("http://") + r.host + r.path, r.bytes);
    };
    communicator.Serve(QStringLiteral("http://img.example/a.png"), Encode(Solid(6, 6, Qt::red), "PNG"));
    communicator.Serve(QStringLiteral("http://img.example/b.png"), QByteArray("garbage"));
    FileFetchQueue queue;
    queue.Add(frame.moduleHandle, ImageReply(), QStringLiteral("img.example"), QStringLiteral("/a.png"));
    queue.Add(frame.moduleHandle, ImageReply(), QStringLiteral("img.example"), QStringLiteral("/b.png"));
    {
        // The inner block joins the workers on leaving. They hold a plain pointer to the queue and
        // call into the cache through the requester, so they must end before either is destroyed.
        FetchWorkers workers({&queue}, 2, 1ms);
        // Waits up to 500 times 2 ms, about a second, and stops early once both answers are in.
        for (int i = 0; i < 500 && frame.Results().size() < 2; ++i) std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(frame.Results().size(), 2u);
    // The bytes were stored by a worker, but the pixmap is made here, on the test's main thread.
    EXPECT_EQ(At(cache.GetBitmap(QStringLiteral("http://img.example/a.png"), kWhite, 0), 2, 2), QColor(Qt::red));
    EXPECT_TRUE(cache.Contains(QStringLiteral("http://img.example/b.png")));
    EXPECT_TRUE(cache.GetBitmap(QStringLiteral("http://img.example/b.png"), kWhite, 0).isNull());
    HostBus::BusClearTables();
}

}  // namespace
