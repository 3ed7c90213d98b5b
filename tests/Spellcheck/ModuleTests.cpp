// The built module (bin/DLL/Spellcheck.so) loaded the way the host loads it
// and asked over the bus the way the editor's edits ask: "Check" in both
// languages, letter case, digits and hyphens, empty and very long words,
// suggestions, words the user adds (kept across a restart of the module),
// no dictionary at all, a dictionary in an 8-bit encoding, and a damaged
// list of the user's words.
#include "QUOR/HostBus.h"
#include "bus/BusApi.h"
#include "bus/BusReply.h"
#include "bus/SpellRecords.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kDebianFolder = QStringLiteral("/usr/share/hunspell");

bool DebianDictionariesInstalled()
{
    for (const char* f : {"ru_RU.aff", "ru_RU.dic", "en_US.aff", "en_US.dic"})
        if (!QFileInfo(kDebianFolder + u'/' + QLatin1String(f)).isFile()) return false;
    return true;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The built module under the host's bus tables, with the dictionary folder
// and the configuration folder a test gives it. Unloading really unloads it,
// so loading again is the module's restart.
class SpellcheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configHome = TestSupport::ScratchDir();
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        wordList = configHome + QStringLiteral("/QUOR Solutions/QUOR-words.txt");
    }
    void TearDown() override
    {
        Unload();
        qunsetenv("QUOR_SPELLCHECK_DICTIONARIES");
    }

    // Loads the module with its dictionaries from folder.
    void Load(const QString& folder)
    {
        qputenv("QUOR_SPELLCHECK_DICTIONARIES", folder.toUtf8());
        const QByteArray path = QByteArray(SPELLCHECK_TEST_BIN_DIR) + "/DLL/Spellcheck.so";
        lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        HostBus::BusClearTables();
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        ASSERT_NE(setPointers, nullptr);
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        module = HostBus::BusFind(u"Spellcheck");
        ASSERT_NE(module, 0u);
    }
    void Unload()
    {
        HostBus::BusClearTables();
        module = 0;
        if (!lib) return;
        dlclose(lib);
        lib = nullptr;
        const QByteArray path = QByteArray(SPELLCHECK_TEST_BIN_DIR) + "/DLL/Spellcheck.so";
        void* still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module stayed loaded after dlclose";
        if (still) dlclose(still);
    }

    // "Check" as the edit sends it; the answer's value (-1 when unanswered).
    int Check(const QString& word)
    {
        DataStruct ask = MakeCommand(u"Check");
        QString asked = word;
        ask.payload = &asked;
        DataStruct answer = Bus::FreshReply();
        answer.value = -1;
        if (HostBus::BusSend(module, &ask, &answer) != 1) return -1;
        return answer.value;
    }
    SpellSuggestions Suggest(const QString& word, int* value = nullptr)
    {
        SpellSuggestions s;
        s.word = word;
        DataStruct ask = MakeCommand(u"Suggest");
        ask.payload = &s;
        DataStruct answer = Bus::FreshReply();
        EXPECT_EQ(HostBus::BusSend(module, &ask, &answer), 1);
        if (value) *value = answer.value;
        return s;
    }
    // "AddWord": its value; *error the module's reason for a refusal.
    int Add(const QString& word, QString* error = nullptr)
    {
        SpellAddition a;
        a.word = word;
        DataStruct ask = MakeCommand(u"AddWord");
        ask.payload = &a;
        DataStruct answer = Bus::FreshReply();
        EXPECT_EQ(HostBus::BusSend(module, &ask, &answer), 1);
        if (error) *error = a.error;
        return answer.value;
    }

    struct Row {
        const char* name;
        QString word;
        int known;
    };
    void ExpectChecks(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(Check(row.word), row.known) << row.word.left(40).toStdString();
        }
    }

    void* lib = nullptr;
    BusHandle module = 0;
    QString configHome;
    QString wordList;
};

class DebianDictionaries : public SpellcheckTest {
protected:
    void SetUp() override
    {
        if (!DebianDictionariesInstalled()) GTEST_SKIP() << "hunspell-ru and hunspell-en-us are not installed";
        SpellcheckTest::SetUp();
        Load(kDebianFolder);
    }
};

