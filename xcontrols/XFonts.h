#pragma once
// The one place where the font names dialogs and controls ask for become
// fonts of this system. Every name maps to the system's sans-serif (the
// fixed-pitch names to its monospace) at the pixel size asked for.
#include <QFont>
#include <QString>

namespace XFonts {
// height < 0: character height in pixels (the usual way); height > 0: cell
// height (character plus internal leading); 0: the default dialog size.
// weight as the usual 100..900 scale (400 normal, 700 bold).
QFont Font(const QString& faceName, int height, int weight = 400, bool italic = false);
// A dialog font given in points, at 96 pixels per inch ("MS Shell Dlg", 8).
QFont DialogFont(const QString& faceName, int pointSize);
// The dialog font every dialog gets when its description names none.
QFont DefaultDialogFont();
// The system's default GUI font (what the tab strip starts from).
QFont DefaultGuiFont();
}  // namespace XFonts
