#include "QUOR/TrayPopupPlace.h"
#include <algorithm>

namespace {
// A point moved inside the area, so that a popup of that size with its
// corner there lies inside it: a place remembered from another screen or a
// window partly off the screen still gives a popup the user sees whole.
QPoint Inside(const QRect& area, const QSize& size, QPoint topLeft)
{
    topLeft.setX(std::clamp(topLeft.x(), area.left(), area.right() + 1 - size.width()));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), area.bottom() + 1 - size.height()));
    return topLeft;
}
}  // namespace

std::optional<QRect> PlaceTrayPopup(const TrayPopupSpace& space, const QSize& size, const QList<QRect>& open)
{
    const QRect& area = space.available;
    if (!area.isValid() || size.width() > area.width() || size.height() > area.height()) return std::nullopt;

    const bool downwards = space.besideOwner && space.owner.isValid() && space.dragged == QPoint(-1, -1);
    QPoint start;
    if (downwards)
        start = space.owner.topRight() + QPoint(1 - size.width(), 0);
    else if (space.dragged != QPoint(-1, -1))
        start = space.dragged - QPoint(size.width(), size.height());
    else
        start = area.bottomRight() + QPoint(1 - size.width(), 1 - size.height());
    QRect place(Inside(area, size, start), size);

    // Stacked beside the popups already open: whenever it overlaps one, it
    // moves on until its edge meets that one's far edge.
    for (bool overlapped = true; overlapped;) {
        overlapped = false;
        for (const QRect& other : open) {
            if (!place.intersects(other)) continue;
            if (downwards)
                place.moveTop(other.bottom() + 1);
            else
                place.moveBottom(other.top() - 1);
            overlapped = true;
        }
    }
    if (!area.contains(place)) return std::nullopt;
    return place;
}
