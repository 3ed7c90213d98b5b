// Test entry of the about box: the page scheme must be registered before the
// QApplication exists, so these tests bring their own main.
#include "xcontrols/web/PageScheme.h"
#include "tests/QUOR/about/StartSignals.h"
#include <QApplication>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>
#include <sanitizer/asan_interface.h>

// Chromium's browser side runs inside this process (libQt6WebEngineCore, not
// built here) and frees some of its objects through a base of another size,
// which AddressSanitizer would stop at. Everything else stays checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:intercept_tls_get_addr=0"; }

namespace {
// The program's crash and end signals. Those without a handler yet get one that takes the default
// action, so each has one of its own the web engine could replace.
constexpr int kProgramSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, SIGTERM, SIGHUP, SIGINT};
void (*g_before[sizeof kProgramSignals / sizeof *kProgramSignals])(int);

void AsIfNone(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void (*HandlerOf(int signal))(int)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}
}  // namespace

// The signals whose handler is not the one set before the web engine existed.
std::vector<int> SignalsTakenSinceStart()
{
    std::vector<int> taken;
    for (size_t i = 0; i < sizeof kProgramSignals / sizeof *kProgramSignals; ++i)
        if (HandlerOf(kProgramSignals[i]) != g_before[i]) taken.push_back(kProgramSignals[i]);
    return taken;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    for (size_t i = 0; i < sizeof kProgramSignals / sizeof *kProgramSignals; ++i) {
        if (HandlerOf(kProgramSignals[i]) == SIG_DFL) ::signal(kProgramSignals[i], &AsIfNone);
        g_before[i] = HandlerOf(kProgramSignals[i]);
    }
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
