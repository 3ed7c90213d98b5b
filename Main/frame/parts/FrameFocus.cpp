#include "Main/frame/parts/FrameFocus.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/frame/parts/FrameTree.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/PreviewPane.h"
#include <QApplication>

FrameFocus::FrameFocus(const FrameTree& tree, const FramePanes& panes) : m_tree(tree), m_panes(panes) {}

// The three panes are apart: the focus is in one of them at most.
FrameSelection::Pane FrameFocus::FocusedPane() const
{
    for (const Pane pane : {Pane::Tree, Pane::List, Pane::Preview})
        if (Main::HoldsFocus(PaneWidget(pane))) return pane;
    return Pane::None;
}

QWidget* FrameFocus::PaneWidget(Pane pane) const
{
    switch (pane) {
    case Pane::Tree: return m_tree.View();
    case Pane::List: return m_panes.CurrentList();
    case Pane::Preview: return PreviewPane();
    case Pane::None: break;
    }
    return nullptr;
}

const DocumentKey& FrameFocus::SelectedFolder() const { return m_tree.SelectedFolder(); }

CDocumentContainer* FrameFocus::CurrentList() const { return m_panes.CurrentList(); }

CPreviewPane* FrameFocus::PreviewPane() const
{
    return m_panes.LowerHoldsPreview() ? m_panes.GetPreviewPane() : nullptr;
}

BusHandle FrameFocus::FocusedContainerHandle() const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list->OwnHandle();
    return 0;
}

std::vector<DocumentKey> FrameFocus::TargetKeys() const
{
    std::vector<DocumentKey> keys;
    if (Main::HoldsFocus(m_tree.View())) {
        keys.push_back(m_tree.SelectedFolder());
    } else if (CDocumentContainer* list = m_panes.CurrentList(); list && Main::HoldsFocus(list)) {
        list->GetSelectedDocuments(keys);
    }
    return keys;
}

bool FrameFocus::HasTarget() const
{
    if (CPreviewPane* preview = PreviewPane(); preview && Main::HoldsFocus(preview))
        return !preview->GetSelectedDocuments().empty();
    if (Main::HoldsFocus(m_tree.View())) return !m_tree.SelectedFolder().IsEmpty();
    // A list of the preview's tabs, or the window's own list.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) {
            std::vector<DocumentKey> keys;
            list->GetSelectedDocuments(keys);
            return !keys.empty();
        }
    return false;
}
