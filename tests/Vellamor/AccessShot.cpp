// Shows the access rights dialog of a template control for a reviewer: the
// users and groups of the fake server's seed in the built Grid module's view,
// with read and write boxes, some of them ticked.
//   vellamor-access-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "testserver/ServerStore.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <cstdio>
#include <dlfcn.h>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

// "System" with the English texts of the dialog's keys.
struct System : ListenCom {
    static QString Text(const QString& key)
    {
        static const QHash<QString, QString> texts = {
            {"access_properties", "Access rights"},
            {"access_place_description", "Users and groups allowed to read or change the field"},
            {"access_grant_all", "Access for all"},
            {"ok", "OK"},
            {"cancel", "Cancel"},
            {"user", "User"},
            {"access_read", "R"},
            {"access_write", "W"},
            {"group", "Group"}};
        return texts.value(key, key);
    }
    static void TranslateTree(QWidget* w)
    {
        XWin::SetText(w, Text(XWin::Text(w)));
        for (QWidget* child : XWin::Children(w)) TranslateTree(child);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) Bus::SetPayloadText(*in, Text(Bus::PayloadText(*in)));
        if (in->Is(u"TranslateDialog")) TranslateTree(static_cast<QWidget*>(in->payload));
        return 1;
    }
};

// The connection window's answer to "GetUsers": the server's list as it came.
struct Connection : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetUsers")) return 0;
        Bus::SetPayloadText(*in, users);
        if (out) *static_cast<DataStruct*>(out) = *in;
        return 1;
    }
    QString users;
};
}  // namespace
ListenCom* BusModuleListener() { return &g_app; }

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    System system;
    HostBus::BusRegister(u"System", &system);
    Connection connection;
    const BusHandle owner = HostBus::BusRegister(u"Connection", &connection);
    TestServer::ServerStore store;
    if (!store.LoadFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/testserver/seed.xml"))) {
        std::fprintf(stderr, "no seed\n");
        return 1;
    }
    connection.users = store.UserListXml(QString());

    void* grid = dlopen(VELLAMOR_BIN_DIR "/DLL/Grid.so", RTLD_NOW | RTLD_LOCAL);
    if (!grid) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    reinterpret_cast<SetPointersFn>(dlsym(grid, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                HostBus::BusReleaseHandle);

    CPropertiesAccess dialog;
    dialog.ownerHandle = owner;
    dialog.accessMap.Parse(QStringLiteral("1:3,10:1"));
    dialog.move(40, 40);
    dialog.show();

    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (clock.elapsed() < 20000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents();
        if (!ready && clock.elapsed() > 700) {
            QFile marker(QString::fromLocal8Bit(argv[1]));
            marker.open(QIODevice::WriteOnly);
            ready = true;
        }
        QThread::msleep(20);
    }
    return 0;
}
