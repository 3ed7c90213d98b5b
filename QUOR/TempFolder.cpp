/*
 * Keeps one private folder below the temporary directory, puts new files into it and empties it
 * again. Ensure makes or tightens the folder, CreatePrivateFile runs it before creating a file,
 * and Clean deletes the contents. Files are created and deleted relative to a descriptor from
 * OpenOwnFolder, so a path swapped after the check does not redirect them.
 */
#include "QUOR/TempFolder.h"
#include <QDir>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TempFolder {
namespace {
QByteArray FolderBytes() { return QFile::encodeName(QDir::tempPath() + QStringLiteral("/QUOR-TEMP")); }

// Opens the folder itself without following a link, and only when it is ours.
int OpenOwnFolder()
{
    const int fd = ::open(FolderBytes().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // Asked of the open descriptor, not of the path, so the answer holds for the very folder the
    // caller receives.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

QString Path() { return QDir::tempPath() + QStringLiteral("/QUOR-TEMP/"); }

bool Ensure()
{
    const QByteArray path = FolderBytes();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    const int fd = OpenOwnFolder();
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // mkdir leaves an existing folder's mode alone: 0755 & 0077 gives 0055, so such a folder is
    // cut back to 0700.
    if (ok && (st.st_mode & 0077)) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

int CreatePrivateFile(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".") ||
        fileName == QLatin1String(".."))
        return -1;
    if (!Ensure()) return -1;
    const int dir = OpenOwnFolder();
    if (dir < 0) return -1;
    const int fd = ::openat(dir, QFile::encodeName(fileName).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    return fd;
}

void Clean()
{
    const int dir = OpenOwnFolder();
    if (dir >= 0) {
        // closedir also closes the descriptor it reads from; the duplicate keeps dir open for
        // unlinkat.
        const int scan = ::dup(dir);
        if (DIR* d = scan >= 0 ? ::fdopendir(scan) : nullptr) {
            while (dirent* e = ::readdir(d)) {
                const char* n = e->d_name;
                if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
                // As a file only: links are removed themselves, folders stay.
                ::unlinkat(dir, n, 0);
            }
            ::closedir(d);
        } else if (scan >= 0) {
            ::close(scan);
        }
        ::close(dir);
    }
    ::rmdir(FolderBytes().constData());
}
}  // namespace TempFolder
