// The crash report, seen from outside: each test runs the small program
// quor_crash_child as a child process (the sanitizers' own signal handlers off
// for it), lets it crash, and reads what it left in its private state folder.
#include "QUOR/CrashReport.h"
#include "bus/ThreadSignalStack.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Judges crash reporting by what outlives the process: the wait status, the captured output and
// the files in a temporary state folder. Crash() starts the child with an environment of its own
// and waits for its end; after that Reports() and OnlyReport() read the folder, and FaultAddress()
// gives the address the child announced before dying. Tests that run the child in a loop empty the
// folder before each run, since OnlyReport() expects exactly one file. The ThreadSignalStack and
// CrashFolder tests need no child: they call the program's code in the test process, on
// short-lived threads or with changed environment variables.
extern char** environ;

namespace {
// After a normal wait just one of the two numbers leaves its default. A child that fails to crash
// returns 3, which gives signal 0 and exitCode 3; one that could not be started keeps 0 and -1, so
// a comparison with the expected signal fails in both cases.
struct ChildRun {
    int signal = 0;  // the signal that ended the child, 0 when it exited
    int exitCode = -1;
    QString out, err;
};

// A file that cannot be opened reads as a null string, so a missing report shows up as a failed
// content check and not as an error here.
QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class CrashTest : public ::testing::Test {
protected:
    // Only the paths are worked out here. The folders are left unmade, because making them is part
    // of what the child's handler has to do; a test that needs them beforehand creates them
    // itself.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state = dir.path() + QStringLiteral("/state");
        crashFolder = state + QStringLiteral("/QUOR/crash");
    }

