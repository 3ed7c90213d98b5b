#include "xcontrols/MenuSeam.h"
#include <QAction>
#include <QMenu>
#include <mutex>

namespace MenuSeam {
namespace {
std::recursive_mutex g_lock;
MenuResponder g_responder;
QList<MenuRequest> g_shown;

bool HasEnabled(const QList<MenuItem>& items, int id)
{
    for (const MenuItem& item : items) {
        if (!item.enabled) continue;
        if (item.id == id && !item.separator && item.submenu.isEmpty()) return true;
        if (HasEnabled(item.submenu, id)) return true;
    }
    return false;
}
}  // namespace

MenuResponder SetResponder(MenuResponder responder)
{
    std::lock_guard lock(g_lock);
    MenuResponder old = std::move(g_responder);
    g_responder = std::move(responder);
    return old;
}

bool HasResponder()
{
    std::lock_guard lock(g_lock);
    return bool(g_responder);
}

QAction* AddItem(QMenu* menu, int id, const QString& text, bool enabled)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

QList<MenuItem> Items(const QMenu* menu)
{
    QList<MenuItem> items;
    if (!menu) return items;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        MenuItem item;
        item.separator = action->isSeparator();
        item.id = action->data().toInt();
        item.text = action->text();
        item.enabled = action->isEnabled();
        item.checked = action->isChecked();
        item.isDefault = menu->defaultAction() == action;
        if (action->menu()) item.submenu = Items(action->menu());
        items << item;
    }
    return items;
}

int Track(QMenu* menu, const QPoint& at)
{
    if (!menu) return 0;
    MenuResponder responder;
    {
        std::lock_guard lock(g_lock);
        responder = g_responder;
    }
    if (!responder) {
        const QAction* chosen = menu->exec(at);
        return chosen ? chosen->data().toInt() : 0;
    }
    MenuRequest request{Items(menu), at};
    const int id = responder(request);
    {
        std::lock_guard lock(g_lock);
        g_shown.append(request);
    }
    return id != 0 && HasEnabled(request.items, id) ? id : 0;
}

QList<MenuRequest> Shown()
{
    std::lock_guard lock(g_lock);
    return g_shown;
}

void ClearShown()
{
    std::lock_guard lock(g_lock);
    g_shown.clear();
}

MenuResponder Choosing(int id)
{
    return [id](const MenuRequest&) { return id; };
}
}  // namespace MenuSeam
