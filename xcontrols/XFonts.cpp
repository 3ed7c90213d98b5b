/*
 * Turns a face name, size and weight into a QFont. Every name ends in one of two generic families,
 * monospace or sans-serif, and sizes are set in pixels, so the screen's resolution does not change
 * them. DialogFont converts points and passes a negative height to Font.
 */
#include "xcontrols/XFonts.h"
#include <QFontMetrics>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace XFonts {
namespace {
bool IsFixedPitchName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n.startsWith(u"courier") || n == u"lucida console" || n == u"consolas" || n == u"fixedsys" ||
           n == u"terminal";
}

QFont Base(const QString& faceName)
{
    QFont f;
    if (IsFixedPitchName(faceName)) {
        f.setFamilies(QStringList{QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    } else {
        f.setFamilies(QStringList{QStringLiteral("sans-serif")});
        f.setStyleHint(QFont::SansSerif);
    }
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// 0 or less means no preference and gives normal; others are held to 100..900, so 1000 becomes
// 900.
QFont::Weight QtWeight(int weight)
{
    if (weight <= 0) return QFont::Normal;
    return QFont::Weight(qBound(100, weight, 900));
}
}  // namespace

QFont Font(const QString& faceName, int height, int weight, bool italic)
{
    QFont f = Base(faceName);
    f.setWeight(QtWeight(weight));
    f.setItalic(italic);
    if (height < 0) {
        f.setPixelSize(-height);
    } else if (height > 0) {
        // A cell height: the largest character size whose line fits in it.
        int px = height;
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > height) f.setPixelSize(--px);
    } else {
        f.setPixelSize(11);
    }
    return f;
}

// 8 points give 8 * 96 / 72 = 10.67, rounded to 11. A size that rounds to 0 or below also becomes
// 11.
QFont DialogFont(const QString& faceName, int pointSize)
{
    // Points at 96 pixels per inch, rounded as the system's MulDiv rounds.
    const int px = int(std::lround(pointSize * 96.0 / 72.0));
    return Font(faceName, -(px > 0 ? px : 11));
}

QFont DefaultDialogFont() { return DialogFont(QStringLiteral("MS Shell Dlg"), 8); }

QFont DefaultGuiFont() { return Font(QStringLiteral("MS Shell Dlg"), -11); }
}  // namespace XFonts
