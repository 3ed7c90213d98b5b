#pragma once
// A module's table of objects that own bus sub-handles: sub-handle -> window
// and receiver. Each module's listener keeps one (`ListenCom::registry`).
// Worker threads (file fetches, document-list requests) look objects up and
// call them while the GUI thread registers and removes windows, so:
//  - lookups never insert and hold the table lock only while they look;
//  - a call in progress keeps its entry alive (a Hold); removing an entry
//    takes it out of the table at once (no new call can find it) and then
//    waits until every call on it from another thread has returned, so the
//    object can be destroyed right after. A call on the removing thread
//    itself (an object that goes away while answering a command) is not
//    waited for.
// A receiver that answers a command from a worker thread must therefore not
// wait for the GUI thread while it does (post to it instead).
#include "bus/DataStruct.h"
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class CCatcher;

class CatcherRegistry {
    struct Entry {
        QObject* window = nullptr;
        CCatcher* catcher = nullptr;
        std::vector<std::thread::id> callers;  // threads inside a call on this entry
    };

public:
    // Keeps an entry alive for the duration of one call.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& o) noexcept : m_owner(o.m_owner), m_entry(std::move(o.m_entry)) { o.m_owner = nullptr; }
        Hold& operator=(Hold&&) = delete;
        ~Hold();
        explicit operator bool() const { return bool(m_entry); }
        QObject* Window() const { return m_entry ? m_entry->window : nullptr; }
        CCatcher* Catcher() const { return m_entry ? m_entry->catcher : nullptr; }

    private:
        friend class CatcherRegistry;
        Hold(CatcherRegistry* owner, std::shared_ptr<Entry> entry) : m_owner(owner), m_entry(std::move(entry)) {}
        CatcherRegistry* m_owner = nullptr;
        std::shared_ptr<Entry> m_entry;
    };

    // Enters the window and the receiver under handle (handle 0 is refused).
    bool Add(BusHandle handle, QObject* window, CCatcher* catcher);
    // The entry of handle, held for a call; empty when there is none.
    Hold Acquire(BusHandle handle);
    // The first handle, in ascending order, whose window is window; 0 when none.
    BusHandle FindWindow(const void* window) const;
    // Takes the entry out and waits for calls on it from other threads.
    // False when handle was not registered.
    bool Remove(BusHandle handle);
    // Removes the first entry of window; its handle, or 0 when there was none.
    BusHandle RemoveWindow(const QObject* window);
    size_t Size() const;

private:
    void WaitForCalls(const std::shared_ptr<Entry>& entry, std::unique_lock<std::mutex>& lock);
    void Release(const std::shared_ptr<Entry>& entry);

    mutable std::mutex m_lock;
    std::condition_variable m_callEnded;
    std::map<BusHandle, std::shared_ptr<Entry>> m_entries;
};
