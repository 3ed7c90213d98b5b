#include "bus/CommGui.h"
#include "bus/ThreadSignalStack.h"
#include "bus/ServerWait.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace CommGui {
namespace {
// How many workers' hand-overs the GUI thread is running (GUI thread only).
int g_servingHandOver = 0;
// How many waits of RunAway or Pause the GUI thread is inside (GUI thread only).
int g_waitDepth = 0;
// How many StayBlocked live on the GUI thread (GUI thread only).
int g_stayBlocked = 0;
// How often the hooks of a wait run.
constexpr std::chrono::milliseconds kWaitTick{10};

// Workers post to the GUI thread one at a time, and the GUI thread passes the
// same lock before it runs what was posted. Qt's event queue already orders
// both, but with a lock of its own the order is one every thread checker sees
// too (Qt's queue lock is invisible to them).
std::mutex g_postFence;

// The application object when it is a widget application (known by name, so
// that this code needs no more than Qt Core).
QCoreApplication* GuiApp()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication") ? app : nullptr;
}

template <class F>
void PostToGui(QCoreApplication* app, F work)
{
    std::lock_guard l(g_postFence);
    QMetaObject::invokeMethod(
        app,
        [work = std::move(work)]() mutable {
            {
                std::lock_guard passed(g_postFence);
            }
            work();
        },
        Qt::QueuedConnection);
}

}  // namespace

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool HasGuiApplication() { return GuiApp() != nullptr; }

void RunOnGuiLater(std::function<void()> fn)
{
    QCoreApplication* app = GuiApp();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
        fn();
    else
        PostToGui(app, std::move(fn));
}

void ServeWorkers(std::chrono::milliseconds budget)
{
    if (!OnGuiThread()) return;
    // The GUI thread waits here for work on other threads, often their
    // transfers: what runs meanwhile (a timer, the program's end) sees a wait
    // for a server under way, so that nothing closes the windows of the code
    // that waits here, and the end first ends that work.
    ServerWait::Enter();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(budget.count()));
    ServerWait::Leave();
}

