// "GetTreeData" of a connection window holding 10 000 folders: the row the
// window runs for a dialog that wants its folder tree (the nodes copied into
// the dialog's list, the picture list handed over, the expanded list
// emptied). The feed is filled once beforehand from a stand-in session's
// "ReadTree" answer, as a logged-in window's is.
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/FrameTreeData.h"
#include "Main/tree/FolderTreeFeed.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10000;

struct SessionStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ReadTree")) return 0;
        *static_cast<QString*>(in->payload) = reply;
        DataStruct answer = *in;
        answer.value = 1;
        *static_cast<DataStruct*>(out) = answer;
        return 1;
    }
    QString reply;
};

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

// Ten sections of ten branches of a hundred folders.
QString TreeReply()
{
    QString text = QStringLiteral("<root>");
    for (int id = 1; id <= kFolders; ++id) {
        const int parent = id <= 10 ? 0 : id <= 110 ? (id - 11) / 10 + 1 : (id - 111) / 100 + 11;
        text += QStringLiteral(
                    "<row><id>%1</id><parent>%2</parent><name>Folder %1</name><path>site.f%1</path>"
                    "<type>0</type><image>0</image><grid>0</grid><access>8208</access></row>")
                    .arg(id)
                    .arg(parent);
    }
    return text + QStringLiteral("</root>");
}

void BM_GetTreeData(benchmark::State& state)
{
    HostBus::BusClearTables();
    SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    SessionStandIn session;
    session.reply = TreeReply();
    std::map<int, int> byImage, byType;
    FolderRights rights;
    FolderFeedSources sources;
    sources.session = HostBus::BusRegister(u"Session", &session);
    sources.serverVersion = 106;
    sources.imageIndexByImage = &byImage;
    sources.imageIndexByType = &byType;
    sources.folderRights = &rights;
    FolderTreeFeed feed;
    feed.SetSources(sources);
    feed.LoadFolderTree();
    if (feed.Folders().size() != size_t(kFolders)) {
        state.SkipWithError("the feed did not take the folders");
        return;
    }
    TreeImageList images;
    FrameCommandTable table;
    FrameTreeData part(feed, images);
    part.Register(table);

    for (auto _ : state) {
        TreeItemList items;
        TreeDataRequest request;
        request.items = &items;
        DataStruct d = MakeCommand(u"GetTreeData");
        d.payload = &request;
        DataStruct reply = d;
        int result = 0;
        table.RunBus(FrameCommandTable::Stage::FrameList, d, &reply, result);
        if (reply.value != 1 || items.size() != size_t(kFolders)) state.SkipWithError("no tree data");
        benchmark::DoNotOptimize(items.data());
    }
    HostBus::BusClearTables();
}
BENCHMARK(BM_GetTreeData)->Unit(benchmark::kMillisecond);

}  // namespace
