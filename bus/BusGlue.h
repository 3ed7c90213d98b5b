#pragma once
// Module side of the bus. Linked statically into every module (and the host),
// so each keeps its own copy of the five pointers, its name and its handle.
#include "BusApi.h"
#include "Catcher.h"
#include <QString>

// Each module defines these two: its bus name (set at static initialisation)
// and its listener object, registered when the host calls SetPointers.
extern QString ModuleName;
ListenCom* BusModuleListener();

namespace Bus {
struct Pointers {
    BusSendFn send = nullptr;
    BusRegisterFn reg = nullptr;
    BusFindFn find = nullptr;
    BusAllocateHandleFn allocate = nullptr;
    BusReleaseHandleFn release = nullptr;
};
Pointers& Ops();
// Stores the pointers without registering (the host registers itself directly).
void Install(BusSendFn, BusRegisterFn, BusFindFn, BusAllocateHandleFn, BusReleaseHandleFn);
bool Ready();

// Thin calls through the stored pointers; each returns 0 before SetPointers.
int Send(BusHandle handle, const DataStruct* in, void* out);
BusHandle Register(const QString& name, ListenCom* listener);
BusHandle Find(const QString& name);
BusHandle AllocateHandle(BusHandle parent);
void ReleaseHandle(BusHandle handle);
// Send to a module by its registered name; 0 when it is not there.
int SendTo(const QString& module, const DataStruct* in, void* out);
// This module's own handle, as registration returned it.
BusHandle OwnHandle();
void SetOwnHandle(BusHandle h);
}  // namespace Bus
