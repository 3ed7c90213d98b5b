#pragma once
// The context menus of the folder tree and of the document lists: what the
// window knows at the click is gathered (server version, the folder's kind,
// the special folders, the insert types, the plug-ins' items, the create
// right, the copy list), the menu is built as data (Main/frame/ContextMenus.h),
// shown through the menu seam, and the chosen command runs the window's own
// operation before the call returns. GUI thread only.
//
// The operations are the other parts': the host commands of the window's
// table (delete, publish, copy, paste, properties, move, insert, reload),
// its bus rows (opening, the editors, the log, rules and status windows,
// inserting with values, restoring) and, where no row exists, the part
// itself. A command whose operation the window does not have is grayed.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/ContextMenus.h"
#include <QPoint>
#include <functional>
#include <vector>

class FrameCommandTable;
class XmlElement;

class FrameContextMenus : private FrameDocumentPart<const SessionInfo> {
public:
    // What the menus run or ask that no row of the window's table offers:
    // the type's editor (the written key, empty when nothing was written),
    // the type change, the repository's commands, and whether anything is
    // copied for a paste.
    struct Operations {
        std::function<DocumentKey(const DocumentKey& type, const DocumentKey& parent)> editDocumentType;
        std::function<void()> changeDocumentType;
        std::function<void()> putToRepository;
        std::function<void()> markForRepository;
        std::function<void()> getFromRepository;
        std::function<bool()> anythingCopied;
    };

    FrameContextMenus(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                      const DocumentOpener& opener, Operations operations, const FrameCommandTable& table);

    // "GridRightClick" (receiver): the list menu at the cursor; value 1 for a
    // click below the rows, key the clicked document.
    void Register(FrameCommandTable& table);

    // The folder tree's menu for node at the global point; the recycle bin
    // gets the list menu. The chosen command has run when it returns.
    void ShowTreeMenu(const DocumentKey& node, const QPoint& at);
    // The list menu of the folder the focused list shows (the selected
    // folder when no list holds the focus).
    void ShowGridMenu(bool emptyArea, const DocumentKey& clicked, const QPoint& at);

    // What the tree menu of node would offer, the plug-ins asked.
    struct TreeMenu {
        Main::BuiltMenu menu;
        std::vector<int> typeList;
    };
    TreeMenu BuildTreeMenu(const DocumentKey& node) const;
    struct GridMenu {
        Main::MenuEntries items;
        std::vector<int> typeList;
        DocumentKey folder;  // the list's folder
        int kind = 0;
    };
    // folder: the list's folder when the caller knows it (the recycle bin
    // clicked in the tree); else the focused list's, else the selected one.
    GridMenu BuildGridMenu(bool emptyArea, const DocumentKey* folder = nullptr) const;

    void RunTreeCommand(int command, const DocumentKey& node, const TreeMenu& menu);
    void RunGridCommand(int command, const DocumentKey& clicked, const GridMenu& menu);

private:
    void ShowGridMenuOf(bool emptyArea, const DocumentKey& clicked, const QPoint& at, const DocumentKey* folder);
    // The type list of folder and its submenu items (below 105: none).
    std::vector<int> TypeListOf(const DocumentKey& folder) const;
    bool HasFolder(const char* path) const;
    bool PublishedViewAvailable() const;
    // Runs the row of the window's receiver d names; the reply's value (0 without a row).
    int RunRow(DataStruct d) const;
    void EditByRow(const char16_t* name, const DocumentKey& key, BusHandle requester = 0,
                   const DocumentKey& parent = DocumentKey()) const;
    void InsertByRow(const char16_t* name, BusHandle requester, const XmlElement* values) const;
    // A new document of the type a menu's type submenu offered, in the current list.
    void InsertOfType(int type) const;
    void EditDocumentType(const DocumentKey& node);
    void Restore();
    void ReloadSelectedFolder();
    // Runs a command both menus share; false when it is none of them.
    bool RunShared(int command, const DocumentKey& clicked);

    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    ListPanes& m_panes;
    DocumentStore& m_documents;
    const DocumentOpener& m_opener;
    Operations m_operations;
    const FrameCommandTable& m_table;
};
