#pragma once
// A font's height as the template controls measure their lines: its pixel
// size, or its point size for a font given in points.
#include <QFont>
#include <optional>

namespace TFonts {
inline int Height(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() + 0.5); }
// The height of the font a control measures its lines with: the bold one,
// else the normal one; none without either.
inline std::optional<int> Height(const QFont* normal, const QFont* bold)
{
    const QFont* measured = bold ? bold : normal;
    if (!measured) return std::nullopt;
    return Height(*measured);
}
}  // namespace TFonts
