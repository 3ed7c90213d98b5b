#include "communicator/CommGui.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace CommGui {
namespace {
// How many workers' hand-overs the GUI thread is running (GUI thread only).
int g_servingHandOver = 0;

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
