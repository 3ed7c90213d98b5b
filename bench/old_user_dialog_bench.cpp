// The user dialog of servers below version 100 over 10 000 folders in the
// built "Grid" module (bin/DLL/Grid.so): opening it (record, tree reply,
// rows into the grid) and a double click on the top folder, which hands its
// rights to every folder below it. A stand-in session answers "ReadUser" and
// "ReadTree": ten top folders of ten branches of a hundred folders, with the
// nested numbers of the tree reply.
#include "Main/admin/PropertiesUserAdd.h"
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

struct SessionStandIn : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        auto* text = static_cast<QString*>(in->payload);
        if (in->Is(u"ReadTree"))
            *text = tree;
        else if (in->Is(u"ReadUser"))
            *text = record;
        else
            return 0;
        return Bus::ReplyValue(*in, out, 1);
    }
    QString tree, record;
};

int ParentOf(int id) { return id <= 10 ? 0 : id <= 110 ? (id - 11) / 10 + 1 : (id - 111) / 100 + 11; }

// The tree reply in the server's order (each folder before its children)
// with "sort" on the way in and "right" on the way out.
QString TreeText()
{
    std::vector<std::vector<int>> children(kFolders + 1);
    for (int id = 1; id <= kFolders; ++id) children[size_t(ParentOf(id))].push_back(id);
    std::vector<int> sort(kFolders + 1), right(kFolders + 1), order;
    int counter = 1;
    std::vector<std::pair<int, bool>> walk;
    for (auto it = children[0].rbegin(); it != children[0].rend(); ++it) walk.push_back({*it, false});
    while (!walk.empty()) {
        const auto [id, leaving] = walk.back();
        walk.pop_back();
        if (leaving) {
            right[size_t(id)] = counter++;
            continue;
        }
        sort[size_t(id)] = counter++;
        order.push_back(id);
        walk.push_back({id, true});
        for (auto it = children[size_t(id)].rbegin(); it != children[size_t(id)].rend(); ++it)
            walk.push_back({*it, false});
    }
    QString text = QStringLiteral("<root>");
    for (int id : order)
        text += QStringLiteral(
                    "<row><id>%1</id><parent>%2</parent><sort>%3</sort><right>%4</right>"
                    "<name>Folder %1</name></row>")
                    .arg(id)
                    .arg(ParentOf(id))
                    .arg(sort[size_t(id)])
                    .arg(right[size_t(id)]);
    return text + QStringLiteral("</root>");
}

struct Bench {
    Bench()
    {
        HostBus::BusClearTables();
        HostBus::BusRegister(u"System", &system);
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        library = dlopen(OLD_USER_BENCH_BIN_DIR "/DLL/Grid.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                       HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                       HostBus::BusReleaseHandle);
        session.tree = TreeText();
        session.record = QStringLiteral("<root><_login>kim</_login><_name>Kim</_name><_acl>1:3,2:1</_acl></root>");
        sessionHandle = HostBus::BusRegister(u"Session", &session);
    }
    ~Bench() { HostBus::BusClearTables(); }
    std::unique_ptr<CPropertiesUserAdd> Open(QWidget* host)
    {
        auto dialog = std::make_unique<CPropertiesUserAdd>(host);
        dialog->sessionHandle = sessionHandle;
        dialog->recordId = 7;
        dialog->Create(host);
        return dialog;
    }
    SystemStandIn system;
    SessionStandIn session;
    BusHandle sessionHandle = 0;
    void* library = nullptr;
};

void BM_OpenOldUserDialogOverTenThousandFolders(benchmark::State& state)
{
    Bench bench;
    if (!bench.library) {
        state.SkipWithError(dlerror());
        return;
    }
    QWidget host;
    size_t rows = 0;
    for (auto _ : state) {
        auto dialog = bench.Open(&host);
        rows = dialog->GridRows().size();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OpenOldUserDialogOverTenThousandFolders)->Unit(benchmark::kMillisecond);

void BM_DoubleClickOnTheTopFolder(benchmark::State& state)
{
    Bench bench;
    if (!bench.library) {
        state.SkipWithError(dlerror());
        return;
    }
    QWidget host;
    auto dialog = bench.Open(&host);
    if (dialog->Rows().size() != size_t(kFolders)) {
        state.SkipWithError("the dialog got no tree");
        return;
    }
    DataStruct click = MakeCommand(u"NotifyDblClick");
    click.handle = dialog->GridHandle();
    click.key.id = 1;
    click.value2 = 1;
    for (auto _ : state) dialog->OnBusCommand(0, &click, nullptr);
    int inside = 0;
    for (const auto& [id, rights] : dialog->Rights()) inside += rights == 3;
    state.counters["folders_set"] = double(inside);
}
BENCHMARK(BM_DoubleClickOnTheTopFolder)->Unit(benchmark::kMillisecond);

}  // namespace