    // Runs the child to its end and returns how it ended and what it printed. A null stateHome
    // means the fixture's own state folder. The environment is built as a separate list, so the
    // test process's own variables stay as they are.
    ChildRun Crash(const std::vector<std::string>& args, const QString& stateHome = QString())
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // The old entries must go, not just be followed by new ones: with two entries of one
            // name the child could find the inherited one first. The "=" keeps the match exact, so
            // "HOME=" does not drop a variable such as HOMEPAGE, and rfind with position 0 matches
            // only at the start.
            for (const char* drop : {"XDG_STATE_HOME=", "HOME=", "ASAN_OPTIONS=", "UBSAN_OPTIONS="})
                if (entry.rfind(drop, 0) == 0) goto skip;
            env.push_back(entry);
        skip:;
        }
        env.push_back("XDG_STATE_HOME=" + (stateHome.isNull() ? state : stateHome).toStdString());
        env.push_back("HOME=" + dir.path().toStdString());
        // The sanitizers leave the crash signals to the program's own handler, and give no
        // thread a signal stack of their own: as in a build without them, a thread has one only
        // when the program gives it one.
        const std::string off =
            "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0:"
            "use_sigaltstack=0";
        env.push_back("ASAN_OPTIONS=" + off + ":detect_leaks=0");
        env.push_back("UBSAN_OPTIONS=" + off);
        // The pointers lead into the strings of env, so env must be complete by now: a later
        // push_back could move the strings and leave the pointers dangling. The closing null ends
        // the list for posix_spawn. The argument list below follows the same pattern.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> argStrings{QUOR_CRASH_CHILD};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);

        const QString outPath = dir.path() + QStringLiteral("/out.txt");
        const QString errPath = dir.path() + QStringLiteral("/err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files and not pipes, so the child cannot block on a full pipe while the parent sits in
        // waitpid. O_TRUNC clears the output of the previous run when a test calls Crash() more
        // than once.
        posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(outPath).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, QFile::encodeName(errPath).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Keeps anything written to the working folder inside the temporary one. The program's
        // path is looked up after this change of folder, so QUOR_CRASH_CHILD has to be an absolute
        // path.
        posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir.path()).constData());
        pid_t pid = -1;
        ChildRun run;
        // Returns the error number itself and does not report through errno, hence the check on
        // rc. On failure pid is not a child to wait for, so the function returns the defaults
        // before waitpid.
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
        if (rc != 0) return run;
        int status = 0;
        // A signal to the test process can interrupt the wait; only that error is retried. With no
        // options set, waitpid returns for an ended child and not for a stopped one.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        // Read only after the wait, when the child can write no more. Its "fault" line is there
        // despite the crash because the child flushes stdout right after printing it; death by a
        // signal would lose buffered text.
        run.out = ReadAll(outPath);
        run.err = ReadAll(errPath);
        return run;
    }

    // Sorted by name; a folder that does not exist gives an empty list.
    QStringList Reports() const
    {
        return QDir(crashFolder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
    }

    // The only report; fails the test when there is not exactly one.
    QString OnlyReport()
    {
        const QStringList reports = Reports();
        // Not fatal: the test goes on with the first report by name, or with a null string if
        // there is none, so the later checks still show what is wrong.
        EXPECT_EQ(reports.size(), 1) << reports.join(u' ').toStdString();
        return reports.isEmpty() ? QString() : ReadAll(crashFolder + u'/' + reports.first());
    }

    // The child prints the address as 16 hex digits with leading zeros, so 0x7f12a4c3b048 comes as
    // 0x00007f12a4c3b048. Comparing it as text requires the report to pad its addresses the same
    // way. Empty when the child announced no address.
    static QString FaultAddress(const ChildRun& run)
    {
        const auto m = QRegularExpression(QStringLiteral("fault (0x[0-9a-f]{16})")).match(run.out);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Deleted with everything in it when the fixture goes, which covers the state folder and the
    // captured output.
    QTemporaryDir dir;
    QString state;
    QString crashFolder;
};

// The child maps a page, unmaps it and writes 0x48 bytes into it, so the announced address ends in
// 048. As nothing is mapped there, the code is SEGV_MAPERR and not the one for a protection
// violation.
TEST_F(CrashTest, AWriteToAnUnmappedAddressIsReportedAsAWriteAtThatAddress)
{
    const ChildRun run = Crash({"write"});
    EXPECT_EQ(run.signal, SIGSEGV) << run.err.toStdString();
    const QString address = FaultAddress(run);
    ASSERT_FALSE(address.isEmpty()) << run.out.toStdString();
    const QString report = OnlyReport();
    EXPECT_TRUE(report.contains(QStringLiteral("Write to location ") + address)) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Read from")));
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("quor_crash_child caused a Segmentation Fault (SIGSEGV, "
                                         "SEGV_MAPERR (address not mapped))\nin module ")))
        << report.left(200).toStdString();
}

