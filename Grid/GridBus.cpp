#include "GridBus.h"
#include "BusGlue.h"

BusHandle RegisterCatcher(QObject* window, CCatcher* receiver)
{
    ListenCom* listener = BusModuleListener();
    if (!listener || !listener->moduleHandle) return 0;
    const BusHandle handle = Bus::AllocateHandle(listener->moduleHandle);
    if (!handle) return 0;
    listener->windows[handle] = window;
    listener->catchers[handle] = receiver;
    return handle;
}

BusHandle FindCatcherHandle(const void* window)
{
    ListenCom* listener = BusModuleListener();
    if (!listener || !window) return 0;
    for (const auto& [handle, w] : listener->windows)
        if (static_cast<const void*>(w) == window) return handle;
    return 0;
}

void UnregisterCatcher(QObject* window)
{
    const BusHandle handle = FindCatcherHandle(window);
    if (!handle) return;
    Bus::ReleaseHandle(handle);
    ListenCom* listener = BusModuleListener();
    listener->windows.erase(handle);
    listener->catchers.erase(handle);
}

int SendBusCommand(const DataStruct* in, void* out, BusHandle handle) { return Bus::Send(handle, in, out); }
