#pragma once
// Every popup menu of the editor is shown through here, beside the modal
// seam. Without a responder the real menu runs (QMenu::exec); tests install a
// responder that reads the items (id, text, enabled, submenus) and answers
// the id of the item it picks, so menu flows run headless.
//
// An item's id is its action's data (an int); AddItem sets it. An item
// without an id (a separator, a submenu's own entry) has id 0.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;

struct MenuItem {
    int id = 0;
    QString text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    bool isDefault = false;   // the menu's default item (shown in bold)
    QList<MenuItem> submenu;  // the items of a submenu, empty otherwise
};

struct MenuRequest {
    QList<MenuItem> items;
    QPoint at;  // where the menu would open, in global coordinates
};

// Answers the id of the chosen item, 0 for no choice.
using MenuResponder = std::function<int(const MenuRequest&)>;

namespace MenuSeam {
// Installs (or with an empty function removes) the responder; returns the previous one.
MenuResponder SetResponder(MenuResponder responder);
bool HasResponder();
// Appends an item whose id is id; returns its action.
QAction* AddItem(QMenu* menu, int id, const QString& text, bool enabled = true);
// The menu's items as a responder sees them.
QList<MenuItem> Items(const QMenu* menu);
// Shows menu at the global point and waits for the choice: the chosen item's
// id, 0 when the menu was closed without one. A responder's answer is taken
// only when it names an enabled item of the menu (a disabled item cannot be
// chosen by the user either); otherwise the answer is 0.
int Track(QMenu* menu, const QPoint& at);
// What was shown since the last ClearShown (kept only while a responder is installed).
QList<MenuRequest> Shown();
void ClearShown();
// A responder that picks the first enabled item with that id (0: none).
MenuResponder Choosing(int id);
}  // namespace MenuSeam
