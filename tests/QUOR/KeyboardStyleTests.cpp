// The program's style: a focused push button shows a plain frame in the
// highlight colour, as wide at scale 2 as at scale 1 in its own pixels, and
// the menu bar takes Alt alone.
#include "QUOR/KeyboardStyle.h"
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Rig {
    explicit Rig(QStyle* style)
    {
        auto* layout = new QHBoxLayout(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        for (QPushButton* b : {ok, cancel}) {
            b->setStyle(style);
            b->setAutoDefault(false);
            layout->addWidget(b);
        }
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    ~Rig()
    {
        for (QPushButton* b : {ok, cancel}) b->setStyle(nullptr);
    }
    // The button painted alone at a device pixel ratio.
    static QImage Paint(QPushButton* b, qreal ratio)
    {
        QImage image(b->size() * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        b->render(&image);
        return image;
    }
    QDialog dialog;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// How many pixels of colour run in a row from the left edge of the frame
// rectangle inwards, along the button's middle row (device pixels).
int RunOfColour(const QImage& image, int fromX, const QColor& colour)
{
    const int y = image.height() / 2;
    int run = 0;
    for (int x = fromX; x < image.width() && image.pixelColor(x, y) == colour; ++x) ++run;
    return run;
}

TEST(KeyboardStyle, AFocusedButtonShowsAPlainFrameAtEveryScale)
{
    CKeyboardStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    Rig rig(&style);
    const QColor highlight = rig.ok->palette().color(QPalette::Active, QPalette::Highlight);
    rig.ok->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(rig.ok->hasFocus());

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage focused = Rig::Paint(rig.ok, ratio);
        const QImage plain = Rig::Paint(rig.cancel, ratio);
        const QRect frame = CKeyboardStyle::FocusFrameRect(rig.ok->rect());
        const int left = int(frame.left() * ratio);
        const int width = int(CKeyboardStyle::kFocusFrameWidth * ratio);
        // A solid line on each side, as wide as asked, in the highlight colour.
        EXPECT_EQ(RunOfColour(focused, left, highlight), width);
        const int right = int((frame.right() + 1) * ratio) - width;
        EXPECT_EQ(RunOfColour(focused, right, highlight), width);
        const int x = focused.width() / 2;
        const int top = int(frame.top() * ratio);
        int down = 0;
        for (int y = top; y < focused.height() && focused.pixelColor(x, y) == highlight; ++y) ++down;
        EXPECT_EQ(down, width);
        // Solid all round: the whole left side is the colour.
        int onLeft = 0;
        for (int y = top; y < int((frame.bottom() + 1) * ratio); ++y)
            onLeft += focused.pixelColor(left, y) == highlight;
        EXPECT_EQ(onLeft, int(frame.height() * ratio));
        // The button without the focus has none of it there.
        EXPECT_EQ(RunOfColour(plain, left, highlight), 0);
    }

    // The frame moves with the focus.
    rig.cancel->setFocus(Qt::TabFocusReason);
    const int left = CKeyboardStyle::FocusFrameRect(rig.cancel->rect()).left();
    EXPECT_EQ(RunOfColour(Rig::Paint(rig.cancel, 1), left, highlight), CKeyboardStyle::kFocusFrameWidth);
    EXPECT_EQ(RunOfColour(Rig::Paint(rig.ok, 1), left, highlight), 0);
}

TEST(KeyboardStyle, TheMenuBarTakesAltAloneOverAnyStyle)
{
    for (const QString& name : QStyleFactory::keys()) {
        SCOPED_TRACE(name.toStdString());
        CKeyboardStyle style(QStyleFactory::create(name));
        EXPECT_EQ(style.styleHint(QStyle::SH_MenuBar_AltKeyNavigation), 1);
    }
}

}  // namespace
