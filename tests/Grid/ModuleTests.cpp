// The built module loaded the way the host loads it (bin/DLL/Grid.so under the
// host's bus operations), driven by a test module the way an embedding module
// makes its grids: "GetRuntimeClassView", create, "GetHObjectByCWnd",
// "SetParentHObject".
#include "bus/BusApi.h"
#include "bus/ChildFrameInfo.h"
#include "bus/GridRecords.h"
#include "QUOR/HostBus.h"
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <vector>

namespace {

// The embedding module: receives the grids' notifications.
struct Embedder : ListenCom {
    // Accepts whatever arrives by returning 1. Both vectors grow in step, so one index describes
    // one notification and its sender.
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        commands.push_back(in->Command());
        senders.push_back(in->handle);
        return 1;
    }
    std::vector<QString> commands;
    std::vector<BusHandle> senders;
};

// `handle` is the destination, while `field` travels inside the command, as "SetParentHObject"
// needs to name the owner.
int Send(BusHandle handle, const char16_t* command, void* payload = nullptr, BusHandle field = 0,
         DataStruct* out = nullptr)
{
    DataStruct d = MakeCommand(command);
    d.payload = payload;
    d.handle = field;
    return HostBus::BusSend(handle, &d, out);
}

TEST(GridModule, TwoViewsOverTheBusAndTheirHandles)
{
    HostBus::BusClearTables();
    const QByteArray path = QByteArray(GRID_TEST_BIN_DIR) + "/DLL/Grid.so";
    // RTLD_NOW makes an unresolved symbol fail here, at the assertion with dlerror(), instead of
    // at some later call. RTLD_LOCAL keeps the module's symbols from resolving references in
    // libraries loaded afterwards.
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    EXPECT_TRUE(QFile::exists(QByteArray(GRID_TEST_BIN_DIR) + "/DLL/Grid.lang"));

    Embedder embedder;
    const BusHandle own = HostBus::BusRegister(u"Embedder", &embedder);
    // The tables were cleared before loading and this test registers only "Embedder", so a nonzero
    // handle here comes from the loaded module.
    const BusHandle grid = HostBus::BusFind(u"Grid");
    ASSERT_NE(grid, 0u);

    ChildFrameInfo info;
    // For this command the reply buffer is a ChildFrameInfo, not a DataStruct, hence the cast.
    ASSERT_EQ(Send(grid, u"GetRuntimeClassView", nullptr, 0, reinterpret_cast<DataStruct*>(&info)), 1);
    ASSERT_NE(info.create, nullptr);

    QWidget frame;
    frame.resize(500, 400);
    QWidget* first = info.create(&frame);
    QWidget* second = info.create(&frame);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parentWidget(), &frame);

    // Counted once both views exist, so the baseline already includes their handles; the checks
    // for inUse - 1 and inUse - 2 rely on that.
    const size_t inUse = HostBus::BusHandlesInUse();
    BusHandle handles[2];
    QWidget* views[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        DataStruct reply;
        ASSERT_EQ(Send(grid, u"GetHObjectByCWnd", views[i], 0, &reply), 1);
        handles[i] = reply.handle;
        EXPECT_EQ(BusModuleOf(handles[i]), grid);
        EXPECT_NE(BusLow(handles[i]), 0u);
        EXPECT_EQ(Send(handles[i], u"SetParentHObject", nullptr, own), 1);
    }
    EXPECT_NE(handles[0], handles[1]);

    // The owner hears from the view it owns, under that view's handle.
    std::vector<ColumnDef> columns(1);
    columns[0].width = 80;
    std::vector<GridRow> rows(2, GridRow(1));
    rows[0][0].key.id = 11;
    rows[1][0].key.id = 12;
    // Both views get the same columns and rows, so only the sender's handle can tell their
    // notifications apart.
    for (BusHandle h : handles) {
        EXPECT_EQ(Send(h, u"InitGrid", &columns), 1);
        EXPECT_EQ(Send(h, u"SetGridData", &rows), 1);
    }
    // Built by hand because Send has no parameter for the key. Id 12 belongs to the second row.
    DataStruct select = MakeCommand(u"SetCurrentDocument");
    select.key.id = 12;
    DataStruct reply;
    EXPECT_EQ(HostBus::BusSend(handles[1], &select, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    // Exactly one entry also proves that setting the owner and filling both grids notified nobody.
    // The assertion guards the index into senders.
    ASSERT_EQ(embedder.commands, std::vector<QString>{"SelectItem"});
    EXPECT_EQ(embedder.senders[0], handles[1]);

    // Destroying one view frees its handle only.
    delete first;
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse - 1);
    EXPECT_EQ(Send(handles[0], u"Invalidate"), 0);
    EXPECT_EQ(Send(handles[0], u"GetCurrentDocument", nullptr, 0, &reply), 0);
    // The module still answers 1 for a widget that is gone; the zero handle is what reports that
    // no view matches.
    ASSERT_EQ(Send(grid, u"GetHObjectByCWnd", first, 0, &reply), 1);
    EXPECT_EQ(reply.handle, 0u);
    EXPECT_EQ(Send(handles[1], u"GetCurrentDocument", nullptr, 0, &reply), 1);
    EXPECT_EQ(reply.key.id, 12);

    // Shut-down: "Exit" is accepted and changes nothing.
    EXPECT_EQ(Send(grid, u"Exit"), 0);
    EXPECT_EQ(Send(handles[1], u"Invalidate"), 1);
    // Must precede BusClearTables, or the count could not show this view releasing its own handle.
    delete second;
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse - 2);
    HostBus::BusClearTables();
}
}  // namespace
