#include "tests/QUOR/HostFixture.h"
#include "QUOR/HostBus.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <sys/stat.h>

namespace HostTest {
QString PrivateDir()
{
    const QString dir = TestSupport::ScratchDir();
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    return dir;
}

QString NewProgramFolder()
{
    const QString dir = PrivateDir();
    QDir(dir).mkpath(QStringLiteral("DLL"));
    return dir;
}

void InstallFixture(const QString& programFolder, const QString& name)
{
    const QString from = QStringLiteral(QUOR_FIXTURE_DIR "/") + name + QStringLiteral(".so");
    const QString to = programFolder + QStringLiteral("/DLL/") + name + QStringLiteral(".so");
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

void WriteUtf16(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString withMark = QChar(0xFEFF) + text;
    QByteArray bytes;
    for (QChar c : withMark) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    f.write(bytes);
}

QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList Boxes()
{
    QStringList out;
    for (const ModalRequest& r : ModalSeam::Shown())
        if (r.kind == QLatin1String("message")) out << r.caption + u'|' + r.text;
    return out;
}
}  // namespace HostTest

namespace {
// Private folders for everything the host keeps per user, for the whole test program.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString base = HostTest::PrivateDir();
        for (const char* sub : {"tmp", "runtime", "config", "state"}) {
            QDir(base).mkpath(QString::fromLatin1(sub));
            ::chmod(QFile::encodeName(base + u'/' + QString::fromLatin1(sub)).constData(), 0700);
        }
        qputenv("TMPDIR", QFile::encodeName(base + QStringLiteral("/tmp")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(base + QStringLiteral("/state")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base + QStringLiteral("/config"));
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void HostTestBase::SetUp()
{
    HostBus::BusClearTables();
    HostBus::BusSetCounter(0);
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
    ModalSeam::ClearShown();
}

void HostTestBase::TearDown()
{
    ModalSeam::SetResponder({});
    ModalSeam::ClearShown();
    HostBus::BusClearTables();
}
