#pragma once
// What the focus names in a connection window, read from the tree and the
// panes: the selection every document command asks (FrameSelection). Holds
// nothing of its own. GUI thread only.
#include "Main/frame/PartInterfaces.h"

class FrameTree;
class FramePanes;

class FrameFocus final : public FrameSelection {
public:
    FrameFocus(const FrameTree& tree, const FramePanes& panes);

    Pane FocusedPane() const override;
    QWidget* PaneWidget(Pane pane) const override;
    const DocumentKey& SelectedFolder() const override;
    CDocumentContainer* CurrentList() const override;
    CPreviewPane* PreviewPane() const override;
    BusHandle FocusedContainerHandle() const override;
    std::vector<DocumentKey> TargetKeys() const override;
    bool HasTarget() const override;

private:
    const FrameTree& m_tree;
    const FramePanes& m_panes;
};
