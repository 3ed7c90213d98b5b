// The editor view's layout: percent positions to pixels, what is shown per
// tab, language and mode, the full-screen HTML view, the scroll range, the
// bounds of a tab, the fixed geometry of the caption strip and buttons, and
// the caption strip's painting.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/Title.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "xcontrols/XTabCtrl.h"
#include "tests/Vellamor/EditorFixture.h"
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QScrollBar>

namespace {
using EditorLayout = EditorTest;

// Compares the three colour channels and masks out alpha, so a pixel matches whether or not the
// image format carries an alpha byte.
int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// Positions and widths are percentages of the layout width, while y and height are pixels already.
// With a width of 1000, one percent is 10 pixels: 12.34 gives 123.4, cut to 123. A start of 90
// leaves 100 pixels, so the 200 that a width of 20 asks for shrink to 100, and a start of 100
// leaves none.
TEST_F(EditorLayout, PercentPositionsBecomePixelsOfTheLayoutWidth)
{
    auto view = MakeView(900, 600);
    SetLayoutWidth(*view, 1000);
    // The pixel values in the table hold for a layout width of exactly 1000, so the test stops
    // here if the helper missed it.
    ASSERT_EQ(view->container->ClientWidth() - 2, 1000);
    struct Case {
        const char* x;
        const char* width;
        int pixelX;
        int pixelWidth;
    };
    // clang-format off
    const Case cases[] = {
        {"0",     "100",  0,   1000},
        {"90",    "20",   900, 100},   // clipped to what is left of the width
        {"12.34", "50.5", 123, 505},   // truncated, not rounded
        {"50",    "50",   500, 500},
        {"100",   "10",   1000, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.width);
        ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "2"},
                                                             {"code", "c"},
                                                             {"x", c.x},
                                                             {"width", c.width},
                                                             {"y", "30"},
                                                             {"height", "40"}})}})),
                  1);
        CTControl* control = view->controls[0];
        EXPECT_EQ(control->pixelX, c.pixelX);
        EXPECT_EQ(control->pixelWidth, c.pixelWidth);
        EXPECT_EQ(control->geometry(), QRect(c.pixelX, 30, c.pixelWidth, 40));
    }
}

// A control is shown when its tab is the current one and its language is either unset or the
// view's. The view starts in "ru"; index 0 selects "en" and index 1 "ru". Controls "a" and "b"
// name no language and depend on the tab alone.
TEST_F(EditorLayout, OnlyTheCurrentTabInTheViewsLanguageIsShown)
{
    auto view = MakeView();
    ASSERT_EQ(Load(*view, Template({
                              {"0", ControlRecord({{"type", "1"}, {"code", "a"}, {"tab", "A"}, {"height", "40"}})},
                              {"1", ControlRecord({{"type", "1"}, {"code", "b"}, {"tab", "B"}, {"height", "40"}})},
                              {"2", ControlRecord({{"type", "1"}, {"code", "en"}, {"tab", "A"}, {"lang", "en"}})},
                              {"3", ControlRecord({{"type", "1"}, {"code", "ru"}, {"tab", "A"}, {"lang", "ru"}})},
                          })),
              1);
    auto shown = [&] {
        QStringList codes;
        // The view itself is not shown in this test, so isVisible would be false for its controls.
        // isHidden tells whether the control was hidden explicitly.
        for (CTControl* c : view->controls)
            if (!c->isHidden()) codes << c->code;
        return codes;
    };
    EXPECT_EQ(shown(), (QStringList{"a", "ru"}));
    view->SetLanguage(0);
    EXPECT_EQ(shown(), (QStringList{"a", "en"}));
    view->SetLanguage(2);
    // Index 2 names no language and leaves the current "en" in place.
    EXPECT_EQ(view->language, "en");
    view->SetLanguage(1);
    EXPECT_EQ(shown(), (QStringList{"a", "ru"}));
    // Design mode does not show a control of the other language either.
    view->SetEditMode(1);
    EXPECT_EQ(shown(), (QStringList{"a", "ru"}));
    view->SetEditMode(0);

    // The user picks tab B.
    view->tabStrip->SetCurSel(1);
    // In Win32, selecting a tab by code sends no TCN_SELCHANGE. The test sends it, as a click
    // would, so that the view learns of the change.
    XWin::Notify(view->tabStrip->GetSafeHwnd(), TCN_SELCHANGE);
    EXPECT_EQ(view->currentTab, 1);
    EXPECT_EQ(shown(), (QStringList{"b"}));
    // The argument -1 asks for the current tab, now B. Its one control sets no y and is 40 high,
    // so it ends at 40.
    EXPECT_EQ(view->GetTabBounds(-1).bottom, 40);
}

