#include "xcontrols/DialogOwner.h"
#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

namespace {
// A window a dialog can stand over: shown, not minimised, not a menu or tip.
bool CanOwn(const QWidget* w, const QWidget* dialog)
{
    if (!w || w == dialog || !w->isWindow() || !w->isVisible() || w->isMinimized()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return w->windowHandle() != nullptr;
    default: return false;
    }
}

bool NeedsOwner(const QWidget* w)
{
    if (!w || !w->isWindow() || w->parentWidget()) return false;
    switch (w->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return true;
    default: return false;
    }
}
}  // namespace

QWidget* DialogOwner::For(const QWidget* dialog)
{
    if (QWidget* modal = QApplication::activeModalWidget(); CanOwn(modal, dialog)) return modal;
    if (QWidget* active = QApplication::activeWindow(); CanOwn(active, dialog)) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && CanOwn(w, dialog)) return w;
    return nullptr;
}

void DialogOwner::Give(QWidget* dialog)
{
    if (!NeedsOwner(dialog)) return;
    if (dialog->windowHandle() && dialog->windowHandle()->transientParent()) return;
    QWidget* owner = For(dialog);
    if (!owner) return;
    dialog->createWinId();
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(owner->windowHandle());
}
