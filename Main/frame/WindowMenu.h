#pragma once
// The connection window's menus: one table of the commands a person starts
// from the window, each with its text key, the key shown beside it and the
// menu it sits in. The host shows these menus between its own "system" and
// "help" menus while the window is active (bus/ChildFrameInfo.h); an item
// reaches the window as a host command by its number, and its state comes
// from the window's update handler.
#include <QList>
#include <QString>
#include <functional>
#include <span>

class QMenu;
class QWidget;

struct WindowMenuRow {
    int command;           // 0: a separator
    const char* textKey;   // translation key, Main's context
    const char* shortcut;  // shown after the text; the key itself belongs to the keyboard handling
    const char* menu;      // the top menu's key, "/" and a submenu's key for an item of a submenu
};

namespace Main {
// The table, in menu order; the menus appear in the order they are first named.
std::span<const WindowMenuRow> WindowMenuRows();

// The property of every item that carries its command number.
inline constexpr char kCommandIdProperty[] = "commandId";

// Builds the menus of rows as children of parent, texts through translate
// (a key's menu form first, XMenuText).
// Items of commands the window shows as on or off are checkable.
QList<QMenu*> BuildWindowMenus(QWidget* parent, std::span<const WindowMenuRow> rows,
                               const std::function<QString(const QString&)>& translate);
}  // namespace Main
