#include "communicator/CommGui.h"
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

// The GUI thread's wait until done() holds: events are taken one batch at a
// time (the loop sleeps until one comes), user input only when the hooks
// allow it for that batch. The tick timer wakes the loop even when nothing
// else happens. No event loop of its own is run: entering one would drop
// the application's posted quit (the last window closed, a command that
// ends the program), which must reach the loop outside.
void WaitOnGui(const std::function<bool()>& done, const WaitHooks& hooks, QEventLoop& loop)
{
    if (g_waitDepth++ == 0) g_heldDeletions = std::make_unique<HeldDeletions>();
    ServerWait::Enter();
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
    // A wake-up rather than a queued call: nothing is made on the worker that
    // the GUI thread would free.
    std::thread worker([&] {
        work();
        finished = true;
        loop.wakeUp();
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
