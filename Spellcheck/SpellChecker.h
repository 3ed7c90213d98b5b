#pragma once
// The spelling rules over the dictionaries of the languages in use and the
// user's own words. The dictionaries take a few hundred milliseconds to
// load, so they load on a thread of their own, started as early as the
// module can; a question asked before they are there waits for them.
// Hunspell is not thread-safe: every call into a dictionary, and every use
// of the user's list, happens under one lock, so the bus may ask from any
// thread.
#include "Spellcheck/PersonalWords.h"
#include "Spellcheck/SpellDictionary.h"
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct SpellSettings {
    QString dictionaryFolder;  // where <language>.aff and .dic are looked for
    QStringList languages;     // Hunspell names: "ru_RU", "en_US"
    QString wordList;          // the user's own words

    // Russian and English from Debian's folder (/usr/share/hunspell, or the
    // folder QUOR_SPELLCHECK_DICTIONARIES names), the own words in the
    // user's configuration folder beside the program's settings.
    static SpellSettings FromEnvironment();
};

class SpellChecker {
public:
    // Suggestions offered for one word at most.
    static constexpr int kMaxSuggestions = 10;

    // settings is asked once, on the loading thread.
    explicit SpellChecker(std::function<SpellSettings()> settings = &SpellSettings::FromEnvironment);
    // Waits for a load under way: the module's code must outlive its thread.
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Begins loading in the background; later calls do nothing.
    void StartLoading();

    // Known: nothing in it to spell, a code or address, one of the user's
    // words, or a word that a dictionary of its letters knows (a hyphenated
    // word also when each part is known). A word whose letters no loaded
    // dictionary covers is not checked, so known.
    bool Knows(const QString& word);
    // Replacements for the spelled part of the word (*start, *length) from
    // the dictionaries that cover it, best first, each once.
    QStringList Suggest(const QString& word, int* start, int* length);
    // Keeps the spelled part of the word in the user's list; false with
    // *error when it is no word or cannot be written.
    bool Add(const QString& word, QString* error);

    // The languages whose dictionaries loaded (after waiting for the load).
    QStringList LoadedLanguages();

private:
    void Load();
    // Starts the load when nobody has, then waits for it; the lock is held.
    std::unique_lock<std::mutex> Ready();
    bool KnownPart(const QString& part);

    std::function<SpellSettings()> m_settings;
    std::mutex m_lock;
    std::condition_variable m_loadedSignal;
    bool m_started = false;
    bool m_loaded = false;
    std::thread m_loader;
    std::vector<std::unique_ptr<SpellDictionary>> m_dictionaries;
    PersonalWords m_words;
};
