/*
 * Answers spelling questions from the user's own words first and the dictionaries after them.
 * StartLoading runs Load on a separate thread; Load builds everything in locals and publishes it
 * under m_lock. Knows, Suggest, Add and LoadedLanguages get at m_words and m_dictionaries through
 * Ready, which waits for that hand-over and returns the lock still held, so KnownPart must be
 * called with the lock taken.
 */
#include "Spellcheck/SpellChecker.h"
#include "bus/ThreadSignalStack.h"
#include "Spellcheck/SpellWords.h"
#include <QStandardPaths>

SpellSettings SpellSettings::FromEnvironment()
{
    SpellSettings s;
    s.dictionaryFolder = qEnvironmentVariable("QUOR_SPELLCHECK_DICTIONARIES");
    if (s.dictionaryFolder.isEmpty()) s.dictionaryFolder = QStringLiteral("/usr/share/hunspell");
    s.languages = {QStringLiteral("ru_RU"), QStringLiteral("en_US")};
    // The folder QSettings("QUOR Solutions", "QUOR") keeps the program's settings in.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) s.wordList = config + QStringLiteral("/QUOR Solutions/QUOR-words.txt");
    return s;
}

SpellChecker::SpellChecker(std::function<SpellSettings()> settings) : m_settings(std::move(settings)) {}

SpellChecker::~SpellChecker()
{
    // Not joinable when no load was started; a std::thread destroyed while joinable would end the
    // program.
    if (m_loader.joinable()) m_loader.join();
}

void SpellChecker::StartLoading()
{
    std::lock_guard lock(m_lock);
    if (m_started) return;
    m_started = true;
    m_loader = std::thread([this] {
        const ThreadSignalStack signalStack;
        Load();
    });
}

void SpellChecker::Load()
{
    const SpellSettings settings = m_settings();
    std::vector<std::unique_ptr<SpellDictionary>> dictionaries;
    for (const QString& language : settings.languages) {
        QString why;
        if (auto d = SpellDictionary::Open(settings.dictionaryFolder, language, &why))
            dictionaries.push_back(std::move(d));
        else
            qWarning("Spellcheck: no dictionary for %s (%s): its words are not checked", qUtf8Printable(language),
                     qUtf8Printable(why));
    }
    PersonalWords words(settings.wordList);
    words.Load();
    // The slow reading above ran without the lock, so a second StartLoading returns at once
    // meanwhile. m_loaded changes under the lock so that a waiter in Ready cannot miss the signal.
    std::lock_guard lock(m_lock);
    m_dictionaries = std::move(dictionaries);
    m_words = std::move(words);
    m_loaded = true;
    m_loadedSignal.notify_all();
}

std::unique_lock<std::mutex> SpellChecker::Ready()
{
    StartLoading();
    std::unique_lock lock(m_lock);
    // Waiting gives up the lock, which lets Load take it; the predicate handles a load already
    // finished and spurious wakes.
    m_loadedSignal.wait(lock, [this] { return m_loaded; });
    return lock;
}

bool SpellChecker::KnownPart(const QString& part)
{
    if (m_words.Knows(part)) return true;
    bool covered = false;
    for (const auto& d : m_dictionaries) {
        if (!d->Covers(part)) continue;
        covered = true;
        if (d->Knows(part)) return true;
    }
    // Unknown only if some dictionary covers the part and none that does knows it.
    return !covered;
}

bool SpellChecker::Knows(const QString& word)
{
    const auto [start, length] = SpellWords::Core(word);
    const QString core = word.mid(start, length);
    switch (SpellWords::Classify(core)) {
    case SpellWords::Kind::NoLetters:
    case SpellWords::Kind::Code: return true;
    case SpellWords::Kind::NotAWord: return false;
    case SpellWords::Kind::Word: break;
    }
    // The kinds settled above need no dictionary, so they never wait for the load.
    auto lock = Ready();
    if (KnownPart(core)) return true;
    // Each part of a hyphenated word by a dictionary of its own: "проверка-test".
    if (!core.contains(u'-')) return false;
    // "well--known" splits into "well", "" and "known", and the empty part makes the whole word
    // unknown.
    const QStringList parts = core.split(u'-');
    for (const QString& part : parts)
        if (part.isEmpty() || SpellWords::Classify(part) != SpellWords::Kind::Word || !KnownPart(part)) return false;
    return true;
}

QStringList SpellChecker::Suggest(const QString& word, int* start, int* length)
{
    const auto core = SpellWords::Core(word);
    *start = core.first;
    *length = core.second;
    QStringList out;
    const QString spelled = word.mid(core.first, core.second);
    if (SpellWords::Classify(spelled) != SpellWords::Kind::Word) return out;
    auto lock = Ready();
    for (const auto& d : m_dictionaries) {
        if (!d->Covers(spelled)) continue;
        for (const QString& s : d->Suggest(spelled))
            if (!out.contains(s) && s != spelled) out << s;
    }
    // Cut after merging, so when the list is too long the languages named first keep their places.
    if (out.size() > kMaxSuggestions) out.resize(kMaxSuggestions);
    return out;
}

bool SpellChecker::Add(const QString& word, QString* error)
{
    const auto [start, length] = SpellWords::Core(word);
    const QString core = word.mid(start, length);
    if (!SpellWords::IsKeepable(core)) {
        *error = QStringLiteral("\"%1\" is not a word that can be kept").arg(word.left(SpellWords::kMaxLength));
        return false;
    }
    // The trimmed core is what is kept: "'Word'" goes into the list as "Word".
    auto lock = Ready();
    return m_words.Add(core, error);
}

QStringList SpellChecker::LoadedLanguages()
{
    auto lock = Ready();
    QStringList out;
    for (const auto& d : m_dictionaries) out << d->Language();
    return out;
}
