#include "xcontrols/MenuSeam.h"
#include "xcontrols/SeamState.h"
#include <QAction>
#include <QMenu>

namespace MenuSeam {
namespace {
SeamState<MenuResponder, MenuRequest> g_seam;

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

MenuResponder SetResponder(MenuResponder responder) { return g_seam.Set(std::move(responder)); }

bool HasResponder() { return g_seam.Has(); }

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
    const MenuResponder responder = g_seam.Get();
    if (!responder) {
        const QAction* chosen = menu->exec(at);
        return chosen ? chosen->data().toInt() : 0;
    }
    MenuRequest request{Items(menu), at};
    const int id = responder(request);
    g_seam.Keep(request);
    return id != 0 && HasEnabled(request.items, id) ? id : 0;
}

QList<MenuRequest> Shown() { return g_seam.Shown(); }

void ClearShown() { g_seam.ClearShown(); }

MenuResponder Choosing(int id)
{
    return [id](const MenuRequest&) { return id; };
}
}  // namespace MenuSeam
