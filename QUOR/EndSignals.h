#pragma once
// SIGTERM, SIGHUP and SIGINT (a desktop log-out, a service manager, kill,
// Ctrl+C in the terminal that started the program) end the program in its own
// order instead of at once. The handler only writes the signal's number into a
// pipe; a notifier on the GUI thread reads it and hands it to the program,
// which ends from its event loop as on Exit. A second such signal before the
// program has ended ends it at once, as without a handler: whoever sends it
// again wants it gone now. A SIGINT that was ignored when the program started
// (a program started in the background by a shell) stays ignored.
#include <functional>

class QObject;

namespace EndSignals {
// Installs the handlers and the notifier (child of owner). onSignal runs on the
// GUI thread, once. False when the pipe cannot be made (nothing installed then).
bool Install(QObject* owner, std::function<void(int signal)> onSignal);
// The signals' actions from before Install back, the pipe closed (the end of a test).
void Uninstall();
}  // namespace EndSignals
