#pragma once
// The process's resident size now and at its peak (/proc/self/status, the
// peak reset through clear_refs), and the growth a benchmark measures with
// them.
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace Resident {

// Resident size in kB: "VmRSS:" now, "VmHWM:" the peak since the last ResetPeak.
inline long StatusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Resident growth over the runs of a benchmark, each from its Start: the
// largest peak on the way and the largest growth noted, reported against a
// reply's unpacked bytes (the aim: a peak under twice those).
class Growth {
public:
    void Start()
    {
        m_before = StatusKb("VmRSS:");
        ResetPeak();
    }
    void NoteKept() { m_kept = std::max(m_kept, StatusKb("VmRSS:") - m_before); }
    // What stays once the allocator has given back every free page it holds
    // (its arenas keep what was freed, on other threads too): the memory the
    // code itself keeps.
    void NoteKeptTrimmed()
    {
        malloc_trim(0);
        m_trimmed = std::max(m_trimmed, StatusKb("VmRSS:") - m_before);
    }
    void End()
    {
        m_peak = std::max(m_peak, StatusKb("VmHWM:") - m_before);
        NoteKept();
    }
    void Report(benchmark::State& state, qsizetype replyBytes) const
    {
        state.counters["reply_MB"] = double(replyBytes) / 1e6;
        state.counters["rss_peak_MB"] = double(m_peak) / 1e3;
        state.counters["rss_kept_MB"] = double(m_kept) / 1e3;
        if (m_trimmed >= 0) state.counters["rss_kept_trimmed_MB"] = double(m_trimmed) / 1e3;
        state.counters["peak_per_reply"] = double(m_peak) * 1e3 / double(replyBytes);
    }

private:
    long m_before = 0, m_peak = 0, m_kept = 0, m_trimmed = -1;
};

}  // namespace Resident
