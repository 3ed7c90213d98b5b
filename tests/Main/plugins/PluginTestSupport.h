#pragma once
// A bus for the plug-in host and fetch tests: Main registered through its own
// SetPointers beside a "System" stand-in that records language files.
#include "bus/BusApi.h"
#include "QUOR/HostBus.h"
#include "tests/support/TestSupport.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

struct LanguageSystemStandIn : ListenCom {
    LanguageSystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (!in) return 0;
        std::lock_guard lock(mutex);
        if (in->Is(u"LoadLanguages")) {
            const auto* path = static_cast<const QString*>(in->payload);
            languageFiles << (path ? *path : QStringLiteral("<null>"));
            languageContexts << in->context;
            return 1;
        }
        if (in->Is(u"Translate")) return 1;  // keys stay as they are
        return 0;
    }
    std::mutex mutex;
    QStringList languageFiles;
    QList<std::intptr_t> languageContexts;
};

class MainBusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        system = std::make_unique<LanguageSystemStandIn>();
        system->moduleHandle = HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ASSERT_NE(HostBus::BusFind(u"Main"), 0u);
    }
    void TearDown() override { HostBus::BusClearTables(); }

    std::unique_ptr<LanguageSystemStandIn> system;
};
