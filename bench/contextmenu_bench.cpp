// A right click in the folder tree with two plug-ins answering
// "GetContextMenu" (ten items each): the plug-ins asked, the menu built as
// data and filled into a QMenu, all but the showing. Once on a connection
// window's part (server version unknown, so no type list), once as data for a
// 105 server whose folder type offers 50 of 500 document types.
#include "bus/BusApi.h"
#include "Main/frame/ChildFrame.h"
#include "Main/frame/ContextMenus.h"
#include "QUOR/HostBus.h"
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

QString Translate(const QString& key) { return key; }

void BM_TreeMenuOfWindow(benchmark::State& state)
{
    HostBus::BusClearTables();
    SystemStandIn system;
    HostBus::BusRegister(u"System", &system);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    QTemporaryDir program;
    QDir().mkpath(program.path() + QStringLiteral("/Plugins"));
    for (const char* name : {"Alpha", "Beta"})
        QFile::copy(QStringLiteral(CONTEXTMENU_BENCH_PLUGIN),
                    program.path() + QStringLiteral("/Plugins/%1.so").arg(QString::fromLatin1(name)));
    {
        CChildFrame frame;
        frame.Plugins().LoadAll(program.path());
        if (frame.Plugins().PluginCount() != 2) {
            state.SkipWithError("the bench plug-ins did not load");
            return;
        }
        DocumentKey node;
        node.id = 17;
        for (auto _ : state) {
            const FrameContextMenus::TreeMenu menu = frame.ContextMenus().BuildTreeMenu(node);
            QMenu shown;
            Main::FillContextMenu(&shown, menu.menu.items, Translate);
            benchmark::DoNotOptimize(shown.actions().size());
        }
    }
    HostBus::BusClearTables();
}
BENCHMARK(BM_TreeMenuOfWindow)->Unit(benchmark::kMicrosecond);

void BM_TreeMenuAsData105(benchmark::State& state)
{
    DocumentTypeMap types;
    for (int id = 1; id <= 500; ++id) {
        DocumentTypeInfo t;
        t.id = id;
        t.name = QStringLiteral("Type %1").arg(id);
        types[id] = t;
    }
    for (int i = 0; i < 50; ++i) types[1].subtypes.push_back(500 - 7 * i);
    FolderNode node;
    node.type = 1;
    XmlElement reply;
    for (int i = 1; i <= 10; ++i) reply.Add(QStringLiteral("Item%1").arg(i), QStringLiteral("run:%1").arg(i));
    const QString text = reply.ToString();
    for (auto _ : state) {
        Main::TreeMenuInput in;
        in.serverVersion = 105;
        in.typeList = Main::InsertTypeList(&node, types, 157);
        in.typeItems = Main::TypeSubmenu(in.typeList, types);
        in.plugins = {{0, QStringLiteral("Alpha"), text}, {1, QStringLiteral("Beta"), text}};
        const Main::BuiltMenu built = Main::BuildTreeMenu(in);
        QMenu shown;
        Main::FillContextMenu(&shown, built.items, Translate);
        benchmark::DoNotOptimize(shown.actions().size());
    }
}
BENCHMARK(BM_TreeMenuAsData105)->Unit(benchmark::kMicrosecond);

}  // namespace
