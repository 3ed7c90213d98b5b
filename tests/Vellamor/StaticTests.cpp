// The coloured label and frame: backgrounds by pixel, the label's click command.
#include "Vellamor/widgets/JButton.h"
#include "Vellamor/widgets/JStatic.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QImage>
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {
// COLORREF keeps red in its low byte while QRgb keeps blue there, so the channels are taken out
// and packed again one by one; RGB(255, 240, 200) is 0xC8F0FF as a COLORREF and 0xFFFFF0C8 here.
// qRgb also sets the alpha byte to 255.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

TEST(JStatic, BackgroundIsSolidOrCrossHatched)
{
    struct Row {
        const char* name;
        int readOnly;
        COLORREF colour;
        // Because 0 selects the solid branch below, a row cannot ask for a black hatch.
        COLORREF hatch;  // 0: solid
    };
    // clang-format off
    const Row rows[] = {
        {"read-only on the editor grey", 1, RGB(224, 224, 224), RGB(192, 192, 192)},
        {"editable on the editor grey", 0, RGB(224, 224, 224), 0},
        {"read-only on a light yellow", 1, RGB(255, 240, 200), RGB(204, 192, 200)},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandLog parent;
        parent.resize(200, 100);
        auto* label = new CJStatic;
        // The text is empty so that no glyph pixels upset the count, which must add up to the
        // whole image.
        label->Create(QString(), WS_CHILD | WS_VISIBLE, QRect(10, 10, 64, 40), &parent, 99);
        label->readOnly = row.readOnly;
        label->SetBackColor(row.colour);
        const QImage img = label->grab().toImage();
        // Taken from the image rather than from the 64 by 40 rectangle, so a scaled grab still
        // adds up. Unscaled this is 2560 pixels, and the hatch must then cover more than 320.
        const int all = img.width() * img.height();
        const int background = CountColour(img, img.rect(), Rgb(row.colour));
        if (!row.hatch) {
            EXPECT_EQ(background, all);
            continue;
        }
        const int hatch = CountColour(img, img.rect(), Rgb(row.hatch));
        EXPECT_GT(hatch, all / 8);
        EXPECT_EQ(background + hatch, all);  // nothing but the two colours
        // Lines run both ways: hatch pixels continue down-right and up-right.
        int downRight = 0, upRight = 0;
        // The bounds leave out the first and last row and the last column, so that x + 1, y - 1
        // and y + 1 stay inside the image.
        for (int y = 1; y + 1 < img.height(); ++y)
            for (int x = 0; x + 1 < img.width(); ++x) {
                // The mask drops alpha, leaving only red, green and blue to compare.
                if ((img.pixel(x, y) & 0xFFFFFF) != (Rgb(row.hatch) & 0xFFFFFF)) continue;
                if ((img.pixel(x + 1, y + 1) & 0xFFFFFF) == (Rgb(row.hatch) & 0xFFFFFF)) ++downRight;
                if ((img.pixel(x + 1, y - 1) & 0xFFFFFF) == (Rgb(row.hatch) & 0xFFFFFF)) ++upRight;
            }
        // Both counts have to pass: one-pixel diagonals running a single way would raise one of
        // them and leave the other near zero.
        EXPECT_GT(downRight, hatch / 4);
        EXPECT_GT(upRight, hatch / 4);
    }
}

// The label is created with id 99, yet the command must carry 666, so the number expected is not
// the control's own id.
TEST(JStatic, ClickReachesTheWindowAsCommand666)
{
    struct Row {
        const char* name;
        std::uint32_t style;
        QPoint releaseAt;
        bool command;
    };
    // clang-format off
    const Row rows[] = {
        {"notifying label clicked", WS_CHILD | WS_VISIBLE | SS_NOTIFY, QPoint(5, 5), true},
        {"released outside the label", WS_CHILD | WS_VISIBLE | SS_NOTIFY, QPoint(200, 5), false},
        {"label without SS_NOTIFY", WS_CHILD | WS_VISIBLE, QPoint(5, 5), false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandLog parent;
        parent.resize(300, 100);
        auto* label = new CJStatic;
        label->Create(QStringLiteral("Title"), row.style, QRect(0, 0, 80, 20), &parent, 99);
        parent.show();
        Mouse(label, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        // The release goes to the label even at x = 200, outside its 80 pixels, as Qt delivers it
        // to the widget that took the press. The held buttons are none, since a release event no
        // longer counts its own button.
        Mouse(label, QEvent::MouseButtonRelease, row.releaseAt, Qt::LeftButton, Qt::NoButton);
        if (!row.command) {
            EXPECT_TRUE(parent.commands.empty());
            continue;
        }
        // An assertion that stops the test, because the lines after it index the first entry.
        ASSERT_EQ(parent.commands.size(), 1u);
        EXPECT_EQ(parent.commands[0].id, 666);
        EXPECT_EQ(parent.commands[0].code, 0);
        EXPECT_EQ(parent.commands[0].control, label);
    }
}

TEST(JButton, FrameIsPaintedOnItsBackgroundColour)
{
    CommandLog parent;
    auto* frame = new CJButton;
    // The frame is 160 wide so that x = 150 lies inside it, well to the right of the short title.
    frame->Create(QStringLiteral("Group"), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, QRect(0, 0, 160, 90), &parent, 99);
    frame->SetBackColor(RGB(200, 230, 250));
    const QImage img = frame->grab().toImage();
    // Above the frame line, beside the title: nothing but the colour.
    EXPECT_EQ(img.pixel(150, 1) & 0xFFFFFF, qRgb(200, 230, 250) & 0xFFFFFF);
    EXPECT_EQ(XWin::ClassName(frame), QStringLiteral("Button"));
    EXPECT_EQ(XWin::Id(frame), 99);
}
