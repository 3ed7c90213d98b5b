#pragma once
// A fake content server on a free port of 127.0.0.1 for each test, and the
// bus as the host sets it up, with a listener standing in for a parent window.
// Wire and session code only: no widgets, no module object.
#include "tests/support/TestSupport.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "communicator/CommRequest.h"
#include "communicator/CommSession.h"
#include "testserver/FakeServer.h"
#include "QUOR/HostBus.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using TestServer::FakeServer;
using TestServer::LoggedRequest;
using TestServer::ReplyPlan;

// Stands in for a connection window: records what the Communicator tells it.
struct ParentWindow : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        std::lock_guard lock(m);
        received << in->Command();
        if (onCommand) onCommand(in->Command());
        return 1;
    }
    QStringList Received()
    {
        std::lock_guard lock(m);
        return received;
    }
    std::mutex m;
    QStringList received;
    std::function<void(const QString&)> onCommand;
};

class WireTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A dead server costs a test seconds, not minutes.
        CommRequest::SetDefaultLowSpeedTime(10);
    }
    void SetUp() override
    {
        HostBus::BusClearTables();
        Bus::Install(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                     HostBus::BusReleaseHandle);
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    }
    void TearDown() override
    {
        server.ReleaseStalled();
        HostBus::BusClearTables();
    }

    CommRequest Request() const { return CommRequest(server.Host(), server.ScriptPath(), server.Port()); }

    OpenSessionParams Params() const
    {
        OpenSessionParams p;
        p.host = server.Host();
        p.path = server.ScriptPath();
        p.port = server.Port();
        return p;
    }

    // Runs the GUI thread's queued calls until done() or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        return TestSupport::WaitUntil(done, timeoutMs);
    }

    FakeServer server;
};
