#pragma once
// The crash report: when the program dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP or SIGSYS, a plain-text report for the user (and for whoever the user chooses to
// show it) is written into "$XDG_STATE_HOME/QUOR/crash/" (default
// ~/.local/state), one line on stderr names it, and the signal is raised again
// with its default action, so the system's core handling (systemd-coredump or
// the core limit) applies as for any program. Nothing is sent anywhere.
//
// The report never holds memory contents: no stack words, no dump. Memory holds
// passwords and session keys; a report is a file users pass around.
#include <csignal>
#include <string>

namespace CrashReport {
// Installs the handler once, at start, on the main thread (later calls do
// nothing): an alternate signal stack for this thread, and everything the
// handler needs read now (program path and name, user, report folder), so the
// handler itself makes only async-signal-safe calls and never allocates.
// Threads the program starts take a stack of their own (bus/ThreadSignalStack.h),
// so an overflow of their stack is reported too.
void Install();
bool Installed();

// The report folder for the environment as it is now:
// "$XDG_STATE_HOME/QUOR/crash", or "$HOME/.local/state/QUOR/crash" when
// XDG_STATE_HOME is unset or not an absolute path. Empty without either.
std::string Folder();

// The handler itself: the first crash of the process writes the report; a
// thread crashing while it is written waits there for the process to end.
void CrashFilter(int signal, siginfo_t* info, void* context);
}  // namespace CrashReport
