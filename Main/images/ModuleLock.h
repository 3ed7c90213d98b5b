#pragma once
// Main's module lock: one recursive lock for the whole library. It guards the
// file fetch queues (pending requests and busy flags) and the stores of
// downloaded pictures of every connection window. It is held only for short
// table work: no download, no decoding, no bus send and no result handler
// runs under it, so the GUI thread never waits behind a network transfer or
// an image decoder.
#include <chrono>
#include <cstdint>
#include <mutex>

class ModuleLock {
public:
    ModuleLock() = default;
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // True while the calling thread holds the lock (at any depth).
    bool HeldByCurrentThread() const;

    // The longest time the GUI thread has waited to get the lock since the
    // last reset. Only contended acquisitions are timed, so an uncontended
    // lock costs no clock read.
    std::chrono::nanoseconds LongestGuiWait() const;
    std::uint64_t ContendedGuiWaits() const;
    void ResetWaitStatistics();

private:
    std::recursive_mutex m_mutex;
};

namespace Main {
// The one lock of the module, valid from the library's load to its unload.
ModuleLock& MainModuleLock();
}  // namespace Main

using ModuleLockGuard = std::lock_guard<ModuleLock>;