bool RunOnGui(const std::function<void()>& fn)
{
    QCoreApplication* app = GuiApp();
    if (!app) return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    // The hand-over keeps its own state: the waiting side sees the GUI side's
    // writes through the mutex, not through Qt's internal semaphore.
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    PostToGui(app, [state, &fn] {
        ++g_servingHandOver;
        fn();
        --g_servingHandOver;
        std::lock_guard l(state->lock);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock l(state->lock);
    state->done.wait(l, [&] { return state->finished; });
    return true;
}

namespace {
// The input a wait held back is taken up by the loop outside the waits.
// The window system's queue is looked at only after a wake-up (glib's loop
// with X11 keeps held-back input aside and looks again only then), and a
// wake-up that a later wait of the same command takes would be spent there:
// so the wake-up is asked for from the loop outside, by a posted call that
// finds no wait under way (a wait that finds it asks again when it ends).
//
// The call goes to an object of this library: the library may be unloaded
// before the call runs, and the object takes its call along when it goes.
void LookAtHeldInputOutside()
{
    static QObject receiver;
    QMetaObject::invokeMethod(
        &receiver,
        [] {
            if (g_waitDepth > 0) return;
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
        },
        Qt::QueuedConnection);
}

// Holds back, while the GUI thread waits, the deletions that timers and
// posted calls ask for (deleteLater(): a window closed by a queued call,
// say): the command lower on the stack may still use that object. They are
// asked for again when the outermost wait has ended, and happen when control
// is back in the loop outside.
class HeldDeletions : public QObject {
public:
    HeldDeletions() { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldDeletions() override
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
        for (const QPointer<QObject>& o : m_held)
            if (o) o->deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete || watched == this) return false;
        m_held.push_back(watched);
        return true;
    }

private:
    std::vector<QPointer<QObject>> m_held;
};
std::unique_ptr<HeldDeletions> g_heldDeletions;

// One piece of RunAway's work on its way. `done` is set, under `lock`, only
// once the worker has woken the loop, so the waiting side, which reads it
// under the same lock, never lets the loop go while it is used. The hooks of
// a RunAway inside the work join the wait while that work runs: the GUI
// thread runs them under `hooksLock`, which the work takes to leave (a hook
// may take events in turn and meet its own wait's tick again: recursive).
struct Job {
    const std::function<void()>* work = nullptr;
    QEventLoop* loop = nullptr;
    std::mutex lock;
    bool done = false;
    std::recursive_mutex hooksLock;
    std::vector<const WaitHooks*> joined;

    bool Done()
    {
        std::lock_guard l(lock);
        return done;
    }
    void Tick()
    {
        std::lock_guard l(hooksLock);
        for (const WaitHooks* h : joined)
            if (h->tick) h->tick();
    }
    bool UserInput()
    {
        std::lock_guard l(hooksLock);
        for (const WaitHooks* h : joined)
            if (h->userInput && h->userInput()) return true;
        return false;
    }
};

// The work this thread runs for a wait of the GUI thread, while it runs.
thread_local Job* t_job = nullptr;

// The GUI thread's wait until done() holds: events are taken one batch at a
// time (the loop sleeps until one comes), user input only when the hooks
// (its own, or those that joined job) allow it for that batch. The tick
// timer wakes the loop even when nothing else happens. No event loop of its
// own is run: entering one would drop the application's posted quit (the
// last window closed, a command that ends the program), which must reach the
// loop outside.
void WaitOnGui(const std::function<bool()>& done, const WaitHooks& hooks, QEventLoop& loop, Job* job = nullptr)
{
    if (g_waitDepth++ == 0) g_heldDeletions = std::make_unique<HeldDeletions>();
    ServerWait::Enter();
    const auto tickAll = [&] {
        if (hooks.tick) hooks.tick();
        if (job) job->Tick();
    };
    QTimer tick;
    tick.setInterval(kWaitTick);
    QObject::connect(&tick, &QTimer::timeout, &loop, tickAll);
    tick.start();
    while (!done()) {
        const bool input = (hooks.userInput && hooks.userInput()) || (job && job->UserInput());
        loop.processEvents((input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                           QEventLoop::WaitForMoreEvents);
    }
    tick.stop();
    tickAll();
    ServerWait::Leave();
    if (--g_waitDepth == 0) {
        g_heldDeletions.reset();
        LookAtHeldInputOutside();
    }
}
}  // namespace

bool RunsAway()
{
    QCoreApplication* app = GuiApp();
    return app && QThread::currentThread() == app->thread() && g_stayBlocked == 0;
}

StayBlocked::StayBlocked() : m_onGui(OnGuiThread())
{
    if (m_onGui) ++g_stayBlocked;
}

StayBlocked::~StayBlocked()
{
    if (m_onGui) --g_stayBlocked;
}

namespace {
// The threads RunAway hands its work to. A thread is kept for the next work
// rather than made for each: a new thread waits for its first turn on busy
// cores far longer than a waiting one that is woken (on two cores loaded by
// a build, about 1.5 ms against 0.2 ms: each request of a long chain paid
// it). A work asked for while the others run (a timer inside a wait sends
// a request) gets a thread of its own, which is kept as well.
class Workers {
public:
    ~Workers()
    {
        // At the end of the process no thread may outlive this library's code.
        // Only idle threads remain here (RunAway waits for its work), except
        // at an exit from inside a wait, where a busy thread is let go with
        // the process.
        std::vector<std::unique_ptr<Thread>> idle;
        {
            std::lock_guard l(m_lock);
            m_stopping = true;
            for (auto& t : m_threads) {
                if (!t->busy) {
                    idle.push_back(std::move(t));
                } else {
                    t->thread.detach();
                    [[maybe_unused]] Thread* stillUsed = t.release();  // by its thread
                }
            }
            m_threads.clear();
        }
        m_changed.notify_all();
        for (auto& t : idle) t->thread.join();
    }

    void Run(Job& job)
    {
        {
            std::lock_guard l(m_lock);
            Thread* idle = nullptr;
            for (auto& t : m_threads)
                if (!t->busy) {
                    idle = t.get();
                    break;
                }
            if (!idle) {
                m_threads.push_back(std::make_unique<Thread>());
                idle = m_threads.back().get();
                idle->thread = std::thread([this, idle] {
                    const ThreadSignalStack signalStack;
                    Serve(*idle);
                });
            }
            idle->busy = true;
            idle->job = &job;
        }
        m_changed.notify_all();
    }

private:
    struct Thread {
        std::thread thread;
        bool busy = false;   // under m_lock
        Job* job = nullptr;  // under m_lock
    };

    void Serve(Thread& self)
    {
        std::unique_lock l(m_lock);
        for (;;) {
            m_changed.wait(l, [&] { return self.job != nullptr || m_stopping; });
            if (!self.job) return;
            Job* job = std::exchange(self.job, nullptr);
            l.unlock();
            t_job = job;
            (*job->work)();
            t_job = nullptr;
            // Free for the next work before the waiting side learns of the
            // end: a chain of requests finds this thread again, not a new one.
            l.lock();
            self.busy = false;
            l.unlock();
            {
                std::lock_guard ended(job->lock);
                job->loop->wakeUp();
                job->done = true;
            }
            l.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Thread>> m_threads;
    bool m_stopping = false;
};

Workers& TheWorkers()
{
    static Workers workers;
    return workers;
}
}  // namespace

bool GuiThreadWaits() { return t_job != nullptr || OnGuiThread(); }

bool HooksRun() { return t_job != nullptr || RunsAway(); }

namespace {
// The hooks of a RunAway inside RunAway's work, joined to the GUI thread's
// wait for that work while they live.
class Joined {
public:
    Joined(Job* job, const WaitHooks& hooks) : m_job(job), m_hooks(&hooks)
    {
        if (!m_job) return;
        std::lock_guard l(m_job->hooksLock);
        m_job->joined.push_back(m_hooks);
    }
    ~Joined()
    {
        if (!m_job) return;
        std::lock_guard l(m_job->hooksLock);
        std::erase(m_job->joined, m_hooks);
    }
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;

private:
    Job* m_job;
    const WaitHooks* m_hooks;
};
}  // namespace

void RunAway(const std::function<void()>& work, const WaitHooks& hooks)
{
    if (!RunsAway()) {
        const Joined joined(hooks.tick || hooks.userInput ? t_job : nullptr, hooks);
        work();
        return;
    }
    // The worker wakes the loop when it is done. A wake-up rather than a
    // queued call: nothing is made on the worker that the GUI thread would free.
    QEventLoop loop;
    Job job;
    job.work = &work;
    job.loop = &loop;
    TheWorkers().Run(job);
    WaitOnGui([&] { return job.Done(); }, hooks, loop, &job);
}

void Pause(std::chrono::milliseconds duration)
{
    if (!RunsAway()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    QEventLoop loop;
    bool elapsed = false;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, [&] { elapsed = true; });
    WaitOnGui([&] { return elapsed; }, {}, loop);
}

int WaitDepth() { return OnGuiThread() ? g_waitDepth : 0; }

bool LockServingWorkers(std::mutex& lock)
{
    if (!OnGuiThread()) {
        lock.lock();
        return true;
    }
    while (!lock.try_lock()) {
        if (g_servingHandOver > 0) return false;
        ServeWorkers(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
}  // namespace CommGui
