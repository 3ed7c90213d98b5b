#pragma once
// The program's temporary folder "QUOR-TEMP" under the user's temporary
// directory: files displaced by an update and the crash report live there.
// The folder is private (0700, owned by this user); a folder of that name that
// is a symbolic link or belongs to someone else is never entered.
#include <QString>

namespace TempFolder {
// QDir::tempPath() + "/QUOR-TEMP/".
QString Path();
// Creates the folder (0700) when missing; false when it cannot be used safely.
bool Ensure();
// Creates a new file in the folder with O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600.
// The name must be a plain file name. Returns the descriptor, or -1.
int CreatePrivateFile(const QString& fileName);
// Deletes every non-folder entry in it, then removes the folder (which fails
// harmlessly when something is left or it is absent).
void Clean();
}  // namespace TempFolder
