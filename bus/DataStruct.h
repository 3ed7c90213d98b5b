#pragma once
// The one command record of the bus. Filled in place by the sender and handed
// to the receiving module by pointer, so every module must agree on its layout.
#include "bus/DocumentKey.h"
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

using BusHandle = std::uint64_t;

inline constexpr BusHandle BusModuleOf(BusHandle h) { return h & 0xFFFFFFFF00000000ull; }
inline constexpr std::uint32_t BusHigh(BusHandle h) { return std::uint32_t(h >> 32); }
inline constexpr std::uint32_t BusLow(BusHandle h) { return std::uint32_t(h); }

struct DataStruct {
    char16_t command[64];  // zero-terminated inside the 64 units
    BusHandle handle;      // as a rule the sender's own handle
    DocumentKey key;
    DocumentKey secondKey;
    std::int32_t value;  // argument, or result (1 = success)
    std::int32_t value2;
    std::intptr_t context;  // a ModuleName pointer in translation requests, an int in notifications
    void* payload;          // command-specific object, owned by the sender

    // Bounded copy of the name into command; the rest of the 64 units become 0.
    void SetCommand(QStringView name);
    QString Command() const;
    // Full, case-sensitive comparison of the command name.
    bool Is(QStringView name) const;
};
static_assert(offsetof(DataStruct, handle) == 128);
static_assert(offsetof(DataStruct, key) == 136);
static_assert(offsetof(DataStruct, secondKey) == 160);
static_assert(offsetof(DataStruct, value) == 184);
static_assert(offsetof(DataStruct, value2) == 188);
static_assert(offsetof(DataStruct, context) == 192);
static_assert(offsetof(DataStruct, payload) == 192 + sizeof(std::intptr_t));
static_assert(sizeof(DataStruct) == 192 + 2 * sizeof(void*), "DataStruct layout");

// Resets everything from handle on; command stays byte for byte.
void InitDataStruct(DataStruct* d);

// A fresh record for sending: reset, then the command name.
inline DataStruct MakeCommand(QStringView name)
{
    DataStruct d;
    InitDataStruct(&d);
    for (auto& c : d.command) c = 0;
    d.SetCommand(name);
    return d;
}
