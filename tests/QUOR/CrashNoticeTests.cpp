// At start the program tells once that a crash report was written and where.
#include "QUOR/CrashNotice.h"
#include "QUOR/CrashReport.h"
#include "tests/QUOR/HostFixture.h"
#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {
// Checks that CrashNotice picks the newest report, announces it a single time and does not write
// through symbolic links. The fixture points XDG_STATE_HOME at a private folder, so each test
// starts without reports. Tests place files with Report; TakeNewReport leaves the name it returned
// in the file "told", which later calls are measured against.
class CrashNoticeTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        state = HostTest::PrivateDir();
        savedState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        // Must come after the variable is set, since the folder is derived from it.
        folder = QString::fromStdString(CrashReport::Folder());
    }
    void TearDown() override
    {
        qputenv("XDG_STATE_HOME", savedState);
        HostTestBase::TearDown();
    }
    void Report(const QString& name)
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report\n");
    }
    // A missing file gives an empty string, the same as an empty file.
    QString Told() const
    {
        QFile f(folder + QStringLiteral("/told"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    QString state, folder;
    QByteArray savedState;
};

TEST_F(CrashNoticeTest, TheNewestReportIsToldOnce)
{
    EXPECT_EQ(folder, state + QStringLiteral("/QUOR/crash"));
    EXPECT_TRUE(CrashNotice::TakeNewReport(folder).isEmpty());  // no folder yet

    Report(QStringLiteral("crash-20261201-100000-77.txt"));
    Report(QStringLiteral("crash-20261202-090000-12.txt"));
    // The year 2099 sorts after the real reports, so this would win if folders counted.
    QDir().mkpath(folder + QStringLiteral("/crash-20991231-000000-1.txt"));  // a folder is no report
    EXPECT_EQ(CrashNotice::TakeNewReport(folder), folder + QStringLiteral("/crash-20261202-090000-12.txt"));
    EXPECT_EQ(Told(), QStringLiteral("crash-20261202-090000-12.txt"));
    EXPECT_TRUE(CrashNotice::TakeNewReport(folder).isEmpty());

    // Written last but named 20261130, before the told 20261202: the date in the name decides, not
    // the time of writing.
    Report(QStringLiteral("crash-20261130-100000-5.txt"));  // older: nothing new
    EXPECT_TRUE(CrashNotice::TakeNewReport(folder).isEmpty());
    Report(QStringLiteral("crash-20261203-080000-9.txt"));
    EXPECT_EQ(CrashNotice::TakeNewReport(folder), folder + QStringLiteral("/crash-20261203-080000-9.txt"));
}

TEST_F(CrashNoticeTest, TheMessageNamesTheFileAndComesOnce)
{
    Report(QStringLiteral("crash-20261202-090000-12.txt"));
    // The brackets prove that the key went through the translator.
    auto translate = [](const QString& key) { return QStringLiteral("[%1]").arg(key); };
    CrashNotice::ShowOnce(translate);
    CrashNotice::ShowOnce(translate);
    // Stops the test here if no box came, as the next line reads the first one.
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    EXPECT_EQ(HostTest::Boxes()[0], QStringLiteral("QUOR|[crash_report_written]\n") + folder +
                                        QStringLiteral("/crash-20261202-090000-12.txt"));
}

TEST_F(CrashNoticeTest, AFolderOrToldFileThatIsALinkIsNotFollowed)
{
    const QString elsewhere = HostTest::PrivateDir();
    QFile report(elsewhere + QStringLiteral("/crash-20261202-090000-12.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    // Only the parent is made, leaving the name of the crash folder free for the link.
    QDir().mkpath(state + QStringLiteral("/QUOR"));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_TRUE(CrashNotice::TakeNewReport(folder).isEmpty());
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/told")));

    // Removes the link itself, not its target, so that Report makes a real folder.
    QFile::remove(folder);
    Report(QStringLiteral("crash-20261202-090000-12.txt"));
    const QString target = elsewhere + QStringLiteral("/target");
    // The target does not exist, so writing through the link would create it.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/told")));
    CrashNotice::TakeNewReport(folder);
    EXPECT_FALSE(QFile::exists(target));
}
}  // namespace
