#include "communicator/ConnectionPool.h"
#include "communicator/CommGui.h"

ConnectionPool::Slot* ConnectionPool::Acquire(bool* open)
{
    std::lock_guard lock(m_lock);
    if (open) *open = m_open;
    if (!m_open) return nullptr;
    for (Slot& s : m_slots) {
        if (!s.busy) {
            s.busy = true;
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
    m_freed.notify_all();
}

bool ConnectionPool::Idle() const
{
    for (const Slot& s : m_slots)
        if (s.busy) return false;
    return true;
}

void ConnectionPool::Close()
{
    std::unique_lock lock(m_lock);
    m_open = false;
    while (!Idle()) {
        if (CommGui::OnGuiThread()) {
            // A request under way may be waiting for the GUI thread (a box,
            // a notification handed over); serve it while we wait.
            lock.unlock();
            CommGui::ServeWorkers(std::chrono::milliseconds(20));
            lock.lock();
            m_freed.wait_for(lock, std::chrono::milliseconds(10), [this] { return Idle(); });
        } else {
            m_freed.wait(lock, [this] { return Idle(); });
        }
    }
    for (Slot& slot : m_slots) {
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
