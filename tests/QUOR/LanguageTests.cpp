// Language files, the translation rule, the language switch, and translation
// from worker threads while files are merged.
#include "QUOR/HostBus.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/QUORApp.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const QString kMain = QStringLiteral("Main");
const QString kSystem = QStringLiteral("System");

class LanguageTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        dir = HostTest::PrivateDir();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(dir);
        ClearProfile();
    }
    void TearDown() override
    {
        app.reset();
        HostTestBase::TearDown();
    }
    static void ClearProfile()
    {
        std::unique_ptr<QSettings> p(CQUORApp::NewProfile());
        p->clear();
    }
    static QString ProfileLanguage()
    {
        std::unique_ptr<QSettings> p(CQUORApp::NewProfile());
        return p->value(QStringLiteral("locale/language")).toString();
    }
    QString Write(const QString& name, const QString& xml)
    {
        const QString path = dir + u'/' + name;
        HostTest::WriteUtf16(path, xml);
        return path;
    }
    // A "Translate" request as a module sends it.
    QString Translate(const QString& context, const QString& key)
    {
        QString text = key;
        DataStruct d = MakeCommand(u"Translate");
        d.payload = &text;
        d.context = reinterpret_cast<std::intptr_t>(&context);
        EXPECT_EQ(app->OnBusCommand(0, &d, nullptr), 1);
        return text;
    }
    int Send(const char16_t* command, void* payload)
    {
        DataStruct d = MakeCommand(QStringView(command));
        d.payload = payload;
        return app->OnBusCommand(0, &d, nullptr);
    }

    QString dir;
    std::unique_ptr<CQUORApp> app;
};

const char* const kFirst =
    "<lang><en><Main><ok>OK</ok><cancel>Cancel</cancel><blank></blank><n12.5>x</n12.5></Main>"
    "<System><only_system>System text</only_system></System></en>"
    "<ru><Main><ok>Ладно</ok></Main></ru></lang>";
const char* const kSecond = "<x><en><Main><ok>Fine</ok></Main></en></x>";

struct TranslateCase {
    const char* name;
    const char* context;
    const char* key;
    const char* expected;
};
void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }

class TranslateTable : public LanguageTest, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(TranslateTable, AnswersAsTheRuleSays)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->LoadLanguageFile(Write("b.lang", QString::fromUtf8(kSecond)));
    app->SetActiveLanguage(QStringLiteral("en"));
    const TranslateCase& c = GetParam();
    EXPECT_EQ(Translate(QString::fromUtf8(c.context), QString::fromUtf8(c.key)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TranslateTable,
                         ::testing::Values(TranslateCase{"KnownKey", "Main", "cancel", "Cancel"},
                                           TranslateCase{"LaterFileWins", "Main", "ok", "Fine"},
                                           TranslateCase{"Decimal", "Main", "12.5", "12.5"},
                                           TranslateCase{"Negative", "Main", "-3", "-3"},
                                           TranslateCase{"DigitsAndCommas", "Main", "1,000", "1,000"},
                                           TranslateCase{"KeyOfAnotherContext", "Main", "only_system", "only_system"},
                                           TranslateCase{"EmptyTranslation", "Main", "blank", "blank"},
                                           TranslateCase{"MissingKey", "Main", "nothing_here", "nothing_here"},
                                           TranslateCase{"UnknownContext", "Grid", "ok", "ok"},
                                           TranslateCase{"CaseSensitive", "Main", "OK", "OK"},
                                           TranslateCase{"Empty", "Main", "", ""}),
                         [](const ::testing::TestParamInfo<TranslateCase>& i) { return std::string(i.param.name); });

TEST_F(LanguageTest, ANumberIsNeverLookedUpEvenWhenAnEntryHasItsName)
{
    // "12.5" cannot be an element name, but "12" can.
    app->LoadLanguageFile(Write("n.lang", QStringLiteral("<l><en><Main><12>twelve</12></Main></en></l>")));
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(Translate(kMain, QStringLiteral("12")), QStringLiteral("12"));
}

TEST_F(LanguageTest, LookupsAddNothingToTheTree)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->SetActiveLanguage(QStringLiteral("en"));
    const QString before = app->Languages().Snapshot().ToString();
    Translate(QStringLiteral("Nobody"), QStringLiteral("missing"));
    Translate(kMain, QStringLiteral("missing"));
    EXPECT_EQ(app->Languages().Snapshot().ToString(), before);
}

