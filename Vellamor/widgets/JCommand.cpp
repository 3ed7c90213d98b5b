#include "Vellamor/widgets/JCommand.h"
#include "xcontrols/XWin.h"
#include <QWidget>

namespace JWidgets {
bool SendCommand(QWidget* from, int id, int code, QWidget* control)
{
    if (!from) return false;
    for (QWidget* p = from->parentWidget(); p; p = p->parentWidget()) {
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
}  // namespace JWidgets
