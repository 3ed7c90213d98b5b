#pragma once
// Bitmaps and icons named by resource id ("IDB_SAVE", "IDI_WARNING", or a
// number). They are Qt resources: a module puts its own under the prefixes
// "/bitmaps" and "/icons" of its resource file; this library brings a few.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace XResources {
// ":/bitmaps/<name>.png", ":/bitmaps/<name>.bmp" or ":/bitmaps/<name>";
// a null pixmap when none exists.
QPixmap Bitmap(const QString& name);
// The same under ":/icons/".
QPixmap Icon(const QString& name);
// A copy of the picture in which every pixel of exactly that colour is
// transparent (bitmaps mark their background with magenta).
QPixmap WithTransparentColour(const QPixmap& picture, const QColor& colour);
}  // namespace XResources