// The record asks for x 10, y 20 and half the width, so a page that covers the whole client area
// can only have got there by its "fullscreen" flag. The same template is then loaded in design
// mode, and once more with the flag at "0", to show that both bring back ordinary placing and the
// scroll bar.
TEST_F(EditorLayout, AFullScreenHtmlViewFillsTheContainerWithoutAScrollBar)
{
    auto tmpl = [](const char* fullscreen) {
        return Template({{"0", ControlRecord({{"type", "11"},
                                              {"code", "page"},
                                              {"x", "10"},
                                              {"y", "20"},
                                              {"width", "50"},
                                              {"height", "100"},
                                              {"access", "1"}},
                                             {{"fullscreen", fullscreen}})}});
    };
    auto view = MakeView(800, 600);
    ASSERT_EQ(Load(*view, tmpl("1")), 1);
    EXPECT_FALSE(view->container->HasVScroll());
    EXPECT_TRUE(view->container->ScrollBar()->isHidden());
    CTControl* page = view->controls[0];
    // The position is relative to the container's client widget, hence the corner at (0, 0).
    EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), view->container->Client()->size()));
    EXPECT_TRUE(page->isEnabled());  // an HTML view is enabled whatever its access
    EXPECT_EQ(view->singleHtmlView, 1);

    // Design mode places it by its record, with the scroll bar back.
    view->SetEditMode(1);
    ASSERT_EQ(Load(*view, tmpl("1")), 1);
    EXPECT_TRUE(view->container->HasVScroll());
    EXPECT_EQ(view->controls[0]->y, 20);
    // Worked out from the view's own layout width, as the scroll bar now takes part of the space.
    // A layout width of 864 would give 86.
    EXPECT_EQ(view->controls[0]->pixelX, int(10 * view->layoutWidth / 100));

    // Without the flag it is an ordinary control.
    view->SetEditMode(0);
    ASSERT_EQ(Load(*view, tmpl("0")), 1);
    EXPECT_TRUE(view->container->HasVScroll());
    EXPECT_FALSE(view->container->ScrollBar()->isHidden());
}

