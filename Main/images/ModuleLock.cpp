/*
 * Implements the recursive module lock and measures how long the GUI thread waits for it. Each
 * acquisition first tries the mutex without blocking; only if that fails on the GUI thread is the
 * blocking wait timed and counted. A depth counter per thread, kept in step by every lock and
 * unlock, answers whether the caller holds the lock.
 */
#include "Main/images/ModuleLock.h"
#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace {
ModuleLock g_moduleLock;

// How deep the current thread is inside the lock (it is recursive).
thread_local int t_depth = 0;

// In nanoseconds.
std::atomic<std::int64_t> g_longestGuiWait{0};
std::atomic<std::uint64_t> g_contendedGuiWaits{0};

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
}  // namespace

ModuleLock& Main::MainModuleLock() { return g_moduleLock; }

void ModuleLock::lock()
{
    if (m_mutex.try_lock()) {
        ++t_depth;
        return;
    }
    // Other threads wait untimed, so the statistics cover GUI waits alone.
    if (!OnGuiThread()) {
        m_mutex.lock();
        ++t_depth;
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    m_mutex.lock();
    const std::int64_t waited =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++t_depth;
    g_contendedGuiWaits.fetch_add(1, std::memory_order_relaxed);
    std::int64_t longest = g_longestGuiWait.load(std::memory_order_relaxed);
    // Raises the maximum without a lock: a failed exchange reloads longest, and the loop ends once
    // waited is no longer larger.
    while (waited > longest && !g_longestGuiWait.compare_exchange_weak(longest, waited, std::memory_order_relaxed)) {}
}

bool ModuleLock::try_lock()
{
    if (!m_mutex.try_lock()) return false;
    ++t_depth;
    return true;
}

void ModuleLock::unlock()
{
    // Counted down while the mutex is still held, mirroring lock(), which counts up after getting
    // it.
    --t_depth;
    m_mutex.unlock();
}

bool ModuleLock::HeldByCurrentThread() const { return t_depth > 0; }

std::chrono::nanoseconds ModuleLock::LongestGuiWait() const
{
    return std::chrono::nanoseconds(g_longestGuiWait.load(std::memory_order_relaxed));
}

std::uint64_t ModuleLock::ContendedGuiWaits() const { return g_contendedGuiWaits.load(std::memory_order_relaxed); }

void ModuleLock::ResetWaitStatistics()
{
    g_longestGuiWait.store(0, std::memory_order_relaxed);
    g_contendedGuiWaits.store(0, std::memory_order_relaxed);
}
