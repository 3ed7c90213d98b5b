#pragma once
// The connections of one session: a fixed number of slots, each keeping its
// request object (and with it libcurl's connection) from one request to the
// next. A request takes a free slot for its whole exchange; closing the pool
// refuses new requests and waits for those under way.
#include "communicator/CommRequest.h"
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>

class ConnectionPool {
public:
    static constexpr int kSlotCount = 20;

    struct Slot {
        CommRequest request;
        bool configured = false;  // request holds the session's address and settings
        bool busy = false;
        // Taken by a request of the GUI thread: it may wait lower on that
        // thread's stack (CommGui::RunAway) for whatever closes the pool.
        bool guiThread = false;
    };

    ConnectionPool() = default;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A free slot, now busy; null when every slot is busy or the pool is
    // closed (*open says which).
    Slot* Acquire(bool* open);
    // Gives a slot back. Once a closer sees it free, its request no longer
    // touches the pool.
    void Release(Slot* slot);

    // Refuses new requests, waits until no slot is busy and drops the
    // connections. On the GUI thread the wait keeps serving what requests
    // under way hand to that thread; there it does not wait for the GUI
    // thread's own requests (a timer or posted call that closes the session
    // while one of them waits lower on the stack): each of those drops its
    // connection when it comes back.
    void Close();
    bool IsOpen() const;
    int BusyCount() const;

private:
    bool Idle(bool guiThread) const;  // under m_lock; guiThread: the GUI thread's own slots count as idle

    mutable std::mutex m_lock;  // the busy flags and the open flag
    std::condition_variable m_freed;
    std::array<Slot, kSlotCount> m_slots;
    bool m_open = true;
};
