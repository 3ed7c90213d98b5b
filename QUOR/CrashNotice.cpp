/*
 * Picks the newest crash report by comparing file names and puts its path in a warning box.
 * ShowOnce takes the folder from CrashReport and asks TakeNewReport, which checks the newest name
 * against the one ToldName reads and stores it through KeepTold before the box appears. That
 * record lives only on disk, so it carries over from one start to the next.
 */
#include "QUOR/CrashNotice.h"
#include "QUOR/CrashReport.h"
#include "xcontrols/ModalSeam.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kTold[] = "told";

// The name kept in the folder's "told" file (a regular file, read no further than a name).
QString ToldName(const QString& folder)
{
    // O_NONBLOCK keeps a FIFO of this name from blocking the start; the fstat check below then
    // turns it down.
    const int fd = ::open(QFile::encodeName(folder + u'/' + QLatin1String(kTold)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return QString();
    struct stat st {};
    QByteArray bytes(256, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    // Trimming drops the line feed KeepTold appends; an empty result counts as nothing told yet.
    return n > 0 ? QString::fromUtf8(bytes.left(n)).trimmed() : QString();
}

void KeepTold(const QString& folder, const QString& name)
{
    const int fd = ::open(QFile::encodeName(folder + u'/' + QLatin1String(kTold)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const QByteArray bytes = name.toUtf8() + '\n';
        [[maybe_unused]] const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    }
    ::close(fd);
}
}  // namespace

namespace CrashNotice {
QString TakeNewReport(const QString& folder)
{
    if (folder.isEmpty()) return QString();
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    // Names begin with the time (crash-YYYYMMDD-HHMMSS-pid.txt): the last by name is the newest.
    const QStringList reports =
        QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (reports.isEmpty()) return QString();
    const QString newest = reports.last();
    const QString told = ToldName(folder);
    // With crash-20240102-… told and that file deleted, a remaining crash-20240101-… sorts lower
    // and stays silent.
    if (!told.isEmpty() && newest <= told) return QString();
    // A failed write is ignored, so the same report is returned again next time.
    KeepTold(folder, newest);
    return folder + u'/' + newest;
}

void ShowOnce(const std::function<QString(const QString&)>& translate)
{
    const QString report = TakeNewReport(QString::fromStdString(CrashReport::Folder()));
    if (report.isEmpty()) return;
    ModalSeam::MessageBox(nullptr, translate(QStringLiteral("crash_report_written")) + u'\n' + report,
                          QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
}
}  // namespace CrashNotice
