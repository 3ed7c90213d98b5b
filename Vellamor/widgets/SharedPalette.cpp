#include "Vellamor/widgets/SharedPalette.h"
#include <cstddef>
#include <vector>

namespace {
// The editors use a handful of colour sets; a bound keeps a program whose
// colours keep changing (themes switched) from holding every one.
constexpr std::size_t kMaxPalettes = 16;
}  // namespace

const QPalette& SharedPalette::Of(const QPalette& palette)
{
    // GUI thread only, as painting is.
    static std::vector<QPalette> palettes;
    for (const QPalette& p : palettes)
        if (p == palette) return p;
    if (palettes.size() >= kMaxPalettes) palettes.erase(palettes.begin());
    palettes.push_back(palette);
    return palettes.back();
}
