/*
 * Maps sub-handles to shared entries under one mutex. Acquire records the calling thread in the
 * entry, and the Hold it returns strikes that record out on destruction. Removal erases the entry
 * first, then sleeps on the condition variable until only its own thread's records are left.
 */
#include "bus/CatcherRegistry.h"
#include <algorithm>

CatcherRegistry::Hold::~Hold()
{
    // A moved-from Hold has a null owner, so each acquired call is released once.
    if (m_owner && m_entry) m_owner->Release(m_entry);
}

bool CatcherRegistry::Add(BusHandle handle, QObject* window, CCatcher* catcher)
{
    if (!handle) return false;
    auto entry = std::make_shared<Entry>();
    entry->window = window;
    entry->catcher = catcher;
    std::lock_guard lock(m_lock);
    // Adding under a handle already present replaces its entry.
    m_entries[handle] = std::move(entry);
    return true;
}

CatcherRegistry::Hold CatcherRegistry::Acquire(BusHandle handle)
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(handle);
    if (it == m_entries.end()) return Hold();
    it->second->callers.push_back(std::this_thread::get_id());
    return Hold(this, it->second);
}

void CatcherRegistry::Release(const std::shared_ptr<Entry>& entry)
{
    {
        std::lock_guard lock(m_lock);
        auto& callers = entry->callers;
        const auto it = std::find(callers.begin(), callers.end(), std::this_thread::get_id());
        // Erases one record only: a thread nested twice in the entry goes from [A, A] to [A] and
        // still counts as calling. The Hold must therefore end on the thread that acquired it.
        if (it != callers.end()) callers.erase(it);
    }
    m_callEnded.notify_all();
}

BusHandle CatcherRegistry::FindWindow(const void* window) const
{
    if (!window) return 0;
    std::lock_guard lock(m_lock);
    for (const auto& [handle, entry] : m_entries)
        if (entry->window == window) return handle;
    return 0;
}

void CatcherRegistry::WaitForCalls(const std::shared_ptr<Entry>& entry, std::unique_lock<std::mutex>& lock)
{
    const auto self = std::this_thread::get_id();
    // The wait gives up the table lock, which Release needs to strike out its caller.
    m_callEnded.wait(lock, [&] {
        return std::all_of(entry->callers.begin(), entry->callers.end(), [&](auto id) { return id == self; });
    });
}

bool CatcherRegistry::Remove(BusHandle handle)
{
    std::unique_lock lock(m_lock);
    const auto it = m_entries.find(handle);
    if (it == m_entries.end()) return false;
    const std::shared_ptr<Entry> entry = std::move(it->second);
    m_entries.erase(it);
    WaitForCalls(entry, lock);
    return true;
}

BusHandle CatcherRegistry::RemoveWindow(const QObject* window)
{
    if (!window) return 0;
    std::unique_lock lock(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second->window != window) continue;
        const BusHandle handle = it->first;
        const std::shared_ptr<Entry> entry = std::move(it->second);
        m_entries.erase(it);
        WaitForCalls(entry, lock);
        return handle;
    }
    return 0;
}

size_t CatcherRegistry::Size() const
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}
