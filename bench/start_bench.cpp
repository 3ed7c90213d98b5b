// Process start to main window shown: the program (bin/QUOR) against its peer, a bare main window in
// a program that links Qt WebEngine (start_peer). Both are started as whole processes, in turn, with
// QUOR_EXIT_WHEN_SHOWN=1 (QUOR/ExitWhenShown.h): the time runs from the start of the process until it
// writes "shown", once its main window is on the screen. Each start gets a fresh profile and runtime
// folder. Counters: the medians of the program's and the peer's times and of the pairs' ratios.
// Run it where windows are really shown (an X display), as a person starts the program.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts program with the seam switched on and a private profile; returns the seconds until it wrote
// "shown", or a negative number when it ended or was silent for a minute first. Waits for its end.
double TimeToShown(const std::string& program, const QString& home)
{
    const std::string config = (home + QStringLiteral("/config")).toStdString();
    const std::string runtime = (home + QStringLiteral("/runtime")).toStdString();
    QDir().mkpath(QString::fromStdString(config));
    QDir().mkpath(QString::fromStdString(runtime));
    QFile::setPermissions(QString::fromStdString(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        if (var.rfind("XDG_CONFIG_HOME=", 0) != 0 && var.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            var.rfind("QUOR_EXIT_WHEN_SHOWN=", 0) != 0)
            env.push_back(var);
    }
    env.push_back("XDG_CONFIG_HOME=" + config);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("QUOR_EXIT_WHEN_SHOWN=1");
    std::vector<char*> envp;
    for (std::string& var : env) envp.push_back(var.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    double seconds = -1;
    std::string seen;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        if (seen.find("shown\n") != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    ::close(out[0]);
    if (seconds < 0) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return seconds;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_StartToWindowShown(benchmark::State& state)
{
    const std::string program = QUOR_BIN_DIR "/QUOR";
    const std::string peer = START_PEER_PATH;
    // One start of each first, not counted: the system's file cache holds the libraries afterwards.
    {
        QTemporaryDir home;
        if (TimeToShown(program, home.path()) < 0 || TimeToShown(peer, home.path()) < 0) {
            state.SkipWithError("a program did not show its window (is there a display?)");
            return;
        }
    }
    std::vector<double> ours, peers, ratios;
    for (auto _ : state) {
        QTemporaryDir home;
        const double p = TimeToShown(peer, home.path() + QStringLiteral("/peer"));
        const double q = TimeToShown(program, home.path() + QStringLiteral("/program"));
        if (p <= 0 || q <= 0) {
            state.SkipWithError("a program did not show its window");
            return;
        }
        state.SetIterationTime(q);
        ours.push_back(q);
        peers.push_back(p);
        ratios.push_back(q / p);
    }
    state.counters["program_ms"] = Median(ours) * 1e3;
    state.counters["peer_ms"] = Median(peers) * 1e3;
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_StartToWindowShown)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
