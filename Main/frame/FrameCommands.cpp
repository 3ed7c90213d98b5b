// The window's bus vocabulary: its own receiver first, then its second list
// in Main's dispatcher; what neither takes falls through to Main's module
// commands.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "GridRecords.h"

int CChildFrame::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"AsyncLoadImage")) return AsyncLoadImage(in);
    if (in->Is(u"GetCapabilities")) {
        if (auto* text = static_cast<QString*>(in->payload)) *text = m_capabilities;
        (void)out;
        return 1;
    }
    return 0;
}

bool CChildFrame::OnFrameCommand(BusHandle, const DataStruct& command, const DataStruct* in, void* out,
                                 int& result)
{
    auto replyWithValue = [&](int value) {
        if (out) {
            DataStruct reply = *in;
            reply.value = value;
            *static_cast<DataStruct*>(out) = reply;
        }
        result = 1;
        return true;
    };
    if (command.Is(u"GetCellImage")) {
        DataStruct reply = MakeCommand(u"GetCellImage");
        InitDataStruct(&reply);
        const auto* cell = static_cast<const GridCell*>(command.payload);
        reply.payload = const_cast<QImage*>(cell ? RequestImage(cell->text, COLORREF(command.value)) : nullptr);
        if (out) *static_cast<DataStruct*>(out) = reply;
        result = 1;
        return true;
    }
    if (command.Is(u"UpdateItem")) return replyWithValue(m_treeHandle && command.handle == m_treeHandle ? 1 : 0);
    if (command.Is(u"CommunicatorMessage")) {
        if (const auto* text = static_cast<const QString*>(command.payload)) OnServerMessage(*text);
        result = 1;
        return true;
    }
    if (command.Is(u"GetServerVersion")) return replyWithValue(m_serverVersion);
    if (command.Is(u"GetUserRights")) return replyWithValue(m_userRights);
    return false;
}

int CChildFrame::OnPluginCommand(int, PluginDataStruct*, PluginDataStruct*) { return 0; }
