// The real program as a process, run from a scratch program folder (a copy
// of bin/QUOR with its libraries beside it) with fixture modules in "DLL".
// Message boxes are answered and written to QUOR_MODAL_LOG.
#include "tests/QUOR/HostFixture.h"
#include "tests/support/TestSupport.h"
#include "testserver/FakeServer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
class Program {
public:
    Program()
    {
        folder = HostTest::NewProgramFolder();
        QString bin = TestSupport::BinDir();
        if (bin.isEmpty()) bin = QStringLiteral(QUOR_TEST_BIN_DIR);
        EXPECT_TRUE(QFile::copy(bin + QStringLiteral("/QUOR"), folder + QStringLiteral("/QUOR")));
        QFile::setPermissions(folder + QStringLiteral("/QUOR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::link(bin + QStringLiteral("/lib"), folder + QStringLiteral("/lib")));
        QFile::copy(bin + QStringLiteral("/QUOR.lang"), folder + QStringLiteral("/QUOR.lang"));

        const QString home = HostTest::PrivateDir();
        for (const char* sub : {"tmp", "runtime", "config"}) {
            QDir(home).mkpath(QString::fromLatin1(sub));
            ::chmod(QFile::encodeName(home + u'/' + QString::fromLatin1(sub)).constData(), 0700);
        }
        tmp = home + QStringLiteral("/tmp");
        log = home + QStringLiteral("/fixture.log");
        modalLog = home + QStringLiteral("/modal.log");
        quitFile = home + QStringLiteral("/quit");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("QUOR_MODAL_LOG"), modalLog);
        env.insert(QStringLiteral("QUOR_FIXTURE_LOG"), log);
        env.insert(QStringLiteral("QUOR_FIXTURE_QUIT_FILE"), quitFile);
        env.insert(QStringLiteral("QUOR_FIXTURE_TAKE_HOST"), QStringLiteral("h"));
    }
    ~Program()
    {
        for (auto& p : processes)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    void Install(std::initializer_list<const char*> names)
    {
        for (const char* n : names) HostTest::InstallFixture(folder, QString::fromLatin1(n));
    }
    QProcess* Start(const QStringList& args, std::unique_ptr<QProcess> p = std::make_unique<QProcess>())
    {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(keepStderr ? QProcess::ForwardedOutputChannel : QProcess::ForwardedErrorChannel);
        if (keepStderr) {
            const QString file = tmp + QStringLiteral("/stderr-%1.txt").arg(processes.size());
            p->setStandardErrorFile(file);
            p->setProperty("stderr", file);
        }
        p->start(folder + QStringLiteral("/QUOR"), args);
        if (!p->waitForStarted(10000)) return nullptr;
        p->setProperty("pid", p->processId());  // processId() is 0 once it has ended
        processes.push_back(std::move(p));
        return processes.back().get();
    }
    // Waits until the fixture log holds a line for that process ending in event.
    bool WaitFor(QProcess* p, const QString& event, int ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (Events(p).contains(event)) return true;
            QThread::msleep(20);
        }
        return false;
    }
    QStringList Events(QProcess* p) const
    {
        QStringList out;
        const QString prefix = QString::number(p->property("pid").toLongLong()) + u' ';
        for (const QString& l : HostTest::ReadLines(log))
            if (l.startsWith(prefix)) out << l.mid(prefix.size());
        return out;
    }
    void Quit() const { QFile(quitFile).open(QIODevice::WriteOnly); }

    QString folder, tmp, log, modalLog, quitFile;
    QProcessEnvironment env;
    bool keepStderr = false;  // the program's stderr goes to a file the test reads (Stderr)
    static QString Stderr(const QProcess* p)
    {
        QFile f(p->property("stderr").toString());
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST(QuorProcess, WithoutMainTheProgramStopsAfterAboutOneSecond)
{
    Program program;
    program.Install({"Communicator"});
    QFile broken(program.folder + QStringLiteral("/DLL/Broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();

    QElapsedTimer t;
    t.start();
    QProcess* p = program.Start({});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_NE(p->exitCode(), 0);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    const QStringList boxes = HostTest::ReadLines(program.modalLog);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error loading DLL\t") + broken.fileName() +
                                    QStringLiteral("\\n\\nLoad failed with code: ")))
        << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("Message\tMain initialization fail!"));
}

TEST(QuorProcess, StartsOpensAConnectionWindowAndEndsInOrder)
{
    Program program;
    program.Install({"Main", "Communicator", "Grid", "Tree"});
    // Left over from an earlier run: emptied at start.
    const QString leftover = program.tmp + QStringLiteral("/QUOR-TEMP");
    QDir().mkpath(leftover);
    QFile(leftover + QStringLiteral("/old.so")).open(QIODevice::WriteOnly);

    QProcess* p = program.Start({QStringLiteral("quor://h/p")});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(program.WaitFor(p, QStringLiteral("window")));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    program.Quit();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(program.Events(p), (QStringList{
                                     QStringLiteral("Init"),
                                     QStringLiteral("GetRuntimeClass ChildFrame"),
                                     QStringLiteral("window"),
                                     QStringLiteral("Exit Communicator"),
                                     QStringLiteral("forward Exit Communicator 1"),
                                     QStringLiteral("Exit Grid"),
                                     QStringLiteral("forward Exit Grid 1"),
                                     QStringLiteral("Exit Tree"),
                                     QStringLiteral("forward Exit Tree 1"),
                                     QStringLiteral("forward Exit System 0"),
                                 }));
    EXPECT_TRUE(HostTest::ReadLines(program.modalLog).isEmpty());
}

TEST(QuorProcess, ASecondInstanceHandsItsLinkOverAndEnds)
{
    Program program;
    program.Install({"Main"});
    QProcess* first = program.Start({});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(program.WaitFor(first, QStringLiteral("window")));

    QProcess* second = program.Start({QStringLiteral("quor://h/p")});
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(program.Events(second).isEmpty());  // it loaded no module
    EXPECT_TRUE(program.Events(first).contains(
        QStringLiteral("TakeLink 1 <root><quor><host>h</host><login></login><value>p</value></quor></root>")));

    program.Quit();
    ASSERT_TRUE(first->waitForFinished(30000));
}

// A program of the same user holds 1,100 connections to the hand-over socket
// open and idle. The running instance has the usual limit of 1,024
// descriptors; still a second start hands its link over.
TEST(QuorProcess, IdleHandOverPeersDoNotKeepASecondStartFromHandingOver)
{
    Program program;
    program.Install({"Main"});
    auto first = std::make_unique<QProcess>();
    first->setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QProcess* p = program.Start({}, std::move(first));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(program.WaitFor(p, QStringLiteral("window")));

    const QByteArray path =
        QFile::encodeName(program.env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/QUOR.handover"));
    std::vector<int> idle;
    int connected = 0;
    for (int i = 0; i < 1100; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        timeval tv{5, 0};  // a connect waits at most this long for the server to take it
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        connected += ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    EXPECT_EQ(connected, 1100);

    QProcess* second = program.Start({QStringLiteral("quor://h/p")});
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_TRUE(program.Events(second).isEmpty());  // it loaded no module: it handed over
    EXPECT_TRUE(program.Events(p).contains(
        QStringLiteral("TakeLink 1 <root><quor><host>h</host><login></login><value>p</value></quor></root>")));
    for (int fd : idle) ::close(fd);

    program.Quit();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitCode(), 0);
}

struct RefusedCase {
    const char* name;
    bool firstHasWindow;
    const char* link;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class QuorProcessRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(QuorProcessRefused, ASecondInstanceStartsNormallyWhenNoWindowTakesTheLink)
{
    const RefusedCase& c = GetParam();
    Program program;
    program.Install({"Main"});
    if (!c.firstHasWindow) program.env.insert(QStringLiteral("QUOR_FIXTURE_NO_WINDOW"), QStringLiteral("1"));
    QProcess* first = program.Start({});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(program.WaitFor(first, QStringLiteral("GetRuntimeClass ChildFrame")));

    QProcess* second = program.Start({QString::fromLatin1(c.link)});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(program.WaitFor(second, QStringLiteral("Init")));
    EXPECT_EQ(second->state(), QProcess::Running);

    program.Quit();
    ASSERT_TRUE(second->waitForFinished(30000));
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuorProcessRefused,
                         ::testing::Values(RefusedCase{"NoConnectionWindow", false, "quor://h/p"},
                                           RefusedCase{"OtherHost", true, "quor://other/p"},
                                           RefusedCase{"NoHost", true, "quor://h"},
                                           RefusedCase{"PlainArgument", true, "h"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });
}  // namespace

namespace {
TEST(QuorProcess, AtTheNextStartTheProgramTellsOnceWhereTheCrashReportIs)
{
    Program program;
    program.Install({"Main"});
    const QString crash = program.env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/QUOR/crash");
    ASSERT_TRUE(QDir().mkpath(crash));
    const QString report = crash + QStringLiteral("/crash-20261214-120000-4242.txt");
    QFile(report).open(QIODevice::WriteOnly);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        QProcess* p = program.Start({});
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(program.WaitFor(p, QStringLiteral("window")));
        program.Quit();
        ASSERT_TRUE(p->waitForFinished(30000));
        QFile::remove(program.quitFile);
    }
    const QStringList boxes = HostTest::ReadLines(program.modalLog);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("QUOR\t"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\\n") + report)) << boxes[0].toStdString();
}
}  // namespace

namespace {
// The events of a shut-down in order, from "Exit" to Main on.
const QStringList kExitOrder{
    QStringLiteral("Exit Communicator"),
    QStringLiteral("forward Exit Communicator 1"),
    QStringLiteral("Exit Grid"),
    QStringLiteral("forward Exit Grid 1"),
    QStringLiteral("Exit Tree"),
    QStringLiteral("forward Exit Tree 1"),
    QStringLiteral("forward Exit System 0"),
};

QString Profile(const Program& program)
{
    QFile f(program.env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/QUOR Solutions/QUOR.conf"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(QuorProcess, ABoxWithoutParentClosingWhileTheMainWindowIsHiddenLeavesTheProgramRunning)
{
    Program program;
    program.Install({"Main", "Communicator", "Grid", "Tree"});
    program.env.insert(QStringLiteral("QUOR_FIXTURE_READY"), QStringLiteral("1"));
    program.env.insert(QStringLiteral("QUOR_FIXTURE_LONE_BOX"), QStringLiteral("1"));
    QProcess* p = program.Start({});
    ASSERT_NE(p, nullptr);
    // "ready" is logged a poll after the box closed, only if the program still runs then.
    for (int i = 0; i < 1500 && p->state() == QProcess::Running && !program.Events(p).contains(QStringLiteral("ready"));
         ++i)
        p->waitForFinished(20);
    const QStringList events = program.Events(p);
    EXPECT_TRUE(events.contains(QStringLiteral("lone box closed"))) << events.join(u',').toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("ready"))) << events.join(u',').toStdString();
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_FALSE(events.contains(QStringLiteral("forward Exit System 0")));
    program.Quit();
    p->waitForFinished(30000);
    EXPECT_EQ(p->state(), QProcess::NotRunning);
}

TEST(QuorProcess, TermHangUpAndInterruptEndInTheProgramsOwnOrderWithoutWaitingForAnAnswer)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        Program program;
        program.Install({"Main", "Communicator", "Grid", "Tree"});
        program.env.insert(QStringLiteral("QUOR_FIXTURE_ASK_ON_CLOSE"), QStringLiteral("1"));
        QProcess* p = program.Start({});
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(program.WaitFor(p, QStringLiteral("window")));
        EXPECT_FALSE(Profile(program).contains(QStringLiteral("[CommandBars]")));
        ASSERT_EQ(::kill(pid_t(p->processId()), signal), 0);
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        // The unsaved question answered No (nothing written unconfirmed), the window closed,
        // then the modules told to end; the bars saved in the profile.
        QStringList expected{QStringLiteral("Init"), QStringLiteral("GetRuntimeClass ChildFrame"),
                             QStringLiteral("window"), QStringLiteral("asked 7"), QStringLiteral("window closed")};
        expected << kExitOrder;
        EXPECT_EQ(program.Events(p), expected);
        EXPECT_EQ(HostTest::ReadLines(program.modalLog), QStringList{QStringLiteral("connection\tSave changes?")});
        EXPECT_TRUE(Profile(program).contains(QStringLiteral("[CommandBars]"))) << Profile(program).toStdString();
    }
}
TEST(QuorProcess, TermWhileABoxRunsItsOwnLoopCancelsTheBoxAndEndsInOrder)
{
    Program program;
    program.Install({"Main", "Communicator", "Grid", "Tree"});
    // The crash notice: a real box (no responder), shown before the first connection window.
    program.env.remove(QStringLiteral("QUOR_MODAL_LOG"));
    program.env.insert(QStringLiteral("QUOR_FIXTURE_WATCH_MODAL"), QStringLiteral("1"));
    const QString crash = program.env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/QUOR/crash");
    ASSERT_TRUE(QDir().mkpath(crash));
    QFile(crash + QStringLiteral("/crash-20261214-120000-4242.txt")).open(QIODevice::WriteOnly);
    QProcess* p = program.Start({});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(program.WaitFor(p, QStringLiteral("modal QUOR")));
    ASSERT_EQ(::kill(pid_t(p->processId()), SIGTERM), 0);
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    const QStringList events = program.Events(p);
    ASSERT_GE(events.size(), kExitOrder.size());
    EXPECT_EQ(events.mid(events.size() - kExitOrder.size()), kExitOrder) << events.join(u',').toStdString();
    EXPECT_TRUE(Profile(program).contains(QStringLiteral("[CommandBars]")));
}

// Started where no desktop can show its windows, the program says so and ends
// with 1: no crash and no crash report told at the next start.
TEST(QuorProcess, WithoutADisplayTheProgramSaysSoAndEndsWithoutACrashReport)
{
    struct Case {
        const char* name;
        QList<QPair<const char*, const char*>> set;  // the environment beside the test's
        QStringList args;
        const char* says;
    };
    const char* const noDesktop = "no desktop to show the windows on";
    const char* const noAnswer = "cannot show its windows";
    const Case cases[] = {
        {"neither display", {}, {}, noDesktop},
        {"X11 asked for, no DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, {}, noDesktop},
        {"Wayland asked for, no compositor named", {{"QT_QPA_PLATFORM", "wayland"}}, {}, noDesktop},
        {"X11 asked for on the command line", {}, {QStringLiteral("-platform"), QStringLiteral("xcb")}, noDesktop},
        {"an X display that does not answer", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":59999"}}, {}, noAnswer},
        {"a compositor that does not answer",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "quor-test-no-compositor"}},
         {},
         noAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            program.env.remove(QString::fromLatin1(name));
        for (const auto& [name, value] : c.set)
            program.env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        QProcess p;
        p.setProcessEnvironment(program.env);
        p.start(program.folder + QStringLiteral("/QUOR"), c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(p.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("crash report"))) << said.toStdString();
        const QDir crashes(program.env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/QUOR/crash"));
        EXPECT_TRUE(crashes.entryList(QDir::Files).isEmpty());
    }
}
}  // namespace

namespace {
// ---------------------------------------------------------------- every end, whatever the server does

// How the program is told to end: the signals of a terminal, a service manager or a desktop, the
// Exit command, and the window manager's close (Alt+F4).
enum class End { Term, Int, Exit, Close };
enum class Held { Stalls, NeverEnds };
const char* Name(End e)
{
    switch (e) {
    case End::Term: return "SIGTERM";
    case End::Int: return "SIGINT";
    case End::Exit: return "Exit";
    case End::Close: return "Alt+F4";
    }
    return "";
}

// The program with the fixture "Main" and the built "Communicator": its connection window opens a
// session on an in-process fake server and waits for a script the server holds.
class EndProgram : public Program {
public:
    EndProgram()
    {
        Install({"Main", "Grid", "Tree"});
        QString bin = TestSupport::BinDir();
        if (bin.isEmpty()) bin = QStringLiteral(QUOR_TEST_BIN_DIR);
        EXPECT_TRUE(
            QFile::copy(bin + QStringLiteral("/DLL/communicator.so"), folder + QStringLiteral("/DLL/communicator.so")));
        EXPECT_TRUE(server.Start()) << server.Error().toStdString();
        env.insert(QStringLiteral("QUOR_FIXTURE_SERVER"), server.Url());
        exitFile = HostTest::PrivateDir() + QStringLiteral("/exit");
        env.insert(QStringLiteral("QUOR_FIXTURE_EXIT_FILE"), exitFile);
    }
    ~EndProgram() { server.ReleaseStalled(); }
    bool Heard(const QString& action) const
    {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) return true;
        return false;
    }
    void Ask(End end, QProcess* p) const
    {
        if (end == End::Term || end == End::Int) {
            ::kill(pid_t(p->processId()), end == End::Term ? SIGTERM : SIGINT);
            return;
        }
        QFile f(exitFile + QStringLiteral(".part"));
        if (f.open(QIODevice::WriteOnly)) f.write(end == End::Exit ? "exit" : "close");
        f.close();
        QFile::rename(f.fileName(), exitFile);
    }
    TestServer::FakeServer server;
    QString exitFile;
};

// Whatever the server does while a connection window waits for it — it holds the request, or it
// sends a reply that never ends — the program's end stops the wait, logs the session out and
// writes the settings, within ten seconds, from a wait on the GUI thread, in the work the GUI
// thread waits for (the log view's read, the folder tree's), and on a worker (a list's read).
TEST(QuorProcessEnd, EveryEndStopsTheWaitLogsOutAndWritesTheSettingsWithinTenSeconds)
{
    for (const char* wait : {"gui", "away", "worker"})
        for (const End end : {End::Term, End::Int, End::Exit, End::Close})
            for (const Held held : {Held::Stalls, Held::NeverEnds}) {
                SCOPED_TRACE(std::string(wait) + ", " + Name(end) + ", " +
                             (held == Held::Stalls ? "a server that stalls" : "a server that never ends"));
                EndProgram program;
                program.env.insert(QStringLiteral("QUOR_FIXTURE_WAIT"), QString::fromLatin1(wait));
                TestServer::ReplyPlan plan = TestServer::ReplyPlan::Endless(5);
                if (held == Held::Stalls) {
                    plan = TestServer::ReplyPlan::Status(1);
                    plan.stall = true;
                }
                program.server.EnqueueFor(QStringLiteral("quorscript"), plan);
                QProcess* p = program.Start({});
                ASSERT_NE(p, nullptr);
                ASSERT_TRUE(program.WaitFor(p, QStringLiteral("waiting ") + QString::fromLatin1(wait)));
                ASSERT_TRUE(held == Held::Stalls
                                ? program.server.WaitForStalled(1, 30000)
                                : TestSupport::WaitUntil([&] { return program.server.EndlessStreams() > 0; }, 30000));
                QElapsedTimer t;
                t.start();
                program.Ask(end, p);
                ASSERT_TRUE(p->waitForFinished(30000));
                EXPECT_LT(t.elapsed(), 10000);
                EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(p->exitCode(), 0);
                const QStringList events = program.Events(p);
                EXPECT_TRUE(events.contains(QStringLiteral("wait ended 0"))) << events.join(u',').toStdString();
                EXPECT_TRUE(events.contains(QStringLiteral("logged out"))) << events.join(u',').toStdString();
                EXPECT_TRUE(program.Heard(QStringLiteral("logout"))) << "the server heard the logout";
                EXPECT_TRUE(Profile(program).contains(QStringLiteral("[CommandBars]"))) << "the settings written";
                if (held == Held::NeverEnds) {
                    EXPECT_TRUE(program.server.WaitForEndlessStreams(0, 5000)) << "nothing streams on";
                }
            }
}

// SIGINT ignored when the program started (a shell's program in the background) stays ignored:
// the SIGTERM after it is the one that ends the program. A second signal before the program has
// ended ends it at once, by that signal: whoever sends it again wants it gone now.
TEST(QuorProcessEnd, AnIgnoredInterruptStaysIgnoredAndASecondSignalEndsAtOnce)
{
    {
        SCOPED_TRACE("SIGINT ignored at the start");
        Program program;
        program.Install({"Main", "Communicator", "Grid", "Tree"});
        program.keepStderr = true;
        auto ignoring = std::make_unique<QProcess>();
        ignoring->setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
        QProcess* p = program.Start({}, std::move(ignoring));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(program.WaitFor(p, QStringLiteral("window")));
        ASSERT_EQ(::kill(pid_t(p->processId()), SIGINT), 0);
        ASSERT_EQ(::kill(pid_t(p->processId()), SIGTERM), 0);
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        const QString said = Program::Stderr(p);
        EXPECT_TRUE(said.contains(QStringLiteral("SIGTERM: ending in order"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("SIGINT"))) << said.toStdString();
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(std::string("a second ") + sigabbrev_np(signal));
        // The first signal's end under way: its logout waits for a server that holds it.
        EndProgram program;
        program.env.insert(QStringLiteral("QUOR_FIXTURE_WAIT"), QStringLiteral("gui"));
        TestServer::ReplyPlan held = TestServer::ReplyPlan::Status(1);
        held.stall = true;
        program.server.EnqueueFor(QStringLiteral("quorscript"), held);
        program.server.EnqueueFor(QStringLiteral("logout"), held);
        QProcess* p = program.Start({});
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(program.server.WaitForStalled(1, 30000));
        ASSERT_EQ(::kill(pid_t(p->processId()), signal), 0);
        ASSERT_TRUE(program.WaitFor(p, QStringLiteral("wait ended 0")));
        ASSERT_EQ(::kill(pid_t(p->processId()), signal), 0);
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << "ended by the signal";
        EXPECT_FALSE(program.Events(p).contains(QStringLiteral("forward Exit System 0")));
    }
}
}  // namespace

namespace {
// ---------------------------------------------------------------- said, not dropped

// Settings that cannot be written at an end nobody watches are said on stderr, once; the end goes
// on. Without XDG_RUNTIME_DIR a hand-over folder that lets other accounts in is refused, said on
// stderr, and a second start opens a program of its own instead of handing its link to it.
TEST(QuorProcessSaid, UnwritableSettingsAtAnUnattendedEndAndARefusedHandOverFolderAreSaid)
{
    Program program;
    program.Install({"Main", "Communicator", "Grid", "Tree"});
    program.keepStderr = true;
    // Qt's folder without XDG_RUNTIME_DIR, open to every account.
    program.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const passwd* me = ::getpwuid(::geteuid());
    const QString runtime = program.tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me ? me->pw_name : "");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0755);

