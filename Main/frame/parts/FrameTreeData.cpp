#include "Main/frame/parts/FrameTreeData.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/tree/FolderTreeFeed.h"
#include "bus/BusReply.h"

int FrameTreeData::Fill(TreeDataRequest* request) const
{
    if (!request) return 0;
    if (request->items) {
        const std::vector<FolderNode>& folders = m_feed.Folders();
        TreeItemList& items = *request->items;
        items.clear();
        items.reserve(folders.size());
        for (const FolderNode& n : folders) items.push_back(n);
    }
    request->images = &m_images;
    request->expanded.clear();
    return 1;
}

int FrameTreeData::FillTree(const FillTreeRequest* request) const
{
    if (!request || !request->tree) return 0;
    m_feed.FillTree(request->tree, request->filter);
    return 1;
}

void FrameTreeData::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::FrameList, u"GetTreeData", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, Fill(static_cast<TreeDataRequest*>(in.payload)));
    });
    table.AddBus(FrameCommandTable::Stage::FrameList, u"FillTree", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, FillTree(static_cast<const FillTreeRequest*>(in.payload)));
    });
}
