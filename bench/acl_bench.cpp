// The folder access page over 10 000 folders in the built "Tree" module
// (bin/DLL/Tree.so): reading a user's access list (which refreshes every
// folder's picture), one more refresh and writing the list back. A stand-in
// window hands out the tree: ten sections of ten branches of a hundred
// folders; the access list gives every tenth folder rights of its own.
#include "Main/admin/UserPropertiesAcl.h"
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include <QWidget>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <memory>

namespace {

constexpr int kFolders = 10000;

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

struct WindowStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        // Any command but the tree request is answered with 0, leaving the output untouched.
        if (!in->Is(u"GetTreeData")) return 0;
        auto* request = static_cast<TreeDataRequest*>(in->payload);
        if (request->items) *request->items = items;
        return Bus::ReplyValue(*in, out, 1);
    }
    TreeItemList items;
};

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

void BM_AccessListOverTenThousandFolders(benchmark::State& state)
{
    HostBus::BusClearTables();
    SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    // This sets the bus functions for the benchmark's own code; the loaded module gets them
    // separately through the SetPointers looked up in it.
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    // RTLD_NOW resolves the module's functions at loading, so a missing one shows up here and not
    // in the timed loop.
    void* library = dlopen(ACL_BENCH_BIN_DIR "/DLL/Tree.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError(dlerror());
        return;
    }
    reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                   HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                   HostBus::BusReleaseHandle);
    WindowStandIn window;
    QStringList acl;
    for (int id = 1; id <= kFolders; ++id) {
        // Parents get lower ids than their children. Ids 11 to 20 go under 1, and 111 to 210 under
        // 11; id 10000 gives 9889 / 100 + 11 = 109. As the total includes sections and branches,
        // branch 109 gets only 90 folders and branch 110 none.
        const int parent = id <= 10 ? 0 : id <= 110 ? (id - 11) / 10 + 1 : (id - 111) / 100 + 11;
        TreeItem n;
        n.key = Key(id);
        n.parent = Key(parent);
        n.name = QStringLiteral("Folder %1").arg(id);
        window.items.push_back(n);
        // Rights are written in decimal and alternate between two values: folder 10 gives
        // "10:536903687" and folder 20 "20:1073774599", 1000 entries in all.
        if (id % 10 == 0) acl << QStringLiteral("%1:%2").arg(id).arg((id % 20 ? 0x20000000 : 0x40000000) | 0x8007);
    }
    const QString text = acl.join(u',');
    {
        auto host = std::make_unique<QWidget>();
        auto page = std::make_unique<CUserPropertiesAcl>(host.get());
        // The node count is checked right after Create, so the window has to be registered and its
        // handle set before that call.
        page->frameHandle = HostBus::BusRegister(u"Window", &window);
        page->Create(host.get());
        if (page->Nodes().size() != size_t(kFolders)) {
            state.SkipWithError("the page got no tree");
        } else {
            QString written;
            for (auto _ : state) {
                // Each pass reads the same text into the same page; building the tree and the page
                // stays outside the timing.
                page->ParseAcl(text);
                written = page->BuildAcl();
            }
            state.counters["folders"] = double(page->Nodes().size());
            // Counts commas plus one in the last text written, so 1000 means as many entries came
            // back as went in; an empty text would also count as 1.
            state.counters["entries"] = double(written.count(u',') + 1);
        }
    }
    HostBus::BusClearTables();
}
BENCHMARK(BM_AccessListOverTenThousandFolders)->Unit(benchmark::kMillisecond);

}  // namespace
