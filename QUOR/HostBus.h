#pragma once
// The host's side of the bus: the three tables, the lock, the counter and the
// five operations handed to every module through SetPointers.
#include "bus/BusApi.h"
#include "bus/Catcher.h"

namespace HostBus {
int BusSend(BusHandle handle, const DataStruct* in, void* out);
BusHandle BusRegister(const char16_t* name, ListenCom* listener);
BusHandle BusFind(const char16_t* name);
BusHandle BusAllocateHandle(BusHandle parent);
void BusReleaseHandle(BusHandle handle);

// Empties the three tables; the counter keeps its value. Only while no module
// code runs on another thread (all modules being unloaded).
void BusClearTables();

// For tests: how many handles are flagged in use, and the counter's value.
size_t BusHandlesInUse();
std::uint32_t BusCounter();
void BusSetCounter(std::uint32_t value);
}  // namespace HostBus