TEST_F(LanguageTest, MissingFileIsSkippedSilentlyAndNothingIsLoaded)
{
    app->LoadLanguageFile(dir + QStringLiteral("/absent.lang"));
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
    EXPECT_TRUE(app->Languages().Languages().isEmpty());
    // With no language at all every text is itself.
    app->SetActiveLanguage(QString());
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("ok"));
}

TEST_F(LanguageTest, TextStopsAtAZeroUnitAndAnOddByteIsIgnored)
{
    QByteArray bytes;
    for (QChar c : QStringLiteral("<l><en><Main><ok>A</ok></Main></en></l>")) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append("\0\0<\0z\0", 6);  // after a zero unit: ignored
    bytes.append('\x01');           // half a unit
    QFile f(dir + QStringLiteral("/z.lang"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    app->LoadLanguageFile(f.fileName());
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("A"));
    EXPECT_EQ(app->Languages().Languages(), QStringList{QStringLiteral("en")});
}

// What a language file name may reach besides a file: each is refused before
// anything is read into memory (a FIFO would hold the start, /dev/zero never
// ends), reported in one box, and the tree stays as it was.
struct ForeignFileCase {
    const char* name;
    const char* reason;  // part of the box text; empty: read normally
    QString (*make)(const QString& dir);
};
void PrintTo(const ForeignFileCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileKinds : public LanguageTest, public ::testing::WithParamInterface<ForeignFileCase> {};

TEST_P(LanguageFileKinds, OnlyARegularFileWithinTheCapIsRead)
{
    const ForeignFileCase& c = GetParam();
    app->LoadLanguageFile(Write("base.lang", QStringLiteral("<l><en><Main><ok>base</ok></Main></en></l>")));
    app->SetActiveLanguage(QStringLiteral("en"));
    const QString path = c.make(dir);
    ASSERT_FALSE(path.isEmpty());

    app->LoadLanguageFile(path);
    const QStringList boxes = HostTest::Boxes();
    if (*c.reason == 0) {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("new"));
        return;
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0],
              QStringLiteral("QUOR|Error processing ") + path + QStringLiteral(": ") + QString::fromLatin1(c.reason));
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("base"));
    EXPECT_EQ(app->Languages().Languages(), QStringList{QStringLiteral("en")});
}

