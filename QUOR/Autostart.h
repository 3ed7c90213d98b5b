#pragma once
// "Start automatically": an XDG autostart entry for this user,
// $XDG_CONFIG_HOME/autostart/quor.desktop (default ~/.config), whose Exec
// line holds the program's absolute path. The entry existing is the switch
// being on.
#include <QString>

namespace Autostart {
// The entry's path (the configuration folder is read at each call).
QString EntryPath();
bool IsEnabled();
// The text written for program (an absolute path); empty when the path
// cannot be written as one Exec argument (not absolute, or holding control
// characters).
QString EntryText(const QString& program);
// Writes the entry; false when it could not be written (nothing changes).
bool Enable(const QString& program);
// Removes the entry; false when it is still there.
bool Disable();
// The menu command: removes the entry when it exists, else writes it.
void Toggle(const QString& program);
}  // namespace Autostart
