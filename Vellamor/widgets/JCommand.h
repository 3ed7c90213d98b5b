#pragma once
// How the editor's widgets talk to the window they sit in.
#include <Qt>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

// A widget with a use of its own for keys the window around it would take
// first (Tab between the parts of a date field): the window asks it before
// its own keys and leaves it the keys it takes.
class JTakesKeys {
public:
    virtual ~JTakesKeys() = default;
    virtual bool TakesKey(int key, Qt::KeyboardModifiers modifiers) const = 0;
};

namespace JWidgets {
// A command (id, notification code, the control or null) to the window that
// takes the commands of `from`: the nearest enclosing XCommandTarget above it,
// up to its top-level window. False when there is none or it did not handle it.
bool SendCommand(QWidget* from, int id, int code, QWidget* control);

// Lets the parent of `from` see an event first, as its event filter would
// (`watched` is the object the event was meant for). True when the parent
// consumed it.
bool ParentFirst(QWidget* from, QObject* watched, QEvent* event);

// Whether the focus widget, or a widget holding it below `window`, takes the
// key itself (JTakesKeys).
bool FocusTakesKey(const QWidget* focus, const QWidget* window, const QKeyEvent& key);
}  // namespace JWidgets
