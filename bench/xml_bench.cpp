// XML element library: reading and writing replies, each against pugixml
// doing the same work (a DOM parse of the same text, its tree freed or kept;
// writing the tree back) in the same run, the two in turns, under the same
// allocator settings: glibc keeps freed memory for both (set below), as the
// element library keeps its own blocks between parses. Peak memory is taken
// for each parser alone in a fresh process of this program.
#include "xml/XmlElement.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Heap allocations are counted by wrapping the C allocator of this binary
// (operator new and Qt's string storage both end in malloc). Sanitizer builds
// keep their own allocator and report no count.
#if defined(__SANITIZE_ADDRESS__)
#define XML_BENCH_COUNTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define XML_BENCH_COUNTS 0
#endif
#endif
#ifndef XML_BENCH_COUNTS
#define XML_BENCH_COUNTS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
inline void Counted()
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#if XML_BENCH_COUNTS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n)
{
    Counted();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size)
{
    Counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n)
{
    Counted();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
    Counted();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    Counted();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    Counted();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace {

// Heap allocations (malloc, calloc, realloc and the aligned kinds) made
// while fn runs; -1 in a build that cannot count them.
template <class Fn>
long long Allocations(Fn fn)
{
    g_allocations = 0;
    g_counting = true;
    fn();
    g_counting = false;
    return XML_BENCH_COUNTS ? g_allocations.load() : -1;
}

// A grid reply of `rows` rows with ten fields each, built the same way on
// every run; a few fields carry entities. 10,000 rows are 2.3 MB.
QString GridReply(int rows)
{
    QString s;
    s.reserve(qsizetype(rows) * 240);
    s += "<root>";
    quint32 seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int r = 0; r < rows; ++r) {
        s += "<row>";
        s += "<f1>" + QString::number(r + 1) + "</f1>";
        s += "<f2>" + (r % 7 == 0 ? QStringLiteral("Smith &amp; Sons") : QStringLiteral("Customer %1").arg(next())) +
             "</f2>";
        s += "<f3>" + QString::number(next() / 100.0, 'f', 2) + "</f3>";
        s += "<f4>2024-" + QString::number(1 + r % 12).rightJustified(2, u'0') + "-" +
             QString::number(1 + r % 28).rightJustified(2, u'0') + "</f4>";
        s += "<f5>K" + QString::number(next(), 16).toUpper() + "</f5>";
        s += "<f6>" + QString(r % 3 == 0 ? "" : "open") + "</f6>";
        s += "<f7>" + (r % 11 == 0 ? QStringLiteral("&lt;b&gt;urgent&lt;/b&gt;") : QStringLiteral("normal")) + "</f7>";
        s += "<f8>" + QString::number(next() % 100) + "</f8>";
        s += "<f9>Main Street " + QString::number(next() % 500) + "</f9>";
        s += "<f10>Delivered to the warehouse in the north, checked by " + QString::number(next()) + "</f10>";
        s += "</row>";
    }
    s += "</root>";
    return s;
}

const QString& GridReply10k()
{
    static const QString text = GridReply(10000);
    return text;
}

// The same rows up to 50 MB (UTF-8): a large reply.
const QString& GridReply50MB()
{
    static const QString text = GridReply(218'000);
    return text;
}

// A document with long texts, as replies with HTML fields are: 200 rows whose
// body is 5 KB (UTF-8) of escaped HTML, Cyrillic paragraphs with entities;
// 1 MB in all.
const QString& LongTextDocument()
{
    static const QString text = [] {
        static const char16_t* const words[] = {u"документ", u"содержание", u"поле",   u"сервер", u"Москва",
                                                u"редактор", u"папка",      u"версия", u"текст",  u"отчёт"};
        QString s = "<root>";
        quint32 seed = 11;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        for (int r = 0; r < 200; ++r) {
            s += "<row><id>" + QString::number(r + 1) + "</id><title>Документ №" + QString::number(r + 1) +
                 "</title><body>";
            QString body;
            while (body.toUtf8().size() < 5000) {
                body += "&lt;p class=&quot;c" + QString::number(next() % 4) + "&quot;&gt;";
                for (int w = 0; w < 12; ++w) {
                    body += QString::fromUtf16(words[next() % 10]);
                    body += next() % 5 == 0 ? QStringLiteral(" &amp; ") : QStringLiteral(" ");
                }
                body += "&lt;/p&gt;";
            }
            s += body + "</body></row>";
        }
        s += "</root>";
        return s;
    }();
    return text;
}

// ------------------------------------------------------------ against pugixml

// Both parsers run with glibc keeping the memory they free (what
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=...:glibc.malloc.mmap_threshold=33554432
// would set), so neither pays the system's fresh pages on every parse: the
// element library keeps its own blocks between parses, and this gives pugixml
// the same.
[[maybe_unused]] const bool g_keptMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A small reply, as most are: a status, a few fields and a three-row list.
const QString& SmallReply()
{
    static const QString text = QStringLiteral(
        "<reply><status>0</status><message></message><id>4711</id><name>Quarterly report &amp; notes</name>"
        "<data><row id='1'><a>x</a><b>y</b></row><row id='2'><a>x</a><b>y</b></row><row id='3'><a>x</a>"
        "<b>y</b></row></data></reply>");
    return text;
}

const QString& Document(int which)
{
    switch (which) {
    case 0: return GridReply10k();
    case 1: return LongTextDocument();
    case 2: return GridReply50MB();
    default: return SmallReply();
    }
}

// One parse of the document as each parser takes it: XmlElement the text,
// pugixml its UTF-8 bytes (copied, not parsed in place: the reader's text
// stays the caller's). The tree is freed when the holder goes.
struct OursParse {
    const QString& text;
    std::unique_ptr<XmlElement> operator()() const
    {
        auto e = std::make_unique<XmlElement>(text);
        benchmark::DoNotOptimize(e->children.size());
        return e;
    }
};
struct PeerParse {
    const QByteArray& bytes;
    std::unique_ptr<pugi::xml_document> operator()() const
    {
        auto doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_buffer(bytes.constData(), size_t(bytes.size()))) std::abort();
        benchmark::DoNotOptimize(doc->first_child());
        return doc;
    }
};

// The thread's CPU time of `batch` parses in milliseconds, their trees freed
// inside the time or after it.
template <class Parse>
double ParseMs(const Parse& parse, bool freeTimed, int batch)
{
    std::vector<decltype(parse())> trees;
    trees.resize(size_t(batch));
    const double start = ThreadCpuMs();
    for (auto& tree : trees) {
        tree = parse();
        if (freeTimed) tree.reset();
    }
    const double ms = ThreadCpuMs() - start;
    trees.clear();
    return ms;
}

// XmlElement and pugixml parse the same document in turns (which goes first
// alternates); the iteration time is XmlElement's (thread CPU time, the
// steadier figure on a shared machine), the counters are the ratio of the
// medians, then both medians. The small reply is timed 1000 parses at a
// time, its figures are for one.
void Versus(benchmark::State& state, bool freeTimed)
{
    const int doc = int(state.range(0));
    const int batch = doc == 3 ? 1000 : 1;
    const QString& text = Document(doc);
    const QByteArray bytes = text.toUtf8();
    const OursParse ours{text};
    const PeerParse peer{bytes};
    ParseMs(ours, true, batch);  // first touches out of the way, for both
    ParseMs(peer, true, batch);
    std::vector<double> mine, theirs;
    bool oursFirst = true;
    for (auto _ : state) {
        double a, b;
        if (oursFirst) {
            a = ParseMs(ours, freeTimed, batch) / batch;
            b = ParseMs(peer, freeTimed, batch) / batch;
        } else {
            b = ParseMs(peer, freeTimed, batch) / batch;
            a = ParseMs(ours, freeTimed, batch) / batch;
        }
        oursFirst = !oursFirst;
        mine.push_back(a);
        theirs.push_back(b);
        state.SetIterationTime(a * batch / 1000.0);
    }
    state.counters["ratio"] = Median(mine) / Median(theirs);
    state.counters["xml_ms"] = Median(mine);
    state.counters["pugixml_ms"] = Median(theirs);
    state.counters["input_MB"] = double(bytes.size()) / (1 << 20);
}

// Documents: 0 the 10k-row grid reply, 1 the long-text document, 2 the 50 MB
// reply, 3 the small reply.
void Documents(benchmark::internal::Benchmark* b) { b->ArgName("doc")->Arg(0)->Arg(1)->Arg(2); }
void InTurns(benchmark::internal::Benchmark* b)
{
    Documents(b);
    b->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
}
void BM_XmlVsPugixml_Parse(benchmark::State& state) { Versus(state, false); }
BENCHMARK(BM_XmlVsPugixml_Parse)->Apply(InTurns);
void BM_XmlVsPugixml_ParseAndFree(benchmark::State& state) { Versus(state, true); }
BENCHMARK(BM_XmlVsPugixml_ParseAndFree)->Apply(InTurns);

// Peak memory of one parse, tree kept, each parser alone in a fresh process
// of this program (so neither finds memory an earlier parse left): the
// resident growth from the prepared input to the peak. The process is asked
// for it through QUOR_XML_PEAK="<doc>:<parser>" and answers on its output
// before main runs.
qint64 PeakGrowth(const std::function<void()>& fn);

[[maybe_unused]] const bool g_peakChild = [] {
    const char* ask = std::getenv("QUOR_XML_PEAK");
    if (!ask) return false;
    const int doc = ask[0] - '0';
    const bool peer = ask[2] == 'p';
    const QString& text = Document(doc);
    qint64 grew = -1;
    if (peer) {
        const QByteArray bytes = text.toUtf8();
        std::unique_ptr<pugi::xml_document> kept;
        grew = PeakGrowth([&] { kept = PeerParse{bytes}(); });
    } else {
        std::unique_ptr<XmlElement> kept;
        grew = PeakGrowth([&] { kept = OursParse{text}(); });
    }
    std::printf("%lld\n", static_cast<long long>(grew));
    std::fflush(stdout);
    _exit(0);
}();

// The peak growth a fresh process of this program reports for one parse.
qint64 PeakInChild(int doc, bool peer)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    const std::string command =
        "QUOR_XML_PEAK=" + std::to_string(doc) + (peer ? ":p '" : ":x '") + std::string(self) + "'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    long long grew = -1;
    if (std::fscanf(out, "%lld", &grew) != 1) grew = -1;
    pclose(out);
    return grew;
}

