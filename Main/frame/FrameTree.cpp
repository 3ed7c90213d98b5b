// The folder tree as the window answers it over the bus: folder kinds, the
// grid of a folder, selection from the tree and the lists, the tree's tabs.
#include "ChildFrame.h"
#include "DocumentContainer.h"
#include "MainBus.h"
#include <QApplication>

// Answers the bus commands about the folder tree, mostly by passing them to m_feed, which holds
// the folders and their grid ids. Selections take the longer path through OnSelectItem: one from
// the tree view changes the selected folder and its list, one from elsewhere concerns a document
// in a list, and both end by updating or forgetting the preview.
int CChildFrame::CmdGetFolderType(const DataStruct& in, void* out)
{
    return ReplyValue(in, out, m_feed.GetFolderType(in.key));
}

int CChildFrame::FolderKind(const DocumentKey& folder) const { return m_feed.GetFolderType(folder); }

// Acts only for sender 0 with a key, and a missing payload becomes an empty element. The answer is
// 1 even when nothing was shown.
int CChildFrame::CmdRegetGrid(const DataStruct& in, void*)
{
    if (in.handle == 0 && !in.key.IsEmpty()) {
        const auto* data = static_cast<const XmlElement*>(in.payload);
        ShowFolder(0, data ? *data : XmlElement(), 0, in.key);
    }
    return 1;
}

int CChildFrame::CmdGetGridIdByTreeId(const DataStruct& in, void* out)
{
    return ReplyValue(in, out, m_feed.GetGridId(in.key));
}

int CChildFrame::CmdSetGridIdByTreeId(const DataStruct& in, void*)
{
    m_feed.SetGridId(in.key, in.value);
    return 1;
}

int CChildFrame::CmdSelectItem(const DataStruct& in, void*)
{
    OnSelectItem(in);
    return 1;
}

int CChildFrame::CmdTreeSplitterSelectItem(const DataStruct& in, void*)
{
    SelectSpecialFolder(in.value);
    return 1;
}

int CChildFrame::CmdRefreshTreeNode(const DataStruct&, void*)
{
    m_feed.LoadFolderTree();
    return 1;
}

void CChildFrame::ReloadFolderTree() { m_feed.LoadFolderTree(); }

bool HoldsFocus(const QWidget* w)
{
    const QWidget* focus = QApplication::focusWidget();
    return w && focus && (w == focus || w->isAncestorOf(focus));
}

BusHandle CChildFrame::FocusedListHandle() const
{
    // HoldsFocus gives false for null, so list is used only when there is one.
    CDocumentContainer* list = CurrentList();
    return HoldsFocus(list) ? list->OwnHandle() : 0;
}

void CChildFrame::OnRefreshGrid()
{
    if (CDocumentContainer* list = CurrentList()) list->Reload(1);
}

void CChildFrame::OnSelectItem(const DataStruct& request)
{
    const DocumentKey key = request.key;
    // A tree handle of 0 must not match a request whose handle is 0, hence the first test.
    if (m_treeHandle && request.handle == m_treeHandle) {
        // Selecting the selected folder again neither restarts the list nor
        // switches the lower pane.
        if (key != m_selectedFolder) {
            m_selectedFolder = key;
            // A folder the feed does not know leaves the lower pane as it is. One without links
            // closes the preview only if the user had not switched it on.
            if (const FolderNode* node = m_feed.FindNode(key)) {
                if (node->hasLinks)
                    SetPreviewPane(true);
                else if (!m_previewSwitchedOn)
                    SetPreviewPane(false);
            }
            if (key.source == -1) {
                // Quick successive selections (keys scrolling through the
                // tree) load only the last folder's list.
                if (m_pendingTimer) killTimer(m_pendingTimer);
                m_pendingTimer = startTimer(kListDelayMs);
            } else {
                ShowFolder(0, XmlElement(), 0, key);
            }
        }
    } else if (m_serverVersion >= 666) {
        if (CDocumentContainer* list = CurrentList(); list && list->GridHandle()) {
            DataStruct style = MakeCommand(u"ModifyFontStyle");
            style.key = key;
            style.value = 0;
            Bus::Send(list->GridHandle(), &style, nullptr);
        }
    }
    // Runs after the pane switch above, and also when the same folder is selected again.
    if (m_lowerHoldsPreview)
        PreviewDocument(request.value != 0, key);
    else
        m_previewedDocument.Clear();
}
