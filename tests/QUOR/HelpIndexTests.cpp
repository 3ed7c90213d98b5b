// The help's keyword index: "HelpSetIndex"/"HelpIndex" open the page the
// index names for the keyword, or the index page when it names none.
#include "QUOR/HelpIndex.h"
#include "QUOR/HostBus.h"
#include "QUOR/QUORApp.h"
#include "tests/QUOR/HostFixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {
const char kIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<index>\n"
    "  <entry keyword=\"rules\" page=\"/doc/users/core/rules/index.htm\"/>\n"
    "  <entry keyword=\"Documents\" page=\"/doc/users/core/documents.htm\"/>\n"
    "  <entry keyword=\"rules\" page=\"/doc/users/second.htm\"/>\n"
    "  <entry keyword=\"outside\" page=\"/doc/../secret.htm\"/>\n"
    "  <entry keyword=\"empty\" page=\"\"/>\n"
    "  <other keyword=\"other\" page=\"/doc/users/core/documents.htm\"/>\n"
    "</index>\n";

class HelpIndexTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->SetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        app->LoadModules();
        for (const char* page : {"/doc/users/index.htm", "/doc/users/core/rules/index.htm",
                                 "/doc/users/core/documents.htm", "/doc/users/second.htm"})
            Write(QString::fromLatin1(page), "<html></html>");
        Write(QStringLiteral("/secret.htm"), "<html></html>");
    }
    void TearDown() override
    {
        app.reset();
        HostTestBase::TearDown();
    }
    void Write(const QString& relative, const QByteArray& bytes)
    {
        QDir(folder).mkpath(QFileInfo(folder + relative).path());
        QFile f(folder + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    int Send(const char16_t* command, QString* text = nullptr)
    {
        DataStruct d = MakeCommand(QStringView(command));
        d.payload = text;
        return HostBus::BusSend(HostBus::BusFind(u"System"), &d, nullptr);
    }
    // The last page opened, relative to the program folder, with its query.
    QString LastOpened() const
    {
        if (opened.isEmpty()) return QString();
        QString path = opened.last().toLocalFile();
        if (path.startsWith(folder)) path = path.mid(folder.size());
        return opened.last().hasQuery() ? path + u'?' + opened.last().query() : path;
    }

    QString folder;
    std::unique_ptr<CQUORApp> app;
    QList<QUrl> opened;
};

TEST_F(HelpIndexTest, AKeywordOpensItsPageAnUnknownOneTheIndexAPageItself)
{
    Write(QStringLiteral("/doc/users/index.xml"), kIndex);
    struct Case {
        const char* keyword;
        const char* opened;
    };
    // clang-format off
    const Case cases[] = {
        {"rules", "/doc/users/core/rules/index.htm"},      // the first entry of a keyword wins
        {"RULES", "/doc/users/core/rules/index.htm"},      // case does not matter
        {" documents ", "/doc/users/core/documents.htm"},  // nor do spaces around it
        {"unknown", "/doc/users/index.htm?keyword=unknown"},
        {"empty", "/doc/users/index.htm?keyword=empty"},   // an entry without a page is none
        {"other", "/doc/users/index.htm?keyword=other"},   // only "entry" elements count
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        QString keyword = QString::fromLatin1(c.keyword);
        ASSERT_EQ(Send(u"HelpSetIndex", &keyword), 1);
        ASSERT_EQ(Send(u"HelpShow"), 1);
        EXPECT_EQ(LastOpened(), QString::fromLatin1(c.opened));
    }
    EXPECT_TRUE(HostTest::Boxes().isEmpty());

    // After "HelpSetPage" the help command shows that page again.
    QString page = QStringLiteral("/doc/users/second.htm");
    Send(u"HelpSetPage", &page);
    Send(u"HelpShow");
    EXPECT_EQ(LastOpened(), page);

    // "HelpIndex" looks a keyword up at once and keeps the page.
    QString keyword = QStringLiteral("Rules");
    EXPECT_EQ(Send(u"HelpIndex", &keyword), 1);
    EXPECT_EQ(LastOpened(), QStringLiteral("/doc/users/core/rules/index.htm"));
    EXPECT_EQ(app->HelpPage(), page);
}

TEST_F(HelpIndexTest, AnIndexPageOutsideTheHelpFolderIsRefusedWithAMessage)
{
    Write(QStringLiteral("/doc/users/index.xml"), kIndex);
    QString keyword = QStringLiteral("outside");
    Send(u"HelpIndex", &keyword);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    EXPECT_TRUE(HostTest::Boxes()[0].contains(QStringLiteral("/doc/../secret.htm")));
}

TEST_F(HelpIndexTest, AnIndexThatCannotBeReadGivesTheIndexPage)
{
    const QString index = folder + QStringLiteral("/doc/users/index.xml");
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // clang-format off
    const Case cases[] = {
        {"missing", [] {}},
        {"malformed", [this] { Write(QStringLiteral("/doc/users/index.xml"), "<index><entry keyword=\"rules\" page="); }},
        {"cut short", [this] { Write(QStringLiteral("/doc/users/index.xml"), QByteArray(kIndex).left(40)); }},
        {"not XML", [this] { Write(QStringLiteral("/doc/users/index.xml"), QByteArray(5000, '\xff')); }},
        {"too big",
         [this] {
             QByteArray big = kIndex;
             big.append(QByteArray(HelpIndex::kMaxFileSize, ' '));
             Write(QStringLiteral("/doc/users/index.xml"), big);
         }},
        {"a link to /dev/zero", [index] { QFile::link(QStringLiteral("/dev/zero"), index); }},
        {"a FIFO", [index] { ::mkfifo(QFile::encodeName(index).constData(), 0600); }},
        {"a folder", [index] { QDir().mkpath(index); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(index);
        QDir(index).removeRecursively();
        c.prepare();
        QString keyword = QStringLiteral("rules");
        Send(u"HelpIndex", &keyword);
        EXPECT_EQ(LastOpened(), QStringLiteral("/doc/users/index.htm?keyword=rules"));
    }
    EXPECT_TRUE(HostTest::Boxes().isEmpty());
}

TEST(HelpIndexFile, TheShippedSampleNamesThePagesTheModulesUse)
{
    const QString sample = QFileInfo(QStringLiteral(QUOR_SOURCE_LANG)).path() + QStringLiteral("/doc/users/index.xml");
    EXPECT_EQ(HelpIndex::Lookup(sample, QStringLiteral("Rules")), QStringLiteral("/doc/users/core/rules/index.htm"));
    EXPECT_EQ(HelpIndex::Lookup(sample, QStringLiteral("connection")),
              QStringLiteral("/doc/users/start/begin/setconnection/index.htm"));
    EXPECT_TRUE(HelpIndex::Lookup(sample, QStringLiteral("no such keyword")).isEmpty());
}
}  // namespace
