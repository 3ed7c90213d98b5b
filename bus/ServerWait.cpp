/*
 * Holds the process-wide state that tells transfers when to stop and how long they may run.
 * Abandon and BeginEnd both advance the stop mark, which is not set back even by ForgetEnd.
 */
#include "bus/ServerWait.h"
#include <algorithm>
#include <atomic>

namespace {
int g_depth = 0;

std::atomic<int> g_abandoning{0};
std::atomic<std::uint64_t> g_stopMark{0};
// When the end began, in steady-clock ticks; 0 while the program is not ending.
std::atomic<std::chrono::steady_clock::rep> g_endBegan{0};

std::chrono::steady_clock::rep Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
}  // namespace

void ServerWait::Enter() { ++g_depth; }

void ServerWait::Leave()
{
    if (g_depth > 0) --g_depth;
}

bool ServerWait::Underway() { return g_depth > 0; }

void ServerWait::Abandon(bool on)
{
    if (on) {
        g_abandoning.fetch_add(1);
        // Switching off leaves the mark alone, so a transfer that checks only after the release
        // still sees that it was told to stop.
        g_stopMark.fetch_add(1);
    } else if (g_abandoning.load() > 0) {
        g_abandoning.fetch_sub(1);
    }
}

bool ServerWait::Abandoning() { return g_abandoning.load() > 0; }

void ServerWait::BeginEnd()
{
    // The exchange succeeds only from 0, so a second call moves neither the deadline nor the mark.
    std::chrono::steady_clock::rep none = 0;
    // A clock that reads 0 would look like no end at all.
    if (g_endBegan.compare_exchange_strong(none, std::max<std::chrono::steady_clock::rep>(Now(), 1)))
        g_stopMark.fetch_add(1);
}

bool ServerWait::Ending() { return g_endBegan.load() != 0; }

std::optional<std::chrono::milliseconds> ServerWait::TransferBound()
{
    const std::chrono::steady_clock::rep began = g_endBegan.load();
    if (began == 0) return std::nullopt;
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::duration(Now() - began));
    // With 5000 ms passed this gives min(2000, 1000) = 1000 ms; with 7000 ms passed, -1000.
    return std::min(kEndTransfer, kEndDeadline - passed);
}

std::uint64_t ServerWait::StopMark() { return g_stopMark.load(); }

void ServerWait::ForgetEnd()
{
    g_endBegan.store(0);
    g_abandoning.store(0);
}