TEST_F(DebianDictionaries, KnowsWordsOfBothLanguages)
{
    // clang-format off
    ExpectChecks({
        {"English", u"This"_qs, 1},
        {"English, misspelled", u"Thiss"_qs, 0},
        {"English, misspelled too", u"tesst"_qs, 0},
        {"Russian", u"проверка"_qs, 1},
        {"Russian, misspelled", u"оршибки"_qs, 0},
        {"a contraction", u"don't"_qs, 1},
        {"the two scripts in one word", u"Thisпроверка"_qs, 0},
        {"letters of no language in use: not checked", u"ўўў"_qs, 1},
        {"one letter of no language in a Russian word", u"праверкаў"_qs, 0},
    });
    // clang-format on
}

TEST_F(DebianDictionaries, LetterCaseFollowsTheDictionaries)
{
    // clang-format off
    ExpectChecks({
        {"capitalised common word", u"Проверка"_qs, 1},
        {"common word in capitals", u"ПРОВЕРКА"_qs, 1},
        {"common word in mixed case", u"пРоВеРкА"_qs, 0},
        {"a name", u"Москва"_qs, 1},
        {"a name in capitals", u"МОСКВА"_qs, 1},
        {"a name in lower case", u"москва"_qs, 0},
        {"English name", u"Paris"_qs, 1},
        {"English name in lower case", u"paris"_qs, 0},
        {"English word in capitals", u"THIS"_qs, 1},
    });
    // clang-format on
}

TEST_F(DebianDictionaries, DigitsHyphensAndPunctuation)
{
    // clang-format off
    ExpectChecks({
        {"a number", u"2024"_qs, 1},
        {"letters and digits", u"x86"_qs, 1},
        {"digits inside a misspelling", u"Thiss2"_qs, 1},
        {"a name with underscores", u"spell_check"_qs, 1},
        {"an address", u"user@example"_qs, 1},
        {"a path", u"C:\\Thiss"_qs, 1},
        {"a time", u"10:30"_qs, 1},
        {"hyphenated English", u"well-known"_qs, 1},
        {"hyphenated Russian", u"кто-нибудь"_qs, 1},
        {"hyphenated, one part per language", u"проверка-test"_qs, 1},
        {"hyphenated, one part misspelled", u"well-knwn"_qs, 0},
        {"a hyphen alone", u"-"_qs, 1},
        {"a word and a colon", u"Note:"_qs, 1},
        {"a misspelling and a colon", u"Thiss:"_qs, 0},
        {"quoted", u"'quoted'"_qs, 1},
    });
    // clang-format on
}

TEST_F(DebianDictionaries, EmptyLongAndBrokenWords)
{
    // clang-format off
    ExpectChecks({
        {"empty: nothing to spell", QString(), 1},
        {"punctuation only", u"':"_qs, 1},
        {"100 letters", QString(100, u'a'), 0},
        {"100 000 letters", QString(100000, u'я'), 0},
        {"100 000 letters and a digit: a code", QString(100000, u'a') + u'1', 1},
        {"two words", u"two words"_qs, 0},
        {"a control character inside", u"te\u0001st"_qs, 0},
    });
    // clang-format on
    // No word at all: not known, and still answered.
    DataStruct ask = MakeCommand(u"Check");
    DataStruct answer = Bus::FreshReply();
    answer.value = -1;
    EXPECT_EQ(HostBus::BusSend(module, &ask, &answer), 1);
    EXPECT_EQ(answer.value, 0);
    // A command the module does not know is not answered.
    DataStruct other = MakeCommand(u"Spell");
    EXPECT_EQ(HostBus::BusSend(module, &other, &answer), 0);
}