    QProcess* first = program.Start({});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(program.WaitFor(first, QStringLiteral("window")));
    // From now on a folder stands where the profile's file goes.
    const QString profile =
        program.env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/QUOR Solutions/QUOR.conf");
    QFile::remove(profile);
    ASSERT_TRUE(QDir().mkpath(profile));
    QProcess* second = program.Start({QStringLiteral("quor://h/p")});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(program.WaitFor(second, QStringLiteral("Init"))) << "the second start did not hand over";
    for (QProcess* p : {first, second}) {
        ASSERT_EQ(::kill(pid_t(p->processId()), SIGTERM), 0);
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        const QString said = Program::Stderr(p);
        // The first met the profile it cannot write at its end, with nobody there: on stderr. The
        // second met it at its start, the language it chose not written: in a box, and only then.
        EXPECT_EQ(said.count(QStringLiteral("the settings could not be written to")), p == first ? 1 : 0)
            << said.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("is not used to hand links to a running program: its mode 0755 lets "
                                            "other accounts in")),
                  1)
            << said.toStdString();
    }
    const QStringList boxes = HostTest::ReadLines(program.modalLog);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\\n") + profile)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("settings_not_written"))) << "said in the language chosen";
    struct stat st {};
    EXPECT_NE(::lstat(QFile::encodeName(runtime + QStringLiteral("/QUOR.handover")).constData(), &st), 0);
}
}  // namespace