// The content height is the lower edge of the lowest control: 0 + 40 in the first template, 1000 +
// 60 in the second. The bar's maximum is what does not fit, so a container 328 pixels high leaves
// 1060 - 328 = 732 to scroll.
TEST_F(EditorLayout, TheScrollRangeFollowsTheContent)
{
    auto view = MakeView(800, 400);
    QScrollBar* bar = view->container->ScrollBar();
    ASSERT_EQ(
        Load(*view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}, {"y", "0"}, {"height", "40"}})}})), 1);
    EXPECT_FALSE(bar->isEnabled());  // everything fits
    EXPECT_EQ(view->contentHeight, 40);
    ASSERT_EQ(
        Load(*view, Template({{"0", ControlRecord({{"type", "2"}, {"code", "a"}, {"y", "0"}, {"height", "40"}})},
                              {"1", ControlRecord({{"type", "2"}, {"code", "b"}, {"y", "1000"}, {"height", "60"}})}})),
        1);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(view->contentHeight, 1060);
    EXPECT_EQ(bar->maximum(), 1060 - view->container->height());

    // Scrolling moves the controls; a line is 30 pixels.
    view->OnSurfaceScroll(CContentView::kLineDown, 0);
    EXPECT_EQ(view->scrollPosition, 30);
    // The distance between the two controls stays 1000 while both move up by 30, so scrolling
    // shifts them together and does not lay them out anew.
    EXPECT_EQ(ControlOf(*view, "b")->geometry().top() - ControlOf(*view, "a")->geometry().top(), 1000);
    EXPECT_EQ(ControlOf(*view, "a")->geometry().top(), -30);
    view->OnSurfaceScroll(CContentView::kBottom, 0);
    EXPECT_EQ(view->scrollPosition, bar->maximum());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. At
    // the far end of the range the lowest control closes flush with the container.
    EXPECT_EQ(ControlOf(*view, "b")->geometry().bottom() + 1, view->container->height());
    view->OnSurfaceScroll(CContentView::kPageUp, 0);
    view->OnSurfaceScroll(CContentView::kPageUp, 0);
    view->OnSurfaceScroll(CContentView::kPageUp, 0);
    // Paging up repeatedly stops at 0 and does not run into negative positions.
    EXPECT_EQ(view->scrollPosition, 0);
    EXPECT_EQ(ControlOf(*view, "a")->geometry().top(), 0);
}

// The style keeps a scroll bar's pictures in the program's pixmap cache under
// the palette's identity: the bars of views made one after another must paint
// with one palette, or every editor opened and closed leaves its pictures behind.
TEST_F(EditorLayout, ScrollBarsOfEveryViewPaintWithOnePalette)
{
    // Records the palette each scroll bar is painted with.
    class PaletteRecorder : public QProxyStyle {
    public:
        // Naming the style makes the proxy create a base style of its own. Passing the
        // application's style object would hand over its ownership.
        PaletteRecorder() : QProxyStyle(QApplication::style()->name()) {}
        void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                const QWidget* widget) const override
        {
            if (control == CC_ScrollBar) palettes.push_back(option->palette);
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        // Mutable because drawComplexControl is const in QStyle and still has to add to the list.
        mutable std::vector<QPalette> palettes;
    };
    // Declared outside the loop because a widget does not own the style set on it: the recorder
    // has to outlive the bars that use it.
    PaletteRecorder style;
    qint64 firstKey = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto view = MakeView(800, 400);
        QScrollBar* bar = view->container->ScrollBar();
        bar->setStyle(&style);
        // Drops whatever was painted before, so that front() below belongs to the render call that
        // follows.
        style.palettes.clear();
        QImage image(bar->size(), QImage::Format_ARGB32);
        bar->render(&image);
        ASSERT_FALSE(style.palettes.empty()) << "the bar was painted";
        const QPalette& painted = style.palettes.front();
        if (round == 0) firstKey = painted.cacheKey();
        // cacheKey identifies the palette's shared data, not its colours. Two palettes built
        // separately with equal colours have different keys, so views have to share one palette
        // for this to hold.
        EXPECT_EQ(painted.cacheKey(), firstKey);
        // The colours are still the bar's own: the editor's grey.
        EXPECT_EQ(painted.color(QPalette::Window), bar->palette().color(QPalette::Window));
        EXPECT_EQ(painted.color(QPalette::Window), QColor(224, 224, 224));
        // Takes the recorder off the bar before the view is destroyed at the end of the round.
        bar->setStyle(nullptr);
    }
}

