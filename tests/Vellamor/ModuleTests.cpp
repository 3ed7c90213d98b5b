// The built module loaded the way the host loads it (bin/DLL/Vellamor.so
// under the host's bus operations), driven by an owner the way a connection
// window opens an editor: "GetRuntimeClass", create, "GetHObjectByCWnd",
// then view commands to the editor's handle.
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include "bus/ChildFrameInfo.h"
#include "xml/XmlElement.h"
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <memory>
#include <vector>

namespace {

struct Owner : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        commands.push_back(in->Command());
        senders.push_back(in->handle);
        if (in->Is(u"GetCapabilities")) Bus::SetPayloadText(*in, QStringLiteral("<root/>"));
        return 1;
    }
    std::vector<QString> commands;
    std::vector<BusHandle> senders;
};

int Send(BusHandle handle, const char16_t* command, void* out = nullptr, void* payload = nullptr, BusHandle field = 0)
{
    DataStruct d = MakeCommand(command);
    d.payload = payload;
    d.handle = field;
    return HostBus::BusSend(handle, &d, out);
}

BusHandle HandleOf(BusHandle module, QWidget* window)
{
    DataStruct reply;
    EXPECT_EQ(Send(module, u"GetHObjectByCWnd", &reply, window), 1);
    return reply.handle;
}

TEST(VellamorModule, TheHostLoadsItAndAnOwnerOpensEditorsThroughIt)
{
    HostBus::BusClearTables();
    const QByteArray path = QByteArray(VELLAMOR_TEST_BIN_DIR) + "/DLL/Vellamor.so";
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    EXPECT_TRUE(QFile::exists(QByteArray(VELLAMOR_TEST_BIN_DIR) + "/DLL/Vellamor.lang"));

    Owner owner;
    const BusHandle own = HostBus::BusRegister(u"Owner", &owner);
    const BusHandle module = HostBus::BusFind(u"Vellamor");
    ASSERT_NE(module, 0u);
    EXPECT_EQ(BusLow(module), 0u);

    // The frame class with its menu, whatever the payload; the view class without.
    QString anything = QStringLiteral("anything");
    ChildFrameInfo frameInfo, viewInfo;
    ASSERT_EQ(Send(module, u"GetRuntimeClass", &frameInfo, &anything), 1);
    ASSERT_EQ(Send(module, u"GetRuntimeClassView", &viewInfo), 1);
    ASSERT_NE(frameInfo.create, nullptr);
    ASSERT_NE(viewInfo.create, nullptr);
    EXPECT_NE(frameInfo.create, viewInfo.create);
    EXPECT_EQ(QString::fromUtf16(frameInfo.menuName), "IDR_VELLAMOR_MAINWINDOW");
    EXPECT_EQ(viewInfo.menuName, nullptr);
    EXPECT_EQ(frameInfo.acceleratorName, nullptr);

    QWidget host;
    host.resize(900, 700);
    const size_t inUse = HostBus::BusHandlesInUse();
    std::unique_ptr<QWidget> frame(frameInfo.create(&host));
    std::unique_ptr<QWidget> view(viewInfo.create(&host));
    ASSERT_TRUE(frame && view);
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse + 3);  // the frame, its view and the lone view
    const BusHandle frameHandle = HandleOf(module, frame.get());
    const BusHandle viewHandle = HandleOf(module, view.get());
    EXPECT_EQ(BusModuleOf(frameHandle), module);
    EXPECT_EQ(BusModuleOf(viewHandle), module);
    EXPECT_NE(BusLow(frameHandle), 0u);
    EXPECT_NE(frameHandle, viewHandle);
    QWidget stranger;
    EXPECT_EQ(HandleOf(module, &stranger), 0u);

    // A view command to the frame's handle reaches its view, which takes the
    // owner from the record and reports under the frame's handle.
    XmlElement tmpl(
        QStringLiteral("<root><0><type>1</type><code>a</code><y>10</y><height>40</height></0>"
                       "<1><type>4</type><code>b</code><y>60</y><height>25</height></1></root>"));
    EXPECT_EQ(Send(frameHandle, u"LoadContentTemplate", nullptr, &tmpl, own), 1);
    ASSERT_EQ(owner.commands, std::vector<QString>{"GetCapabilities"});
    EXPECT_EQ(owner.senders[0], frameHandle);
    DataStruct reply;
    ASSERT_EQ(Send(frameHandle, u"GetTotalHeight", &reply), 1);
    EXPECT_EQ(reply.value, 85);
    ASSERT_EQ(Send(viewHandle, u"GetTotalHeight", &reply), 1);
    EXPECT_EQ(reply.value, 0);  // the other editor holds nothing

    // What answers 0 and leaves the out record alone.
    const struct {
        BusHandle handle;
        const char16_t* command;
    } zeros[] = {{module, u"GetTotalHeight"},
                 {module, u"Exit"},
                 {module | 0x7FFFFFFF, u"GetTotalHeight"},
                 {frameHandle, u"NoSuchCommand"}};
    for (const auto& z : zeros) {
        SCOPED_TRACE(QString::fromUtf16(z.command).toStdString());
        DataStruct out = MakeCommand(u"untouched");
        EXPECT_EQ(Send(z.handle, z.command, &out), 0);
        EXPECT_TRUE(out.Is(u"untouched"));
    }

    // The editors give their handles back when they go.
    frame.reset();
    view.reset();
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse);
    EXPECT_EQ(Send(frameHandle, u"GetTotalHeight", &reply), 0);
    HostBus::BusClearTables();
}
}  // namespace
