// What the dialog base and its controls paint, read back from images.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XGroupBox.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XStatic.h"
#include <QPainter>
#include <functional>
#include "tests/xcontrols/XcTestUtil.h"
#include <QFontMetrics>
#include <QPushButton>
#include <memory>

namespace {
const Rgb kGradientTop{224, 224, 224};
const Rgb kGradientBottom{204, 204, 204};

TEST(XcDialogPaint, GradientRunsFromTopToBottomBehindSeeThroughControls)
{
    XDialogTemplate t;
    t.rect = QRect(0, 0, 160, 90);
    t.controls = {XT::LText("label_key", 10, 10, 10, 100, 10), XT::AutoCheckBox("check_key", 11, 10, 30, 100, 10)};
    XDialog d(t);
    d.show();
    const QImage img = Render(&d);
    const int h = img.height();
    EXPECT_EQ(At(img, 2, 0), kGradientTop);
    EXPECT_EQ(At(img, 2, h - 1), kGradientBottom);
    const Rgb mid = At(img, 2, h / 2);
    EXPECT_GT(mid.r, 204);
    EXPECT_LT(mid.r, 224);
    // The gradient is vertical: one row has one colour across the dialog.
    EXPECT_EQ(At(img, img.width() - 2, h / 2), mid);

    // The static and the check box let the gradient through where they draw nothing.
    for (int id : {10, 11}) {
        const QRect r = d.GetDlgItem(id)->geometry();
        const int y = r.center().y();
        EXPECT_EQ(At(img, r.right() - 1, y), At(img, 2, y)) << "control " << id;
    }
}

// A push button made by XButton itself, in a dialog shown offscreen.
struct ButtonRig {
    ButtonRig()
    {
        dialog = std::make_unique<XDialog>();
        dialog->resize(320, 120);
        button.Create(QStringLiteral("OK"), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, QRect(10, 10, 150, 30),
                      dialog.get(), 100);
        b = qobject_cast<QPushButton*>(button.GetSafeHwnd());
        ShowActive(dialog.get());
        if (b) b->clearFocus();  // the only control takes the focus when the dialog shows
    }
    ~ButtonRig()
    {
        if (QWidget::mouseGrabber()) QWidget::mouseGrabber()->releaseMouse();
    }
    std::unique_ptr<XDialog> dialog;
    XButton button;
    QPushButton* b = nullptr;
};

class XcButtonPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<ButtonRig>();
        b = rig->b;
        ASSERT_NE(b, nullptr);
    }
    QImage Paint() { return Render(b); }
    QImage PaintText(const QString& text)
    {
        b->setText(text);
        return Render(b);
    }

    std::unique_ptr<ButtonRig> rig;
    QPushButton* b = nullptr;
    XButton& button() { return rig->button; }
};

