// The folder tree as the window answers it over the bus: folder kinds, the
// grid of a folder, selection from the tree, the tree's tabs.
#include "ChildFrame.h"

int CChildFrame::CmdGetFolderType(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdRegetGrid(const DataStruct&, void*) { return 1; }
int CChildFrame::CmdGetGridIdByTreeId(const DataStruct& in, void* out)
{
    if (out) {
        DataStruct reply = in;
        reply.value = 0;  // an unknown node
        *static_cast<DataStruct*>(out) = reply;
    }
    return 1;
}
int CChildFrame::CmdSetGridIdByTreeId(const DataStruct&, void*) { return 1; }
int CChildFrame::CmdSelectItem(const DataStruct&, void*) { return 1; }
int CChildFrame::CmdTreeSplitterSelectItem(const DataStruct&, void*) { return 1; }
int CChildFrame::CmdRefreshTreeNode(const DataStruct&, void*) { return 1; }
void CChildFrame::ReloadFolderTree() {}
BusHandle CChildFrame::FocusedListHandle() const { return 0; }
void CChildFrame::OnRefreshGrid() {}
int CChildFrame::FolderKind(const DocumentKey&) const { return 0; }
