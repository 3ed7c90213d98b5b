// The image scaling: which pictures are scaled to what, with or without the
// dialog; the preview's pan and zoom keeping the frame on the image; the
// choice of encoding; and decoding that refuses pictures too big to hold.
#include "tests/Vellamor/FileFieldFixture.h"
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstring>
#include <random>

using namespace FileFieldTest;

namespace {
// Drives image scaling at three levels: a file field given a picture file, the dialog's preview
// used as a bare widget, and the encoder and loader called directly. For a field, the fixture's
// dialogAnswer and onDialog stand in for the user: SetFile runs the dialog where one is needed,
// onDialog looks at it while it is up, and the bytes left in scaledBytes are decoded to check
// their size. The preview tests go through Prepare, then send synthetic wheel, key and mouse
// events and read the public zoom, offsets and frame. Zoom counts image pixels per preview pixel,
// so a larger value shows the picture smaller.
class Scaling : public FileFieldTestBase {};

// The frame lies on the image: every framed preview pixel shows image.
void ExpectFrameOnImage(const ResizeImage& p, const char* where)
{
    // Offsets are in preview pixels, so the image size must be divided by zoom before the two are
    // added: 1000 image pixels at zoom 2 cover 500 preview pixels from offsetX on.
    const double right = p.offsetX + p.ImageSize().width() / p.zoom;
    const double bottom = p.offsetY + p.ImageSize().height() / p.zoom;
    EXPECT_GT(p.zoom, 0.0) << where;
    EXPECT_GE(p.frame.left, p.offsetX) << where;
    EXPECT_GE(p.frame.top, p.offsetY) << where;
    // The far edges come out of a division, so they get a tiny tolerance; the near edges are
    // compared directly.
    EXPECT_LE(p.frame.right, right + 1e-6) << where << " zoom " << p.zoom;
    EXPECT_LE(p.frame.bottom, bottom + 1e-6) << where << " zoom " << p.zoom;
}

void Wheel(QWidget* w, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The delta goes in as the vertical angle, where 120 is one ordinary wheel notch. sendEvent
    // delivers at once, so a caller can check the result on its next line.
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Key code and text are separate: the arrows are told by their code, "+" and "-" by their
    // text.
    QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // The left button is the subject of each event, while held is what buttons() reports. A
    // release therefore has to pass NoButton, as Qt leaves the released button out.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A preview of that size holding the picture, the frame wanted and centred.
void Prepare(ResizeImage& p, const QImage& image, QSize previewSize, QSize wanted)
{
    // The picture goes through PNG in memory, so the real decoding path is used and no pixel is
    // lost on the way.
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // an unprepared preview.
    ASSERT_TRUE(p.LoadImageBytes(png));
    p.resize(previewSize);
    // Centring comes last because it depends on both the widget's size and the wanted frame size
    // set just before.
    p.SetTargetSize(wanted.width(), wanted.height());
    p.CenterFrame();
}

// Bitwise CRC-32 in the reflected form that PNG uses for its chunks, needed to re-sign a header
// changed by hand. Start value and final inversion are part of the definition; for n = 0 they
// cancel out and give 0.
quint32 Crc32(const unsigned char* data, size_t n)
{
    quint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch. A crc of 1 becomes 0 ^ 0xEDB88320, a crc of 2
        // just becomes 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
}  // namespace

TEST_F(Scaling, FieldsTakeScaleOrAskAsTheirWantedSizesSay)
{
    // "<800" is an upper bound, "800" an exact size, and an empty text leaves that side free. For
    // 1600 x 700 within 800 x 100 the factors are 2 and 7; dividing by 7 gives 228.57 x 100, cut
    // down to 228 x 100. With a single exact height of 300, 800 x 1200 is divided by 4 and gives
    // 200 x 300.
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        QSize picture;
        int answer;      // of the dialog
        int dialogs;     // runs of the dialog
        QSize result;    // of the scaled bytes; empty: the file goes up as it is
        bool valueKept;  // false: the field ends empty
    };
    // clang-format off
    const Case cases[] = {
        {"bounds, width decides",       "<800", "<800", {1000, 500},  IDOK,     0, {800, 400}, true},
        {"bounds, height decides",      "<800", "<800", {500, 1000},  IDOK,     0, {400, 800}, true},
        {"within both bounds",          "<800", "<800", {700, 700},   IDOK,     0, {},         true},
        {"one bound",                   "<800", "",     {1200, 600},  IDOK,     0, {800, 400}, true},
        {"within one bound",            "<800", "",     {640, 480},   IDOK,     0, {},         true},
        {"bounds never ask",            "<800", "<600", {1024, 768},  IDOK,     0, {800, 600}, true},
        // The larger factor decides, so both sides end within their bounds.
        {"wide and flat past bounds",   "<800", "<100", {1600, 700},  IDOK,     0, {228, 100}, true},
        {"exact size asks",             "800",  "600",  {1024, 768},  IDOK,     1, {800, 600}, true},
        {"already the size",            "800",  "600",  {800, 600},   IDOK,     0, {},         true},
        {"smaller picture enlarged",    "800",  "600",  {400, 300},   IDOK,     1, {800, 600}, true},
        {"odd sizes are exact",         "333",  "201",  {1000, 900},  IDOK,     1, {333, 201}, true},
        {"one exact side, no dialog",   "",     "300",  {800, 1200},  IDOK,     0, {200, 300}, true},
        {"cancel empties the value",    "800",  "600",  {1024, 768},  IDCANCEL, 1, {},         false},
        {"no wanted size",              "",     "",     {1024, 768},  IDOK,     0, {},         true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise add up over the cases.
        dialogRuns = 0;
        dialogAnswer = c.answer;
        const QString path = WritePicture(QStringLiteral("p.png"), Drawing(c.picture.width(), c.picture.height()));
        CTFileBox* field = MakeField(QString::fromLatin1(c.x), QString::fromLatin1(c.y));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->SetFile(path), c.valueKept ? 1 : 0);
        EXPECT_EQ(dialogRuns, c.dialogs);
        // The {} in the table is a default QSize, which counts as empty and so marks the cases
        // without scaled bytes.
        if (c.result.isEmpty())
            EXPECT_TRUE(field->scaledBytes.isEmpty());
        else
            EXPECT_EQ(DecodedSize(field->scaledBytes), c.result);
        // The shown name no longer describes scaled bytes: it cannot be edited.
        EXPECT_EQ(field->Edit()->isEnabled(), field->scaledBytes.isEmpty());
        // The value stays the path of the picked file even when scaled bytes exist; scaling does
        // not rename anything. After a cancel both the value and the modified mark are gone.
        QString value;
        field->GetValue(value);
        EXPECT_EQ(value, c.valueKept ? path : QString());
        EXPECT_EQ(field->IsModified(), c.valueKept ? 1 : 0);
    }
}

TEST_F(Scaling, ASmallerPictureIsShownEnlargedToCoverTheFrame)
{
    // 400 / 800 and 300 / 600 are both 0.5, so at that zoom the picture covers the frame exactly,
    // with nothing to spare on either side.
    const QString path = WritePicture(QStringLiteral("small.png"), Photograph(400, 300));
    CTFileBox* field = MakeField(QStringLiteral("800"), QStringLiteral("600"));
    ResizeImage::Frame frame;
    double zoom = 0;
    QSize preview;
    // The numbers are copied out while the dialog is up, because it is not within reach once
    // SetFile has returned. If no dialog ran, zoom would stay 0 and the checks below would fail.
    onDialog = [&](ResizeImageDlg& dlg) {
        frame = dlg.preview.frame;
        zoom = dlg.preview.zoom;
        preview = dlg.preview.size();
        ExpectFrameOnImage(dlg.preview, "in the dialog");
    };
    ASSERT_EQ(field->SetFile(path), 1);
    EXPECT_EQ(frame.Width(), 800);
    EXPECT_EQ(frame.Height(), 600);
    // The dialog grew to hold the frame.
    EXPECT_GE(preview.width(), 800);
    EXPECT_GE(preview.height(), 600);
    EXPECT_DOUBLE_EQ(zoom, 0.5);
    EXPECT_EQ(DecodedSize(field->scaledBytes), QSize(800, 600));
}

TEST_F(Scaling, ThePreviewCheckBoxAndTheDialogsControlsFollowItsSize)
{
    ResizeImageDlg dlg;
    // The preview starts smaller than the frame, 200 x 100 against 300 x 200.
    Prepare(dlg.preview, Photograph(1200, 900), QSize(200, 100), QSize(300, 200));
    dialogAnswer = IDOK;
    onDialog = [](ResizeImageDlg& d) {
        auto* check = qobject_cast<QAbstractButton*>(d.GetDlgItem(ResizeImageDlg::kPreviewOnlyId));
        // The ASSERT returns from the lambda alone; DoModal still finishes and the checks after it
        // still run.
        ASSERT_TRUE(check);
        check->click();
        EXPECT_TRUE(d.preview.previewOnly);
        // Both rectangles are taken before Relayout, so the test states how the controls move and
        // not where they are: OK keeps its distance to the lower right corner, the preview keeps
        // its upper left corner and grows.
        const QRect okBefore = d.GetDlgItem(IDOK)->geometry();
        const QRect previewBefore = d.preview.geometry();
        d.Relayout(d.width() + 50, d.height() + 30);
        EXPECT_EQ(d.GetDlgItem(IDOK)->geometry(), okBefore.translated(50, 30));
        EXPECT_EQ(d.preview.geometry(), previewBefore.adjusted(0, 0, 50, 30));
        // The frame stays in the middle of the larger preview.
        EXPECT_EQ(d.preview.frame.left, d.preview.width() / 2 - 150);
        // 150 and 100 are half of the 300 x 200 frame.
        EXPECT_EQ(d.preview.frame.top, d.preview.height() / 2 - 100);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dialogRuns, 1);
    ASSERT_TRUE(ModalSeam::Control(&dlg, ResizeImageDlg::kPreviewId));
}

TEST_F(Scaling, AWheelNotchForwardAndOneBackLeaveTheZoomSlightlyLower)
{
    // A step multiplies the zoom by 1.1 or 0.9, with Shift by 1.01. The two are not inverses: 10 x
    // 1.1 = 11, then 11 x 0.9 = 9.9. Wheel forward and "-" raise the value, wheel back and "+"
    // lower it. The run goes on from 9.9 to 9.999, 10.9989 and 9.89901.
    ResizeImage p;
    Prepare(p, Drawing(2000, 1500), QSize(400, 300), QSize(50, 50));
    p.zoom = 10.0;  // 200 x 150 shown: room to zoom either way
    // The test writes zoom directly, so the view has to be brought back into its limits by hand
    // before events are sent.
    p.ClampView();
    Wheel(&p, 120);
    EXPECT_DOUBLE_EQ(p.zoom, 11.0);
    Wheel(&p, -120);
    EXPECT_NEAR(p.zoom, 9.9, 1e-9);
    // Shift takes the fine steps; "+" and "-" come as characters.
    Wheel(&p, 120, Qt::ShiftModifier);
    EXPECT_NEAR(p.zoom, 9.999, 1e-9);
    Key(&p, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_NEAR(p.zoom, 10.9989, 1e-9);
    Key(&p, Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_NEAR(p.zoom, 9.89901, 1e-9);
    ExpectFrameOnImage(p, "after zooming");
}

TEST_F(Scaling, ArrowsMoveByOnePixelAndOtherKeysGoOn)
{
    ResizeImage p;
    Prepare(p, Drawing(2000, 2000), QSize(400, 300), QSize(100, 100));
    // The image then spans -300 to 700 on both axes and the centred frame lies well inside, so a
    // step of one pixel is not stopped at an edge.
    p.zoom = 2.0;  // 1000 x 1000 shown
    p.offsetX = -300;
    p.offsetY = -300;
    p.ClampView();
    struct Step {
        int key;
        int dx, dy;
    };
    // clang-format off
    const Step steps[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    // clang-format on
    for (const Step& s : steps) {
        // Read anew for each key, since the steps build on each other.
        const int x = p.offsetX, y = p.offsetY;
        // Built here and not through Key(), because the accepted flag must be read after delivery.
        QKeyEvent e(QEvent::KeyPress, s.key, Qt::NoModifier);
        QApplication::sendEvent(&p, &e);
        EXPECT_TRUE(e.isAccepted());
        EXPECT_EQ(p.offsetX, x + s.dx) << s.key;
        EXPECT_EQ(p.offsetY, y + s.dy) << s.key;
    }
    // Qt hands an ignored key event on to the parent widget, which is how keys such as Enter can
    // reach a dialog.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&p, &other);
    EXPECT_FALSE(other.isAccepted()) << "the dialog gets the key";
}

TEST_F(Scaling, AfterAnyDragsAndZoomsTheFrameLiesOnTheImage)
{
    // The shapes put the limit in different places. To cover the frame, zoom may be at most 4.5 by
    // height but 4 by width in the first case, 0.5 on both sides in the second, 333 / 201 by width
    // in the third and 200 / 150 by height in the last.
    struct Case {
        QSize picture, preview, wanted;
    };
    // clang-format off
    const Case cases[] = {
        {{1200, 900}, {500, 400}, {300, 200}},
        {{400, 300},  {900, 700}, {800, 600}},
        {{333, 1001}, {400, 400}, {201, 333}},
        {{3000, 200}, {600, 300}, {250, 150}},
    };
    // clang-format on
    std::mt19937 random(20261214);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        ResizeImage p;
        Prepare(p, Photograph(c.picture.width(), c.picture.height(), 3), c.preview, c.wanted);
        ExpectFrameOnImage(p, "centred");
        // The generator has a fixed seed and runs on through the cases, so a failure repeats with
        // the same build. Another standard library may draw other numbers from it.
        std::uniform_int_distribution<int> action(0, 3), delta(-400, 400), notches(-4, 4);
        // HasFailure covers the whole test, so one failure ends the steps here and in the cases
        // that follow, instead of flooding the log.
        for (int i = 0; i < 300 && !testing::Test::HasFailure(); ++i) {
            switch (action(random)) {
            case 0: {
                const QPoint from(c.preview.width() / 2, c.preview.height() / 2);
                // Up to 400 pixels either way takes the pointer well outside the preview, as a
                // real drag can while the button is held.
                const QPoint to = from + QPoint(delta(random), delta(random));
                Mouse(&p, QEvent::MouseButtonPress, from, Qt::LeftButton);
                // Moving in two parts checks a drag that arrives as several moves, not as one
                // jump.
                Mouse(&p, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
                Mouse(&p, QEvent::MouseMove, to, Qt::LeftButton);
                Mouse(&p, QEvent::MouseButtonRelease, to, Qt::NoButton);
                break;
            }
            // Zero notches can come up as well, so a wheel event without movement is among the
            // steps.
            case 1: Wheel(&p, 120 * notches(random)); break;
            // Qt numbers Left, Up, Right and Down consecutively, so i % 4 goes round the arrows.
            case 2: Key(&p, Qt::Key_Left + (i % 4)); break;
            default: Key(&p, 0, (i & 1) ? QStringLiteral("+") : QStringLiteral("-")); break;
            }
            ExpectFrameOnImage(p, "after a step");
        }
        // Whatever the view, the result has the wanted size.
        EXPECT_EQ(DecodedSize(p.GetScaledImage()), c.wanted);
    }
}

TEST_F(Scaling, PaintingMakesTheDimmedCopyOnce)
{
    ResizeImage p;
    Prepare(p, Photograph(800, 600), QSize(300, 200), QSize(100, 80));
    // Switching the mode on and off again would raise the count if the dimmed copy were made anew
    // for a paint or a change of mode.
    for (bool only : {false, true, false}) {
        p.previewOnly = only;
        p.repaint();
        (void)p.grab();
    }
    EXPECT_EQ(p.dimmedMade, 1);
}

TEST_F(Scaling, TheSmallerEncodingWinsAndTransparencyStaysPng)
{
    struct Case {
        const char* name;
        QImage image;
        QByteArray format;
    };
    // ARGB32 supplies an alpha channel. The top 50 rows are then made fully transparent, and the
    // pixel (5, 5) read back below lies among them.
    QImage seeThrough = Photograph(300, 200).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 300; ++x) seeThrough.setPixel(x, y, qRgba(0, 0, 0, 0));
    // An alpha channel that is opaque everywhere is no transparency.
    const QImage opaqueAlpha = Photograph(300, 200).convertToFormat(QImage::Format_ARGB32);
    // clang-format off
    const Case cases[] = {
        {"photograph",         Photograph(300, 200),  "jpg"},
        {"flat drawing",       Drawing(300, 200),     "png"},
        {"transparency",       seeThrough,            "png"},
        {"opaque alpha",       opaqueAlpha,           "jpg"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray format;
        const QByteArray bytes = ResizeImage::Encode(c.image, &format);
        EXPECT_EQ(format, c.format);
        // The format is found from the bytes themselves, so this also shows that they are a
        // complete picture.
        const QImage back = QImage::fromData(bytes);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), c.image.size());
        // JPEG has no alpha, so transparency is looked for in the PNG results of images that have
        // the channel.
        if (c.format == "png" && c.image.hasAlphaChannel()) {
            EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
        }
    }
}

TEST_F(Scaling, PicturesThatCannotBeHeldOrReadGiveNoImage)
{
    // A real PNG whose header claims 100 000 x 100 000 pixels.
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        Drawing(2, 2).save(&b, "PNG");
    }
    QByteArray huge = png;
    // The non-const data() detaches huge from png, so the real picture stays as it was. Eight
    // bytes of signature and four of chunk length come before the type at offset 12.
    auto* header = reinterpret_cast<unsigned char*>(huge.data()) + 12;  // "IHDR" and its data
    // PNG stores numbers with the high byte first: 0x000186A0 is 65536 + 34464.
    const unsigned char size[4] = {0x00, 0x01, 0x86, 0xA0};             // 100 000
    std::memcpy(header + 4, size, 4);
    std::memcpy(header + 8, size, 4);
    // The checksum covers the four type bytes and 13 data bytes, but not the length. Without a
    // matching one the file would be refused as damaged and the size would never be tested.
    const quint32 crc = Crc32(header, 17);
    const unsigned char crcBytes[4] = {uchar(crc >> 24), uchar(crc >> 16), uchar(crc >> 8), uchar(crc)};
    std::memcpy(header + 17, crcBytes, 4);

    // The cut at 30 bytes falls just after the header data, one byte into its checksum: 8 + 4 + 4
    // + 13 = 29.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool image;
    };
    // clang-format off
    const Case cases[] = {
        {"the real picture",   png,             true},
        {"a giant's header",   huge,            false},
        {"cut short",          png.left(30),    false},
        {"no picture at all",  "hello, world",  false},
        {"nothing",            QByteArray(),    false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeImage p;
        EXPECT_EQ(p.LoadImageBytes(c.bytes), c.image);
        // A target is set even where loading failed, so an empty result comes from the missing
        // image and not from a missing size.
        p.SetTargetSize(1, 1);
        if (!c.image) {
            EXPECT_TRUE(p.GetScaledImage().isEmpty());
        }
    }

    // Files: a missing one, a folder, and a name with escapes.
    ResizeImage p;
    EXPECT_FALSE(p.LoadImage(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(p.LoadImage(folder.path()));
    // The file on disk has a space in its name and is asked for with %20, so loading has to decode
    // the escape.
    const QString spaced = WriteFile(QStringLiteral("a b.png"), png);
    EXPECT_TRUE(p.LoadImage(folder.filePath(QStringLiteral("a%20b.png")))) << spaced.toStdString();
}
