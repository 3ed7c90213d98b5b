#pragma once
// What requests need of the GUI thread: handing calls to it, and waiting on
// it without starving the calls that workers hand to it. Qt Core only: the
// widgets that use it live in the module.
#include <chrono>
#include <functional>
#include <mutex>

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
void ServeWorkers(std::chrono::milliseconds budget);

// Runs fn on the GUI thread and waits for it: at once on the GUI thread,
// else handed over and waited for. False (fn not run) when the process has
// no GUI application.
bool RunOnGui(const std::function<void()>& fn);

// Takes lock; on the GUI thread it keeps serving what workers hand it while
// it waits, since the holder may be waiting for exactly that. The GUI thread
// gives up (false, lock not taken) when it is itself running a worker's
// hand-over: that worker may hold the lock and wait for the GUI thread to
// return, so waiting would never end.
bool LockServingWorkers(std::mutex& lock);
}  // namespace CommGui