TEST_F(XcButtonPaint, CreatedButtonIsOwnerDrawn)
{
    EXPECT_EQ(XWin::Style(b) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(XWnd::FromHandlePermanent(b), &button());
}

// A caption a little too long for its button (a longer language: "По
// умолчанию" in a button sized for "Default") is set in a smaller face and
// shown whole; only one far too long still ends in "…". FittingWidth is the
// width at which the button's own face fits.
TEST_F(XcButtonPaint, ACaptionTooWideIsSetSmallerBeforeItIsCut)
{
    const QString caption = QStringLiteral("По умолчанию");
    const QFont full = button().CaptionFace(caption, 10000);
    const int fullWidth = QFontMetrics(full).horizontalAdvance(caption);
    b->setText(caption);
    EXPECT_EQ(button().FittingWidth(), fullWidth + 2 * XButton::kCaptionInset);

    const int tight = fullWidth * 9 / 10;  // a tenth too narrow
    const QFont smaller = button().CaptionFace(caption, tight);
    EXPECT_LT(smaller.pixelSize(), full.pixelSize());
    EXPECT_GE(smaller.pixelSize(), XButton::kSmallestCaptionPixels);
    EXPECT_LE(QFontMetrics(smaller).horizontalAdvance(caption), tight);

    // Far too narrow: the smallest face, and the caption is elided in it.
    EXPECT_EQ(button().CaptionFace(caption, fullWidth / 3).pixelSize(), XButton::kSmallestCaptionPixels);
    // A mnemonic's marker takes no room.
    EXPECT_EQ(button().CaptionFace(QStringLiteral("&") + caption, fullWidth).pixelSize(), full.pixelSize());
}

TEST_F(XcButtonPaint, BorderStripsRunFromFirstToSecondColour)
{
    const QImage img = Paint();
    const int w = img.width(), h = img.height();
    // b = client narrowed by 1 left/right and 2 top/bottom: (1, 2, w-1, h-2). The
    // strips are drawn top, right, bottom, left, each over the ones before at
    // the corners; the points below are where each one shows.
    struct Case {
        const char* strip;
        QPoint first, last;
        Rgb c1, c2;
        // clang-format off
    } cases[] = {
        {"top", {2, 2}, {w - 3, 2}, {156, 156, 156}, {123, 123, 123}},
        {"right", {w - 2, 3}, {w - 2, h - 4}, {130, 130, 130}, {190, 190, 190}},
        {"bottom", {2, h - 3}, {w - 3, h - 3}, {212, 212, 212}, {190, 190, 190}},
        {"left", {1, 3}, {1, h - 4}, {165, 165, 165}, {226, 226, 226}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(At(img, c.first.x(), c.first.y()), c.c1) << c.strip;
        EXPECT_EQ(At(img, c.last.x(), c.last.y()), c.c2) << c.strip;
    }
}

TEST_F(XcButtonPaint, FaceColoursFollowTheState)
{
    struct Case {
        const char* state;
        std::function<void(QPushButton*)> enter;
        Rgb top, bottom;
        // clang-format off
    } cases[] = {
        {"normal", [](QPushButton*) {}, {228, 232, 237}, {166, 180, 195}},
        {"hover",
         [](QPushButton* button) { SendMouse(button, QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::NoButton); },
         {243, 245, 247},
         {166, 180, 195}},
        {"pressed", [](QPushButton* button) { button->setDown(true); }, {166, 180, 195}, {206, 214, 222}},
        {"disabled", [](QPushButton* button) { button->setEnabled(false); }, {247, 247, 247}, {178, 178, 178}},
        {"disabled and pressed",
         [](QPushButton* button) {
             button->setDown(true);
             button->setEnabled(false);
         },
         {247, 247, 247},
         {178, 178, 178}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ButtonRig fresh;
        c.enter(fresh.b);
        const QImage img = Render(fresh.b);
        // The face is b narrowed by 2 more: first row 4, last row h-5, first column 3.
        EXPECT_EQ(At(img, 3, 4), c.top) << c.state;
        EXPECT_EQ(At(img, 3, img.height() - 5), c.bottom) << c.state;
    }
}

// The focus frame is plain: solid, two pixels wide in the button's own
// pixels at scale 1 and at scale 2, inside the face and nowhere else.
TEST_F(XcButtonPaint, FocusDrawsASolidFrameInsideTheFaceAtEveryScale)
{
    const QColor c = XButton::kFocusFrameColour;
    const Rgb focus{c.red(), c.green(), c.blue()};
    auto paintAt = [&](qreal ratio) {
        QImage img(b->size() * ratio, QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        img.fill(QColor(1, 2, 3));
        b->render(&img);
        return img;
    };
    EXPECT_NE(At(paintAt(1), 4, 5), focus);

    b->setFocus();
    ASSERT_TRUE(b->hasFocus());
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const QImage img = paintAt(ratio);
        const int w = b->width(), h = b->height();
        // The ring's corners are (4, 5) and (w-5, h-5) of the face (3, 4, w-3, h-4), in button pixels.
        const QRect ring(QPoint(4, 5), QPoint(w - 5, h - 5));
        const int width = XButton::kFocusFrameWidth * ratio;
        const QRect outer(ring.topLeft() * ratio, QSize(ring.width(), ring.height()) * ratio);
        const QRect inner = outer.adjusted(width, width, -width, -width);
        int off = 0, on = 0;
        for (int y = outer.top(); y <= outer.bottom(); ++y) {
            for (int x = outer.left(); x <= outer.right(); ++x) {
                if (inner.contains(x, y)) continue;
                ++on;
                off += At(img, x, y) != focus;
            }
        }
        EXPECT_GT(on, 0);
        EXPECT_EQ(off, 0) << "every pixel of the frame in its colour";
        // Nothing of it inside the frame nor outside it.
        EXPECT_NE(At(img, inner.left(), inner.center().y()), focus);
        EXPECT_NE(At(img, inner.right(), inner.center().y()), focus);
        EXPECT_NE(At(img, inner.center().x(), inner.top()), focus);
        EXPECT_NE(At(img, outer.left() - 1, outer.center().y()), focus);
        EXPECT_NE(At(img, outer.right() + 1, outer.center().y()), focus);
    }
}

// Hover follows the pointer without the button ever taking the mouse: a
// grab kept while a click's action runs would steal a dialog's clicks.
TEST_F(XcButtonPaint, HoverFollowsThePointerWithoutTakingTheMouse)
{
    auto send = [&](QEvent::Type type) {
        QEvent e(type);
        QCoreApplication::sendEvent(b, &e);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool hover;
    };
    // clang-format off
    const Step steps[] = {
        {"move in", [&] { SendMouse(b, QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::NoButton); }, true},
        {"leave", [&] { send(QEvent::Leave); }, false},
        {"enter", [&] { send(QEvent::Enter); }, true},
        {"move out with the left button held",
         [&] { SendMouse(b, QEvent::MouseMove, {-20, 15}, Qt::NoButton, Qt::LeftButton); }, false},
        {"release outside", [&] { SendMouse(b, QEvent::MouseButtonRelease, {-20, 15}, Qt::LeftButton, Qt::NoButton); },
         false},
        {"move in again", [&] { SendMouse(b, QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::NoButton); }, true},
        {"move out", [&] { SendMouse(b, QEvent::MouseMove, {200, 15}, Qt::NoButton, Qt::NoButton); }, false},
        {"move in while pressed",
         [&] {
             b->setDown(true);
             SendMouse(b, QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::LeftButton);
         },
         false},
        {"enter while pressed", [&] { send(QEvent::Enter); }, false},
        {"hidden while hovered",
         [&] {
             b->setDown(false);
             send(QEvent::Enter);
             b->hide();
         },
         false},
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(button().IsHover(), step.hover);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

TEST_F(XcButtonPaint, BracketedNameDrawsThePictureAndTheWordBeforeIt)
{
    const QImage img = PaintText(QStringLiteral("Save [bmp]"));
    EXPECT_EQ(button().Caption(), QStringLiteral("Save "));
    EXPECT_EQ(button().PictureName(), QStringLiteral("bmp"));
    const int h = img.height();
    // Face from x = 3; text start +5: the picture at x = 8, 11 x 11, centred on the face.
    const int top = h / 2 - 5;
    EXPECT_EQ(At(img, 8 + 5, top + 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(img, 8 + 1, top), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(img, 8 + 10, top + 5), (Rgb{255, 0, 0}));
    // Its key-coloured corners are see-through: the face shows there.
    const Rgb corner = At(img, 8, top);
    EXPECT_NE(corner, (Rgb{252, 0, 255}));
    EXPECT_EQ(corner, At(img, 7, top));
    // The caption starts 16 pixels on, at x = 24, and is "Save".
    const QRect ink = InkBox(img, QRect(19, 4, img.width() - 22, h - 8));
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 24);
    EXPECT_LE(ink.left(), 26);
    QFont f = XFonts::Font(QStringLiteral("Tahoma"), -10, 700);
    EXPECT_NEAR(ink.width(), QFontMetrics(f).horizontalAdvance(QStringLiteral("Save")), 3);

    // A picture that is not there still leaves its room; the caption draws alike.
    const QImage missing = PaintText(QStringLiteral("Save [no_such_picture]"));
    EXPECT_EQ(missing.copy(19, 0, img.width() - 19, h), img.copy(19, 0, img.width() - 19, h));
    EXPECT_NE(missing.copy(8, top, 11, 11), img.copy(8, top, 11, 11));
}

TEST_F(XcButtonPaint, OpenBracketWithoutCloseShowsTheWordAndNoPicture)
{
    const QImage img = PaintText(QStringLiteral("Save [x"));
    EXPECT_EQ(button().Caption(), QStringLiteral("Save "));
    EXPECT_EQ(button().PictureName(), QString());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_NE(At(img, x, y).r == 255 && At(img, x, y).g == 0, true);
    // No picture: the caption starts 5 pixels further only, at x = 13.
    const QRect ink = InkBox(img, QRect(4, 4, img.width() - 8, img.height() - 8));
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 13);
    EXPECT_LE(ink.left(), 15);
    EXPECT_EQ(img, PaintText(QStringLiteral("Save")));
}

TEST_F(XcButtonPaint, TextWithoutBracketKeepsTheLastPicture)
{
    PaintText(QStringLiteral("Save [bmp]"));
    PaintText(QStringLiteral("Saved"));
    EXPECT_EQ(button().Caption(), QStringLiteral("Saved"));
    EXPECT_EQ(button().PictureName(), QStringLiteral("bmp"));
}

TEST_F(XcButtonPaint, LongCaptionEndsInAnEllipsis)
{
    const QString longText = QStringLiteral("A caption much too long for this small button to hold");
    const QImage img = PaintText(longText);
    // The face runs to x = w - 4; the text box starts at 13. Far too long,
    // the caption is set in the smallest face before it is elided.
    QFont f = XFonts::Font(QStringLiteral("Tahoma"), -10, 700);
    f.setPixelSize(XButton::kSmallestCaptionPixels);
    const QString expected = QFontMetrics(f).elidedText(longText, Qt::ElideRight, img.width() - 3 - 13);
    ASSERT_TRUE(expected.endsWith(QChar(0x2026)));
    ASSERT_LT(expected.size(), longText.size());
    EXPECT_EQ(button().CaptionFace(longText, img.width() - 14).pixelSize(), XButton::kSmallestCaptionPixels);
    // Its ink is as wide as the elided caption in that face, not the whole one.
    const QRect text = InkBox(img, QRect(13, 0, img.width() - 17, img.height()), 120);
    EXPECT_NEAR(text.width(), QFontMetrics(f).horizontalAdvance(expected), 4);
    PaintText(longText);
    const QRect ink = InkBox(img, QRect(0, 0, img.width(), img.height()), 120);
    EXPECT_LE(ink.right(), img.width() - 4);
}

TEST(XcStaticPaint, TextStaticsDrawSeeThroughPictureStaticsOnTheLibraryGrey)
{
    XDialogTemplate t;
    t.rect = QRect(0, 0, 200, 100);
    t.controls = {XT::LText("left", 10, 10, 10, 150, 10), XT::RText("right", 11, 10, 25, 150, 10),
                  XT::Icon("IDI_INFORMATION", 12, 10, 45)};
    XDialog d(t);
    d.show();
    const QImage img = Render(&d);

    const QRect left = d.GetDlgItem(10)->geometry();
    const QRect right = d.GetDlgItem(11)->geometry();
    const QRect leftInk = InkBox(img, left);
    const QRect rightInk = InkBox(img, right);
    ASSERT_TRUE(leftInk.isValid() && rightInk.isValid());
    EXPECT_LE(leftInk.left() - left.left(), 2);
    EXPECT_LE(right.right() - rightInk.right(), 3);
    EXPECT_GT(rightInk.left() - right.left(), 100);
    EXPECT_EQ(At(img, right.left() + 2, right.center().y()), At(img, 1, right.center().y()));

    QWidget* icon = d.GetDlgItem(12);
    EXPECT_EQ(icon->size(), QSize(32, 32));
    // The icon's transparent corner shows the library's solid grey, not the gradient.
    EXPECT_EQ(At(img, icon->x(), icon->y() + 31), kGradientTop);
}

TEST(XcStaticPaint, EllipsisStylesCutLongLines)
{
    QImage img(120, 20, QImage::Format_RGB32);
    const QString text = QStringLiteral("C:\\folder\\another folder\\yet another\\file.txt");
    auto draw = [&](std::uint32_t style) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(XFonts::DefaultDialogFont());
        XStatic::DrawText(p, img.rect(), text, style);
        return InkBox(img, img.rect());
    };
    const QRect plain = draw(SS_LEFTNOWORDWRAP);
    const QRect end = draw(SS_ENDELLIPSIS);
    const QRect path = draw(SS_PATHELLIPSIS);
    // Without an ellipsis the line runs out of the box; with one it ends inside.
    EXPECT_GE(plain.right(), 118);
    EXPECT_LT(end.right(), 120);
    EXPECT_LT(path.right(), 120);
    // Word wrap only without the ellipsis, centre-image and no-wrap bits.
    EXPECT_TRUE(XStatic::TextFlags(SS_LEFT) & Qt::TextWordWrap);
    for (std::uint32_t s : {SS_ENDELLIPSIS, SS_PATHELLIPSIS, SS_CENTERIMAGE, SS_LEFTNOWORDWRAP, SS_SIMPLE})
        EXPECT_FALSE(XStatic::TextFlags(s) & Qt::TextWordWrap) << s;
    EXPECT_FALSE(XStatic::TextFlags(SS_NOPREFIX) & Qt::TextShowMnemonic);
}

TEST(XcGroupBoxPaint, FrameOpensWhereTheCaptionStands)
{
    XDialogTemplate t;
    t.rect = QRect(0, 0, 200, 120);
    t.controls = {XT::GroupBox("Group", 20, 5, 5, 150, 40), XT::GroupBox("Flat", 21, 5, 55, 150, 40, BS_FLAT),
                  XT::GroupBox("", 22, 160, 5, 30, 40)};
    XDialog d(t);
    d.show();
    auto* etched = d.GetDlgItem(20);
    ASSERT_NE(qobject_cast<XGroupBox*>(XWnd::FromHandlePermanent(etched)), nullptr);
    const QImage img = Render(etched);
    const QFontMetrics fm(d.font());
    const int lineY = fm.height() / 2;
    const Rgb shadow = At(Render(etched), 0, lineY);
    const QColor dark = etched->palette().color(QPalette::Dark);
    EXPECT_EQ(shadow, (Rgb{dark.red(), dark.green(), dark.blue()}));
    EXPECT_EQ(At(img, 3, lineY), shadow);  // left of the caption (which starts at 6)
    const int captionMid = 6 + fm.horizontalAdvance(QStringLiteral(" Group ")) / 2;
    EXPECT_NE(At(img, captionMid, lineY), shadow);  // the gap
    EXPECT_EQ(At(img, img.width() - 10, lineY), shadow);
    EXPECT_TRUE(InkBox(img, QRect(6, 0, fm.horizontalAdvance(QStringLiteral(" Group ")), fm.height())).isValid());

    const QImage flat = Render(d.GetDlgItem(21));
    EXPECT_EQ(At(flat, 0, lineY), (Rgb{0, 0, 0}));

    // Without text the top line is closed.
    const QImage empty = Render(d.GetDlgItem(22));
    EXPECT_EQ(At(empty, 8, lineY), shadow);
}
}  // namespace