const QString kNewText = QStringLiteral("<l><en><Main><ok>new</ok></Main></en></l>");

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageFileKinds,
    ::testing::Values(ForeignFileCase{"RegularFile", "",
                                      [](const QString& dir) {
                                          const QString p = dir + QStringLiteral("/plain.lang");
                                          HostTest::WriteUtf16(p, kNewText);
                                          return p;
                                      }},
                      ForeignFileCase{"LinkToARegularFile", "",
                                      [](const QString& dir) {
                                          HostTest::WriteUtf16(dir + QStringLiteral("/target.xml"), kNewText);
                                          const QString p = dir + QStringLiteral("/linked.lang");
                                          return QFile::link(dir + QStringLiteral("/target.xml"), p) ? p : QString();
                                      }},
                      ForeignFileCase{"LinkToDevZero", "not a regular file",
                                      [](const QString& dir) {
                                          const QString p = dir + QStringLiteral("/zero.lang");
                                          return QFile::link(QStringLiteral("/dev/zero"), p) ? p : QString();
                                      }},
                      ForeignFileCase{"Fifo", "not a regular file",
                                      [](const QString& dir) {
                                          const QString p = dir + QStringLiteral("/fifo.lang");
                                          return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0 ? p : QString();
                                      }},
                      ForeignFileCase{"LinkToAFifo", "not a regular file",
                                      [](const QString& dir) {
                                          const QString fifo = dir + QStringLiteral("/pipe");
                                          const QString p = dir + QStringLiteral("/pipe.lang");
                                          if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
                                              return QString();
                                          return QFile::link(fifo, p) ? p : QString();
                                      }},
                      ForeignFileCase{"Folder", "not a regular file",
                                      [](const QString& dir) {
                                          const QString p = dir + QStringLiteral("/folder.lang");
                                          return QDir().mkpath(p) ? p : QString();
                                      }},
                      ForeignFileCase{"OverTheCap", "larger than 8388608 bytes",
                                      [](const QString& dir) {
                                          // A valid file, padded with spaces past the cap (sparse: no disk needed).
                                          const QString p = dir + QStringLiteral("/big.lang");
                                          HostTest::WriteUtf16(p, kNewText);
                                          return ::truncate(QFile::encodeName(p).constData(),
                                                            CLanguageTree::MaxFileBytes + 1) == 0
                                                     ? p
                                                     : QString();
                                      }},
                      ForeignFileCase{"AtTheCap", "",
                                      [](const QString& dir) {
                                          const QString p = dir + QStringLiteral("/full.lang");
                                          HostTest::WriteUtf16(p, kNewText);
                                          return ::truncate(QFile::encodeName(p).constData(),
                                                            CLanguageTree::MaxFileBytes) == 0
                                                     ? p
                                                     : QString();
                                      }}),
    [](const ::testing::TestParamInfo<ForeignFileCase>& i) { return std::string(i.param.name); });

TEST_F(LanguageTest, LoadLanguagesCommandMergesAFile)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->SetActiveLanguage(QStringLiteral("en"));
    QString path = Write("plugin.lang", QStringLiteral("<p><en><Mirevo><title>Panel</title></Mirevo></en></p>"));
    EXPECT_EQ(Send(u"LoadLanguages", &path), 1);
    EXPECT_EQ(Translate(QStringLiteral("Mirevo"), QStringLiteral("title")), QStringLiteral("Panel"));
}

TEST_F(LanguageTest, GetLanguagesAppendsInFirstIntroducedOrder)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));  // en, ru
    app->LoadLanguageFile(Write("b.lang", QStringLiteral("<x><ru><Main><a>b</a></Main></ru><en/></x>")));
    QStringList list{QStringLiteral("kept")};
    EXPECT_EQ(Send(u"GetLanguages", &list), 1);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("en"), QStringLiteral("ru")}));
}

TEST_F(LanguageTest, StartUpLanguageAppliesAtOnceWithoutMessage)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    QString code = QStringLiteral("ru");
    EXPECT_EQ(Send(u"SetLanguage", &code), 1);
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
    QString active;
    Send(u"GetActiveLanguage", &active);
    EXPECT_EQ(active, QStringLiteral("ru"));
    EXPECT_EQ(ProfileLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("Ладно"));
}

TEST_F(LanguageTest, UnknownOrEmptyCodeFallsBackToTheFirstLanguageAndIsSaved)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    // "de" is absent; "xx" exists but has no context.
    app->LoadLanguageFile(Write("b.lang", QStringLiteral("<x><xx></xx></x>")));
    app->SetActiveLanguage(QStringLiteral("xx"));
    EXPECT_EQ(app->ActiveLanguage(), QStringLiteral("en"));
    EXPECT_EQ(ProfileLanguage(), QStringLiteral("en"));
}