// Bounds are kept per tab and the total height spans all tabs. Tab A ends at 15 + 40 = 55 and, in
// whole percent, at 10.7 + 20.6 = 31.3, cut to 31. Tab B ends at 300 + 20 = 320, which becomes the
// total.
TEST_F(EditorLayout, TabBoundsAndTotalHeight)
{
    auto view = MakeView();
    EXPECT_EQ(view->GetTotalHeight(), 0);
    ASSERT_EQ(
        Load(*view,
             Template({
                 {"0", ControlRecord({{"type", "1"},
                                      {"code", "a"},
                                      {"tab", "A"},
                                      {"x", "10.7"},
                                      {"width", "20.6"},
                                      {"y", "15"},
                                      {"height", "40"}})},
                 {"1", ControlRecord({{"type", "1"}, {"code", "b"}, {"tab", "B"}, {"y", "300"}, {"height", "20"}})},
             })),
        1);
    const TabBounds a = view->GetTabBounds(0);
    EXPECT_EQ(a.bottom, 55);
    EXPECT_EQ(a.right, 31);
    EXPECT_EQ(view->GetTabBounds(-1).bottom, 55);
    // An index beyond the last tab gives empty bounds and no error.
    const TabBounds none = view->GetTabBounds(7);
    EXPECT_EQ(std::tuple(none.left, none.top, none.right, none.bottom), std::tuple(0, 0, 0, 0));
    // Every tab counts, shown or not.
    EXPECT_EQ(view->GetTotalHeight(), 320);
}

// Fixes the places for a view of 1000 by 700, alone and inside a frame. Design mode moves the
// container's left edge from 8 to 40 and takes the same 32 pixels off its width, so its right edge
// stays at 992. In a frame the container is 31 pixels shorter, and the row of buttons lies beneath
// it.
TEST_F(EditorLayout, CaptionStripTabStripContainerAndButtonsHaveFixedPlaces)
{
    struct Case {
        bool inFrame;
        int design;
        QRect container;
    };
    // clang-format off
    const Case cases[] = {
        {false, 0, QRect(8, 8, 1000 - 16, 700 - 72)},
        {false, 1, QRect(40, 8, 1000 - 48, 700 - 72)},
        {true,  0, QRect(8, 8, 1000 - 16, 700 - 103)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inFrame << " " << c.design);
        // Both owners are declared outside the branches, so whichever one holds the view keeps it
        // alive for the rest of the round.
        std::unique_ptr<CContentFrame> frame;
        std::unique_ptr<CContentView> alone;
        CContentView* view = nullptr;
        if (c.inFrame) {
            frame = std::make_unique<CContentFrame>();
            frame->resize(1000, 700);
            frame->show();
            view = frame->view;
        } else {
            alone = MakeView(1000, 700);
            view = alone.get();
        }
        view->SetEditMode(c.design);
        EXPECT_EQ(view->caption->geometry(), QRect(0, 0, 1000, 56));
        EXPECT_EQ(view->surface->geometry(), QRect(0, 56, 1000, 700 - 55));
        EXPECT_EQ(view->container->geometry(), c.container);
        const QRect tabs = view->tabStrip->GetSafeHwnd()->geometry();
        const int h = view->tabStrip->GetItemRect(0).height();
        // The height of the strip comes from the tab items, which depend on the font. Starting at
        // 53 - h and being h + 4 high, it ends at 57 whatever h is.
        EXPECT_EQ(tabs, QRect(64, 53 - h, 1000 - 64, h + 4));
        EXPECT_EQ(view->tabStrip->GetSafeHwnd()->parentWidget(), view->caption);
        if (!c.inFrame) {
            // A view without a frame makes no buttons, so code that looks one up has to expect
            // null.
            for (int id : {4097, 4098, 4099, 4100}) EXPECT_EQ(view->Button(id), nullptr);
            continue;
        }
        // clang-format off
        const struct { int id; QRect place; } buttons[] = {
            {CContentView::kSavePublishAndClose, QRect(1000 - 508, 669, 175, 23)},
            {CContentView::kSaveAndClose,        QRect(1000 - 326, 669, 137, 23)},
            {CContentView::kSave,                QRect(1000 - 182, 669, 85, 23)},
            {CContentView::kClose,               QRect(1000 - 89, 669, 80, 23)},
        };
        // clang-format on
        for (const auto& b : buttons) {
            // Places are counted from the right edge. At a width of 1000 the buttons span 492 to
            // 667, 674 to 811, 818 to 903 and 911 to 991, and end 8 pixels above the bottom.
            SCOPED_TRACE(b.id);
            ASSERT_NE(view->Button(b.id), nullptr);
            EXPECT_EQ(view->Button(b.id)->geometry(), b.place);
            EXPECT_FALSE(view->Button(b.id)->isHidden());
        }
        // Design mode has nothing to publish.
        view->SetEditMode(1);
        EXPECT_TRUE(view->Button(CContentView::kSavePublishAndClose)->isHidden());
        EXPECT_FALSE(view->Button(CContentView::kSave)->isHidden());
        EXPECT_FALSE(view->controlPalette->isHidden());
        view->SetEditMode(0);
        EXPECT_TRUE(view->controlPalette->isHidden());
        // A template of one HTML view brings its own buttons.
        ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "11"}, {"code", "p"}})}})), 1);
        // The visibility of the buttons is settled in ApplyEditMode, which has to run after the
        // load has set singleHtmlView.
        view->ApplyEditMode();
        for (const auto& b : buttons) EXPECT_TRUE(view->Button(b.id)->isHidden());
        ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "11"}, {"code", "p"}})},
                                        {"1", ControlRecord({{"type", "1"}, {"code", "t"}})}})),
                  1);
        // A second control of another kind is enough to clear the flag, and the buttons come back.
        EXPECT_EQ(view->singleHtmlView, 0);
        view->ApplyEditMode();
        for (const auto& b : buttons) EXPECT_FALSE(view->Button(b.id)->isHidden());
    }
}

