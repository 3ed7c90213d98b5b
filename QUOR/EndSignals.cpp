#include "QUOR/EndSignals.h"
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

int g_pipe[2] = {-1, -1};
// What each signal did before Install, and whether Install took it.
struct sigaction g_before[kSignalCount] = {};
bool g_taken[kSignalCount] = {};
std::atomic<int> g_received{0};
QSocketNotifier* g_notifier = nullptr;
std::function<void(int)> g_onSignal;

// Runs in the signal's context: an atomic, write, sigaction and raise only.
void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    if (g_received.fetch_add(1) > 0) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        ::raise(signal);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void Read()
{
    unsigned char byte = 0;
    ssize_t n;
    do n = ::read(g_pipe[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) return;
    if (g_notifier) g_notifier->setEnabled(false);  // once: a second signal ends the process itself
    if (g_onSignal) g_onSignal(int(byte));
}
}  // namespace

namespace EndSignals {
bool Install(QObject* owner, std::function<void(int signal)> onSignal)
{
    Uninstall();
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    g_onSignal = std::move(onSignal);
    g_received.store(0);
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, owner);
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { Read(); });
    QObject::connect(g_notifier, &QObject::destroyed, [] { g_notifier = nullptr; });
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        // A shell that starts a program in the background has it ignore Ctrl+C: the user's
        // Ctrl+C is meant for the program in the foreground.
        g_taken[i] = !(kSignals[i] == SIGINT && g_before[i].sa_handler == SIG_IGN);
        if (g_taken[i]) ::sigaction(kSignals[i], &action, nullptr);
    }
    return true;
}

void Uninstall()
{
    if (g_pipe[0] >= 0)
        for (size_t i = 0; i < kSignalCount; ++i)
            if (std::exchange(g_taken[i], false)) ::sigaction(kSignals[i], &g_before[i], nullptr);
    delete g_notifier;
    g_notifier = nullptr;
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    g_onSignal = nullptr;
}
}  // namespace EndSignals