// Peak memory of a parse, tree kept, against pugixml's: the ratio, then both
// (the smallest of three fresh processes each).
void BM_XmlVsPugixml_PeakMemory(benchmark::State& state)
{
    const int doc = int(state.range(0));
    qint64 mine = -1, theirs = -1;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const qint64 a = PeakInChild(doc, false);
            const qint64 b = PeakInChild(doc, true);
            mine = mine < 0 ? a : std::min(mine, a);
            theirs = theirs < 0 ? b : std::min(theirs, b);
        }
    }
    if (mine < 0 || theirs <= 0) state.SkipWithError("the peak could not be read");
    state.counters["ratio"] = theirs > 0 ? double(mine) / double(theirs) : -1.0;
    state.counters["xml_MB"] = double(mine) / (1 << 20);
    state.counters["pugixml_MB"] = double(theirs) / (1 << 20);
    state.counters["input_MB"] = double(Document(doc).toUtf8().size()) / (1 << 20);
}
BENCHMARK(BM_XmlVsPugixml_PeakMemory)->Apply(Documents)->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap allocations of one parse and free against pugixml's, after one of
// each (a reply read again, as lists are): the ratio, then both (-1 when the
// build cannot count them).
void BM_XmlVsPugixml_Allocations(benchmark::State& state)
{
    const QString& text = Document(int(state.range(0)));
    const QByteArray bytes = text.toUtf8();
    OursParse{text}();
    PeerParse{bytes}();
    long long mine = 0, theirs = 0;
    for (auto _ : state) {
        mine = Allocations([&] { OursParse{text}(); });
        theirs = Allocations([&] { PeerParse{bytes}(); });
    }
    state.counters["ratio"] = theirs > 0 ? double(mine) / double(theirs) : -1.0;
    state.counters["xml"] = double(mine);
    state.counters["pugixml"] = double(theirs);
}
BENCHMARK(BM_XmlVsPugixml_Allocations)->ArgName("doc")->Arg(0)->Arg(3)->Iterations(1);

