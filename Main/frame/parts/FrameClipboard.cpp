#include "Main/frame/parts/FrameClipboard.h"
#include "Main/frame/FrameCommandTable.h"

void FrameClipboard::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::Receiver, u"CopyDocument", [this](const DataStruct& in, void* out) {
        if (const auto* keys = static_cast<const std::vector<DocumentKey>*>(in.payload)) m_copyList = *keys;
        if (out) static_cast<DataStruct*>(out)->value = 0;
        return 1;
    });
}
