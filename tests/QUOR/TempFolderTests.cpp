// The private temporary folder "QUOR-TEMP".
#include "tests/QUOR/HostFixture.h"
#include "QUOR/TempFolder.h"
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Starts each test with neither a folder nor a link at the fixed name. The class has no TearDown
// of its own, so whatever a test leaves behind is cleared by the next SetUp.
class TempFolderTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        // Clean takes away a real folder left over but leaves a link at that name in place, which
        // is why the unlink follows. On a missing name the unlink just fails, and its result is
        // not needed.
        TempFolder::Clean();
        ::unlink(QFile::encodeName(QDir::tempPath() + QStringLiteral("/QUOR-TEMP")).constData());
    }
    static mode_t Mode(const QString& path)
    {
        struct stat st {};
        // A failed call gives 0, which is neither a directory nor 0600 or 0700, so a missing path
        // fails the checks.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
        return st.st_mode;
    }
};

TEST_F(TempFolderTest, IsCreatedPrivateUnderTheTemporaryDirectory)
{
    EXPECT_EQ(TempFolder::Path(), QDir::tempPath() + QStringLiteral("/QUOR-TEMP/"));
    ASSERT_TRUE(TempFolder::Ensure());
    const mode_t m = Mode(TempFolder::Path());
    EXPECT_TRUE(S_ISDIR(m));
    EXPECT_EQ(m & 0777, 0700u);
}

TEST_F(TempFolderTest, FilesAreNewPrivateAndNeverFollowALink)
{
    // SetUp left no folder and Ensure is not called here, so CreatePrivateFile has to make the
    // folder itself.
    const int fd = TempFolder::CreatePrivateFile(QStringLiteral("ERRORLOG.TXT"));
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(Mode(TempFolder::Path() + QStringLiteral("ERRORLOG.TXT")) & 0777, 0600u);
    EXPECT_LT(TempFolder::CreatePrivateFile(QStringLiteral("ERRORLOG.TXT")), 0);  // exists already

    const QString target = HostTest::PrivateDir() + QStringLiteral("/victim");
    // The link dangles: a plain open with O_CREAT would follow it and create the target, so the
    // missing target afterwards shows that the link was not followed.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(TempFolder::Path() + QStringLiteral("CRASH.DMP")).constData()),
              0);
    EXPECT_LT(TempFolder::CreatePrivateFile(QStringLiteral("CRASH.DMP")), 0);
    EXPECT_FALSE(QFile::exists(target));

    // A name must be one plain component; an empty name, a dot name or one with a slash gives a
    // negative descriptor.
    for (const char* bad : {"", ".", "..", "../escape", "a/b"})
        EXPECT_LT(TempFolder::CreatePrivateFile(QString::fromLatin1(bad)), 0) << bad;
}

TEST_F(TempFolderTest, CleanEmptiesAndRemovesIt)
{
    for (const char* n : {"a.so", "b.txt"}) ::close(TempFolder::CreatePrivateFile(QString::fromLatin1(n)));
    TempFolder::Clean();
    EXPECT_FALSE(QFileInfo::exists(TempFolder::Path()));
    TempFolder::Clean();  // absent: nothing happens
}

TEST_F(TempFolderTest, CleanRemovesLinksButNotWhatTheyPointTo)
{
    ASSERT_TRUE(TempFolder::Ensure());
    const QString keep = HostTest::PrivateDir() + QStringLiteral("/keep.txt");
    QFile(keep).open(QIODevice::WriteOnly);
    ASSERT_EQ(::symlink(QFile::encodeName(keep).constData(),
                        QFile::encodeName(TempFolder::Path() + QStringLiteral("link")).constData()),
              0);
    TempFolder::Clean();
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_FALSE(QFileInfo::exists(TempFolder::Path()));
}

TEST_F(TempFolderTest, AFolderNameThatIsALinkIsNeverEntered)
{
    const QString elsewhere = HostTest::PrivateDir();
    const QString precious = elsewhere + QStringLiteral("/precious.txt");
    QFile(precious).open(QIODevice::WriteOnly);
    const QString folder = QDir::tempPath() + QStringLiteral("/QUOR-TEMP");
    // The folder name itself is now a link to a directory with a real file in it, so a step that
    // went through the link would delete precious.txt or create x there.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder).constData()), 0);

    TempFolder::Clean();
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_FALSE(TempFolder::Ensure());
    EXPECT_LT(TempFolder::CreatePrivateFile(QStringLiteral("x")), 0);
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/x")));
    ::unlink(QFile::encodeName(folder).constData());
}

TEST_F(TempFolderTest, ALooseModeIsTightenedOnOurOwnFolder)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/QUOR-TEMP");
    // The umask cuts the mode given to mkdir, for example 0777 to 0755 under umask 022, so the
    // chmod sets the loose mode for certain.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    ASSERT_TRUE(TempFolder::Ensure());
    EXPECT_EQ(Mode(folder) & 0777, 0700u);
}
}  // namespace
