// The built "Spellcheck" module asked over the bus, as an edit asks on the GUI
// thread: 10 000 distinct words, each once — half of them words of Debian's
// Russian and English dictionaries, half those words misspelled (a letter
// doubled) — with the per-word time, its median, 99th percentile and the
// slowest answer (SPELLCHECK_BENCH_SLOWEST set: the 20 slowest words on
// stderr). The dictionaries are loaded before timing starts.
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include <QFile>
#include <QStringDecoder>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <set>

namespace {
// Every step-th entry of a Debian dictionary, its affix flags cut off.
QStringList DictionaryWords(const QString& path, int count)
{
    QStringList words;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return words;
    const QString text = QStringDecoder(QStringDecoder::Utf8).decode(f.readAll());
    const QStringList lines = text.split(u'\n');
    const int step = std::max(1, int(lines.size()) / (count * 2));
    for (int i = 1; i < lines.size() && words.size() < count; i += step) {
        const QString word = lines[i].section(u'/', 0, 0).trimmed();
        if (word.size() >= 3 && !word.contains(u'.')) words << word;
    }
    return words;
}

BusHandle LoadModule()
{
    static void* lib = nullptr;
    if (!lib) {
        const QByteArray path = QByteArray(SPELLCHECK_BENCH_BIN_DIR) + "/DLL/Spellcheck.so";
        lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) return 0;
        HostBus::BusClearTables();
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        if (!setPointers) return 0;
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
    }
    return HostBus::BusFind(u"Spellcheck");
}

int Check(BusHandle module, const QString& word)
{
    DataStruct ask = MakeCommand(u"Check");
    QString asked = word;
    ask.payload = &asked;
    DataStruct answer = Bus::FreshReply();
    HostBus::BusSend(module, &ask, &answer);
    return answer.value;
}

void BM_SpellcheckCheck(benchmark::State& state)
{
    const BusHandle module = LoadModule();
    if (!module) {
        state.SkipWithError("bin/DLL/Spellcheck.so did not load");
        return;
    }
    QStringList words;
    const QStringList ru = DictionaryWords(QStringLiteral("/usr/share/hunspell/ru_RU.dic"), 2500);
    const QStringList en = DictionaryWords(QStringLiteral("/usr/share/hunspell/en_US.dic"), 2500);
    for (const QStringList* list : {&ru, &en})
        for (const QString& w : *list) {
            words << w;
            words << w.left(w.size() / 2) + w[w.size() / 2] + w.mid(w.size() / 2);  // misspelled
        }
    std::set<QString> distinct(words.begin(), words.end());
    words = QStringList(distinct.begin(), distinct.end());
    if (words.size() < 10000) {
        state.SkipWithError("the dictionaries gave fewer than 10 000 distinct words");
        return;
    }
    words.resize(10000);
    Check(module, QStringLiteral("warm"));  // waits for the dictionaries
    qsizetype next = 0;
    long known = 0;
    std::vector<std::pair<double, QString>> times;  // microseconds, word
    times.reserve(size_t(words.size()));
    for (auto _ : state) {
        const QString& word = words[next++ % words.size()];
        const auto start = std::chrono::steady_clock::now();
        known += Check(module, word);
        times.emplace_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count(),
                           word);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1, size_t(share * double(times.size())))];
    };
    state.counters["known_share"] = double(known) / double(std::max<qsizetype>(1, next));
    state.counters["median_us"] = at(0.5).first;
    state.counters["p99_us"] = at(0.99).first;
    state.counters["slowest_us"] = times.back().first;
    if (qEnvironmentVariableIsSet("SPELLCHECK_BENCH_SLOWEST"))
        for (size_t i = times.size(); i-- > times.size() - std::min<size_t>(times.size(), 20);)
            std::fprintf(stderr, "%9.1f us  %s\n", times[i].first, qUtf8Printable(times[i].second));
}
BENCHMARK(BM_SpellcheckCheck)->Iterations(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
