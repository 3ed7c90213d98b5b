#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
}  // namespace TestSupport