// A read and a write to an unmapped page give the same signal and the same code, so the report has
// to learn the kind of access elsewhere. Each of the two tests therefore also checks that the
// other wording is absent.
TEST_F(CrashTest, AReadIsReportedAsARead)
{
    const ChildRun run = Crash({"read"});
    EXPECT_EQ(run.signal, SIGSEGV);
    const QString report = OnlyReport();
    EXPECT_TRUE(report.contains(QStringLiteral("Read from location ") + FaultAddress(run))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Write to")));
}

TEST_F(CrashTest, TheReportHoldsWhatTheUserNeedsInOrder)
{
    const ChildRun run = Crash({"write"});
    const QString report = OnlyReport();
    const QString name = Reports().value(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^crash-\\d{8}-\\d{6}-\\d+\\.txt$")).match(name).hasMatch())
        << name.toStdString();
    // The sections in the order they are written.
    const QStringList parts{
        QStringLiteral(" caused a Segmentation Fault"),
        QStringLiteral("\nVersion: 2.1760\n"),
        QStringLiteral("Build: 1760\n"),
        QStringLiteral("Error occurred at "),
        QStringLiteral(QUOR_CRASH_CHILD ", run by "),
        QStringLiteral("\nOperating system: Linux "),
        QStringLiteral("Write to location "),
        QStringLiteral("\nBacktrace:\n"),
        QStringLiteral("\nMapped files:\n"),
        QStringLiteral(QUOR_CRASH_CHILD "\n"),
        QStringLiteral("\nContext:\n"),
        QStringLiteral("RIP: 0x"),
        QStringLiteral("\n===== [end of ") + name + QStringLiteral("] =====\n"),
    };
    // Each part is searched for from the end of the one before, which checks the order as well as
    // the presence. A part that ends in a newline followed by one that starts with a newline
    // demands an empty line between them. A missing part gives -1, which is below at and stops the
    // test.
    qsizetype at = 0;
    for (const QString& part : parts) {
        SCOPED_TRACE(part.toStdString());
        const qsizetype found = report.indexOf(part, at);
        ASSERT_GE(found, at) << report.toStdString();
        at = found + part.size();
    }
    // Nothing may follow the end marker.
    EXPECT_EQ(at, report.size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Error occurred at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\\."))
                    .match(report)
                    .hasMatch());
    // The backtrace names the function that crashed, the mappings hold only files.
    EXPECT_TRUE(report.contains(QStringLiteral("quor_crash_child("))) << report.toStdString();
    // Takes the text after the "Mapped files" heading up to the first empty line, so the paths in
    // other sections do not count.
    const QString maps = report.section(QStringLiteral("\nMapped files:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : maps.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains(u'/')) << line.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral("[heap]")));
    EXPECT_FALSE(maps.contains(QStringLiteral("[stack]")));
    // One line on stderr names the file.
    EXPECT_TRUE(run.err.contains(QStringLiteral("quor_crash_child: SIGSEGV; crash report written to ") + crashFolder +
                                 u'/' + name + u'\n'))
        << run.err.toStdString();
}

TEST_F(CrashTest, EachCrashSignalIsReportedWithItsCodeAndEndsTheProcessWithIt)
{
    // The text holds the signal's name together with its code, because the same signal can arrive
    // in different ways: a breakpoint instruction gives SIGTRAP with SI_KERNEL, while raise gives
    // it with SI_TKILL.
    struct Case {
        const char* how;
        int signal;
        const char* text;
        bool sent;  // raised by the process itself: the report names the sender
    };
    // clang-format off
    const Case cases[] = {
        {"abort", SIGABRT, "caused an Abort (SIGABRT, SI_TKILL (sent by tkill or raise))", true},
        {"fpe", SIGFPE, "caused an Arithmetic Exception (SIGFPE, FPE_INTDIV (integer divide by zero))", false},
        {"ill", SIGILL, "caused an Illegal Instruction (SIGILL, ILL_ILLOPN (illegal operand))", false},
        {"bus", SIGBUS, "caused a Bus Error (SIGBUS, BUS_ADRERR (nonexistent physical address))", false},
        // The web engine's fatal checks end on a breakpoint instruction.
#if defined(__x86_64__)
        {"trap", SIGTRAP, "caused a Breakpoint (SIGTRAP, SI_KERNEL (sent by the kernel))", false},
#endif
        {"raise-trap", SIGTRAP, "caused a Breakpoint (SIGTRAP, SI_TKILL (sent by tkill or raise))", true},
        {"sys", SIGSYS, "caused a Bad System Call (SIGSYS, SI_TKILL (sent by tkill or raise))", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Without this the report of the previous case would still be there and OnlyReport() would
        // count two.
        QDir(crashFolder).removeRecursively();
        const ChildRun run = Crash({c.how});
        EXPECT_EQ(run.signal, c.signal) << run.err.toStdString();
        const QString report = OnlyReport();
        EXPECT_TRUE(report.contains(QString::fromLatin1(c.text))) << report.left(300).toStdString();
        EXPECT_TRUE(report.endsWith(QStringLiteral("] =====\n")));
        EXPECT_EQ(report.contains(QStringLiteral("Sent by process ")), c.sent) << report.left(900).toStdString();
        // Of these cases only this one announces an address. The child maps 8192 bytes of a
        // 4096-byte file and touches offset 4096 + 8, past the file's end but inside the mapping,
        // which is why it is SIGBUS and not SIGSEGV.
        if (c.signal == SIGBUS) {
            EXPECT_TRUE(report.contains(QStringLiteral("Fault address: ") + FaultAddress(run)));
        }
        // The one line on stderr names the signal.
        EXPECT_TRUE(run.err.contains(QStringLiteral("quor_crash_child: %1; crash report written to ")
                                         .arg(QString::fromLatin1(sigabbrev_np(c.signal)).prepend(u"SIG"))))
            << run.err.toStdString();
    }
}

// With the stack used up, a handler has no room to run on it, and the kernel would end the process
// without a report. The end marker shows that the handler not only started on its other stack but
// also finished there.
TEST_F(CrashTest, DeepRecursionIsReportedFromTheAlternateStack)
{
    const ChildRun run = Crash({"recursion"});
    EXPECT_EQ(run.signal, SIGSEGV);
    const QString report = OnlyReport();
    EXPECT_TRUE(report.contains(QStringLiteral("caused a Segmentation Fault"))) << report.left(300).toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("] =====\n")));
}

// An alternate signal stack belongs to one thread, so the main thread's is of no use to the
// worker. The child recurses only if ThreadSignalStack::Present() says yes; otherwise it prints
// "no crash" and exits with 3, and the signal here stays 0.
TEST_F(CrashTest, AWorkerThreadOverflowingItsStackIsReportedFromItsOwnSignalStack)
{
    const ChildRun run = Crash({"thread-recursion"});
    EXPECT_EQ(run.signal, SIGSEGV) << run.out.toStdString() << run.err.toStdString();
    const QString report = OnlyReport();
    EXPECT_TRUE(report.contains(QStringLiteral("caused a Segmentation Fault"))) << report.left(300).toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("] =====\n")));
}

TEST(ThreadSignalStack, AThreadHasItsOwnWhileTheObjectLivesAndNoneAfter)
{
    struct Seen {
        // Each starts as the opposite of what is expected, so a value the thread never set fails
        // the test.
        bool before = true, during = false, after = true;
    } seen;
    // A thread of its own leaves the test runner's signal stack alone. The join comes before seen
    // is read, so the reference stays valid and there is no race.
    std::thread([&seen] {
        seen.before = ThreadSignalStack::Present();
        {
            const ThreadSignalStack stack;
            seen.during = ThreadSignalStack::Present();
            stack_t now{};
            ::sigaltstack(nullptr, &now);
            EXPECT_GE(now.ss_size, ThreadSignalStack::kSize);
        }
        seen.after = ThreadSignalStack::Present();
    }).join();
    // A sanitizer may give each thread a (smaller) stack of its own; none is this large.
    EXPECT_FALSE(seen.before);
    EXPECT_TRUE(seen.during);
    EXPECT_FALSE(seen.after);
}

TEST(ThreadSignalStack, AStackAlreadyLargeEnoughIsKeptAndOneTooSmallComesBack)
{
    std::thread([] {
        struct Case {
            const char* name;
            size_t size;
            bool replaced;
        };
        // These sizes must lie on either side of what ThreadSignalStack wants: 64 KiB (65536
        // bytes) has to be too little and 512 KiB (524288 bytes) enough. A change of kSize beyond
        // these bounds needs other cases.
        const Case cases[] = {{"too small", 64 * 1024, true}, {"large enough", 512 * 1024, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<char> own(c.size);
            stack_t mine{};
            mine.ss_sp = own.data();
            mine.ss_size = own.size();
            ASSERT_EQ(::sigaltstack(&mine, nullptr), 0);
            {
                const ThreadSignalStack stack;
                stack_t now{};
                ::sigaltstack(nullptr, &now);
                // The base address tells which stack is in force: another one than own while a
                // small stack is replaced, own itself when it was large enough.
                EXPECT_EQ(now.ss_sp != own.data(), c.replaced);
            }
            stack_t back{};
            ::sigaltstack(nullptr, &back);
            // Holds for both cases: once the object is gone, the thread must have the stack it had
            // before, with its full size.
            EXPECT_EQ(back.ss_sp, own.data());
            EXPECT_EQ(back.ss_size, own.size());
            // The kernel keeps only the address, so the stack has to be switched off before the
            // vector frees its memory at the end of this round.
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
    }).join();
}

// Both threads of the child spin until the other is ready and then write, so their faults fall
// close together. The exact timing differs from run to run, hence several rounds. One report and
// one line on stderr mean that the second thread neither wrote its own nor spoilt the first.
TEST_F(CrashTest, TwoThreadsCrashingTogetherGiveOneReport)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QDir(crashFolder).removeRecursively();
        const ChildRun run = Crash({"threads"});
        EXPECT_EQ(run.signal, SIGSEGV);
        const QString report = OnlyReport();
        EXPECT_TRUE(report.endsWith(QStringLiteral("] =====\n")));
        EXPECT_EQ(run.err.count(QStringLiteral("crash report written")), 1) << run.err.toStdString();
    }
}

TEST_F(CrashTest, ALongReportIsWrittenWholeAndEndsWithTheMarker)
{
    const ChildRun run = Crash({"large", "300"});
    EXPECT_EQ(run.signal, SIGSEGV);
    const QString report = OnlyReport();
    // The limit is 24576 bytes. The 300 mapped paths have 69 characters each, 20700 in all, and
    // the rest of their lines and the other sections carry the report past it.
    EXPECT_GT(QFileInfo(crashFolder + u'/' + Reports().value(0)).size(), 3 * 8192);
    // The child alternates the protection of its mappings so that each stays a line of its own.
    // Any line lost or written twice changes the count. The text leaves out the end of the name,
    // which mkstemp fills in at random.
    EXPECT_EQ(report.count(QStringLiteral("quor-crash-a-rather-long-file-name-for-many-mapping-lines-")), 300);
    EXPECT_EQ(report.count(QStringLiteral("===== [end of ")), 1);
    EXPECT_TRUE(report.endsWith(QStringLiteral("===== [end of ") + Reports().value(0) + QStringLiteral("] =====\n")));
    // Written in order: the mappings come before the registers.
    EXPECT_LT(report.lastIndexOf(QStringLiteral("rather-long-file-name")),
              report.indexOf(QStringLiteral("\nContext:\n")));
}

TEST_F(CrashTest, APasswordInTheProcessMemoryIsNowhereInTheReport)
{
    const QString secret = QStringLiteral("Tr0ub4dor&3-horse-staple");
    const ChildRun run = Crash({"password", secret.toStdString()});
    EXPECT_EQ(run.signal, SIGSEGV);
    const QString report = OnlyReport();
    // Fatal and first: the checks below look for text that must be absent, and an empty or cut-off
    // report would pass them for the wrong reason.
    ASSERT_TRUE(report.endsWith(QStringLiteral("] =====\n")));
    EXPECT_FALSE(report.contains(secret));
    EXPECT_FALSE(report.contains(QStringLiteral("Tr0ub4dor")));
    // A dump of memory as hex digits would show the password in this form. The shorter text in the
    // neighbouring checks also catches a copy that was cut off. As the child gets the password as
    // an argument, quoting its whole command line would fail too.
    EXPECT_FALSE(report.contains(QString::fromLatin1(secret.toLatin1().toHex())));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Tr0ub4dor")));
}

TEST_F(CrashTest, TheReportIsPrivateInAPrivateFolder)
{
    // A folder the user made too open is closed up before use.
    ASSERT_TRUE(QDir().mkpath(crashFolder));
    ::chmod(QFile::encodeName(crashFolder).constData(), 0755);
    Crash({"write"});
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    struct stat st {};
    // lstat looks at the entry itself, so a link in place of the report would fail the next check
    // and not be followed.
    ASSERT_EQ(::lstat(QFile::encodeName(crashFolder + u'/' + reports.first()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask drops the file type and keeps the permission and special bits, so an extra set-id
    // or sticky bit would fail as well.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const QString& folder : {crashFolder, state + QStringLiteral("/QUOR")}) {
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
    }
}

TEST_F(CrashTest, AMissingStateFolderIsMade)
{
    // Several levels are missing, not just the last, so the handler has to make the whole chain.
    const QString deep = dir.path() + QStringLiteral("/not/yet/there");
    const ChildRun run = Crash({"write"}, deep);
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_EQ(QDir(deep + QStringLiteral("/QUOR/crash")).entryList(QDir::Files).size(), 1) << run.err.toStdString();
}

TEST_F(CrashTest, AFolderThatIsALinkOrNoFolderIsNotUsed)
{
    struct Case {
        const char* name;
        std::function<void(const QString& elsewhere)> prepare;
    };
    // clang-format off
    const Case cases[] = {
        {"crash folder is a link",
         [this](const QString& elsewhere) {
             QDir().mkpath(state + QStringLiteral("/QUOR"));
             ASSERT_TRUE(QFile::link(elsewhere, crashFolder));
         }},
        {"QUOR folder is a link",
         [this](const QString& elsewhere) {
             // With this folder in place, a handler that followed the link would find a crash
             // folder ready and write there, which the checks below would notice.
             QDir().mkpath(elsewhere + QStringLiteral("/crash"));
             QDir().mkpath(state);
             ASSERT_TRUE(QFile::link(elsewhere, state + QStringLiteral("/QUOR")));
         }},
        {"crash folder is a file",
         [this](const QString&) {
             QDir().mkpath(state + QStringLiteral("/QUOR"));
             QFile f(crashFolder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The elsewhere folder lies outside state, so it has to be emptied separately for each
        // case.
        QDir(state).removeRecursively();
        const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        c.prepare(elsewhere);
        const ChildRun run = Crash({"write"});
        // The process must still end with its own signal when there is no place for a report.
        EXPECT_EQ(run.signal, SIGSEGV);
        // Two places are searched because the links lead to different depths: through the crash
        // link a report would land in elsewhere itself, through the QUOR link in its crash
        // subfolder.
        EXPECT_TRUE(QDir(elsewhere).entryList({QStringLiteral("crash-*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(
            QDir(elsewhere + QStringLiteral("/crash")).entryList({QStringLiteral("crash-*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("quor_crash_child: SIGSEGV; no crash report written: ")))
            << run.err.toStdString();
    }
}

TEST(CrashFolder, FollowsTheStateHomeOrTheHomeFolder)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restoring below relies on that difference.
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    struct Case {
        // An unset, an empty and a relative state home all fall back to .local/state under the
        // home folder; with neither variable set the result is an empty path.
        const char* state;  // null: unset
        const char* home;
        const char* folder;
    };
    // clang-format off
    const Case cases[] = {
        {"/s", "/h", "/s/QUOR/crash"},
        {nullptr, "/h", "/h/.local/state/QUOR/crash"},
        {"relative", "/h", "/h/.local/state/QUOR/crash"},
        {"", "/h", "/h/.local/state/QUOR/crash"},
        {nullptr, nullptr, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        c.state ? qputenv("XDG_STATE_HOME", c.state) : qunsetenv("XDG_STATE_HOME");
        c.home ? qputenv("HOME", c.home) : qunsetenv("HOME");
        // Not fatal on purpose: an ASSERT would return from the test here and leave the changed
        // variables to the tests that follow.
        EXPECT_EQ(CrashReport::Folder(), std::string(c.folder));
    }
    qputenv("XDG_STATE_HOME", savedState);
    if (savedState.isNull()) qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", savedHome);
}
}  // namespace
