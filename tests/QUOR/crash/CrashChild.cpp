// A small program that installs the crash handler and then crashes the way
// its first argument says; the crash tests run it as a child process. Before
// the crash it prints what the test checks against ("fault 0x…" for the
// address it touches).
#include "QUOR/CrashReport.h"
#include "bus/ThreadSignalStack.h"
#include <csignal>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
volatile int g_sink = 0;
volatile bool g_forever = true;

// An address that is surely not mapped: a page taken and given back.
char* UnmappedAddress()
{
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    munmap(page, 4096);
    return static_cast<char*>(page) + 0x48;
}

void Announce(const void* address)
{
    std::printf("fault 0x%016llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    std::fflush(stdout);
}

void WriteTo(char* address) { *reinterpret_cast<volatile char*>(address) = 1; }

int ReadFrom(const char* address) { return *reinterpret_cast<const volatile char*>(address); }

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = char(depth);
    if (!g_forever) return pad[0];
    return Recurse(depth + 1) + pad[0];
}

__attribute__((no_sanitize("undefined"))) int Divide(int a, int b) { return a / b; }

// A mapping cut short under its end: touching it past the file's end is SIGBUS.
void BusError()
{
    char name[] = "/tmp/quor-crash-busXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || ftruncate(fd, 4096) != 0) std::abort();
    auto* p = static_cast<char*>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    unlink(name);
    if (p == MAP_FAILED) std::abort();
    Announce(p + 4096 + 8);
    p[4096 + 8] = 1;
}

// Many file-backed mappings make a long report.
void MapManyTimes(int count)
{
    char name[] = "/tmp/quor-crash-a-rather-long-file-name-for-many-mapping-lines-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || ftruncate(fd, 4096 * 4) != 0) std::abort();
    for (int i = 0; i < count; ++i) {
        // Alternating protections keep the kernel from merging neighbours.
        if (mmap(nullptr, 4096, (i % 2) ? PROT_READ : PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 4096 * (i % 4)) ==
            MAP_FAILED)
            std::abort();
    }
    unlink(name);
}
}  // namespace

int main(int argc, char** argv)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const std::string how = argc > 1 ? argv[1] : "";
    CrashReport::Install();
    CrashReport::Install();  // a second call changes nothing

    if (how == "write" || how == "read") {
        char* address = UnmappedAddress();
        Announce(address);
        if (how == "write")
            WriteTo(address);
        else
            g_sink = ReadFrom(address);
    } else if (how == "recursion") {
        g_sink = Recurse(0);
    } else if (how == "threads") {
        std::atomic<int> ready{0};
        auto crash = [&ready] {
            char* address = UnmappedAddress();
            ready.fetch_add(1);
            while (ready.load() < 2) {}
            WriteTo(address);
        };
        std::thread a(crash), b(crash);
        a.join();
        b.join();
    } else if (how == "abort") {
        std::abort();
    } else if (how == "fpe") {
        g_sink = Divide(7, g_sink);
    } else if (how == "ill") {
        __builtin_trap();
    } else if (how == "trap") {
        // What the web engine's fatal checks end with.
#if defined(__x86_64__)
        asm volatile("int3");
#else
        std::raise(SIGTRAP);
#endif
    } else if (how == "raise-trap") {
        std::raise(SIGTRAP);
    } else if (how == "sys") {
        std::raise(SIGSYS);
    } else if (how == "thread-recursion") {
        // A worker started as the program starts its threads, overflowing its stack.
        std::thread worker([] {
            const ThreadSignalStack signalStack;
            g_sink = ThreadSignalStack::Present() ? Recurse(0) : -1;
        });
        worker.join();
    } else if (how == "bus") {
        BusError();
    } else if (how == "large") {
        MapManyTimes(argc > 2 ? std::atoi(argv[2]) : 200);
        char* address = UnmappedAddress();
        Announce(address);
        WriteTo(address);
    } else if (how == "password") {
        // The secret lives on the heap, on the stack and in a register-sized
        // copy, as a login's would.
        const std::string secret = argc > 2 ? argv[2] : "";
        char* heap = static_cast<char*>(std::malloc(secret.size() + 1));
        std::memcpy(heap, secret.c_str(), secret.size() + 1);
        volatile char onStack[64] = {};
        for (size_t i = 0; i < secret.size() && i < sizeof onStack - 1; ++i) onStack[i] = secret[i];
        char* address = UnmappedAddress();
        Announce(address);
        WriteTo(address);
        std::free(heap);
    }
    std::printf("no crash\n");
    return 3;
}
