#pragma once
// What the window does when its tree or lists report a click on it. A right
// click opens the tree's or the list's context menu, or, while a plug-in's
// folder is selected, goes to that plug-in instead. A right click on a
// list's column header offers the folder's grid templates when it has any,
// else (or with Ctrl held) the column choice of the folder's template. A
// double click on the tree opens the node in the content editor (a node
// without a form as its design template's text) or hands a plug-in's node
// to its plug-in; on a list it opens the row's document. GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <functional>

class FrameCommandTable;
class QPoint;
class QWidget;

class FrameNotifications {
public:
    // How the window refreshes its lists (0: the focused one).
    using Refresh = std::function<void(BusHandle target)>;
    // The template choice for a folder; true when the user chose OK.
    using TemplateChoice =
        std::function<bool(BusHandle session, int folderId, int currentTemplate, int serverVersion, QWidget* parent)>;

    // The context menus a right click opens: the tree's for a node (or the
    // empty key), the list's for a row or (emptyArea) below the rows.
    using TreeMenu = std::function<void(const DocumentKey& key, const QPoint& screen)>;
    using GridMenu = std::function<void(bool emptyArea, const DocumentKey& key, const QPoint& screen)>;
    // What a double click opens.
    struct Openers {
        // A server node of the tree in the content editor, for requester:
        // DocumentEditors' outcome (2: the node has no form there).
        std::function<int(BusHandle requester, const DocumentKey& node)> contentEditor;
        // The design template of a document in the text editor.
        std::function<bool(int documentId, BusHandle owner)> designTemplate;
        // A list's row (the click as the list reported it).
        std::function<void(const DataStruct& click)> listDocument;
    };

    FrameNotifications(const FrameServices& services, const FrameView& view, Refresh refresh);

    // "NotifyRClick": handle = the tree or a list, key = the node or row,
    // value2 = 1 below a list's rows, context = the row's tag (1: a row of
    // the list's own, for its menu), payload = the screen point (QPoint).
    void OnRightClick(const DataStruct& record);
    // "NotifyDblClick": handle = the tree or a list, key = the node or row.
    void OnDoubleClick(const DataStruct& record);
    // "PluginConfigure": nothing comes of it but reading the text.
    void OnPluginConfigure(const QString& text);
    void SetMenus(TreeMenu tree, GridMenu grid)
    {
        m_treeMenu = std::move(tree);
        m_gridMenu = std::move(grid);
    }
    void SetOpeners(Openers openers) { m_openers = std::move(openers); }

    // "NotifyRClickHeader": handle = the list that sent it, value = its folder id.
    void OnHeaderRightClick(const DataStruct& record);
    // The folder's grid templates ("ReadGridList"): the list element, and
    // the folder's current template when current is still 0. A refused read
    // leaves both empty.
    void ReadGridTemplates(XmlElement& templates, int folderId, int& current) const;

    // The template choice the window offers (Main::RunGridAssign unless a
    // test puts its own); none: only the column choice.
    void SetTemplateChoice(TemplateChoice choice) { m_templateChoice = std::move(choice); }

    // "NotifyRClick", "NotifyRClickHeader", "NotifyDblClick", "PluginConfigure".
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    const SessionInfo& m_session;
    const FrameSelection& m_selection;
    const FolderTree& m_tree;
    PluginHost& m_plugins;
    Refresh m_refresh;
    TemplateChoice m_templateChoice;
    TreeMenu m_treeMenu;
    GridMenu m_gridMenu;
    Openers m_openers;
};
