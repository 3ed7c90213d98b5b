#pragma once
// Keeping a benchmark's client on cores of its own under load.
//
// A benchmark whose fake server runs in its own process would, under busy
// loops on every core, measure the server's work slowed as much as the
// program's. QUOR_BENCH_CLIENT_CPUS="4,5" names the client's cores: once the
// servers' threads are running wherever the process may run, the calling
// thread (the GUI thread) and every thread it starts from then on are kept
// there, so busy loops on those cores load the client alone, as another build
// would on a user's machine, while the servers, which a user's machine does
// not run, keep their own cores.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <pthread.h>
#include <sched.h>

// True when the calling thread is now on the cores QUOR_BENCH_CLIENT_CPUS
// names; false when it names none or they cannot be used.
inline bool PinClientThread()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int count = 0;
    for (const QString& cpu : qEnvironmentVariable("QUOR_BENCH_CLIENT_CPUS").split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = cpu.trimmed().toInt(&ok);
        if (!ok || n < 0 || n >= CPU_SETSIZE) return false;
        CPU_SET(n, &cpus);
        ++count;
    }
    return count > 0 && pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) == 0;
}
