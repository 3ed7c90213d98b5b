#pragma once
// For the benchmarks that take a large reply from the wire: the fake content
// server on 127.0.0.1 with the seed's users, the built "Communicator" module
// (bin/DLL/communicator.so) on the host bus, a session logged in as the
// program opens one, and the process's resident size now and at its peak.
// The host bus and its "System" stand-in are the caller's, set up first.
#include "QUOR/HostBus.h"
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

// Resident size in kB: "VmRSS:" now, "VmHWM:" the peak since the last ResetPeak.
inline long StatusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Resident growth over the runs of a benchmark, each from its Start: the
// largest peak on the way and the largest growth noted, reported against a
// reply's unpacked bytes (the aim: a peak under twice those).
class Growth {
public:
    void Start()
    {
        m_before = StatusKb("VmRSS:");
        ResetPeak();
    }
    void NoteKept() { m_kept = std::max(m_kept, StatusKb("VmRSS:") - m_before); }
    void End()
    {
        m_peak = std::max(m_peak, StatusKb("VmHWM:") - m_before);
        NoteKept();
    }
    void Report(benchmark::State& state, qsizetype replyBytes) const
    {
        state.counters["reply_MB"] = double(replyBytes) / 1e6;
        state.counters["rss_peak_MB"] = double(m_peak) / 1e3;
        state.counters["rss_kept_MB"] = double(m_kept) / 1e3;
        state.counters["peak_per_reply"] = double(m_peak) * 1e3 / double(replyBytes);
    }

private:
    long m_before = 0, m_peak = 0, m_kept = 0;
};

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
