#pragma once
// For the benchmarks that take a large reply from the wire: the fake content
// server on 127.0.0.1 with the seed's users, the built "Communicator" module
// (bin/DLL/communicator.so) on the host bus, a session logged in as the
// program opens one, and the process's resident size now and at its peak.
// The host bus and its "System" stand-in are the caller's, set up first.
#include "QUOR/HostBus.h"
#include "bench/resident.h"
#include "bus/BusApi.h"
#include "bus/CommRecords.h"
#include "testserver/FakeServer.h"
#include "testserver/ServerWire.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace WireBench {

using Resident::Growth;
using Resident::ResetPeak;
using Resident::StatusKb;

// The bytes the server answers an action with: raw packed as a real server
// packs a reply, prepared once, so that answering costs the server no more
// than sending them.
inline TestServer::ReplyPlan PackedAnswer(const QByteArray& raw)
{
    return TestServer::ReplyPlan::Raw(TestServer::BuildReplyBody(TestServer::ReplyPlan::Data(raw)));
}

class Session {
public:
    // Empty when the session is logged in; otherwise why not.
    std::string Open(const char* binDir, const QString& seedFile)
    {
        void* library = dlopen((std::string(binDir) + "/DLL/communicator.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return dlerror();
        reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                       HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                       HostBus::BusReleaseHandle);
        if (!server.LoadSeedFile(seedFile)) return "the seed was not read";
        if (!server.Start()) return server.Error().toStdString();
        OpenSessionParams p;
        p.host = server.Host();
        p.path = server.ScriptPath();
        p.port = server.Port();
        DataStruct open = MakeCommand(u"OpenSession");
        open.value = int(sizeof p);
        open.payload = &p;
        DataStruct opened;
        HostBus::BusSend(HostBus::BusFind(u"Communicator"), &open, &opened);
        handle = opened.handle;
        if (!handle) return "no session";
        const QString login = QStringLiteral("admin"), password = QStringLiteral("admin"), id = QStringLiteral("bench");
        QString status;
        LoginParams credentials{&login, &password, &status, &id};
        DataStruct in = MakeCommand(u"Login");
        in.value = int(sizeof credentials);
        in.payload = &credentials;
        DataStruct out;
        HostBus::BusSend(handle, &in, &out);
        return out.value == 1 ? std::string() : "login refused: " + status.toStdString();
    }

    TestServer::FakeServer server;
    BusHandle handle = 0;
};

}  // namespace WireBench
