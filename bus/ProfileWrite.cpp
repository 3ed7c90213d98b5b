/*
 * Carries a write failure from whichever thread met it to one report: Sync keeps the file name
 * under the lock, and a later SayFailure takes it out and hands it to the reporter or stderr.
 */
#include "bus/ProfileWrite.h"
#include <QSettings>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex g_lock;
QString g_failedFile;  // the first file that could not be written, until it is said
bool g_said = false;
ProfileWrite::Reporter g_reporter;
}  // namespace

bool ProfileWrite::Sync(QSettings& s)
{
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    std::lock_guard lock(g_lock);
    if (!g_said && g_failedFile.isEmpty()) g_failedFile = s.fileName();
    return false;
}

void ProfileWrite::SayFailure()
{
    QString file;
    Reporter reporter;
    {
        std::lock_guard lock(g_lock);
        if (g_said || g_failedFile.isEmpty()) return;
        g_said = true;
        file = std::exchange(g_failedFile, QString());
        // Copied so the call happens after the lock is released: a reporter that itself calls Sync
        // or SetReporter would otherwise block on this mutex.
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(file);
        return;
    }
    std::fprintf(stderr, "QUOR: the settings could not be written to %s\n", qPrintable(file));
}

void ProfileWrite::SetReporter(Reporter reporter)
{
    std::lock_guard lock(g_lock);
    g_reporter = std::move(reporter);
}

void ProfileWrite::Forget()
{
    std::lock_guard lock(g_lock);
    g_failedFile.clear();
    g_said = false;
}
