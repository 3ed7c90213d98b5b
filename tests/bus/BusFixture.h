#pragma once
#include "QUOR/HostBus.h"
#include <gtest/gtest.h>
#include <atomic>

// A listener that counts what reaches it and answers with a fixed result.
struct CountingListener : ListenCom {
    explicit CountingListener(int fixedAnswer = 1) : answer(fixedAnswer) {}
    int OnBusCommand(BusHandle h, const DataStruct* in, void* out) override
    {
        ++calls;
        lastHandle = h;
        if (in) lastCommand = in->Command();
        (void)out;
        return answer;
    }
    int answer;
    std::atomic<int> calls{0};
    BusHandle lastHandle = 0;
    QString lastCommand;
};

// Each test starts from an empty bus with the counter at 0, as at start-up.
class FreshBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        HostBus::BusSetCounter(0);
    }
    void TearDown() override { HostBus::BusClearTables(); }
    static BusHandle Reg(const QString& name, ListenCom* l)
    {
        return HostBus::BusRegister(reinterpret_cast<const char16_t*>(name.utf16()), l);
    }
    static BusHandle Find(const QString& name)
    {
        return HostBus::BusFind(reinterpret_cast<const char16_t*>(name.utf16()));
    }
};