// Writing the 10k-row tree as text against pugixml writing its tree of the
// same reply (no indentation, as ToString writes none; UTF-8 into a
// string), in turns: the ratio of the medians, then both.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
void BM_XmlVsPugixml_Write(benchmark::State& state)
{
    const XmlElement tree(GridReply10k());
    const QByteArray bytes = GridReply10k().toUtf8();
    const auto doc = PeerParse{bytes}();
    std::vector<double> mine, theirs;
    for (auto _ : state) {
        double start = ThreadCpuMs();
        const QString text = tree.ToString();
        benchmark::DoNotOptimize(text.constData());
        mine.push_back(ThreadCpuMs() - start);
        start = ThreadCpuMs();
        StringWriter writer;
        doc->save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.out.data());
        theirs.push_back(ThreadCpuMs() - start);
        state.SetIterationTime(mine.back() / 1000.0);
    }
    state.counters["ratio"] = Median(mine) / Median(theirs);
    state.counters["xml_ms"] = Median(mine);
    state.counters["pugixml_ms"] = Median(theirs);
}
BENCHMARK(BM_XmlVsPugixml_Write)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Peak resident growth of the process while fn runs, in bytes: the kernel's
// peak mark is reset first (Linux). -1 where it cannot be.
qint64 PeakGrowth(const std::function<void()>& fn)
{
    auto statusKb = [](const char* key) -> qint64 {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ')[0].toLongLong();
        return -1;
    };
    malloc_trim(0);  // freed pages would otherwise hide what the parse takes
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return -1;
    reset.close();
    const qint64 before = statusKb("VmRSS:");
    fn();
    return (statusKb("VmHWM:") - before) * 1024;
}

