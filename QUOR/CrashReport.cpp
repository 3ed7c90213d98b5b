#include "QUOR/CrashReport.h"
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

// Everything below that runs inside the handler keeps to async-signal-safe
// calls (open, openat, mkdir, read, write, fstat, uname, clock_gettime,
// sigaction, raise, pause) and to memory reserved at installation. backtrace()
// is the one exception the C library makes safe enough: it allocates only when
// it first loads the unwinder, and Install calls it once for that.

namespace {
const char kVersion[] = "2.1760";
constexpr long kBuild = 1760;
// Every signal whose default action ends the process with a core: the faults, abort(), the
// breakpoint trap the web engine's fatal checks end with, and a system call a filter refused.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// The kernel's code of a SIGSYS from a seccomp filter (the C library's headers do not name it).
constexpr int kSysSeccomp = 1;

bool g_installed = false;
std::atomic<int> g_ran{0};  // the first crashing thread takes it

char g_programPath[4096] = "Unknown";
char g_programName[256] = "Unknown";
char g_user[256] = "Unknown";
char g_stateHome[4096];  // the base folder; "QUOR/crash" goes under it
alignas(16) char g_altStack[256 * 1024];

// ------------------------------------------------------------------ text

size_t Length(const char* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

void Copy(char* to, size_t size, const char* from)
{
    size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i) to[i] = from[i];
    to[i] = '\0';
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Text formatted into a fixed buffer and written out whenever the next piece
// would not fit, so a report of any length is written whole and in order.
class Report {
public:
    explicit Report(int fd) : m_fd(fd) {}
    void Flush()
    {
        if (m_length && m_fd >= 0) WriteAll(m_fd, m_buffer, m_length);
        m_length = 0;
    }
    int Fd() const { return m_fd; }
    Report& Put(const char* text, size_t n)
    {
        if (m_length + n > sizeof m_buffer) Flush();
        if (n > sizeof m_buffer) {
            if (m_fd >= 0) WriteAll(m_fd, text, n);
            return *this;
        }
        std::memcpy(m_buffer + m_length, text, n);
        m_length += n;
        return *this;
    }
    Report& Put(const char* text) { return Put(text, Length(text)); }
    Report& Char(char c) { return Put(&c, 1); }
    Report& Dec(long long value)
    {
        char digits[24];
        int i = sizeof digits;
        const bool negative = value < 0;
        unsigned long long v =
            negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[--i] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (negative) digits[--i] = '-';
        return Put(digits + i, sizeof digits - size_t(i));
    }
    // Zero-padded to width digits.
    Report& Padded(long value, int width)
    {
        char digits[24];
        for (int i = width - 1; i >= 0; --i) {
            digits[i] = char('0' + value % 10);
            value /= 10;
        }
        return Put(digits, size_t(width));
    }
    // "0x" and width lower-case hexadecimal digits.
    Report& Hex(uint64_t value, int width = 16)
    {
        char digits[2 + 16] = {'0', 'x'};
        for (int i = width - 1; i >= 0; --i) {
            digits[2 + i] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        }
        return Put(digits, size_t(2 + width));
    }

private:
    int m_fd;
    char m_buffer[8192];
    size_t m_length = 0;
};

// ------------------------------------------------------------- signals

struct Name {
    int value;
    const char* text;
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "an unknown signal";
    }
}

const char* SignalText(int signal)
{
    switch (signal) {
    case SIGSEGV: return "a Segmentation Fault";
    case SIGBUS: return "a Bus Error";
    case SIGILL: return "an Illegal Instruction";
    case SIGFPE: return "an Arithmetic Exception";
    case SIGABRT: return "an Abort";
    case SIGTRAP: return "a Breakpoint";
    case SIGSYS: return "a Bad System Call";
    default: return "an Unknown signal";
    }
}

// The code the kernel gave (si_code): what kind of fault it was.
const char* CodeText(int signal, int code)
{
    // clang-format off
    static const Name common[] = {
        {SI_USER, "SI_USER (sent by kill)"},
        {SI_TKILL, "SI_TKILL (sent by tkill or raise)"},
        {SI_QUEUE, "SI_QUEUE (sent by sigqueue)"},
        {SI_KERNEL, "SI_KERNEL (sent by the kernel)"},
    };
    // clang-format on
    // clang-format off
    static const Name segv[] = {
        {SEGV_MAPERR, "SEGV_MAPERR (address not mapped)"},
        {SEGV_ACCERR, "SEGV_ACCERR (no permission for the access)"},
    };
    // clang-format on
    // clang-format off
    static const Name bus[] = {
        {BUS_ADRALN, "BUS_ADRALN (misaligned address)"},
        {BUS_ADRERR, "BUS_ADRERR (nonexistent physical address)"},
        {BUS_OBJERR, "BUS_OBJERR (object-specific hardware error)"},
    };
    // clang-format on
    // clang-format off
    static const Name ill[] = {
        {ILL_ILLOPC, "ILL_ILLOPC (illegal opcode)"},     {ILL_ILLOPN, "ILL_ILLOPN (illegal operand)"},
        {ILL_ILLADR, "ILL_ILLADR (illegal addressing mode)"}, {ILL_ILLTRP, "ILL_ILLTRP (illegal trap)"},
        {ILL_PRVOPC, "ILL_PRVOPC (privileged opcode)"},  {ILL_PRVREG, "ILL_PRVREG (privileged register)"},
        {ILL_COPROC, "ILL_COPROC (coprocessor error)"},  {ILL_BADSTK, "ILL_BADSTK (internal stack error)"},
    };
    // clang-format on
    // clang-format off
    static const Name fpe[] = {
        {FPE_INTDIV, "FPE_INTDIV (integer divide by zero)"}, {FPE_INTOVF, "FPE_INTOVF (integer overflow)"},
        {FPE_FLTDIV, "FPE_FLTDIV (floating-point divide by zero)"},
        {FPE_FLTOVF, "FPE_FLTOVF (floating-point overflow)"},
        {FPE_FLTUND, "FPE_FLTUND (floating-point underflow)"},
        {FPE_FLTRES, "FPE_FLTRES (floating-point inexact result)"},
        {FPE_FLTINV, "FPE_FLTINV (floating-point invalid operation)"},
        {FPE_FLTSUB, "FPE_FLTSUB (subscript out of range)"},
    };
    // clang-format on
    // clang-format off
    static const Name trap[] = {
        {TRAP_BRKPT, "TRAP_BRKPT (process breakpoint)"},
        {TRAP_TRACE, "TRAP_TRACE (process trace trap)"},
    };
    // clang-format on
    // clang-format off
    static const Name sys[] = {
        {kSysSeccomp, "SYS_SECCOMP (system call refused by a filter)"},
    };
    // clang-format on
    auto find = [code](const Name* table, size_t n) -> const char* {
        for (size_t i = 0; i < n; ++i)
            if (table[i].value == code) return table[i].text;
        return nullptr;
    };
    // Codes up to 0 are the senders' codes, the same for every signal.
    if (code <= 0 || code == SI_KERNEL) {
        if (const char* t = find(common, sizeof common / sizeof *common)) return t;
        return "unknown code";
    }
    const char* t = nullptr;
    switch (signal) {
    case SIGSEGV: t = find(segv, sizeof segv / sizeof *segv); break;
    case SIGBUS: t = find(bus, sizeof bus / sizeof *bus); break;
    case SIGILL: t = find(ill, sizeof ill / sizeof *ill); break;
    case SIGFPE: t = find(fpe, sizeof fpe / sizeof *fpe); break;
    case SIGTRAP: t = find(trap, sizeof trap / sizeof *trap); break;
    case SIGSYS: t = find(sys, sizeof sys / sizeof *sys); break;
    default: break;
    }
    return t ? t : "unknown code";
}

// Whether the kernel made the signal from a fault (then si_addr means something).
bool FromFault(int signal, int code) { return code > 0 && code != SI_KERNEL && signal != SIGABRT; }

// Whether another process or the process itself sent it (kill, raise, sigqueue): codes up to 0.
bool Sent(int code) { return code <= 0; }

uint64_t InstructionPointer(const void* context)
{
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uint64_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uint64_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// ---------------------------------------------------------------- time

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long z, long& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = long(yoe + era * 400 + (month <= 2));
}

struct Stamp {
    long year;
    int month, day, hour, minute, second;
};

Stamp Now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const long long t = ts.tv_sec;
    long long days = t / 86400;
    long long rest = t % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Stamp s{};
    CivilFromDays(days, s.year, s.month, s.day);
    s.hour = int(rest / 3600);
    s.minute = int(rest / 60 % 60);
    s.second = int(rest % 60);
    return s;
}

