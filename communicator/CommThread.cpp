/*
 * Runs a body on its own thread and ends it cooperatively through a State shared by owner and
 * thread. Stop sets the stop flag and wakes a body sleeping in StopWait; the thread sets ended
 * once the body has returned, and Stop waits a bounded time for that.
 */
#include "communicator/CommThread.h"
#include "bus/ThreadSignalStack.h"
#include <QtGlobal>
#include <atomic>

struct CommThread::Control::State {
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool ended = false;
};

namespace {
std::atomic<long long> g_pollMs{111};
}

bool CommThread::Control::StopRequested() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->stop;
}

bool CommThread::Control::StopWait(std::chrono::milliseconds d) const
{
    std::unique_lock lock(m_state->lock);
    return m_state->changed.wait_for(lock, d, [&] { return m_state->stop; });
}

void CommThread::SetPollInterval(std::chrono::milliseconds interval) { g_pollMs = interval.count(); }

std::chrono::milliseconds CommThread::PollInterval() { return std::chrono::milliseconds(g_pollMs.load()); }

// At the default 111 ms poll this waits up to 111 × 150 = 16650 ms.
CommThread::~CommThread() { Stop(15); }

bool CommThread::Start(Body body)
{
    std::lock_guard lock(m_lock);
    if (m_state) return false;
    auto state = std::make_shared<Control::State>();
    m_state = state;
    // The lambda keeps its own reference to the state, so a detached thread can still use it after
    // Stop resets m_state.
    m_thread = std::thread([state, body = std::move(body)] {
        const ThreadSignalStack signalStack;
        body(Control(state));
        std::lock_guard l(state->lock);
        state->ended = true;
        state->changed.notify_all();
    });
    return true;
}

bool CommThread::Started() const
{
    std::lock_guard lock(m_lock);
    return m_state != nullptr;
}

bool CommThread::Stop(int n)
{
    std::lock_guard lock(m_lock);
    if (!m_state || !m_thread.joinable()) return true;
    bool ended;
    {
        const auto state = m_state;
        std::unique_lock l(state->lock);
        state->stop = true;
        state->changed.notify_all();
        ended = state->changed.wait_for(l, PollInterval() * (n * 10), [&] { return state->ended; });
    }
    // Cleared whether or not the thread ended, so a later Start gets a fresh state with stop
    // unset.
    m_state.reset();
    if (ended) {
        m_thread.join();
        return true;
    }
    qWarning("Communicator: a thread did not stop within %lld ms; it is left to end on its own",
             static_cast<long long>((PollInterval() * (n * 10)).count()));
    m_thread.detach();
    return false;
}