// Paints the strip into an image and probes single pixels. The picture starts 8 pixels from the
// left, and 48 of its 64 columns and rows are drawn, so the blue border beyond them must leave no
// trace.
TEST_F(EditorLayout, TheCaptionStripDrawsPictureAndTitle)
{
    CTitle title;
    title.resize(300, 60);
    EXPECT_EQ(CTitle::TitleRect(300, 60), QRect(72, 0, 228, 32));
    // 64 × 64: red, with a magenta square at (10, 10)–(19, 19), and blue
    // beyond 48 that must not show.
    QPixmap picture(64, 64);
    picture.fill(Qt::red);
    {
        QPainter p(&picture);
        p.fillRect(10, 10, 10, 10, QColor(255, 0, 255));
        p.fillRect(48, 0, 16, 64, Qt::blue);
        p.fillRect(0, 48, 64, 16, Qt::blue);
    }
    // A null pixmap is accepted and leaves the strip without a picture.
    title.SetBitmap(QPixmap());  // nothing
    EXPECT_TRUE(title.picture.isNull());
    title.SetBitmap(picture);
    picture.fill(Qt::green);  // the strip keeps its own copy
    title.SetTitle(QString());
    const QImage shot = title.grab().toImage();
    const QRgb band = QColor(0xA9, 0xA9, 0xA9).rgb();
    // Column 5 of the picture, outside the magenta square. Red here also shows that filling the
    // test's own pixmap with green had no effect on the strip.
    EXPECT_EQ(shot.pixel(8 + 5, 30) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(8 + 15, 15) & 0xFFFFFF, band & 0xFFFFFF);  // magenta lets the band through
    EXPECT_EQ(CountColour(shot, QColor(Qt::blue).rgb()), 0);
    // Lies inside the title's rectangle, which starts at 72. With the empty title nothing but the
    // band is seen there.
    EXPECT_EQ(shot.pixel(200, 20) & 0xFFFFFF, band & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(200, 0) & 0xFFFFFF, 0x8F8F8Fu);  // the top line
}
}  // namespace
