#pragma once
// Module side of the bus. Linked statically into every module (and the host),
// so each keeps its own copy of the five pointers, its name and its handle.
#include "bus/BusApi.h"
#include "bus/Catcher.h"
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

// A window of this module that answers commands of its own: a new sub-handle
// under the module's handle, entered in the registry of the module's listener,
// which routes the sub-handle's commands to receiver. 0 (nothing entered)
// before the module is registered.
BusHandle RegisterWindow(QObject* window, CCatcher* receiver);
// Takes the handle out of the registry (waiting for calls on it from other
// threads), then frees it, so a reused number never reaches the old window.
// Nothing for 0.
void UnregisterWindow(BusHandle handle);
// The same for the first handle registered for window; that handle, or 0
// when the window had none.
BusHandle UnregisterWindowOf(const QObject* window);
// The handle registered for the window (compared by address only, so any
// pointer may be asked about); 0 when none.
BusHandle FindWindowHandle(const void* window);
}  // namespace Bus
