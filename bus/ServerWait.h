#pragma once
// Whether the GUI thread is waiting for the server. A request sent from the
// GUI thread paints and runs timers while its answer is on the way, so a
// timer that would start a command of its own (a list loaded after a pause)
// asks first and waits for the command under way to end. Counted on the GUI
// thread only: nested waits count each.

namespace ServerWait {
void Enter();
void Leave();
bool Underway();
}  // namespace ServerWait
