#include "communicator/CommGui.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace CommGui {
namespace {
// How many workers' hand-overs the GUI thread is running (GUI thread only).
int g_servingHandOver = 0;
// How many waits of RunAway or Pause the GUI thread is inside (GUI thread only).
int g_waitDepth = 0;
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(budget.count()));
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
// The GUI thread's wait until done() holds: events are taken one batch at a
// time (the loop sleeps until one comes), user input only when the hooks
// allow it for that batch. The tick timer wakes the loop even when nothing
// else happens.
void WaitOnGui(const std::function<bool()>& done, const WaitHooks& hooks, QEventLoop& loop)
{
    ++g_waitDepth;
    QTimer tick;
    tick.setInterval(kWaitTick);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (hooks.tick) hooks.tick();
    });
    tick.start();
    while (!done()) {
        const bool input = hooks.userInput && hooks.userInput();
        loop.processEvents((input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                           QEventLoop::WaitForMoreEvents);
    }
    tick.stop();
    if (hooks.tick) hooks.tick();
    --g_waitDepth;
    // The input held back is taken up by the next pass of the loop outside,
    // not only when something else wakes it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}
}  // namespace

bool RunsAway()
{
    QCoreApplication* app = GuiApp();
    return app && QThread::currentThread() == app->thread();
}

void RunAway(const std::function<void()>& work, const WaitHooks& hooks)
{
    if (!RunsAway()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> finished{false};
    // The worker wakes the loop when it is done; the loop object lives until
    // the worker has been joined, so the wake-up never meets a dead object.
    std::thread worker([&] {
        work();
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [] {}, Qt::QueuedConnection);
    });
    WaitOnGui([&] { return finished.load(); }, hooks, loop);
    worker.join();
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
