// Where the program's own message popups go: whole inside the screen's free
// area for every place and size of the main window, on a desktop where the
// program places its windows (X11: from the free area's bottom-right corner
// upwards) and on one where it places a popup only beside its main window
// (Wayland: from the window's top-right corner downwards), also with a place
// the user dragged a popup to, and however many popups are open.
#include "QUOR/TrayPopupPlace.h"
#include <QString>
#include <gtest/gtest.h>

namespace {
const QSize kPopup(329, 74);

struct Screen {
    const char* name;
    QRect available;
};
// A plain screen, one with a panel along the top, a second screen to the right
// of another, one whose free area is smaller than a popup.
const Screen kScreens[] = {
    {"plain", QRect(0, 0, 1100, 820)},
    {"panel on top", QRect(0, 32, 1100, 788)},
    {"second screen", QRect(1920, 0, 1280, 1024)},
    {"tiny", QRect(0, 0, 300, 60)},
};

// The main window's client area relative to the free area's top-left corner
// (x, y, width, height): in each corner, partly off each edge, larger than
// the screen, smaller than a popup, and not shown.
struct Window {
    const char* name;
    QRect relative;
};
const Window kWindows[] = {
    {"top left", QRect(0, 0, 1024, 718)},
    {"top right", QRect(500, 0, 600, 400)},
    {"bottom left", QRect(0, 400, 600, 388)},
    {"bottom right", QRect(400, 300, 700, 488)},
    {"off the bottom", QRect(40, 60, 1024, 900)},
    {"off the right", QRect(700, 100, 900, 500)},
    {"off the left and top", QRect(-300, -200, 800, 600)},
    {"larger than the screen", QRect(-50, -50, 4000, 3000)},
    {"smaller than a popup", QRect(200, 200, 120, 40)},
    {"not shown", QRect()},
};

struct Drag {
    const char* name;
    QPoint relative;  // the dragged bottom-right corner, relative to the free area; (-1, -1): none
};
const Drag kDrags[] = {
    {"never dragged", QPoint(-1, -1)},
    {"dragged inside", QPoint(700, 500)},
    {"dragged off the screen", QPoint(5000, -400)},
};

TrayPopupSpace Space(const Screen& screen, const Window& window, const Drag& drag, bool besideOwner)
{
    TrayPopupSpace space;
    space.available = screen.available;
    space.owner = window.relative.isValid() ? window.relative.translated(screen.available.topLeft()) : QRect();
    space.besideOwner = besideOwner;
    space.dragged = drag.relative == QPoint(-1, -1) ? drag.relative : drag.relative + screen.available.topLeft();
    return space;
}

TEST(TrayPopupPlace, EveryPopupLiesWholeInsideTheFreeAreaAndNoneOverlaps)
{
    for (const bool besideOwner : {false, true})
        for (const Screen& screen : kScreens)
            for (const Window& window : kWindows)
                for (const Drag& drag : kDrags) {
                    SCOPED_TRACE(QStringLiteral("%1, %2, window %3, %4")
                                     .arg(besideOwner ? "beside the window" : "placed by the program", screen.name,
                                          window.name, drag.name)
                                     .toStdString());
                    const TrayPopupSpace space = Space(screen, window, drag, besideOwner);
                    const bool fits =
                        kPopup.width() <= screen.available.width() && kPopup.height() <= screen.available.height();
                    // Popups until no room is left: each inside, none on another,
                    // and a column of them fills the free area's height.
                    QList<QRect> open;
                    while (const std::optional<QRect> place = PlaceTrayPopup(space, kPopup, open)) {
                        ASSERT_EQ(place->size(), kPopup);
                        EXPECT_TRUE(screen.available.contains(*place));
                        for (const QRect& other : open) EXPECT_FALSE(place->intersects(other));
                        open << *place;
                        ASSERT_LE(open.size(), 100);
                    }
                    if (!fits) {
                        EXPECT_TRUE(open.isEmpty());
                        continue;
                    }
                    ASSERT_FALSE(open.isEmpty());
                    // Not one fewer than the room between the first one and the
                    // edge the column grows towards holds.
                    const bool downwards = besideOwner && space.owner.isValid() && space.dragged == QPoint(-1, -1);
                    const int room = downwards ? screen.available.bottom() + 1 - open.first().top()
                                               : open.first().bottom() + 1 - screen.available.top();
                    EXPECT_EQ(open.size(), room / kPopup.height());
                }
}

TEST(TrayPopupPlace, TheFirstPopupStandsAtItsCorner)
{
    const Screen& screen = kScreens[1];  // a panel on top
    const QRect& area = screen.available;
    const struct Case {
        const char* name;
        bool besideOwner;
        QRect window;  // relative, as above
        QPoint dragged;
        QRect expected;  // absolute
    } cases[] = {
        // Placed by the program: the free area's bottom-right corner, wherever the window is.
        {"X11", false, QRect(0, 0, 600, 400), QPoint(-1, -1), QRect(1100 - 329, 820 - 74, 329, 74)},
        {"X11, the window hidden", false, QRect(), QPoint(-1, -1), QRect(1100 - 329, 820 - 74, 329, 74)},
        {"X11, dragged", false, QRect(0, 0, 600, 400), QPoint(700, 500), QRect(700 - 329, 532 - 74, 329, 74)},
        // Beside the window: its client area's top-right corner.
        {"Wayland", true, QRect(100, 50, 800, 600), QPoint(-1, -1), QRect(900 - 329, 82, 329, 74)},
        {"Wayland, the window off the right", true, QRect(700, 100, 900, 500), QPoint(-1, -1),
         QRect(1100 - 329, 132, 329, 74)},
        {"Wayland, the window above the top", true, QRect(0, -200, 800, 600), QPoint(-1, -1),
         QRect(800 - 329, 32, 329, 74)},
        {"Wayland, the window hidden", true, QRect(), QPoint(-1, -1), QRect(1100 - 329, 820 - 74, 329, 74)},
        {"Wayland, dragged", true, QRect(100, 50, 800, 600), QPoint(700, 500), QRect(700 - 329, 532 - 74, 329, 74)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window window{"", c.window};
        const Drag drag{"", c.dragged};
        const std::optional<QRect> place = PlaceTrayPopup(Space(screen, window, drag, c.besideOwner), kPopup, {});
        ASSERT_TRUE(place);
        EXPECT_EQ(*place, c.expected);
        EXPECT_TRUE(area.contains(*place));
    }
}

TEST(TrayPopupPlace, TheNextOnesStackAwayFromTheFirst)
{
    const QRect area(0, 0, 1100, 820);
    TrayPopupSpace space;
    space.available = area;
    space.owner = QRect(40, 80, 1000, 700);
    for (const bool besideOwner : {false, true}) {
        SCOPED_TRACE(besideOwner ? "beside the window" : "placed by the program");
        space.besideOwner = besideOwner;
        const std::optional<QRect> first = PlaceTrayPopup(space, kPopup, {});
        ASSERT_TRUE(first);
        const std::optional<QRect> second = PlaceTrayPopup(space, kPopup, {*first});
        ASSERT_TRUE(second);
        EXPECT_EQ(second->left(), first->left());
        if (besideOwner)
            EXPECT_EQ(second->top(), first->bottom() + 1);
        else
            EXPECT_EQ(second->bottom(), first->top() - 1);
    }
}
}  // namespace
