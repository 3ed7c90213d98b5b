#include "Main/frame/WindowMenu.h"
#include "xcontrols/MenuText.h"
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <map>

namespace {
// One row a command: adding a menu item is adding a line. Commands whose
// work is not there yet stay in the table; their update leaves them off.
// "manual" is left out: the host's "help" menu beside these carries it and
// reaches the window first. So are the language and "start_automatically":
// the host's "system" menu carries them, and one place is enough.
// clang-format off
const WindowMenuRow kRows[] = {
    {32790, "edit",                     "Enter",        "document"},
    {32779, "document_insert",          "Ins",          "document"},
    {32783, "document_insert_type",     "Alt+Ins",      "document"},
    {32780, "folder_insert",            "",             "document"},
    {0,     nullptr,                    nullptr,        "document"},
    {32796, "copy",                     "Ctrl+C",       "document"},
    {32797, "paste",                    "Ctrl+V",       "document"},
    {32801, "paste_special",            "Ctrl+Shift+V", "document"},
    {0,     nullptr,                    nullptr,        "document"},
    {32785, "document_publish",         "Ctrl+P",       "document"},
    {32787, "view_published_document",  "Space",        "document"},
    {178,   "document_move",            "",             "document"},
    {32784, "document_delete",          "Del",          "document"},
    {0,     nullptr,                    nullptr,        "document"},
    {32794, "document_properties",      "F2",           "document"},
    {32837, "content_template_edit",    "Ctrl+Enter",   "document"},
    {32838, "design_template_edit",     "Shift+Enter",  "document"},
    {0,     nullptr,                    nullptr,        "document"},
    {57607, "print_document",           "",             "document"},

    {169,   "Main_document_preview",    "",             "view"},
    {32806, "preview_document",         "Ctrl+Space",   "view"},
    {0,     nullptr,                    nullptr,        "view"},
    {32781, "refresh_tree",             "",             "view"},
    {32782, "refresh_list",             "",             "view"},

    {150,   "Main_settings",            "",             "service"},
    {32778, "Main_system_logs",         "",             "service"},
    {32836, "change_password",          "",             "service"},
    {32854, "encrypt_data",             "",             "service"},
    {0,     nullptr,                    nullptr,        "service"},
    {183,   "tree_structure_check",     "",             "service"},
    {184,   "tree_structure_repair",    "",             "service"},
    {0,     nullptr,                    nullptr,        "service"},
    {32890, "minimize_to_tray",         "",             "service"},
};
// clang-format on
}  // namespace

std::span<const WindowMenuRow> Main::WindowMenuRows() { return kRows; }

QList<QMenu*> Main::BuildWindowMenus(QWidget* parent, std::span<const WindowMenuRow> rows,
                                     const std::function<QString(const QString&)>& translate)
{
    QList<QMenu*> top;
    std::map<QString, QMenu*> byPath;
    auto menuOf = [&](const QString& path) {
        if (auto it = byPath.find(path); it != byPath.end()) return it->second;
        const qsizetype slash = path.lastIndexOf(u'/');
        QMenu* menu = nullptr;
        if (slash < 0) {
            menu = new QMenu(XMenuText(path, translate), parent);
            top.append(menu);
        } else {
            QMenu* outer = byPath.contains(path.left(slash)) ? byPath[path.left(slash)] : nullptr;
            if (!outer) {
                // A submenu named before its menu: the menu comes first.
                outer = new QMenu(XMenuText(path.left(slash), translate), parent);
                top.append(outer);
                byPath[path.left(slash)] = outer;
            }
            menu = outer->addMenu(XMenuText(path.mid(slash + 1), translate));
        }
        menu->setObjectName(path);
        byPath[path] = menu;
        return menu;
    };
    for (const WindowMenuRow& row : rows) {
        QMenu* menu = menuOf(QString::fromLatin1(row.menu));
        if (row.command == 0) {
            menu->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(row.textKey);
        QString text = XMenuText(key, translate);
        const QString shortcut = QString::fromLatin1(row.shortcut ? row.shortcut : "");
        // A menu shows what follows a tab as the item's key.
        if (!shortcut.isEmpty()) text += u'\t' + shortcut;
        QAction* action = menu->addAction(text);
        action->setObjectName(key);
        action->setProperty(kCommandIdProperty, row.command);
        // Off until the window's update handler says otherwise.
        action->setEnabled(false);
    }
    return top;
}
