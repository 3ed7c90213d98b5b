#pragma once
// A thread of the Communicator that stops when asked: it polls its stop flag
// (or sleeps in StopWait), and Stop joins it within a bound. A thread that
// does not end within the bound is left to finish on its own and reported;
// it is never killed.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CommThread {
public:
    // What the thread body sees of its thread.
    class Control {
    public:
        bool StopRequested() const;
        // Sleeps up to d; returns true at once when a stop is requested.
        bool StopWait(std::chrono::milliseconds d) const;

    private:
        friend class CommThread;
        struct State;
        explicit Control(std::shared_ptr<State> s) : m_state(std::move(s)) {}
        std::shared_ptr<State> m_state;
    };
    using Body = std::function<void(const Control&)>;

    CommThread() = default;
    CommThread(const CommThread&) = delete;
    CommThread& operator=(const CommThread&) = delete;
    ~CommThread();

    // Starts the body unless it is running; true when started. After Stop the
    // thread may be started again.
    bool Start(Body body);
    bool Started() const;
    // Sets the stop flag and waits up to n × 10 polls of PollInterval() for
    // the body to return. True when it ended (and was joined) or never ran.
    bool Stop(int n);

    // 111 ms unless changed (tests shorten it).
    static void SetPollInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds PollInterval();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<Control::State> m_state;
    std::thread m_thread;
};
