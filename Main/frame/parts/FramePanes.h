#pragma once
// The right side of a connection window: the document list a folder gets in
// the upper pane (a plug-in grid, a plug-in tree, a plug-in view, else the
// document grid), the preview or an empty view in the lower pane, and the
// splitters that hold them beside the tree. GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "bus/DocumentKey.h"
#include "bus/DataStruct.h"

class FrameCommandTable;
class CMainSplitter;
class CRightSplitter;
class CViewTitle;
class CDocumentContainer;
class CPreviewPane;
class XmlElement;
class QBoxLayout;
class QWidget;

class FramePanes final : public ListPanes, public PictureViews {
public:
    // The folders' nodes and pictures decide what a folder's list shows;
    // the selection what the preview shows.
    FramePanes(const FrameServices& services, const FolderTree& tree, const TreePictures& pictures,
               const FrameSelection& selection);

    // The splitters with treeView (or an empty view) on the left, put first
    // into layout; the upper right pane gets an empty document grid.
    void Build(QBoxLayout* layout, QWidget* treeView);

    // The list view of the upper right pane; null while it shows none.
    CDocumentContainer* CurrentList() const override;
    bool HasCurrentList() const { return CurrentList() != nullptr; }
    // Puts a new list view of that kind into the upper right pane.
    void SetContainer(int kind);
    // Shows the list of a folder (sender 0 only); 1 when shown.
    int ShowFolder(BusHandle sender, const XmlElement& data, int value, const DocumentKey& folder) override;
    // The handle of the document list that holds the focus; 0 when none.
    BusHandle FocusedListHandle() const;
    // Reloads the list of the upper right pane.
    void RefreshList();
    // Whether the list of the upper right pane waits for its rows.
    bool ListLoading() const override;
    // Repaints what shows downloaded pictures: the list of the upper right
    // pane, and with preview the preview pane and its lists.
    void RepaintPictures(bool preview) const override;
    bool ShowsPreview() const override { return GetPreviewPane() != nullptr; }

    // The lower right pane when it is the preview; null otherwise.
    CPreviewPane* GetPreviewPane() const;
    void SetPreviewPane(bool show);
    void TogglePreviewPane();
    void PreviewDocument(bool force, const DocumentKey& document);
    void PreviewCurrentDocument();
    // A selection (forced or not) shown in the preview while the lower pane
    // holds it; forgotten otherwise.
    void FollowSelection(bool force, const DocumentKey& document) override;
    void FolderSelected(bool folderHasLinks) override;
    void FoldersReread() override;

    // "RegetGrid"; the host commands Preview, PreviewCurrent, RefreshList.
    void Register(FrameCommandTable& table);

    CMainSplitter* MainSplitter() const { return m_mainSplitter; }
    CRightSplitter* RightSplitter() const { return m_rightSplitter; }
    CViewTitle* ViewTitle() const { return m_viewTitle; }
    bool LowerHoldsPreview() const { return m_lowerHoldsPreview; }
    bool PreviewSwitchedOn() const { return m_previewSwitchedOn; }
    const DocumentKey& PreviewedDocument() const { return m_previewedDocument; }

private:
    const FrameContext& m_context;
    const SessionInfo& m_session;
    PluginHost& m_plugins;
    const FolderTree& m_tree;
    const TreePictures& m_pictures;
    const FrameSelection& m_selection;

    CMainSplitter* m_mainSplitter = nullptr;
    CRightSplitter* m_rightSplitter = nullptr;
    CViewTitle* m_viewTitle = nullptr;
    bool m_lowerHoldsPreview = false;
    bool m_previewSwitchedOn = false;
    DocumentKey m_previewedDocument;
    DocumentKey m_shownFolder;  // the tree's key of the folder the list shows
};
