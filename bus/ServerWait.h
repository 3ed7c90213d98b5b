#pragma once
// Whether the GUI thread is waiting for the server, and the end of every wait
// for a server when the program ends.
//
// A request sent from the GUI thread paints and runs timers while its answer
// is on the way, so a timer that would start a command of its own (a list
// loaded after a pause) asks first and waits for the command under way to
// end. Counted on the GUI thread only: nested waits count each.
//
// No server may keep the program from ending. The host ends in two steps:
// first every wait under way ends, as its Cancel would end it (Abandon: while
// it holds, every transfer on every thread stops at once and none goes out),
// so that the commands waiting lower on the stack return; then the windows
// close and log out, each transfer within a short bound of its own and all of
// them by one deadline (BeginEnd). The transfers read this state on whatever
// thread runs them; one copy per process (quor_bus), for every module.
#include <chrono>
#include <cstdint>
#include <optional>

namespace ServerWait {
void Enter();
void Leave();
bool Underway();

// While on, every transfer under way stops at once and none is sent. Any thread.
void Abandon(bool on);
bool Abandoning();

// The program ends: every transfer under way now stops, and from now on each
// one may take at most kEndTransfer, none past kEndDeadline after this call.
// Any thread; a second call changes nothing.
inline constexpr std::chrono::milliseconds kEndTransfer{2000};
inline constexpr std::chrono::milliseconds kEndDeadline{6000};
void BeginEnd();
bool Ending();
// How long a transfer that starts now may take: none while the program is not
// ending; zero or less once the end's deadline has passed (it is not sent).
std::optional<std::chrono::milliseconds> TransferBound();

// Changes whenever every transfer under way is to stop (Abandon, BeginEnd): a
// transfer keeps the mark it started with and stops when the mark moves on.
std::uint64_t StopMark();

// The program ended its end: tests, which end it many times in one process,
// begin the next from a program that is not ending.
void ForgetEnd();
}  // namespace ServerWait
