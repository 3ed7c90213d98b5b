// Opening files whose names may carry URL escapes, reading them whole, and
// splitting comma-separated lists.
#include "Main/model/FileHelpers.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadAll(FileHandle f)
{
    QByteArray out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(f, buf, sizeof buf)) > 0) out.append(buf, n);
    return out;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override { dir = TestSupport::ScratchDir(); }
    QString Path(const QString& name) const { return dir + u'/' + name; }
    QString dir;
};

TEST_F(Files, EscapedNameOpensUnderItsDecodedName)
{
    Write(Path("my file.txt"), "decoded");
    const FileHandle f = Main::OpenExistingFile(Path("my%20file.txt"));
    ASSERT_NE(f, kInvalidFile);
    EXPECT_EQ(ReadAll(f), "decoded");
    EXPECT_EQ(::fcntl(f, F_GETFL) & O_ACCMODE, O_RDONLY);
    Main::CloseFile(f);

    // A name that itself holds the sequence opens at the first attempt.
    Write(Path("odd%20name.txt"), "literal");
    Write(Path("odd name.txt"), "decoded");
    const FileHandle g = Main::OpenExistingFile(Path("odd%20name.txt"));
    ASSERT_NE(g, kInvalidFile);
    EXPECT_EQ(ReadAll(g), "literal");
    Main::CloseFile(g);

    // Non-ASCII names escaped byte by byte, as links carry them.
    Write(Path(QString::fromUtf8("caf\xc3\xa9.txt")), "utf8");
    EXPECT_TRUE(Main::FileExists(Path("caf%C3%A9.txt")));
}

TEST_F(Files, DecodingEscapes)
{
    struct Case {
        const char* in;
        QByteArray out;
    };
    // clang-format off
    const Case cases[] = {
        {"a%20b", "a b"},
        {"%41%42c", "ABc"},
        {"name%2", "name%2"},       // a percent among the last two characters stays
        {"name%", "name%"},
        {"a%4zb", QByteArray("a\x04" "b")},  // the number the two characters begin with
        {"a%zzb/rest", "a"},         // no hexadecimal digit: a zero character ends the name
        {"a%00b", "a"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Main::DecodeEscapedPath(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST_F(Files, NothingIsEverOpenedForWritingOrCreated)
{
    EXPECT_EQ(Main::OpenExistingFile(Path("missing.txt")), kInvalidFile);
    EXPECT_FALSE(QFile::exists(Path("missing.txt")));
    EXPECT_FALSE(Main::FileExists(Path("missing%20too.txt")));
    EXPECT_FALSE(QFile::exists(Path("missing too.txt")));
}

TEST_F(Files, ReadFileBytesReportsFailureNeverZeros)
{
    Write(Path("data.bin"), QByteArray("\x00\x01\x02xyz", 6));
    EXPECT_EQ(Main::ReadFileBytes(Path("data.bin")), QByteArray("\x00\x01\x02xyz", 6));

    Write(Path("empty"), QByteArray());
    const auto empty = Main::ReadFileBytes(Path("empty"));
    ASSERT_TRUE(empty.has_value()) << "an empty file is read, and is empty";
    EXPECT_TRUE(empty->isEmpty());

    EXPECT_FALSE(Main::ReadFileBytes(Path("missing")).has_value());

    // A folder opens on this system but cannot be read.
    QDir(dir).mkdir("folder");
    EXPECT_FALSE(Main::ReadFileBytes(Path("folder")).has_value());

    // A pipe without a writer: refused at once instead of waiting.
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Main::ReadFileBytes(Path("pipe")).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // A file the user may not read (the administrator reads everything).
    Write(Path("secret"), "content");
    QFile::setPermissions(Path("secret"), QFileDevice::WriteOwner);
    if (::geteuid() != 0) {
        EXPECT_FALSE(Main::ReadFileBytes(Path("secret")).has_value());
    }
}

// The bounded reader refuses anything but a regular file before reading it,
// and any file over the bound, however it is reached.
TEST_F(Files, BoundedReadTakesOnlyRegularFilesWithinTheBound)
{
    constexpr qint64 kBound = 64;
    Write(Path("small"), "content");
    Write(Path("at-bound"), QByteArray(kBound, 'x'));
    Write(Path("over-bound"), QByteArray(kBound + 1, 'x'));
    ASSERT_TRUE(QFile::link(Path("small"), Path("link-to-small")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("link-to-zero")));
    ASSERT_TRUE(QFile::link(Path("missing"), Path("dangling")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    QDir(dir).mkdir("folder");
    const struct {
        const char* name;
        FileReadError error;
        QByteArray bytes;
        // clang-format off
    } cases[] = {
        {"small", FileReadError::None, "content"},
        {"at-bound", FileReadError::None, QByteArray(kBound, 'x')},
        {"link-to-small", FileReadError::None, "content"},
        {"over-bound", FileReadError::TooLarge, {}},
        {"link-to-zero", FileReadError::NotRegular, {}},
        {"pipe", FileReadError::NotRegular, {}},
        {"folder", FileReadError::NotRegular, {}},
        {"missing", FileReadError::Missing, {}},
        {"dangling", FileReadError::Missing, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileReadResult r = Main::ReadBoundedFile(Path(c.name), kBound);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.bytes.has_value(), c.error == FileReadError::None);
        if (r.bytes) {
            EXPECT_EQ(*r.bytes, c.bytes);
        }
    }
    // A device named directly is refused the same way, never read.
    EXPECT_EQ(Main::ReadBoundedFile(QStringLiteral("/dev/zero"), kBound).error, FileReadError::NotRegular);
    EXPECT_EQ(Main::ReadBoundedFile(Path("small"), 3).error, FileReadError::TooLarge);
}

TEST(SplitLists, StringsAndNumbers)
{
    struct Case {
        const char* text;
        QStringList parts;
        QList<int> ints;
    };
    // clang-format off
    const Case cases[] = {
        {"", {""}, {0}},
        {"12", {"12"}, {12}},
        {"1,2,3", {"1", "2", "3"}, {1, 2, 3}},
        {"1,,3", {"1", "", "3"}, {1, 0, 3}},
        {"1,2,", {"1", "2", ""}, {1, 2, 0}},
        {"4,x,6", {"4", "x", "6"}, {4, 0, 6}},
        {" -7, +8,9z", {" -7", " +8", "9z"}, {-7, 8, 9}},
        {"99999999999,-99999999999", {"99999999999", "-99999999999"}, {INT_MAX, INT_MIN}},
    };
    // clang-format on
    for (const Case& c : cases) {
        QStringList parts{"stale"};
        QList<int> ints{42};
        Main::SplitString(",", QString::fromLatin1(c.text), parts);
        Main::SplitInts(",", QString::fromLatin1(c.text), ints);
        EXPECT_EQ(parts, c.parts) << c.text;
        EXPECT_EQ(ints, c.ints) << c.text;
    }
}

}  // namespace
