#pragma once
// Where a tray message's popup goes on the screen. Without a notification
// service the program shows its own popups. On a desktop whose windows the
// program places itself (X11) the first one goes to the bottom-right corner of
// the screen's free area, near the notification area, and the next ones above
// it. A desktop that lets a program place a popup only relative to one of its
// own windows (Wayland), and may put a window partly below the screen's edge,
// gets them at the top-right corner of the main window's client area instead,
// the next ones below: the top of a window is the part every desktop keeps
// on the screen. Either way a popup lies whole inside the screen's free area,
// or it is not shown.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

struct TrayPopupSpace {
    QRect available;           // the screen's free area (less panels and docks)
    QRect owner;               // the main window's client area; invalid while it is not shown
    bool besideOwner = false;  // the platform places a popup only relative to the owner
    QPoint dragged{-1, -1};    // the bottom-right corner the user last dragged a popup to, or -1, -1
};

// The rectangle of a popup of that size, or none when it would leave the free
// area (no room left beside the open popups, or a free area smaller than the
// popup). A popup starts with its bottom-right corner at the dragged place
// when there is one, else at the free area's bottom-right corner, moved inside
// the free area, and goes straight up above every open popup it overlaps;
// beside the owner it starts with its top-right corner at the owner's, and
// goes down below them.
std::optional<QRect> PlaceTrayPopup(const TrayPopupSpace& space, const QSize& size, const QList<QRect>& open);
