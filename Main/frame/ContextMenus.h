#pragma once
// The folder tree's and the document list's context menus as data: which
// items, in which order, with which texts, shortcuts, submenus, default item
// and enabled state, built from what the window knows at the click. Showing
// is a separate step (ShowContextMenu), so every rule here can be checked
// without a window and without a screen.
//
// Both menus share one vocabulary of command numbers: the same number always
// names the same action (the window's part FrameContextMenus carries them
// out). Type items are 128 + their position in the folder's type list;
// plug-in items are numbered from 1025 in the order they were added.
#include "Main/model/InsertRules.h"
#include "Main/model/server/ServerRecords.h"
#include "Main/model/tree/FolderNode.h"
#include <QPoint>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QMenu;
class QWidget;

namespace Main {

enum ContextCommand : int {
    CtxEdit = 1,
    CtxContentTemplate = 2,
    CtxDesignTemplate = 3,
    CtxTypeEdit = 4,
    CtxProperties = 5,
    CtxPublish = 6,
    CtxLogs = 7,
    CtxRules = 8,
    CtxRestore = 9,
    CtxStatus = 10,
    CtxViewPublished = 11,
    CtxRepositoryPut = 12,
    CtxRepositoryMark = 13,
    CtxRepositoryRestore = 14,
    CtxInsertDocument = 16,
    CtxMove = 17,
    CtxDelete = 18,
    CtxInsert = 19,
    CtxCopy = 21,
    CtxPaste = 22,
    CtxTypeChange = 23,
    CtxFirstType = 128,
    CtxFirstPlugin = 1025,
};

// One item of a context menu. A separator has only separator set; a popup
// has popup set and its items (possibly none).
struct MenuEntry {
    int command = 0;
    QString text;      // a translation key, or the text itself when literal
    QString shortcut;  // the translation key of the shortcut's words; empty: none
    bool literal = false;
    bool separator = false;
    bool popup = false;
    bool isDefault = false;
    bool enabled = true;
    std::vector<MenuEntry> items;
};
using MenuEntries = std::vector<MenuEntry>;

// Command number -> (plug-in index, the command text handed back to it).
using PluginMenuMap = std::map<int, std::pair<int, QString>>;

// A plug-in that answered "GetContextMenu" (non-zero): its index, its name
// and the text of its answer.
struct PluginMenuAnswer {
    int plugin = -1;
    QString name;
    QString reply;
};

// The insert submenu of a type list: one item per type the window knows,
// command 128 + its position, its name as it is. Unknown ids get no item
// but keep their position.
MenuEntries TypeSubmenu(const std::vector<int>& typeList, const DocumentTypeMap& types);
// The type a type item inserts; 0 when command is no item of the list.
int TypeOfCommand(int command, const std::vector<int>& typeList);

struct TreeMenuInput {
    int serverVersion = 0;
    int kind = 0;                  // the clicked folder's kind
    bool designTemplates = false;  // the tree holds "settings.designtemplates"
    bool contentTemplates = false;
    bool treeFocused = false;
    std::vector<int> typeList;  // empty below version 105
    MenuEntries typeItems;      // TypeSubmenu of typeList
    bool pluginNode = false;    // the node belongs to a plug-in: no plug-in items
    std::vector<PluginMenuAnswer> plugins;
    bool publishedView = false;  // viewing the published document can run
};

struct BuiltMenu {
    MenuEntries items;
    PluginMenuMap plugins;
};

// The folder tree's menu (not for the recycle bin, which gets the list menu).
BuiltMenu BuildTreeMenu(const TreeMenuInput& in);
// Appends the plug-in submenus (one separator before the first) and fills map.
void AddPluginItems(const std::vector<PluginMenuAnswer>& answers, MenuEntries& menu, PluginMenuMap& map);

struct GridMenuInput {
    int serverVersion = 0;
    int kind = 0;  // the kind of the folder the list shows
    bool emptyArea = false;
    bool designTemplates = false;
    bool contentTemplates = false;
    std::vector<int> typeList;  // empty below version 105
    MenuEntries typeItems;
    bool createAllowed = false;  // the user may create in the list's folder
    bool canPaste = false;       // the copy list holds documents
    bool publishedView = false;
};

// The document list's menu; empty for a click below the rows of the
// recycle bin or the database folder.
MenuEntries BuildGridMenu(const GridMenuInput& in);

// The shown text of an entry: its translation, then a tab and the
// shortcut's translation when it has one.
using MenuTranslate = std::function<QString(const QString& key)>;
QString EntryText(const MenuEntry& entry, const MenuTranslate& translate);

// Adds entries to menu: the items' ids are their commands (the menu seam's
// item ids), popups become submenus, the default item the menu's default.
void FillContextMenu(QMenu* menu, const MenuEntries& entries, const MenuTranslate& translate);

// Shows entries as a popup at the global point through the menu seam; the
// chosen command, 0 when dismissed or when there is nothing to show.
int ShowContextMenu(const MenuEntries& entries, QWidget* owner, const QPoint& at, const MenuTranslate& translate);

}  // namespace Main
