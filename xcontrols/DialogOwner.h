#pragma once
// Which window a dialog belongs to. Many dialogs are made without a parent
// (the connection list at start, boxes from worker threads, dialogs of modules
// that hold no window), yet each belongs to the window the user works in: the
// desktop keeps it above that window and may place it over it. An X window
// manager keeps a dialog without an owner above the program's windows all the
// same; a Wayland compositor knows only the owner it is told, and may open
// such a dialog behind the main window, where nobody finds it.
class QWidget;

namespace DialogOwner {
// The window a dialog without parent belongs to: the modal dialog in front,
// else the active window, else the program's main window (a shown top-level
// main window); null while none of them is shown.
QWidget* For(const QWidget* dialog);

// Gives a top-level dialog (or tool window) that has neither a parent nor an
// owner yet its owner, before it shows. Others are left as they are.
void Give(QWidget* dialog);
}  // namespace DialogOwner
