// Shows the access rights dialog of a template control for a reviewer: the
// users and groups of the fake server's seed in the built Grid module's view,
// with read and write boxes, some of them ticked.
//   vellamor-access-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "bus/BusReply.h"
#include "testserver/ServerStore.h"
#include <QApplication>
#include <cstdio>

QString ModuleName = QStringLiteral("Vellamor");
namespace {
CVellamorApp g_app;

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
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    // "System" with the English texts of the dialog's keys.
    Shot::TextSystem system({{"access_properties", "Access rights"},
                             {"access_place_description", "Users and groups allowed to read or change the field"},
                             {"access_grant_all", "Access for all"},
                             {"ok", "OK"},
                             {"cancel", "Cancel"},
                             {"user", "User"},
                             {"access_read", "R"},
                             {"access_write", "W"},
                             {"group", "Group"}});
    HostBus::BusRegister(u"System", &system);
    Connection connection;
    const BusHandle owner = HostBus::BusRegister(u"Connection", &connection);
    TestServer::ServerStore store;
    if (!store.LoadFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/testserver/seed.xml"))) {
        std::fprintf(stderr, "no seed\n");
        return 1;
    }
    connection.users = store.UserListXml(QString());

    if (!Shot::LoadModule(VELLAMOR_BIN_DIR "/DLL/Grid.so")) return 1;

    CPropertiesAccess dialog;
    dialog.ownerHandle = owner;
    dialog.accessMap.Parse(QStringLiteral("1:3,10:1"));
    dialog.move(40, 40);
    dialog.show();

    Shot::ShowUntilQuit(argv, 700);
    return 0;
}
