#include "tests/support/TestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

namespace TestSupport {
QString BinDir() { return qEnvironmentVariable("QUOR_BIN_DIR"); }
QString SourceDir() { return qEnvironmentVariable("QUOR_SOURCE_DIR"); }

QString ScratchDir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QString ReadSourceFile(const QString& relative)
{
    QFile f(QDir(SourceDir()).filePath(relative));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    if (done()) return true;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    tick.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done()) return true;
    }
    return done();
}

void ServeEventsFor(int ms)
{
    WaitUntil([] { return false; }, ms);
}
}  // namespace TestSupport
