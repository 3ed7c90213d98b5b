#include "bus/BusGlue.h"

namespace Bus {
namespace {
BusHandle g_ownHandle = 0;
}

Pointers& Ops()
{
    static Pointers p;
    return p;
}

void Install(BusSendFn s, BusRegisterFn r, BusFindFn f, BusAllocateHandleFn a, BusReleaseHandleFn rel)
{
    Ops() = Pointers{s, r, f, a, rel};
}

bool Ready() { return Ops().send != nullptr; }

int Send(BusHandle handle, const DataStruct* in, void* out) { return Ops().send ? Ops().send(handle, in, out) : 0; }

BusHandle Register(const QString& name, ListenCom* listener)
{
    if (!Ops().reg) return 0;
    return Ops().reg(reinterpret_cast<const char16_t*>(name.utf16()), listener);
}

BusHandle Find(const QString& name)
{
    if (!Ops().find) return 0;
    return Ops().find(reinterpret_cast<const char16_t*>(name.utf16()));
}

BusHandle AllocateHandle(BusHandle parent) { return Ops().allocate ? Ops().allocate(parent) : 0; }

void ReleaseHandle(BusHandle handle)
{
    if (Ops().release) Ops().release(handle);
}

int SendTo(const QString& module, const DataStruct* in, void* out)
{
    const BusHandle h = Find(module);
    return h ? Send(h, in, out) : 0;
}

BusHandle OwnHandle() { return g_ownHandle; }

void SetOwnHandle(BusHandle h) { g_ownHandle = h; }

BusHandle RegisterWindow(QObject* window, CCatcher* receiver)
{
    ListenCom* listener = BusModuleListener();
    if (!listener || !listener->moduleHandle) return 0;
    const BusHandle handle = AllocateHandle(listener->moduleHandle);
    if (!handle) return 0;
    listener->registry.Add(handle, window, receiver);
    return handle;
}

void UnregisterWindow(BusHandle handle)
{
    if (!handle) return;
    // Out of the table first (waiting for calls in flight on other threads),
    // then the number is freed, so a reused number never reaches the old window.
    if (ListenCom* listener = BusModuleListener(); listener && listener->registry.Remove(handle))
        listener->OnWindowUnregistered(handle);
    ReleaseHandle(handle);
}

BusHandle UnregisterWindowOf(const QObject* window)
{
    ListenCom* listener = BusModuleListener();
    if (!listener || !window) return 0;
    const BusHandle handle = listener->registry.RemoveWindow(window);
    if (!handle) return 0;
    listener->OnWindowUnregistered(handle);
    ReleaseHandle(handle);
    return handle;
}

BusHandle FindWindowHandle(const void* window)
{
    ListenCom* listener = BusModuleListener();
    return listener ? listener->registry.FindWindow(window) : 0;
}
}  // namespace Bus

extern "C" QUOR_EXPORT void SetPointers(BusSendFn send, BusRegisterFn reg, BusFindFn find, BusAllocateHandleFn allocate,
                                        BusReleaseHandleFn release)
{
    Bus::Install(send, reg, find, allocate, release);
    ListenCom* listener = BusModuleListener();
    const BusHandle h = Bus::Register(ModuleName, listener);
    Bus::SetOwnHandle(h);
    if (listener) {
        listener->moduleName = ModuleName;
        listener->moduleHandle = h;
    }
}