TEST_F(DebianDictionaries, SuggestsReplacementsForTheSpelledPart)
{
    struct SuggestRow {
        const char* name;
        QString word;
        QString expected;  // among the suggestions
        int start, length;
    };
    // clang-format off
    const SuggestRow rows[] = {
        {"Russian", u"оршибки"_qs, u"ошибки"_qs, 0, 7},
        {"English", u"tesst"_qs, u"test"_qs, 0, 5},
        {"capitalised", u"Thiss"_qs, u"This"_qs, 0, 5},
        {"with a colon", u"Thiss:"_qs, u"This"_qs, 0, 5},
        {"quoted", u"'tesst'"_qs, u"test"_qs, 1, 5},
    };
    // clang-format on
    for (const SuggestRow& row : rows) {
        SCOPED_TRACE(row.name);
        int value = -1;
        const SpellSuggestions s = Suggest(row.word, &value);
        EXPECT_TRUE(s.suggestions.contains(row.expected)) << s.suggestions.join(u", ").toStdString();
        EXPECT_EQ(value, s.suggestions.size());
        EXPECT_LE(s.suggestions.size(), 10);
        EXPECT_EQ(s.start, row.start);
        EXPECT_EQ(s.length, row.length);
        // Only words of the word's own language.
        for (const QString& w : s.suggestions)
            EXPECT_EQ(w.contains(QRegularExpression(u"[а-яА-Я]"_qs)),
                      row.word.contains(QRegularExpression(u"[а-я]"_qs)))
                << w.toStdString();
    }
    for (const QString& nothing : {u"x86"_qs, QString(), QString(5000, u'a')}) {
        int value = -1;
        EXPECT_TRUE(Suggest(nothing, &value).suggestions.isEmpty());
        EXPECT_EQ(value, 0);
    }
}

TEST_F(DebianDictionaries, AddedWordsAreKnownAndSurviveARestart)
{
    ASSERT_EQ(Check(u"Thiss"_qs), 0);
    ASSERT_EQ(Check(u"оршибки"_qs), 0);
    QString error;
    EXPECT_EQ(Add(u"Thiss"_qs, &error), 1) << error.toStdString();
    // The spelled part of what the edit hands over.
    EXPECT_EQ(Add(u"'оршибки:"_qs, &error), 1) << error.toStdString();
    // A word the dictionaries know already is not written again.
    EXPECT_EQ(Add(u"Thiss"_qs), 1);
    EXPECT_EQ(ReadFile(wordList), "Thiss\nоршибки\n");

    const auto expectAdded = [this] {
        // clang-format off
        ExpectChecks({
            {"as added", u"Thiss"_qs, 1},
            {"capitalised word in capitals", u"THISS"_qs, 1},
            {"capitalised word in lower case", u"thiss"_qs, 0},
            {"lower-case word", u"оршибки"_qs, 1},
            {"lower-case word capitalised", u"Оршибки"_qs, 1},
            {"lower-case word in capitals", u"ОРШИБКИ"_qs, 1},
            {"with punctuation", u"Thiss:"_qs, 1},
            {"still unknown", u"tesst"_qs, 0},
        });
        // clang-format on
    };
    expectAdded();
    Unload();
    Load(kDebianFolder);
    expectAdded();
}

TEST_F(DebianDictionaries, RefusesToKeepWhatIsNoWord)
{
    // clang-format off
    const QString refused[] = {
        QString(), u"123"_qs, u"x86"_qs, u"two words"_qs, u"':"_qs, QString(101, u'a'), u"te\nst"_qs,
    };
    // clang-format on
    for (const QString& word : refused) {
        SCOPED_TRACE(word.left(20).toStdString());
        QString error;
        EXPECT_EQ(Add(word, &error), 0);
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(wordList));
}

TEST_F(DebianDictionaries, AnswersTheSameFromManyThreads)
{
    // Hunspell keeps state between calls: questions from several threads at
    // once, while a word is added, get the answers one thread gets alone.
    QStringList words;
    for (const char* w : {"This", "Thiss", "проверка", "оршибки", "well-known", "tesst", "Москва", "москва"})
        words << QString::fromUtf8(w);
    std::vector<int> alone;
    for (const QString& w : words) alone.push_back(Check(w));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int k = (i + t) % int(words.size());
                if (Check(words[k]) != alone[size_t(k)]) ++wrong;
                if (i % 50 == 0) Suggest(words[k]);
            }
        });
    EXPECT_EQ(Add(u"Quorish"_qs), 1);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Check(u"Quorish"_qs), 1);
}

// No dictionary installed: nothing is checked, which is said once per
// language on stderr; the user's own words are still kept.
TEST_F(SpellcheckTest, WithoutDictionariesNothingIsUnderlined)
{
    const QString empty = TestSupport::ScratchDir();
    testing::internal::CaptureStderr();
    Load(empty);
    // clang-format off
    ExpectChecks({
        {"English, misspelled", u"Thiss"_qs, 1},
        {"Russian, misspelled", u"оршибки"_qs, 1},
        {"English", u"This"_qs, 1},
        {"still no word", u"two words"_qs, 0},
    });
    // clang-format on
    Check(u"tesst"_qs);
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(said.count(u"no dictionary for ru_RU"_qs), 1) << said.toStdString();
    EXPECT_EQ(said.count(u"no dictionary for en_US"_qs), 1) << said.toStdString();
    int value = -1;
    EXPECT_TRUE(Suggest(u"Thiss"_qs, &value).suggestions.isEmpty());
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Add(u"Quorish"_qs), 1);
    EXPECT_EQ(ReadFile(wordList), "Quorish\n");
}

