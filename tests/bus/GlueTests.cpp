// The module side: SetPointers stores the operations and registers the
// module's listener under its name.
#include "tests/bus/BusFixture.h"
#include "bus/BusGlue.h"

QString ModuleName = QStringLiteral("TestModule");

namespace {
CountingListener g_listener;
}
ListenCom* BusModuleListener() { return &g_listener; }

namespace {
TEST_F(FreshBus, SetPointersRegistersTheModule)
{
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const BusHandle h = Find("TestModule");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Bus::OwnHandle(), h);
    EXPECT_EQ(g_listener.moduleHandle, h);
    EXPECT_EQ(g_listener.moduleName, "TestModule");

    DataStruct d = MakeCommand(u"Hello");
    const int before = g_listener.calls;
    EXPECT_EQ(Bus::SendTo("TestModule", &d, nullptr), 1);
    EXPECT_EQ(Bus::SendTo("Tree", &d, nullptr), 0);  // an absent outside module
    EXPECT_EQ(g_listener.calls, before + 1);
    const BusHandle sub = Bus::AllocateHandle(h);
    EXPECT_EQ(BusModuleOf(sub), h);
    Bus::ReleaseHandle(sub);
}

TEST_F(FreshBus, ListenComRoutesSubHandlesToTheirReceivers)
{
    struct Receiver : CCatcher {
        int OnBusCommand(BusHandle, const DataStruct*, void*) override { return ++hits; }
        int hits = 0;
    } r;
    ListenCom module(QStringLiteral("M"));
    const BusHandle h = Reg("M", &module);
    const BusHandle sub = HostBus::BusAllocateHandle(h);
    module.registry.Add(sub, nullptr, &r);
    DataStruct d = MakeCommand(u"X");
    EXPECT_EQ(HostBus::BusSend(sub, &d, nullptr), 1);
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 0);         // the module handle itself: nothing to route to
    EXPECT_EQ(HostBus::BusSend(h | 999u, &d, nullptr), 0);  // a sub-handle without a receiver
}
}  // namespace
