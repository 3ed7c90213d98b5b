#pragma once
// What requests and other long work need of the GUI thread: handing calls to
// it, and waiting on it without starving the calls that workers hand to it.
// Qt Core only, one copy per process: the waits of every module nest and
// count together. The widgets that use it live in the modules.
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace CommGui {
// True on the thread of the application object (false when there is none).
bool OnGuiThread();

// Whether the process has a widget application (with cursors and windows).
bool HasGuiApplication();

// Runs fn on the GUI thread without waiting for it: at once there, else
// queued in order with every other hand-over. Nothing without a widget
// application.
void RunOnGuiLater(std::function<void()> fn);

// Runs the queued calls that worker threads are waiting for on the GUI thread
// (no user input), for at most the given time. Nothing off the GUI thread.
// It counts as a wait for a server (ServerWait::Underway): the caller waits
// for workers, whose transfers the program's end stops.
void ServeWorkers(std::chrono::milliseconds budget);

// Runs fn on the GUI thread and waits for it: at once on the GUI thread,
// else handed over and waited for. False (fn not run) when the process has
// no GUI application.
bool RunOnGui(const std::function<void()>& fn);

// What the GUI thread does while it waits for work running elsewhere.
struct WaitHooks {
    // Runs on the GUI thread every few milliseconds of the wait and once
    // after it (progress that the work reported, say).
    std::function<void()> tick;
    // Asked before each pass of the wait: true lets user input through for
    // that pass (an application-modal window of the wait's own is up, so
    // input reaches only that window); otherwise input waits until the
    // wait has ended.
    std::function<bool()> userInput;
};

// Runs work to its end without freezing the window. On the GUI thread of a
// widget application work runs on a thread of its own while the GUI thread
// waits in a local event loop: it paints and runs its timers and posted
// calls (workers' hand-overs among them), but user input stays queued
// until work has ended, so no command the user gives starts inside the one
// that waits. Elsewhere work runs at once on the calling thread; on the
// thread of a RunAway's work its hooks join the GUI thread's wait for that
// work while it runs (a transfer inside the work is the GUI thread's wait as
// much as one the GUI thread sends itself: its window shows and takes input
// alike).
void RunAway(const std::function<void()>& work, const WaitHooks& hooks = {});
// Whether RunAway on this thread hands its work to a thread of its own.
bool RunsAway();
// Whether the GUI thread waits for what this thread does now: it is the GUI
// thread, or the thread of a RunAway's work.
bool GuiThreadWaits();
// Whether RunAway's hooks run while work runs on this thread: on the GUI
// thread when RunsAway, and on the thread of a RunAway's work.
bool HooksRun();

// Lets the given time pass: on the GUI thread of a widget application in
// the same kind of wait (painting and timers go on, input waits); elsewhere
// the thread sleeps.
void Pause(std::chrono::milliseconds duration);

// While one lives on the GUI thread, RunAway and Pause there wait as a plain
// call would, taking no events: for what is sent while windows are being
// destroyed (a session closed from a window's destructor), where an event
// for a window half torn down must not be delivered.
class StayBlocked {
public:
    StayBlocked();
    ~StayBlocked();
    StayBlocked(const StayBlocked&) = delete;
    StayBlocked& operator=(const StayBlocked&) = delete;

private:
    bool m_onGui;
};

// How many such waits the GUI thread is inside now (0 on other threads):
// code reached from a timer or a posted call while one runs is inside a
// command that has not ended.
int WaitDepth();

// Takes lock; on the GUI thread it keeps serving what workers hand it while
// it waits, since the holder may be waiting for exactly that. The GUI thread
// gives up (false, lock not taken) when it is itself running a worker's
// hand-over: that worker may hold the lock and wait for the GUI thread to
// return, so waiting would never end.
bool LockServingWorkers(std::mutex& lock);
}  // namespace CommGui
