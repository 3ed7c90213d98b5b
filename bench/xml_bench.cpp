// XML element library: reading and writing a large grid reply, with pugixml's
// DOM parse of the same text as the yardstick.
#include "xml/XmlElement.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstddef>
#include <malloc.h>
#include <memory>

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

// A grid reply of 10,000 rows with ten fields each, built the same way on
// every run; a few fields carry entities.
const QString& GridReply10k()
{
    static const QString text = [] {
        QString s;
        s.reserve(2'400'000);
        s += "<root>";
        quint32 seed = 7;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        for (int r = 0; r < 10000; ++r) {
            s += "<row>";
            s += "<f1>" + QString::number(r + 1) + "</f1>";
            s += "<f2>" +
                 (r % 7 == 0 ? QStringLiteral("Smith &amp; Sons") : QStringLiteral("Customer %1").arg(next())) +
                 "</f2>";
            s += "<f3>" + QString::number(next() / 100.0, 'f', 2) + "</f3>";
            s += "<f4>2024-" + QString::number(1 + r % 12).rightJustified(2, u'0') + "-" +
                 QString::number(1 + r % 28).rightJustified(2, u'0') + "</f4>";
            s += "<f5>K" + QString::number(next(), 16).toUpper() + "</f5>";
            s += "<f6>" + QString(r % 3 == 0 ? "" : "open") + "</f6>";
            s += "<f7>" + (r % 11 == 0 ? QStringLiteral("&lt;b&gt;urgent&lt;/b&gt;") : QStringLiteral("normal")) +
                 "</f7>";
            s += "<f8>" + QString::number(next() % 100) + "</f8>";
            s += "<f9>Main Street " + QString::number(next() % 500) + "</f9>";
            s += "<f10>Delivered to the warehouse in the north, checked by " + QString::number(next()) + "</f10>";
            s += "</row>";
        }
        s += "</root>";
        return s;
    }();
    return text;
}

// Parses and frees text in each iteration; reported with the heap
// allocations of one parse and free.
void ParseAndFree(benchmark::State& state, const QString& text)
{
    auto parse = [&text] {
        XmlElement e(text);
        benchmark::DoNotOptimize(e.children.size());
    };
    const long long allocations = Allocations(parse);
    for (auto _ : state) parse();
    state.counters["allocations"] = double(allocations);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void BM_XmlParse_GridReply10k(benchmark::State& state) { ParseAndFree(state, GridReply10k()); }
BENCHMARK(BM_XmlParse_GridReply10k)->Unit(benchmark::kMillisecond);

// The same parse with the tree freed outside the timed part: shows how the
// time above splits between building the tree and freeing it.
void BM_XmlParse_GridReply10k_FreeUntimed(benchmark::State& state)
{
    const QString& text = GridReply10k();
    for (auto _ : state) {
        auto e = std::make_unique<XmlElement>(text);
        benchmark::DoNotOptimize(e->children.size());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_XmlParse_GridReply10k_FreeUntimed)->Unit(benchmark::kMillisecond);

void BM_Pugixml_Parse_GridReply10k(benchmark::State& state)
{
    const QByteArray bytes = GridReply10k().toUtf8();
    const long long allocations = Allocations([&] {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    });
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result ok = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        if (!ok) state.SkipWithError(ok.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.counters["allocations"] = double(allocations);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Pugixml_Parse_GridReply10k)->Unit(benchmark::kMillisecond);

// pugixml's parse with its document freed outside the timed part: the peer
// of BM_XmlParse_GridReply10k_FreeUntimed.
void BM_Pugixml_Parse_GridReply10k_FreeUntimed(benchmark::State& state)
{
    const QByteArray bytes = GridReply10k().toUtf8();
    for (auto _ : state) {
        auto doc = std::make_unique<pugi::xml_document>();
        pugi::xml_parse_result ok = doc->load_buffer(bytes.constData(), size_t(bytes.size()));
        if (!ok) state.SkipWithError(ok.description());
        benchmark::DoNotOptimize(doc->first_child());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Pugixml_Parse_GridReply10k_FreeUntimed)->Unit(benchmark::kMillisecond);

// A small reply, as most are: a status, a few fields and a three-row list;
// reported with its heap allocations (parse and free).
void BM_XmlParse_SmallReply(benchmark::State& state)
{
    const QString text = QStringLiteral(
        "<reply><status>0</status><message></message><id>4711</id><name>Quarterly report &amp; notes</name>"
        "<data><row id='1'><a>x</a><b>y</b></row><row id='2'><a>x</a><b>y</b></row><row id='3'><a>x</a>"
        "<b>y</b></row></data></reply>");
    ParseAndFree(state, text);
}
BENCHMARK(BM_XmlParse_SmallReply)->Unit(benchmark::kMicrosecond);

void BM_XmlToString_GridReply10k(benchmark::State& state)
{
    const XmlElement tree(GridReply10k());
    qsizetype size = 0;
    for (auto _ : state) {
        QString out = tree.ToString();
        size = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * size * 2);
}
BENCHMARK(BM_XmlToString_GridReply10k)->Unit(benchmark::kMillisecond);

// Peak resident growth of the process while fn runs, in bytes: the kernel's
// peak mark is reset first (Linux). -1 where it cannot be.
template <class Fn>
qint64 PeakGrowth(Fn fn)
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