// A dictionary whose affix file names an 8-bit encoding: words go in and
// suggestions come back converted. Only Russian is there, so English words
// are not checked.
TEST_F(SpellcheckTest, DictionaryInItsOwnEncoding)
{
    const QString folder = TestSupport::ScratchDir();
    QStringEncoder koi8("KOI8-R");
    ASSERT_TRUE(koi8.isValid()) << "no KOI8-R converter";
    const QByteArray aff = koi8.encode(u"SET KOI8-R\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\n"_qs);
    const QByteArray dic = koi8.encode(u"4\nмолоко\nхлеб\nёж\nМосква\n"_qs);
    ASSERT_TRUE(WriteFile(folder + u"/ru_RU.aff"_qs, aff));
    ASSERT_TRUE(WriteFile(folder + u"/ru_RU.dic"_qs, dic));
    testing::internal::CaptureStderr();
    Load(folder);
    // clang-format off
    ExpectChecks({
        {"a word of it", u"молоко"_qs, 1},
        {"capitalised", u"Молоко"_qs, 1},
        {"with ё", u"ёж"_qs, 1},
        {"a name", u"Москва"_qs, 1},
        {"misspelled", u"малоко"_qs, 0},
        {"a letter the encoding lacks", u"молокоў"_qs, 0},
        {"English, not checked", u"Thiss"_qs, 1},
    });
    // clang-format on
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(said.count(u"no dictionary for en_US"_qs), 1) << said.toStdString();
    EXPECT_EQ(said.count(u"no dictionary for ru_RU"_qs), 0) << said.toStdString();
    EXPECT_TRUE(Suggest(u"малоко"_qs).suggestions.contains(u"молоко"_qs));
}

// A folder with a small English dictionary of its own (no Russian one).
QString SmallEnglishFolder()
{
    const QString folder = TestSupport::ScratchDir();
    WriteFile(folder + u"/en_US.aff"_qs, "SET UTF-8\nTRY esianrtolcdugmfphbyvkwzqjx\n");
    WriteFile(folder + u"/en_US.dic"_qs, "2\nhello\nworld\n");
    return folder;
}

TEST_F(SpellcheckTest, UserWordsReadFromTheList)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(wordList).absolutePath()));
    ASSERT_TRUE(WriteFile(wordList, "Quorish\r\n\r\nfoobar\n"));
    testing::internal::CaptureStderr();
    Load(SmallEnglishFolder());
    // clang-format off
    ExpectChecks({
        {"in the dictionary", u"hello"_qs, 1},
        {"a line of the list", u"Quorish"_qs, 1},
        {"the line after an empty one", u"foobar"_qs, 1},
        {"in neither", u"Thiss"_qs, 0},
    });
    // clang-format on
    EXPECT_EQ(Add(u"Thiss"_qs), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(wordList), "Quorish\nfoobar\nThiss\n");
    EXPECT_EQ(QDir(QFileInfo(wordList).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"QUOR-words.txt"_qs})
        << "no file of the writing stays behind";
}

