// The local configuration store over the profile: reload before every read,
// save after every write, the seed beside the program, the file's rights.
#include "Main/LocalDataStore.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

// The file's permission bits as the system keeps them.
unsigned ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return ~0u;
    return unsigned(st.st_mode) & 07777u;
}

const QString kLocal = QStringLiteral("LocalData");

// The stored "config" element as key -> value, in stored order.
QList<QPair<QString, QString>> StoredPairs()
{
    XmlElement config;
    config.Parse(LocalDataStore::StoredText());
    QList<QPair<QString, QString>> pairs;
    for (const XmlElement& c : config.children) pairs.append({c.name, c.text});
    return pairs;
}

void WriteUtf16(const QString& path, const QString& text, bool oddByte = false)
{
    QByteArray bytes;
    for (QChar c : text) {
        char b[2];
        qToLittleEndian<quint16>(c.unicode(), b);
        bytes.append(b, 2);
    }
    if (oddByte) bytes.append('\x01');
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = UseScratchProfile();
        seedPath = dir + QStringLiteral("/QUOR.data");
    }
    QString dir;
    QString seedPath;
};

TEST_F(Store, FromEmptyAReadEntersTheKeyAndAWriteSavesBoth)
{
    LocalDataStore store(seedPath);
    EXPECT_EQ(store.GetValue(kLocal, QStringLiteral("proxy")), QString());
    EXPECT_TRUE(LocalDataStore::StoredText().isEmpty()) << "a read writes nothing";
    store.SetValue(kLocal, QStringLiteral("connectionCurrent"), QStringLiteral("2"));

    XmlElement config;
    config.Parse(LocalDataStore::StoredText());
    EXPECT_EQ(config.name, QStringLiteral("config"));
    const QList<QPair<QString, QString>> expected{{"connectionCurrent", "2"}, {"proxy", ""}};
    EXPECT_EQ(StoredPairs(), expected);
}

TEST_F(Store, StoredFileIsForTheUserAlone)
{
    // A profile file that existed before with wider rights is narrowed too.
    const QString path = LocalDataStore::StoredFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[locale]\nlanguage=en\n");
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadGroup | QFile::ReadOther);
    LocalDataStore store(seedPath);
    store.SetValue(kLocal, QStringLiteral("proxy"), QStringLiteral("<settings/>"));
    EXPECT_EQ(ModeOf(path), 0600u);
    // The host's own profile entries stay.
    QSettings s(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"));
    EXPECT_EQ(s.value(QStringLiteral("locale/language")).toString(), QStringLiteral("en"));

    // A fresh profile file is created private.
    UseScratchProfile();
    LocalDataStore second(seedPath);
    second.SetValue(kLocal, QStringLiteral("treeState"), QStringLiteral("1,2"));
    EXPECT_EQ(ModeOf(LocalDataStore::StoredFilePath()), 0600u);
}

TEST_F(Store, MarkupCharactersSurviveASaveAndAReload)
{
    const QString value = QStringLiteral("<sessions><session>a & b</session></sessions> \"q\" 'a' > <&");
    LocalDataStore(seedPath).SetValue(kLocal, QStringLiteral("connections"), value);
    EXPECT_FALSE(LocalDataStore::StoredText().contains(QStringLiteral("<session>"))) << "escaped when written";
    EXPECT_EQ(LocalDataStore(seedPath).GetValue(kLocal, QStringLiteral("connections")), value);
}

TEST_F(Store, ASecondInstanceSeesAWriteAtItsNextRead)
{
    LocalDataStore first(seedPath);
    LocalDataStore second(seedPath);
    EXPECT_EQ(first.GetValue(kLocal, QStringLiteral("PreviewHeight")), QString());
    second.SetValue(kLocal, QStringLiteral("PreviewHeight"), QStringLiteral("240"));
    EXPECT_EQ(first.GetValue(kLocal, QStringLiteral("PreviewHeight")), QStringLiteral("240"));
    // Reloading merges: a key only the first one knows stays.
    first.SetValue(kLocal, QStringLiteral("remoteVersion"), QStringLiteral("7"));
    EXPECT_EQ(second.GetSection(kLocal).at(QStringLiteral("remoteVersion")), QStringLiteral("7"));
    EXPECT_EQ(second.GetSection(kLocal).at(QStringLiteral("PreviewHeight")), QStringLiteral("240"));
}