// A new user on an English desktop starts in English: the first start takes
// the desktop's language when the files offer it, else the files' first;
// from then on the saved choice holds, whatever the desktop says.
TEST_F(LanguageTest, TheFirstStartTakesTheDesktopsLanguageWhenOffered)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));  // en, then ru
    app->LoadLanguageFile(Write("b.lang", QStringLiteral("<x><xx></xx></x>")));
    struct Case {
        const char* desktop;
        const char* start;  // as the program resolves it
    };
    // clang-format off
    const Case cases[] = {
        {"ru_RU", "ru"},
        {"en_GB", "en"},
        {"de_DE", "en"},   // not offered: the files' first
        {"C",     "en"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->remove(QStringLiteral("locale/language"));
        const QString start = app->StartLanguage(QLocale(QString::fromLatin1(c.desktop)));
        EXPECT_EQ(app->Languages().Resolve(start), QString::fromLatin1(c.start));
    }
    EXPECT_EQ(app->StartLanguage(QLocale(QLocale::German, QLocale::Germany)), QString());
    app->SetActiveLanguage(app->StartLanguage(QLocale(QLocale::Russian, QLocale::Russia)));
    EXPECT_EQ(app->ActiveLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(ProfileLanguage(), QStringLiteral("ru"));
    // Saved once, the choice stands on any desktop.
    EXPECT_EQ(app->StartLanguage(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("ru"));
}

TEST_F(LanguageTest, SwitchWhileRunningTakesEffectAtTheNextStart)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->LoadLanguageFile(
        Write("c.lang", QStringLiteral("<x><ru><System><language_changed>Язык изменится</language_changed>"
                                       "</System></ru><en><System><language_changed>Changes at next "
                                       "start</language_changed></System></en></x>")));
    app->SetActiveLanguage(QStringLiteral("ru"));
    ModalSeam::ClearShown();

    QString code = QStringLiteral("en");
    EXPECT_EQ(Send(u"SetLanguage", &code), 1);
    EXPECT_EQ(ProfileLanguage(), QStringLiteral("en"));
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    const ModalRequest box = ModalSeam::Shown().first();
    EXPECT_EQ(box.text, QStringLiteral("Changes at next start"));
    EXPECT_EQ(box.style, unsigned(MB_OK));  // no icon
    EXPECT_EQ(app->ActiveLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("Ладно"));

    // The next start reads the saved choice.
    app.reset();
    app = std::make_unique<CQUORApp>();
    app->LoadLanguageFile(dir + QStringLiteral("/a.lang"));
    app->SetActiveLanguage(ProfileLanguage());
    EXPECT_EQ(Translate(kMain, QStringLiteral("ok")), QStringLiteral("OK"));
}

TEST_F(LanguageTest, ShippedHostFileHasEveryHostKeyInBothLanguages)
{
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
    EXPECT_EQ(app->Languages().Languages(), (QStringList{QStringLiteral("ru"), QStringLiteral("en")}));
    const XmlElement tree = app->Languages().Snapshot();
    const XmlElement* ru = tree.Find(QStringLiteral("ru"))->Find(kSystem);
    const XmlElement* en = tree.Find(QStringLiteral("en"))->Find(kSystem);
    ASSERT_TRUE(ru && en);
    for (const char* key : {"system", "connection_establish", "connection_close", "language_select", "language_russian",
                            "language_english", "quit", "help", "manual", "about", "language_changed", "help_not_found",
                            "toolbar_customize", "about_page_missing", "crash_report_written"}) {
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(app->Languages().TranslateIn(QStringLiteral("ru"), kSystem, k) == k, false) << key;
        EXPECT_EQ(app->Languages().TranslateIn(QStringLiteral("en"), kSystem, k) == k, false) << key;
    }
    EXPECT_EQ(ru->ChildCount(), en->ChildCount());
}

// Texts that were once written into the code in one language: each has its
// key in both languages, the Russian being the text the program showed.
TEST_F(LanguageTest, ShippedModuleFilesCarryTheFormerlyFixedTexts)
{
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_DIR "/Main/Main.lang"));
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_DIR "/Vellamor/Vellamor.lang"));
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_DIR "/Plugins/Generic/Generic.lang"));
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_DIR "/Plugins/Mirevo/Mirevo.lang"));
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_DIR "/QUOR/QUOR.lang"));
    ASSERT_TRUE(HostTest::Boxes().isEmpty());
    struct Case {
        const char* context;
        const char* key;
        const char* ru;
        const char* en;
    };
    const Case cases[] = {
        {"Main", "preview_html", "Просмотр", "Preview"},
        {"Main", "tree_structure_ok", "Структура дерева в порядке", "tree structure ok"},
        {"Main", "tree_structure_error", "Ошибка в структуре дерева", "tree structure error"},
        {"Main", "tree_structure_restored", "Структура дерева восстановлена", "tree structure restored"},
        {"Main", "tree_structure_restore_error", "Не удалось восстановить структуру дерева",
         "tree structure restore error"},
        {"Main", "page_ended", "Страница перестала работать: её процесс завершился.",
         "The page stopped working: its process ended."},
        {"Main", "page_ended_load_again", "Загрузить снова", "Load again"},
        {"Vellamor", "multilingual_field", "Мультиязычное поле", "Multilingual field"},
        {"Generic", "generic_script_question", "Какой скрипт будем запускать?", "Which script shall we run?"},
        {"Vellamor", "page_ended", "Страница перестала работать: её процесс завершился.",
         "The page stopped working: its process ended."},
        {"Vellamor", "page_ended_load_again", "Загрузить снова", "Load again"},
        {"Mirevo", "page_ended", "Страница перестала работать: её процесс завершился.",
         "The page stopped working: its process ended."},
        {"Mirevo", "page_ended_load_again", "Загрузить снова", "Load again"},
        {"System", "page_ended", "Страница перестала работать: её процесс завершился.",
         "The page stopped working: its process ended."},
        {"System", "page_ended_load_again", "Загрузить снова", "Load again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " " + c.key);
        const QString context = QString::fromLatin1(c.context);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(app->Languages().TranslateIn(QStringLiteral("ru"), context, key), QString::fromUtf8(c.ru));
        EXPECT_EQ(app->Languages().TranslateIn(QStringLiteral("en"), context, key), QString::fromUtf8(c.en));
    }
    for (const char* context : {"Main", "Vellamor"}) {
        const QString field = QStringLiteral("page_ended_field");
        EXPECT_TRUE(app->Languages()
                        .TranslateIn(QStringLiteral("ru"), QString::fromLatin1(context), field)
                        .startsWith(QStringLiteral("Страница поля перестала работать")))
            << context;
        EXPECT_TRUE(app->Languages()
                        .TranslateIn(QStringLiteral("en"), QString::fromLatin1(context), field)
                        .startsWith(QStringLiteral("The field's page stopped working")))
            << context;
    }
}