// The nesting and check benchmarks below have no peer: pugixml neither
// refuses a text for its nesting nor checks one without building its tree.

// Closed nesting, N levels: "<a>" N times, then "</a>" N times. Each closed
// level would hold the raw text of all levels below it; the reader refuses
// nesting past its limit at once. Reported: time per parse, the input's
// bytes, the peak resident growth of one parse and its ratio to the input,
// and whether the parse was refused.
void BM_XmlParse_ClosedNesting(benchmark::State& state)
{
    const int levels = int(state.range(0));
    const QString text = QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels);
    const qint64 bytes = text.toUtf8().size();
    bool refused = false;
    const qint64 grew = PeakGrowth([&] { refused = !XmlElement().Parse(text); });
    for (auto _ : state) {
        XmlElement e;
        benchmark::DoNotOptimize(e.Parse(text));
    }
    state.counters["input_bytes"] = double(bytes);
    state.counters["peak_growth_bytes"] = double(grew);
    state.counters["peak_per_input"] = grew < 0 ? -1.0 : double(grew) / double(bytes);
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_XmlParse_ClosedNesting)
    ->Arg(100)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// The same check without building anything, as the communicator runs it on
// every XML reply before a reader sees it.
void BM_XmlCheck_ClosedNesting(benchmark::State& state)
{
    const int levels = int(state.range(0));
    const QString text = QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels);
    for (auto _ : state) benchmark::DoNotOptimize(XmlElement::Check(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_XmlCheck_ClosedNesting)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_XmlCheck_GridReply10k(benchmark::State& state)
{
    const QString& text = GridReply10k();
    for (auto _ : state) benchmark::DoNotOptimize(XmlElement::Check(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_XmlCheck_GridReply10k)->Unit(benchmark::kMillisecond);

}  // namespace