TEST_F(Store, SeedIsReadUntilTheProfileHoldsValuesAndNeverWritten)
{
    auto readSeed = [&] {
        QFile f(seedPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    // An odd last byte is dropped.
    WriteUtf16(seedPath, QStringLiteral("<config><proxy>seeded</proxy><treeState>4,5</treeState></config>"), true);
    const QByteArray original = readSeed();

    LocalDataStore store(seedPath);
    EXPECT_EQ(store.GetValue(kLocal, QStringLiteral("proxy")), QStringLiteral("seeded"));
    store.SetValue(kLocal, QStringLiteral("PreviewHeight"), QStringLiteral("100"));
    const QList<QPair<QString, QString>> expected{{"PreviewHeight", "100"}, {"proxy", "seeded"}, {"treeState", "4,5"}};
    EXPECT_EQ(StoredPairs(), expected);
    EXPECT_EQ(readSeed(), original) << "the seed is never written";

    // From now on the profile answers, whatever the seed says.
    WriteUtf16(seedPath, QStringLiteral("<config><proxy>changed</proxy><extra>1</extra></config>"));
    LocalDataStore later(seedPath);
    EXPECT_EQ(later.GetValue(kLocal, QStringLiteral("proxy")), QStringLiteral("seeded"));
    EXPECT_EQ(later.GetSection(kLocal).count(QStringLiteral("extra")), 0u);
}

TEST_F(Store, EmptyStoredValueCountsAsMissing)
{
    WriteUtf16(seedPath, QStringLiteral("<config><proxy>from seed</proxy></config>"));
    {
        QSettings s(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"));
        s.setValue(QStringLiteral("settings"), QString());
    }
    EXPECT_EQ(LocalDataStore(seedPath).GetValue(kLocal, QStringLiteral("proxy")), QStringLiteral("from seed"));
}

TEST_F(Store, StoredValueWithATerminatingZeroLoads)
{
    {
        QSettings s(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"));
        s.setValue(QStringLiteral("settings"), QStringLiteral("<config><proxy>p</proxy></config>") + QChar(0));
    }
    EXPECT_EQ(LocalDataStore(seedPath).GetValue(kLocal, QStringLiteral("proxy")), QStringLiteral("p"));
}

TEST_F(Store, OtherSectionsLiveInMemoryOnly)
{
    LocalDataStore store(seedPath);
    store.SetValue(QStringLiteral("Session"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store.GetValue(QStringLiteral("Session"), QStringLiteral("k")), QStringLiteral("v"));
    store.SetValue(kLocal, QStringLiteral("proxy"), QString());
    EXPECT_FALSE(LocalDataStore::StoredText().contains(QStringLiteral("<k>")));
    EXPECT_EQ(LocalDataStore(seedPath).GetSection(QStringLiteral("Session")).size(), 0u);
}

// A module's literal texts live in that module's memory, which goes when the
// module is unloaded: the store keeps copies, never the caller's memory.
TEST_F(Store, KeepsItsOwnCopiesOfTheCallersTexts)
{
    // clang-format off
    struct Case { const char* name; std::function<void(LocalDataStore&, const QString&, const QString&, const QString&)> call; QString expected; };
    const Case cases[] = {
        {"a read that enters the key", [](LocalDataStore& s, const QString& sec, const QString& k, const QString&) { s.GetValue(sec, k); }, QString()},
        {"a value",   [](LocalDataStore& s, const QString& sec, const QString& k, const QString& v) { s.SetValue(sec, k, v); }, QStringLiteral("vvv")},
        {"a section", [](LocalDataStore& s, const QString& sec, const QString& k, const QString& v) { s.SetSection(sec, {{k, v}}); }, QStringLiteral("vvv")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalDataStore store(seedPath);
        QChar memory[3][3] = {{u'S', u'e', u's'}, {u'k', u'k', u'k'}, {u'v', u'v', u'v'}};
        c.call(store, QString::fromRawData(memory[0], 3), QString::fromRawData(memory[1], 3),
               QString::fromRawData(memory[2], 3));
        for (auto& text : memory) std::fill(std::begin(text), std::end(text), QChar(u'#'));
        const ConfigMap section = store.GetSection(QStringLiteral("Ses"));
        ASSERT_EQ(section.size(), 1u);
        EXPECT_EQ(section.begin()->first, QStringLiteral("kkk"));
        EXPECT_EQ(section.begin()->second, c.expected);
    }
}

TEST_F(Store, SetSectionKeepsKeysTheMapLacks)
{
    LocalDataStore store(seedPath);
    store.SetValue(kLocal, QStringLiteral("treeState"), QStringLiteral("1"));
    store.SetSection(kLocal, {{QStringLiteral("proxy"), QStringLiteral("x")}});
    const ConfigMap section = LocalDataStore(seedPath).GetSection(kLocal);
    EXPECT_EQ(section.at(QStringLiteral("treeState")), QStringLiteral("1"));
    EXPECT_EQ(section.at(QStringLiteral("proxy")), QStringLiteral("x"));
}

TEST_F(Store, KeyThatCannotBeAnElementNameDoesNotSpoilTheOthers)
{
    LocalDataStore store(seedPath);
    store.SetValue(kLocal, QStringLiteral("connections"), QStringLiteral("<sessions/>"));
    store.SetValue(kLocal, QStringLiteral("a></a><proxy>evil</proxy><b"), QStringLiteral("x"));
    store.SetValue(kLocal, QStringLiteral("with blank"), QStringLiteral("y"));
    LocalDataStore fresh(seedPath);
    const ConfigMap section = fresh.GetSection(kLocal);
    EXPECT_EQ(section.size(), 1u);
    EXPECT_EQ(section.at(QStringLiteral("connections")), QStringLiteral("<sessions/>"));
    EXPECT_EQ(store.GetValue(kLocal, QStringLiteral("with blank")), QStringLiteral("y")) << "kept in memory";
}

TEST_F(Store, DirtyUntilTheNextLoad)
{
    LocalDataStore store(seedPath);
    store.SetValue(kLocal, QStringLiteral("proxy"), QStringLiteral("1"));
    EXPECT_TRUE(store.IsDirty(kLocal));
    store.GetValue(kLocal, QStringLiteral("proxy"));
    EXPECT_FALSE(store.IsDirty(kLocal));
}

TEST_F(Store, SeedPathIsTheProgramsNameWithTheExtensionData)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    EXPECT_EQ(LocalDataStore::DefaultSeedPath(), program.absolutePath() + u'/' + program.completeBaseName() + ".data");
}

// The seed is read only when it is a regular file of a sensible size; any
// other is refused before it is read, reported once, and the store starts empty.
class SeedFiles : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        for (const char* key : {"error_seed_not_regular", "error_seed_too_large", "error_seed_unreadable"})
            system->translations[QString::fromLatin1(key)] = QString::fromLatin1(key) + QStringLiteral(" %1");
        ModalSeam::SetResponder([this](ModalRequest& r) {
            shown << r.text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        MainOnBus::TearDown();
    }
    QStringList shown;
};

TEST_F(SeedFiles, OnlyARegularFileWithinTheBoundIsReadAnyOtherIsRefusedWithAMessage)
{
    const QString seeded = QStringLiteral("<config><proxy>seeded</proxy></config>");
    const struct {
        const char* what;
        std::function<void(const QString& seed, const QString& folder)> make;
        QString proxy;  // what the store then holds
        QString message;
        // clang-format off
    } cases[] = {
        {"regular file", [&](const QString& seed, const QString&) { WriteUtf16(seed, seeded); }, "seeded", {}},
        {"link to a regular file",
         [&](const QString& seed, const QString& folder) {
             WriteUtf16(folder + "/real.data", seeded);
             ASSERT_TRUE(QFile::link(folder + "/real.data", seed));
         },
         "seeded", {}},
        {"no file", [](const QString&, const QString&) {}, {}, {}},
        {"link to /dev/zero",
         [](const QString& seed, const QString&) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), seed)); }, {},
         "error_seed_not_regular"},
        {"FIFO without a writer",
         [](const QString& seed, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(seed).constData(), 0600), 0); },
         {}, "error_seed_not_regular"},
        {"folder", [](const QString& seed, const QString&) { ASSERT_TRUE(QDir().mkdir(seed)); }, {},
         "error_seed_not_regular"},
        {"over the bound",
         [&](const QString& seed, const QString&) {
             WriteUtf16(seed, seeded);
             QFile f(seed);
             ASSERT_TRUE(f.resize(LocalDataStore::kMaxSeedBytes + 1));  // sparse: nothing is written
         },
         {}, "error_seed_too_large"},
        {"at the bound",
         [&](const QString& seed, const QString&) {
             WriteUtf16(seed, seeded.leftJustified(int(LocalDataStore::kMaxSeedBytes / 2), u' '));
         },
         "seeded", {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseScratchProfile();
        const QString folder = TestSupport::ScratchDir();
        const QString seed = folder + QStringLiteral("/QUOR.data");
        c.make(seed, folder);
        shown.clear();
        LocalDataStore store(seed);
        EXPECT_EQ(store.GetValue(kLocal, QStringLiteral("proxy")), c.proxy);
        EXPECT_EQ(store.GetValue(kLocal, QStringLiteral("proxy")), c.proxy);
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        else
            EXPECT_EQ(shown, QStringList({c.message + u' ' + QDir::toNativeSeparators(seed)}));  // once
        EXPECT_TRUE(LocalDataStore::StoredText().isEmpty());  // nothing written by reading
    }
}

}  // namespace
