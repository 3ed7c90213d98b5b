#pragma once
// How the editor's widgets talk to the window they sit in.
class QEvent;
class QObject;
class QWidget;

namespace JWidgets {
// A command (id, notification code, the control or null) to the window that
// takes the commands of `from`: the nearest enclosing XCommandTarget above it,
// up to its top-level window. False when there is none or it did not handle it.
bool SendCommand(QWidget* from, int id, int code, QWidget* control);

// Lets the parent of `from` see an event first, as its event filter would
// (`watched` is the object the event was meant for). True when the parent
// consumed it.
bool ParentFirst(QWidget* from, QObject* watched, QEvent* event);
}  // namespace JWidgets
