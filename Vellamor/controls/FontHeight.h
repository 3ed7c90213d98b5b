#pragma once
// A font's height as the template controls measure their lines: its pixel
// size, or its point size for a font given in points.
#include <QFont>

namespace TFonts {
inline int Height(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() + 0.5); }
}  // namespace TFonts
