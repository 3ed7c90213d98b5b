// The server's catalogues as the window answers them over the bus: document
// types and their pictures, media blocks, users, the short choice lists.
#include "ChildFrame.h"

int CChildFrame::CmdGetDocumentTypeIcon(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdGetDocumentTypeBitmap(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdGetDocumentTypeName(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdGetUsers(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdGetMediaBlocksCount(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdGetList(const DataStruct&, void*) { return 0; }
int CChildFrame::CmdOnChangeDocument(const DataStruct&, void*) { return 1; }
