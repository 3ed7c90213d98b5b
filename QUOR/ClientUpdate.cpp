// Applying a client update that Main staged and handed over with
// "ClientUpdate": only while no connection window is open, only module files
// of "DLL" and "Plugins" from the program's private temporary folder, and all
// or nothing — a failure puts every replaced file back.
#include "QUOR/QUORApp.h"
#include "QUOR/HostBus.h"
#include "QUOR/MainFrame.h"
#include "QUOR/TempFolder.h"
#include "xcontrols/ModalSeam.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
const QString kSystem = QStringLiteral("System");
// The build of the last update applied to the program folder, one line in
// "DLL" beside the modules it describes (the folder an update must be able to
// write): whoever starts the program from that folder gets it from
// "GetRevision", so the same build is not offered again.
const QString kInstalledBuild = QStringLiteral("/DLL/installed-build");

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// One replacement: where it goes, the staged file, and the old file's name
// while it is kept aside.
struct Replacement {
    QString target;
    QString source;
    QString aside;  // empty: there was no old file
    bool replaced = false;
    dev_t oldDev = 0;
    ino_t oldIno = 0;
};

// A target of the program: a bare module or language file name in "DLL" or "Plugins".
bool AllowedTarget(const QString& programFolder, const QString& target)
{
    // Anchored whole: "$" alone would let a trailing line feed through.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("(DLL|Plugins)/[A-Za-z0-9_.-]+\\.(so|lang)")));
    const QString prefix = programFolder + u'/';
    return target.startsWith(prefix) && rule.match(target.mid(prefix.size())).hasMatch();
}

