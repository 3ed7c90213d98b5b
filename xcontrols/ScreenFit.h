#pragma once
// Where a window may stand: every top-level window and dialog opens inside
// the free area of its screen (the screen less panels and docks), frame and
// all, whatever the font's resolution, the scale or a size remembered from a
// larger screen. One rule for all of them, applied as each window shows.
#include <QMargins>
#include <QRect>

class QMessageBox;
class QWidget;

namespace ScreenFit {
// The frame the window manager gives the window: its own once it has been
// framed, else that of another framed window of the program (the manager
// frames them alike), else none.
QMargins FrameMargins(const QWidget* window);

// The largest client rectangle the window may take: its screen's free area
// less the frame (for a window not shown yet: the screen of the window it
// belongs to, else the primary screen).
QRect FreeClientArea(const QWidget* window);

// Shrinks a top-level window to the free area (never below its minimum
// size) and moves it inside, keeping its centre where it can. A window
// that fits and stands inside is left alone.
void Fit(QWidget* window);

// A message box sizes itself to its text; a short text under a long title
// would leave the title bar only room for a cut title ("Cac… elds", or
// "document typ" in Qt's own title bar under Wayland). Widens the box (within
// its screen) so that its title shows whole, centred between icon and buttons.
void RoomForTitle(QMessageBox& box);

// Applies Fit to every top-level window as it shows, and once more when the
// window manager has framed it (its frame is known only then). Idempotent.
void Install();
// Takes the rule away again (tests that place windows themselves).
void Uninstall();
}  // namespace ScreenFit