// ------------------------------------------------------------- folders

// Opens (making it when missing) the folder name inside parent as a private
// folder of this user: not a symbolic link, owned by the user, 0700.
int OpenPrivateFolder(int parent, const char* name)
{
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the folders of g_stateHome that are missing (the user's own path:
// links in it are the user's choice).
void MakeStateHome()
{
    char path[sizeof g_stateHome];
    Copy(path, sizeof path, g_stateHome);
    for (size_t i = 1; path[i]; ++i) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        ::mkdir(path, 0700);
        path[i] = '/';
    }
    ::mkdir(path, 0700);
}

// The folder of the reports, or -1; why tells what went wrong.
int OpenReportFolder(const char*& why)
{
    if (!g_stateHome[0]) {
        why = "no HOME or XDG_STATE_HOME";
        return -1;
    }
    MakeStateHome();
    const int home = ::open(g_stateHome, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) {
        why = "the state folder cannot be opened";
        return -1;
    }
    const int quor = OpenPrivateFolder(home, "QUOR");
    ::close(home);
    if (quor < 0) {
        why = "QUOR in the state folder is not a private folder of this user";
        return -1;
    }
    const int crash = OpenPrivateFolder(quor, "crash");
    ::close(quor);
    if (crash < 0) why = "QUOR/crash in the state folder is not a private folder of this user";
    return crash;
}

// --------------------------------------------------------- the report

// Reads /proc/self/maps line by line into a fixed buffer; a line longer than
// the buffer is cut.
class MapsReader {
public:
    MapsReader() : m_fd(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
    ~MapsReader()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    // The next line without its line end, or null at the end.
    const char* Next()
    {
        size_t n = 0;
        for (;;) {
            if (m_pos == m_size) {
                ssize_t got;
                do got = ::read(m_fd, m_chunk, sizeof m_chunk);
                while (got < 0 && errno == EINTR);
                if (got <= 0) {
                    if (n == 0) return nullptr;
                    break;
                }
                m_pos = 0;
                m_size = size_t(got);
            }
            const char c = m_chunk[m_pos++];
            if (c == '\n') break;
            if (n + 1 < sizeof m_line) m_line[n++] = c;
        }
        m_line[n] = '\0';
        return m_line;
    }

private:
    int m_fd;
    char m_chunk[4096];
    size_t m_pos = 0, m_size = 0;
    char m_line[4200];
};

uint64_t ParseHex(const char*& s)
{
    uint64_t v = 0;
    for (;; ++s) {
        const char c = *s;
        if (c >= '0' && c <= '9')
            v = v * 16 + uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + uint64_t(c - 'a' + 10);
        else
            break;
    }
    return v;
}

// The file of a mapping line ("start-end perms offset dev inode path"): the
// fields before the path hold no '/'.
const char* MappedFile(const char* line) { return std::strchr(line, '/'); }

// The file mapped at address, into name (empty when none).
void ModuleAt(uint64_t address, char* name, size_t size)
{
    Copy(name, size, "Unknown");
    if (!address) return;
    MapsReader maps;
    if (!maps.Ok()) return;
    while (const char* line = maps.Next()) {
        const char* s = line;
        const uint64_t start = ParseHex(s);
        if (*s != '-') continue;
        ++s;
        const uint64_t end = ParseHex(s);
        if (address < start || address >= end) continue;
        if (const char* file = MappedFile(line)) Copy(name, size, file);
        return;
    }
}

void PutMappings(Report& r)
{
    r.Put("\nMapped files:\n");
    MapsReader maps;
    if (!maps.Ok()) {
        r.Put("(/proc/self/maps cannot be read)\n");
        return;
    }
    while (const char* line = maps.Next())
        if (MappedFile(line)) r.Put(line).Char('\n');
}

void PutRegisters(Report& r, const void* context)
{
    r.Put("\nContext:\n");
    if (!context) {
        r.Put("(none)\n");
        return;
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    struct Reg {
        const char* name;
        int index;
    };
    // clang-format off
    static const Reg regs[] = {
        {"RAX:    ", REG_RAX}, {"  RBX: ", REG_RBX}, {"  RCX: ", REG_RCX},
        {"RDX:    ", REG_RDX}, {"  RSI: ", REG_RSI}, {"  RDI: ", REG_RDI},
        {"RBP:    ", REG_RBP}, {"  RSP: ", REG_RSP}, {"  RIP: ", REG_RIP},
        {"R8:     ", REG_R8},  {"  R9:  ", REG_R9},  {"  R10: ", REG_R10},
        {"R11:    ", REG_R11}, {"  R12: ", REG_R12}, {"  R13: ", REG_R13},
        {"R14:    ", REG_R14}, {"  R15: ", REG_R15}, {"  EFL: ", REG_EFL},
        {"CSGSFS: ", REG_CSGSFS}, {"  ERR: ", REG_ERR}, {"  TRP: ", REG_TRAPNO},
    };
    // clang-format on
    int column = 0;
    for (const Reg& reg : regs) {
        r.Put(reg.name).Hex(uint64_t(uc->uc_mcontext.gregs[reg.index]));
        if (++column == 3) {
            r.Char('\n');
            column = 0;
        }
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        r.Put("X").Dec(i).Put(i < 10 ? ":  " : ": ").Hex(uc->uc_mcontext.regs[i]);
        r.Put(i % 3 == 2 ? "\n" : "  ");
    }
    r.Put("SP:  ").Hex(uc->uc_mcontext.sp).Put("  PC:  ").Hex(uc->uc_mcontext.pc);
    r.Put("  PSTATE: ").Hex(uc->uc_mcontext.pstate).Char('\n');
#else
    (void)uc;
    r.Put("(registers of this processor are not listed)\n");
#endif
}

// What the access at the fault address was, when the processor says so
// (x86-64: a page fault, trap 14, with bit 1 of its error code set for a write).
const char* AccessKind(int signal, const void* context)
{
#if defined(__x86_64__)
    if (signal != SIGSEGV || !context) return nullptr;
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc->uc_mcontext.gregs[REG_TRAPNO] != 14) return nullptr;
    return (uc->uc_mcontext.gregs[REG_ERR] & 2) ? "Write to" : "Read from";
#else
    (void)signal;
    (void)context;
    return nullptr;
#endif
}

void WriteReport(Report& r, const char* fileName, int signal, const siginfo_t* info, const void* context,
                 const Stamp& at)
{
    const int code = info ? info->si_code : 0;
    const uint64_t ip = InstructionPointer(context);
    char module[4096];
    ModuleAt(ip, module, sizeof module);

    r.Put(g_programName)
        .Put(" caused ")
        .Put(SignalText(signal))
        .Put(" (")
        .Put(SignalName(signal))
        .Put(", ")
        .Put(CodeText(signal, code))
        .Put(")\nin module ")
        .Put(module)
        .Put(" at ")
        .Hex(ip)
        .Put(".\n\n");
    r.Put("Version: ").Put(kVersion).Char('\n');
    r.Put("Build: ").Dec(kBuild).Char('\n');
    r.Put("Error occurred at ")
        .Dec(at.year)
        .Char('-')
        .Padded(at.month, 2)
        .Char('-')
        .Padded(at.day, 2)
        .Char(' ')
        .Padded(at.hour, 2)
        .Char(':')
        .Padded(at.minute, 2)
        .Char(':')
        .Padded(at.second, 2)
        .Put(" UTC.\n");
    r.Put(g_programPath).Put(", run by ").Put(g_user).Put(".\n");
    r.Put("Process: ").Dec(::getpid()).Put(", thread: ").Dec(::gettid()).Char('\n');
    struct utsname u {};
    if (::uname(&u) == 0)
        r.Put("Operating system: ")
            .Put(u.sysname)
            .Char(' ')
            .Put(u.release)
            .Char(' ')
            .Put(u.version)
            .Put(" (")
            .Put(u.machine)
            .Put(").\n");
    else
        r.Put("Operating system: unknown.\n");

    if (info && signal == SIGSYS && FromFault(signal, code)) {
        r.Put("System call ")
            .Dec(info->si_syscall)
            .Put(" at ")
            .Hex(uint64_t(reinterpret_cast<uintptr_t>(info->si_call_addr)))
            .Put(".\n");
    } else if (info && FromFault(signal, code)) {
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
        if (const char* kind = AccessKind(signal, context))
            r.Put(kind).Put(" location ").Hex(address).Put(" caused a segmentation fault.\n");
        else
            r.Put("Fault address: ").Hex(address).Put(".\n");
    } else if (info && Sent(code)) {
        r.Put("Sent by process ").Dec(info->si_pid).Put(", user ").Dec(info->si_uid).Put(".\n");
    }

    r.Put("\nBacktrace:\n");
    r.Flush();
    void* frames[128];
    const int n = ::backtrace(frames, 128);
    if (n > 0) ::backtrace_symbols_fd(frames, n, r.Fd());

    PutMappings(r);
    PutRegisters(r, context);
    r.Put("\n===== [end of ").Put(fileName).Put("] =====\n");
    r.Flush();
}
}  // namespace

namespace CrashReport {
std::string Folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/QUOR/crash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/QUOR/crash";
    return std::string();
}

bool Installed() { return g_installed; }

void Install()
{
    if (g_installed) return;
    g_installed = true;

    const std::string folder = Folder();
    if (!folder.empty()) {
        const std::string base = folder.substr(0, folder.size() - std::strlen("/QUOR/crash"));
        Copy(g_stateHome, sizeof g_stateHome, base.c_str());
    }
    const ssize_t n = ::readlink("/proc/self/exe", g_programPath, sizeof g_programPath - 1);
    if (n > 0) {
        g_programPath[n] = '\0';
        const char* slash = std::strrchr(g_programPath, '/');
        Copy(g_programName, sizeof g_programName, slash ? slash + 1 : g_programPath);
        if (char* dot = std::strrchr(g_programName, '.'); dot && dot != g_programName) *dot = '\0';
    }
    passwd pw{};
    passwd* found = nullptr;
    char pwBuffer[16384];
    if (::getpwuid_r(::geteuid(), &pw, pwBuffer, sizeof pwBuffer, &found) == 0 && found && found->pw_name)
        Copy(g_user, sizeof g_user, found->pw_name);
    else
        Copy(g_user, sizeof g_user, (std::string("uid ") + std::to_string(::geteuid())).c_str());

    // The first call loads the unwinder (which allocates); later calls do not.
    void* frames[4];
    ::backtrace(frames, 4);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &CrashFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // While one report is written no other crash signal interrupts this thread;
    // a fault inside the handler itself ends the process at once.
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

void CrashFilter(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    int expected = 0;
    if (!g_ran.compare_exchange_strong(expected, 1)) {
        // Another thread writes the report and then ends the process.
        for (;;) ::pause();
    }

    const Stamp at = Now();
    char fileName[96];
    // "crash-YYYYMMDD-HHMMSS-<pid>.txt": sorts by time.
    {
        char* p = fileName;
        auto put = [&p](const char* s) {
            while (*s) *p++ = *s++;
        };
        auto padded = [&p](long v, int width) {
            for (int i = width - 1; i >= 0; --i) {
                p[i] = char('0' + v % 10);
                v /= 10;
            }
            p += width;
        };
        put("crash-");
        padded(at.year, 4);
        padded(at.month, 2);
        padded(at.day, 2);
        put("-");
        padded(at.hour, 2);
        padded(at.minute, 2);
        padded(at.second, 2);
        put("-");
        char digits[16];
        int i = sizeof digits;
        long pid = ::getpid();
        do {
            digits[--i] = char('0' + pid % 10);
            pid /= 10;
        } while (pid);
        while (i < int(sizeof digits)) *p++ = digits[i++];
        put(".txt");
        *p = '\0';
    }

    Report err(2);
    const char* why = nullptr;
    const int folder = OpenReportFolder(why);
    int fd = -1;
    if (folder >= 0) {
        fd = ::openat(folder, fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            why = "the report file cannot be created";
        else
            ::fchmod(fd, 0600);
        ::close(folder);
    }
    if (fd >= 0) {
        Report report(fd);
        WriteReport(report, fileName, signal, info, context, at);
        ::fsync(fd);
        ::close(fd);
        err.Put(g_programName)
            .Put(": ")
            .Put(SignalName(signal))
            .Put("; crash report written to ")
            .Put(g_stateHome)
            .Put("/QUOR/crash/")
            .Put(fileName)
            .Char('\n');
    } else {
        err.Put(g_programName).Put(": ").Put(SignalName(signal)).Put("; no crash report written: ").Put(why).Char('\n');
    }
    err.Flush();

    // The default action, as if no handler had been there: the signal is
    // pending now and is delivered when the handler returns and unblocks it.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    errno = savedErrno;
}
}  // namespace CrashReport