// A source of the private temporary folder: a plain name there, a regular file of ours.
bool AllowedSource(const QString& source)
{
    const QString folder = TempFolder::Path();
    // The folder itself must be the private one (ours, 0700, not a link).
    if (!source.startsWith(folder) || !TempFolder::Ensure()) return false;
    const QString name = source.mid(folder.size());
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return false;
    struct stat st {};
    return ::lstat(Bytes(source).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

QString UniqueBeside(const QString& target, const char* suffix)
{
    return target + QStringLiteral(".%1.").arg(QRandomGenerator::system()->generate()) + QLatin1String(suffix);
}

// Copies source into a new file beside the target and renames it over the target.
bool CopyInto(const Replacement& r)
{
    const int in = ::open(Bytes(r.source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const QString fresh = UniqueBeside(r.target, "new");
    const mode_t mode = r.target.endsWith(QLatin1String(".so")) ? 0755 : 0644;
    const int out = ::open(Bytes(fresh).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    ::close(in);
    if (out >= 0) {
        ok = ok && ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
        ok = ::close(out) == 0 && ok;
    }
    ok = ok && ::rename(Bytes(fresh).constData(), Bytes(r.target).constData()) == 0;
    if (!ok && out >= 0) ::unlink(Bytes(fresh).constData());
    return ok;
}

// Removes what was moved aside: a file, a link, or a folder that stood where
// the update put a file (its contents are removed, links inside are not followed).
void RemoveAside(const QString& aside)
{
    struct stat st {};
    if (::lstat(Bytes(aside).constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode))
        QDir(aside).removeRecursively();
    else
        ::unlink(Bytes(aside).constData());
}

// Writes the applied build beside the modules: a new file renamed over the old record.
bool RecordInstalledBuild(const QString& programFolder, int build)
{
    const QString path = programFolder + kInstalledBuild;
    const QString fresh = UniqueBeside(path, "new");
    const int fd = ::open(Bytes(fresh).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray line = QByteArray::number(build) + '\n';
    bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(Bytes(fresh).constData(), Bytes(path).constData()) == 0;
    if (!ok) ::unlink(Bytes(fresh).constData());
    return ok;
}

// Puts the old files back, last replacement first.
void RollBack(std::vector<Replacement>& plan)
{
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        if (!it->aside.isEmpty()) {
            if (::rename(Bytes(it->aside).constData(), Bytes(it->target).constData()) == 0) it->aside.clear();
        } else if (it->replaced) {
            ::unlink(Bytes(it->target).constData());
        }
        it->replaced = false;
    }
}

// Whether a file of that device and inode is still mapped into this process.
bool StillMapped(dev_t dev, ino_t ino)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5) continue;
        const QList<QByteArray> majorMinor = f[3].split(':');
        if (majorMinor.size() != 2) continue;
        bool ok = false;
        const qulonglong inode = f[4].toULongLong(&ok);
        if (!ok || inode != qulonglong(ino)) continue;
        const dev_t mapped = makedev(majorMinor[0].toUInt(nullptr, 16), majorMinor[1].toUInt(nullptr, 16));
        if (mapped == dev) return true;
    }
    return false;
}
}  // namespace

int CQUORApp::Revision() const
{
    // A regular file of a few bytes; anything else is no record.
    QFile file(m_programFolder + kInstalledBuild);
    struct stat st {};
    if (m_programFolder.isEmpty() || ::lstat(Bytes(file.fileName()).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > 32 || !file.open(QIODevice::ReadOnly))
        return kBuild;
    bool ok = false;
    const int recorded = file.readAll().trimmed().toInt(&ok);
    return ok ? std::max(kBuild, recorded) : kBuild;
}

void CQUORApp::WatchForClientUpdate(CMainFrame* frame)
{
    if (frame) connect(frame, &CMainFrame::idleWithoutConnections, this, &CQUORApp::ApplyClientUpdate);
}

bool CQUORApp::WaitForMain()
{
    for (int i = 0; i < 10; ++i) {
        if (HostBus::BusFind(u"Main")) return true;
        QThread::msleep(static_cast<unsigned long>(m_mainWait.count()));
    }
    return false;
}

void CQUORApp::ApplyClientUpdate()
{
    if (m_pendingUpdate.isEmpty()) return;
    const ClientUpdateList list = m_pendingUpdate;
    const int build = m_pendingBuild;
    m_pendingUpdate.clear();
    m_pendingBuild = 0;
    auto report = [this](const QString& key, const QString& file) {
        ModalSeam::MessageBox(nullptr, TranslateText(kSystem, key) + u'\n' + file, QStringLiteral("QUOR"),
                              MB_OK | MB_ICONWARNING);
    };

    // Every pair is checked before anything is touched: one that names
    // another place refuses the whole update.
    std::vector<Replacement> plan;
    std::set<QString> targets;
    for (const auto& [target, source] : list) {
        if (!AllowedTarget(m_programFolder, target) || !targets.insert(target).second) {
            report(QStringLiteral("update_failed"), target);
            return;
        }
        if (!AllowedSource(source)) {
            report(QStringLiteral("update_failed"), source);
            return;
        }
        Replacement r{target, source, {}, false, 0, 0};
        struct stat st {};
        if (::stat(Bytes(target).constData(), &st) == 0) {
            r.oldDev = st.st_dev;
            r.oldIno = st.st_ino;
        }
        plan.push_back(r);
    }

    UnloadModules();

    QString failed;
    for (size_t i = 0; i < plan.size() && failed.isEmpty(); ++i) {
        if (m_updateStepHook) m_updateStepHook(int(i));
        Replacement& r = plan[i];
        if (r.oldIno != 0) {
            const QString aside = UniqueBeside(r.target, "rem");
            if (::rename(Bytes(r.target).constData(), Bytes(aside).constData()) != 0) {
                failed = r.target;
                break;
            }
            r.aside = aside;
        }
        r.replaced = true;
        if (!CopyInto(r)) failed = r.target;
    }
    if (!failed.isEmpty()) RollBack(plan);

    LoadModules();
    if (!WaitForMain() && failed.isEmpty()) {
        // The new files do not make a program: back to the old ones.
        UnloadModules();
        RollBack(plan);
        LoadModules();
        failed = QStringLiteral("Main");
        if (!WaitForMain()) {
            ModalSeam::MessageBox(nullptr, QStringLiteral("Main initialization fail!"), QStringLiteral("Fatal error"),
                                  MB_OK | MB_ICONWARNING);
            UnloadModules();
            m_exitCode = 1;
            if (QCoreApplication::instance()) QCoreApplication::exit(1);
            return;
        }
    }

    if (!failed.isEmpty()) {
        report(QStringLiteral("update_failed"), failed);
    } else {
        // glibc hands back a library that is still mapped instead of reading
        // its new file: that module changes only at the next start. (Checked
        // while the old files still hold their inodes.)
        for (const Replacement& r : plan)
            if (r.oldIno != 0 && r.target.endsWith(QLatin1String(".so")) && StillMapped(r.oldDev, r.oldIno)) {
                report(QStringLiteral("update_next_start"), r.target);
                break;
            }
        for (Replacement& r : plan)
            if (!r.aside.isEmpty()) RemoveAside(r.aside);
        // Recorded only now that every file is in place; an update whose
        // build was not given records nothing.
        if (build > 0 && !RecordInstalledBuild(m_programFolder, build))
            qWarning("QUOR: the applied build %d could not be recorded; it may be offered again", build);
    }
    for (const Replacement& r : plan) ::unlink(Bytes(r.source).constData());

    if (m_mainFrame) QMetaObject::invokeMethod(this, &CQUORApp::OnFileNew, Qt::QueuedConnection);
}
