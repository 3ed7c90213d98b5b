/*
 * Connects modules by handle: registering a name stores its listener under a new handle, and a
 * send looks up the listener under the module handle that BusModuleOf gives. One counter numbers
 * modules and their children alike, and the set of handles in use keeps a wrapped counter from
 * giving out a live value again. Changes to the tables take the lock; send and find do not.
 */
#include "QUOR/HostBus.h"
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {
// Name and listener tables change only on the GUI thread while no worker
// thread exists (start-up, shut-down, update), so lookups read them unlocked.
std::map<std::u16string, BusHandle, std::less<>>& NameMap()
{
    static std::map<std::u16string, BusHandle, std::less<>> m;
    return m;
}
std::map<BusHandle, ListenCom*>& ListenerMap()
{
    static std::map<BusHandle, ListenCom*> m;
    return m;
}
std::unordered_set<BusHandle>& HandleMap()
{
    static std::unordered_set<BusHandle> m;
    return m;
}
std::recursive_mutex& BusLock()
{
    // Recursive because BusRegister holds it while BusAllocateHandle takes it again; a plain mutex
    // would deadlock there.
    static std::recursive_mutex m;
    return m;
}
std::uint32_t g_counter = 0;

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }
}  // namespace

int HostBus::BusSend(BusHandle handle, const DataStruct* in, void* out)
{
    const auto& listeners = ListenerMap();
    auto it = listeners.find(BusModuleOf(handle));
    if (it == listeners.end() || !it->second) return 0;
    return it->second->OnBusCommand(handle, in, out);
}

// A name already known returns its first handle and the new listener is ignored; a null or empty
// name gives 0.
BusHandle HostBus::BusRegister(const char16_t* name, ListenCom* listener)
{
    std::lock_guard lock(BusLock());
    const auto n = View(name);
    if (n.empty()) return 0;
    auto& names = NameMap();
    if (auto it = names.find(n); it != names.end()) return it->second;
    const BusHandle h = HostBus::BusAllocateHandle(0);
    names.emplace(std::u16string(n), h);
    ListenerMap()[h] = listener;
    return h;
}

BusHandle HostBus::BusFind(const char16_t* name)
{
    const auto n = View(name);
    if (n.empty()) return 0;
    const auto& names = NameMap();
    auto it = names.find(n);
    return it == names.end() ? 0 : it->second;
}

BusHandle HostBus::BusAllocateHandle(BusHandle parent)
{
    std::lock_guard lock(BusLock());
    const std::uint32_t p = BusHigh(parent);
    auto& inUse = HandleMap();
    for (;;) {
        // Wrapping before the increment keeps the number between 1 and 0xFFFFFFFF.
        if (g_counter >= 0xFFFFFFFFu) g_counter = 0;
        ++g_counter;
        const BusHandle n = g_counter;
        // Without a parent the number fills the high half; otherwise it fills the low half under
        // the parent's high one. Number 5 gives 0x500000000, and a child of that numbered 6 gives
        // 0x500000006.
        const BusHandle candidate = p == 0 ? (n << 32) : ((BusHandle(p) << 32) | n);
        if (candidate == 0 || candidate == ~BusHandle(0) || inUse.count(candidate)) continue;
        inUse.insert(candidate);
        return candidate;
    }
}

void HostBus::BusReleaseHandle(BusHandle handle)
{
    std::lock_guard lock(BusLock());
    HandleMap().erase(handle);
}

void HostBus::BusClearTables()
{
    std::lock_guard lock(BusLock());
    HandleMap().clear();
    NameMap().clear();
    ListenerMap().clear();
}

size_t HostBus::BusHandlesInUse()
{
    std::lock_guard lock(BusLock());
    return HandleMap().size();
}

std::uint32_t HostBus::BusCounter()
{
    std::lock_guard lock(BusLock());
    return g_counter;
}

void HostBus::BusSetCounter(std::uint32_t value)
{
    std::lock_guard lock(BusLock());
    g_counter = value;
}
