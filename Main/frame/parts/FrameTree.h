#pragma once
// The connection window's folder tree: the tree view made through the "Tree"
// module, its pictures and tabs, the folder feed, and the selection from the
// tree and the lists ("SelectItem": a server folder's list after a pause that
// the next selection restarts, a plug-in folder's at once, the lower pane by
// the folder's links). GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "Main/tree/FolderTreeFeed.h"
#include "bus/TreeRecords.h"
#include <QPointer>
#include <QTimer>
#include <map>

class FrameCommandTable;

class FrameTree final : public FolderTree, public TreePictures {
public:
    // How long a folder selection waits for the next before its list loads.
    static constexpr int kListDelayMs = 100;

    // The panes show the selected folder's list and follow the selection.
    FrameTree(const FrameServices& services, ListPanes& panes);

    // The tree view the module "Tree" offers (null when it offers none).
    QWidget* MakeView(BusHandle treeModule);
    // Hands the made view its handle, style, pictures, tabs and folders, and
    // selects the folder the saved tree state names.
    void Attach(BusHandle treeModule);
    // The folders left expanded come back in the next window of this connection.
    void SaveState();

    // A selection in the tree or a list ("SelectItem").
    void OnSelectItem(const DataStruct& request);
    // The tree's tabs: 0 back to the folder before, 1 content templates,
    // 2 design templates, 3 the recycle bin.
    void SelectSpecialFolder(int kind);
    // Asks the tree view to select key; the view's answer (0 without a view
    // or for a key it does not hold).
    int SelectTreeNode(const DocumentKey& key) override;
    // The kind of a folder of the tree (0 for an unknown node).
    int FolderKind(const DocumentKey& folder) const override;
    void Reload() override;
    // The tree image list and its two index maps from the type pictures.
    void BuildTreeImageList();
    // BuildTreeImageList, handed to the tree view.
    void RebuildPictures() override;

    // "GetFolderType", "GetGridIdByTreeId", "SetGridIdByTreeId", "SelectItem",
    // "TreeSplitterSelectItem", "RefreshTreeNode", "UpdateItem", "SwapDocumentsOrder".
    void Register(FrameCommandTable& table);

    FolderTreeFeed& Feed() { return m_feed; }
    const FolderTreeFeed& Feed() const override { return m_feed; }
    BusHandle Handle() const override { return m_treeHandle; }
    QWidget* View() const { return m_treeView; }
    const DocumentKey& SelectedFolder() const { return m_selectedFolder; }
    const DocumentKey& RememberedFolder() const { return m_rememberedFolder; }
    bool ListTimerPending() const { return m_listTimer.isActive(); }
    const TreeImageList& TreeImages() const override { return m_treeImages; }
    const std::map<int, int>& TypeImageIndex() const override { return m_typeImageIndex; }

private:
    const FrameContext& m_context;
    ConnectionSession& m_session;
    ServerCatalogues& m_catalogues;
    PluginHost& m_plugins;
    ListPanes& m_panes;

    FolderTreeFeed m_feed;
    BusHandle m_treeHandle = 0;
    QPointer<QWidget> m_treeView;
    TreeImageList m_treeImages;
    std::map<int, int> m_imageIndex;      // image record id -> tree image index
    std::map<int, int> m_typeImageIndex;  // image record or type id -> tree image index
    TreeSplitterData m_splitterData;
    DocumentKey m_selectedFolder;
    DocumentKey m_rememberedFolder;
    // Quick successive selections (keys scrolling through the tree) load
    // only the last folder's list.
    QTimer m_listTimer;
};
