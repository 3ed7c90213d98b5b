// The built module as the host loads it: bin/DLL/communicator.so registers
// "Communicator" on the bus and runs a session against the fake server.
#include "bus/CommRecords.h"
#include "testserver/FakeServer.h"
#include "QUOR/HostBus.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace {

TEST(CommunicatorModule, LoadsRegistersAndServesASession)
{
    TestServer::FakeServer server;
    ASSERT_TRUE(server.Start());
    HostBus::BusClearTables();
    const QByteArray path = (TestSupport::BinDir() + QStringLiteral("/DLL/communicator.so")).toLocal8Bit();
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const BusHandle module = HostBus::BusFind(u"Communicator");
    ASSERT_NE(module, 0u);

    OpenSessionParams params;
    params.host = server.Host();
    params.path = server.ScriptPath();
    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof params);
    open.value2 = 0;
    open.payload = &params;
    DataStruct reply;
    EXPECT_EQ(HostBus::BusSend(module, &open, &reply), 1);
    ASSERT_EQ(reply.value, 1);
    const BusHandle session = reply.handle;
    EXPECT_EQ(BusModuleOf(session), module);

    QString host;
    DataStruct getHost = MakeCommand(u"GetHost");
    getHost.payload = &host;
    EXPECT_EQ(HostBus::BusSend(session, &getHost, nullptr), 1);
    EXPECT_EQ(host, server.Host());

    // A request of the GUI thread: its transfer runs on a thread of the
    // module, which is still there when the module is let go.
    const QString script = QStringLiteral("version");
    QString scriptReply;
    ScriptParams scriptParams;
    scriptParams.script = &script;
    scriptParams.reply = &scriptReply;
    DataStruct run = MakeCommand(u"ExecuteScript");
    run.value = int(sizeof scriptParams);
    run.payload = &scriptParams;
    HostBus::BusSend(session, &run, nullptr);
    EXPECT_GE(server.RequestCount(), 1);
    const int requestsBeforeClose = server.RequestCount();

    DataStruct close = MakeCommand(u"CloseSession");
    close.value = 0;  // log out
    EXPECT_EQ(HostBus::BusSend(session, &close, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    ASSERT_EQ(server.RequestCount(), requestsBeforeClose + 1);
    EXPECT_EQ(server.LastRequest().body, QByteArray("action=logout"));

    DataStruct exit = MakeCommand(u"Exit");
    EXPECT_EQ(HostBus::BusSend(module, &exit, nullptr), 1);
    HostBus::BusClearTables();
    EXPECT_EQ(dlclose(lib), 0);
}

}  // namespace
