#include "communicator/ConnectionPool.h"
#include "bus/CommGui.h"

ConnectionPool::Slot* ConnectionPool::Acquire(bool* open)
{
    std::lock_guard lock(m_lock);
    if (open) *open = m_open;
    if (!m_open) return nullptr;
    for (Slot& s : m_slots) {
        if (!s.busy) {
            s.busy = true;
            s.guiThread = CommGui::OnGuiThread();
            return &s;
        }
    }
    return nullptr;
}

void ConnectionPool::Release(Slot* slot)
{
    // Notified under the lock: once a closer sees the slot free, the request
    // no longer touches the pool.
    std::lock_guard lock(m_lock);
    slot->busy = false;
    slot->guiThread = false;
    // Back after the pool closed without waiting for it.
    if (!m_open) {
        slot->request.Release();
        slot->configured = false;
    }
    m_freed.notify_all();
}

bool ConnectionPool::Idle(bool guiThread) const
{
    for (const Slot& s : m_slots)
        if (s.busy && !(guiThread && s.guiThread)) return false;
    return true;
}

void ConnectionPool::Close()
{
    std::unique_lock lock(m_lock);
    m_open = false;
    const bool gui = CommGui::OnGuiThread();
    while (!Idle(gui)) {
        if (gui) {
            // A request under way may be waiting for the GUI thread (a box,
            // a notification handed over); serve it while we wait.
            lock.unlock();
            CommGui::ServeWorkers(std::chrono::milliseconds(20));
            lock.lock();
            m_freed.wait_for(lock, std::chrono::milliseconds(10), [this] { return Idle(true); });
        } else {
            m_freed.wait(lock, [this] { return Idle(false); });
        }
    }
    for (Slot& slot : m_slots) {
        if (slot.busy) continue;  // the GUI thread's own, still under way
        slot.request.Release();
        slot.configured = false;
    }
}

bool ConnectionPool::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_open;
}

int ConnectionPool::BusyCount() const
{
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const Slot& s : m_slots) n += s.busy ? 1 : 0;
    return n;
}
