/*
 * Passes commands, events and key questions up the parentWidget chain; the first two start above
 * the sending widget, FocusTakesKey at the focus widget itself.
 */
#include "Vellamor/widgets/JCommand.h"
#include "xcontrols/XWin.h"
#include <QKeyEvent>
#include <QWidget>

namespace JWidgets {
bool SendCommand(QWidget* from, int id, int code, QWidget* control)
{
    if (!from) return false;
    for (QWidget* p = from->parentWidget(); p; p = p->parentWidget()) {
        // The first target's answer is final: when it returns false, no target further up is
        // asked. Testing before isWindow lets the top-level window itself be the target.
        if (auto* target = dynamic_cast<XCommandTarget*>(p)) return target->OnCommand(id, code, control);
        if (p->isWindow()) break;
    }
    return false;
}

bool ParentFirst(QWidget* from, QObject* watched, QEvent* event)
{
    QObject* parent = from ? from->parentWidget() : nullptr;
    // eventFilter is public on QObject: the parent's own filter decides.
    return parent && parent->eventFilter(watched, event);
}

bool FocusTakesKey(const QWidget* focus, const QWidget* window, const QKeyEvent& key)
{
    for (const QWidget* w = focus; w && w != window; w = w->parentWidget())
        if (const auto* taker = dynamic_cast<const JTakesKeys*>(w);
            taker && taker->TakesKey(key.key(), key.modifiers()))
            return true;
    return false;
}
}  // namespace JWidgets