// Qt's own texts (standard buttons) follow the chosen language from the start
// and go with the program.
TEST_F(LanguageTest, QtsOwnTextsFollowTheStartUpLanguage)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    app.reset();

    app = std::make_unique<CQUORApp>();
    app->LoadLanguageFile(dir + QStringLiteral("/a.lang"));
    app->SetActiveLanguage(QStringLiteral("ru"));
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    // A switch while running changes nothing until the next start.
    app->SetActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    app.reset();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST_F(LanguageTest, WorkersTranslateWhileFilesAreMerged)
{
    app->LoadLanguageFile(Write("a.lang", QString::fromUtf8(kFirst)));
    app->SetActiveLanguage(QStringLiteral("en"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            const QString ctx = kMain;
            while (!stop) {
                QString text = QStringLiteral("cancel");
                DataStruct d = MakeCommand(u"Translate");
                d.payload = &text;
                d.context = reinterpret_cast<std::intptr_t>(&ctx);
                app->OnBusCommand(0, &d, nullptr);
                if (text != QStringLiteral("Cancel")) ++wrong;
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        QString path = Write(QStringLiteral("p%1.lang").arg(i),
                             QStringLiteral("<p><en><P%1><k>v</k></P%1><Main><k%1>v</k%1></Main></en></p>").arg(i));
        Send(u"LoadLanguages", &path);
    }
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Translate(QStringLiteral("P39"), QStringLiteral("k")), QStringLiteral("v"));
}
}  // namespace
