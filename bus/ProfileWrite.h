#pragma once
// Writing the program's profile (QSettings "QUOR Solutions" / "QUOR"). Every
// module writes it through here, so that a profile that cannot be written (a
// full disk, a file or folder in the way, one the program may not write) is
// said once in the program's life instead of being dropped silently. One copy
// per process (quor_bus): the first failure of any module is the one said.
#include <QString>
#include <functional>

class QSettings;

namespace ProfileWrite {
// Writes what s holds to its file now; false when that failed. The first
// failure is kept to be said.
bool Sync(QSettings& s);
// Says the failure kept, once in the process's life, through the reporter;
// nothing when there is none. Called where no lock is held: the reporter may
// show a box. Any thread.
void SayFailure();

// How a failure is said, given the file that could not be written. The host
// installs its own (a box, or stderr where nobody reads one); without one the
// failure goes to stderr. An empty function takes the host's back.
using Reporter = std::function<void(const QString& file)>;
void SetReporter(Reporter reporter);

// The failure said or waiting to be said is forgotten (tests).
void Forget();
}  // namespace ProfileWrite