// The list is read and written only as a regular file of the user: a link
// (there when the module loads, or put there afterwards), a FIFO or another
// user's file is left as it is and the word is refused with the reason.
TEST_F(SpellcheckTest, ListThatIsNotTheUsersOwnFileIsRefused)
{
    struct ListRow {
        const char* name;
        // Puts something where the list belongs; outside is a file elsewhere
        // holding "Quorish".
        std::function<bool(const QString& list, const QString& outside)> make;
        bool afterLoad;  // made after the module read the list
        bool asRoot;     // only a root test can give a file to another user
        QString reason;
    };
    const auto link = [](const QString& list, const QString& outside) { return QFile::link(outside, list); };
    // clang-format off
    const ListRow rows[] = {
        {"a symbolic link", link, false, false, u"symbolic link"_qs},
        {"a symbolic link put there after loading", link, true, false, u"symbolic link"_qs},
        {"a link to nothing", [](const QString& list, const QString& outside) {
             return QFile::link(outside + u".absent"_qs, list); }, false, false, u"symbolic link"_qs},
        {"a FIFO", [](const QString& list, const QString&) {
             return ::mkfifo(QFile::encodeName(list).constData(), 0600) == 0; }, false, false,
         u"not a regular file"_qs},
        {"a FIFO put there after loading", [](const QString& list, const QString&) {
             return ::mkfifo(QFile::encodeName(list).constData(), 0600) == 0; }, true, false,
         u"not a regular file"_qs},
        {"another user's file", [](const QString& list, const QString&) {
             return WriteFile(list, "Quorish\n") && ::chown(QFile::encodeName(list).constData(), 65534, 65534) == 0; },
         false, true, u"belongs to another user"_qs},
    };
    // clang-format on
    const QString dictionaries = SmallEnglishFolder();
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.asRoot && ::geteuid() != 0) {
            std::printf("skipped \"%s\": not run as root\n", row.name);
            continue;
        }
        SetUp();  // a fresh configuration folder
        ASSERT_TRUE(QDir().mkpath(QFileInfo(wordList).absolutePath()));
        const QString outside = TestSupport::ScratchDir() + u"/words.txt"_qs;
        ASSERT_TRUE(WriteFile(outside, "Quorish\n"));
        if (!row.afterLoad) {
            ASSERT_TRUE(row.make(wordList, outside));
        }
        testing::internal::CaptureStderr();
        Load(dictionaries);
        EXPECT_EQ(Check(u"Quorish"_qs), 0) << "words are not read from it";
        if (row.afterLoad) {
            ASSERT_TRUE(row.make(wordList, outside));
        }
        QString error;
        EXPECT_EQ(Add(u"Thiss"_qs, &error), 0);
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(error.contains(row.reason)) << error.toStdString();
        if (!row.afterLoad) {
            EXPECT_TRUE(said.contains(row.reason)) << said.toStdString();
        }
        EXPECT_EQ(Check(u"Thiss"_qs), 0);
        EXPECT_EQ(ReadFile(outside), "Quorish\n") << "nothing written through a link";
        EXPECT_FALSE(QFileInfo::exists(outside + u".absent"_qs)) << "no file made where a link points";
        const QFileInfo list(wordList);
        EXPECT_TRUE(list.isSymLink() || !list.isFile() || list.ownerId() == 65534) << "the list is left as it was";
        if (row.asRoot) {
            EXPECT_EQ(ReadFile(wordList), "Quorish\n");
        }
        Unload();
    }
}

// A list that is no word list is put aside untouched and a new one begins;
// one that cannot be read or put aside is left alone and nothing is added.
TEST_F(SpellcheckTest, DamagedListIsPutAside)
{
    struct ListRow {
        const char* name;
        QByteArray content;
    };
    // clang-format off
    const ListRow rows[] = {
        {"not UTF-8", QByteArray("Quorish\n\xFF\xFE\n")},
        {"a line of two words", QByteArray("Quorish\ntwo words\n")},
        {"too large", QByteArray("Quorish\n") + QByteArray(2 * 1024 * 1024, 'a')},
    };
    // clang-format on
    const QString dictionaries = SmallEnglishFolder();
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();  // a fresh configuration folder
        ASSERT_TRUE(QDir().mkpath(QFileInfo(wordList).absolutePath()));
        ASSERT_TRUE(WriteFile(wordList, row.content));
        testing::internal::CaptureStderr();
        Load(dictionaries);
        EXPECT_EQ(Check(u"Quorish"_qs), 0);
        EXPECT_EQ(Add(u"Thiss"_qs), 1);
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(said.contains(u"damaged"_qs)) << said.toStdString();
        EXPECT_EQ(ReadFile(wordList + u".damaged"_qs), row.content);
        EXPECT_EQ(ReadFile(wordList), "Thiss\n");
        Unload();
    }

    SetUp();
    ASSERT_TRUE(QDir().mkpath(wordList));  // a folder where the list belongs
    testing::internal::CaptureStderr();
    Load(dictionaries);
    QString error;
    EXPECT_EQ(Add(u"Thiss"_qs, &error), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error.contains(u"not a regular file"_qs)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(wordList).isDir());
    EXPECT_EQ(Check(u"Thiss"_qs), 0);
}

}  // namespace
