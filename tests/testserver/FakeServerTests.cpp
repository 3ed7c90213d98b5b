// The fake server's own behaviour: the store seeded from XML, its actions,
// and pages that are not the server script. Requests are made with bare
// libcurl so that the client under test plays no part.
#include "testserver/FakeServer.h"
#include "tests/support/TestSupport.h"
#include "xml/XmlElement.h"
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace {
using TestServer::FakeServer;
using TestServer::ParsedRequest;

size_t Append(char* data, size_t size, size_t n, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * n));
    return size * n;
}

struct Reply {
    long http = 0;
    ParsedRequest parsed;  // the reply has the request's shape
};

QString Digest(const QString& a, const QString& b)
{
    QByteArray mixed;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        mixed += i < a.size() ? char(a[i].unicode()) : ' ';
        mixed += i < b.size() ? char(b[i].unicode()) : ' ';
    }
    return QString::fromLatin1(QCryptographicHash::hash(mixed, QCryptographicHash::Md5).toHex());
}
QString Md5(const QString& a)
{
    return QString::fromLatin1(QCryptographicHash::hash(a.toLatin1(), QCryptographicHash::Md5).toHex());
}

// A request as it is sent: no key added.
Reply PostRaw(const QString& url, const QByteArray& body)
{
    QByteArray received;
    CURL* h = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    Reply r;
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.http);
    curl_easy_cleanup(h);
    r.parsed = TestServer::ParseRequestBody(received);
    return r;
}

// A session key of that seed user (its password is its login), as a client
// gets one.
QString LoginKey(const QString& url, const QString& login)
{
    const QString k = PostRaw(url, "action=challenge").parsed.Value("userkey");
    return PostRaw(url,
                   ("action=login\nlogin=" + login + "\npassword=" + Digest(Md5(login), k) + "\nuserkey=" + k).toUtf8())
        .parsed.Value("userkey");
}

// The session requests of the tests below go as: the fixture's server and
// user, logged in at the first request that needs a key.
struct Session {
    QString url;
    QString login = QStringLiteral("admin");
    QString key;
};
Session g_session;

// The body with the key line at the end of its head.
QByteArray WithKey(const QByteArray& body, const QString& key)
{
    const qsizetype end = body.indexOf("\n\n");
    const QByteArray line = "\nuserkey=" + key.toUtf8();
    return end < 0 ? body + line : body.left(end) + line + body.mid(end);
}

// A request of the session: its key added unless the body has one (or is a
// login's).
Reply Post(const QString& url, const QByteArray& body)
{
    const qsizetype end = body.indexOf("\n\n");
    const QByteArray head = end < 0 ? body : body.left(end);
    if (url != g_session.url || head.contains("userkey=") || head.startsWith("action=challenge") ||
        head.startsWith("action=login\n"))
        return PostRaw(url, body);
    if (g_session.key.isEmpty()) g_session.key = LoginKey(url, g_session.login);
    return PostRaw(url, WithKey(body, g_session.key));
}

class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString seed = TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml");
        ASSERT_TRUE(server.LoadSeedFile(seed));
        ASSERT_TRUE(server.Start());
        g_session = Session{};
        g_session.url = server.Url();
    }
    void TearDown() override { g_session = {}; }
    FakeServer server;
};

TEST_F(FakeServerTest, UsersAndFoldersComeFromTheSeed)
{
    struct Case {
        QByteArray body;
        QString nameField;
        QStringList names;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"action=readUserList\ntype=users", "_name", {"Administrator", "Editor"}},
        {"action=readUserList\ntype=groups", "_name", {"Editors", "Reviewers"}},
        {"action=readUserList", "_name", {"Administrator", "Editor", "Editors", "Reviewers"}},
        {"action=readAllGroups", "_name", {"Editors", "Reviewers"}},
        {"action=readTreeXml\nid=1", "name",
         {"Settings", "Document types", "Images", "Media blocks", "Design templates", "Content templates",
          "Statuses", "Role maps", "Publish points", "Links", "Related", "Partners", "Database", "Scripts", "Site", "News",
          "About", "Archive", "Filtered", "Comments", "Generic list", "People", "Gallery", "Forms", "Mirevo", "Recycle bin"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const Reply r = Post(server.Url(), c.body);
        EXPECT_EQ(r.http, 200);
        EXPECT_EQ(r.parsed.Value("status"), "1");
        XmlElement rows(QString::fromUtf8(r.parsed.payload));
        EXPECT_EQ(rows.name, "root");
        QStringList names;
        for (const XmlElement& row : rows.children) names << row.Find(c.nameField)->text;
        EXPECT_EQ(names, c.names);
    }
}

// Older servers read the whole tree without a root; from version 103 the
// request names root 1. Each row carries what a folder node is made of.
TEST_F(FakeServerTest, TheTreeIsReadByVersionWithTheFoldersFields)
{
    struct Case {
        int version;
        QByteArray body;
        const char* status;
    };
    // clang-format off
    const Case cases[] = {
        {102, "action=readTreeXml", "1"},
        {102, "action=readTreeXml\nid=1", "1"},
        {103, "action=readTreeXml", "-2"},
        {103, "action=readTreeXml\nid=7", "-2"},
        {103, "action=readTreeXml\nid=1", "1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.body.toStdString());
        server.SetServerInfo({c.version, 1000, QString()});
        EXPECT_EQ(Post(server.Url(), c.body).parsed.Value("status"), c.status);
    }

    const XmlElement rows(QString::fromUtf8(Post(server.Url(), "action=readTreeXml\nid=1").parsed.payload));
    std::map<QString, const XmlElement*> byName;
    for (const XmlElement& row : rows.children) byName[row.Find("name")->text] = &row;
    const auto field = [&](const char* folder, const char* name) {
        const XmlElement* row = byName[QString::fromLatin1(folder)];
        return row ? row->ChildText(name, QStringLiteral("<missing>")) : QStringLiteral("<missing>");
    };
    EXPECT_EQ(field("News", "parent"), "1");
    EXPECT_EQ(field("News", "path"), "site.news");
    EXPECT_EQ(field("News", "type"), "1003");
    EXPECT_EQ(field("News", "grid"), "30");
    EXPECT_EQ(field("News", "access"), "16");
    EXPECT_EQ(field("About", "$links"), "<_links><link><id>2</id><code>see_also</code><sort>1</sort></link></_links>")
        << "link records travel as the text of their element";
    EXPECT_EQ(field("Related", "$links"), "") << "a link definition is no link of the folder";
    EXPECT_EQ(field("Site", "parent"), "0");
    EXPECT_EQ(field("Recycle bin", "path"), "trashcan");
    EXPECT_EQ(field("Document types", "path"), "settings.types");
    EXPECT_EQ(field("Document types", "access"), "16");
}

// The benchmarks take the server's handling time as its share of a run:
// it holds the work on each request, never the latency it was told to add.
TEST_F(FakeServerTest, HandlingTimeCountsTheWorkNotTheLatency)
{
    server.SetLatency(300);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(server.Url(), "action=readTreeXml").http, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 300));
    EXPECT_GT(server.HandlingTime().count(), 0);
    EXPECT_LT(server.HandlingTime(), std::chrono::milliseconds(300)) << "no request's wait is counted";
    server.ClearLog();
    EXPECT_EQ(server.HandlingTime().count(), 0);
}

TEST_F(FakeServerTest, ProfileIsKeptAndUnknownActionsRefused)
{
    const QByteArray profile = QStringLiteral("<profile>Ж</profile>").toUtf8();
    const QByteArray packed = TestServer::Pack(profile);
    const QByteArray write = "action=writeProfile\npacked-length=" + QByteArray::number(packed.size()) +
                             "\nraw-length=" + QByteArray::number(profile.size()) + "\n\n" + packed;
    EXPECT_EQ(Post(server.Url(), write).parsed.Value("status"), "1");
    EXPECT_EQ(server.LastRequest().request.payload, profile);
    EXPECT_EQ(Post(server.Url(), "action=readProfile").parsed.payload, profile);

    const Reply unknown = Post(server.Url(), "action=noSuchThing");
    EXPECT_EQ(unknown.parsed.Value("status"), "-2");
    EXPECT_TRUE(unknown.parsed.Value("status-verbose").contains("noSuchThing"));

    EXPECT_EQ(Post(server.Host() + "/elsewhere", "action=readTreeXml").http, 404);
    EXPECT_EQ(server.RequestCount(), 2 + 4) << "the session's challenge and login, then the four";
}

TEST_F(FakeServerTest, TheSeedsContentAndFilesAreServed)
{
    const Reply doc = Post(server.Url(), "action=readDocument\nid=100");
    EXPECT_EQ(doc.parsed.Value("status"), "1");
    const XmlElement record(QString::fromUtf8(doc.parsed.payload));
    EXPECT_EQ(record.ChildText("_name"), "Welcome");
    EXPECT_EQ(record.ChildText("title"), "Welcome");

    const XmlElement tmpl(
        QString::fromUtf8(Post(server.Url(), "action=getTemplateData\nid=100\ntemplate=_dtpl\nid=100").parsed.payload));
    EXPECT_EQ(tmpl.ChildText("template"), "20");
    EXPECT_EQ(tmpl.ChildText("_name"), "Welcome");
    EXPECT_EQ(Post(server.Url(), "action=readGridHeader\nid=30").parsed.Value("default"), "1");
    EXPECT_EQ(Post(server.Url(), "action=getValidStatuses\nid=100\nid=100").parsed.Value("validStatuses"), "1060,1061");

    const Reply missing = Post(server.Url(), "action=readDocument\nid=999");
    EXPECT_EQ(missing.parsed.Value("status"), "-2");
    EXPECT_TRUE(missing.parsed.Value("status-verbose").contains("999"));

    const Reply file = Post(server.Host() + "/files/readme.txt", "");
    EXPECT_EQ(file.http, 200);
    EXPECT_EQ(file.parsed.lines.value(0).first, "A plain file served by the test server.");
}

// A newcomer reaches every document of the demo from its folder's list: each
// folder the server lists (a plug-in's folders are listed by their plug-in)
// and that holds documents has a template whose columns name its rows, so
// no row is a blank line that opens nothing.
TEST_F(FakeServerTest, EveryDemoFolderListsItsDocumentsUnderColumns)
{
    const auto list = [this](const QString& folder) {
        const Reply r = Post(server.Url(), "action=readGridXml\nid=" + folder.toUtf8());
        EXPECT_EQ(r.parsed.Value("status"), "1");
        return XmlElement(QString::fromUtf8(r.parsed.payload));
    };
    const XmlElement tree(QString::fromUtf8(Post(server.Url(), "action=readTreeXml\nid=1").parsed.payload));
    QStringList listed;
    for (const XmlElement& folder : tree.children) {
        const XmlElement* plugin = folder.Find(QStringLiteral("plugin"));
        if (folder.ChildText("path").startsWith(u"settings") || (plugin && plugin->ChildCount() > 0)) continue;
        const QString name = folder.ChildText("name");
        SCOPED_TRACE(name.toStdString());
        const XmlElement rows = list(folder.ChildText("id"));
        const XmlElement* data = rows.Find(QStringLiteral("data"));
        if (!data || data->ChildCount() == 0) continue;
        listed << name;
        QStringList columns;
        if (const XmlElement* header = rows.Find(QStringLiteral("header")))
            for (const XmlElement& c : header->children)
                if (c.name == u"row") columns << c.ChildText("name");
        EXPECT_TRUE(columns.contains(QStringLiteral("_name")) || columns.contains(QStringLiteral("title")))
            << "columns: " << columns.join(u',').toStdString();
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("About")) && listed.contains(QStringLiteral("People")))
        << listed.join(u',').toStdString();
    // The two that had none: About's one document and People's "ivanov".
    for (const auto& [folder, document] : {std::pair{"3", "Contacts"}, std::pair{"80", "ivanov"}}) {
        const XmlElement rows = list(QString::fromLatin1(folder));
        const XmlElement* data = rows.Find(QStringLiteral("data"));
        ASSERT_TRUE(data && data->ChildCount() == 1) << folder;
        EXPECT_EQ(data->children[0].ChildText("_name"), QString::fromLatin1(document));
    }
}

// The recycle bin's list is where a person finds a deleted document to
// restore it: it shows what was deleted from any folder, and the folder no
// longer does; a restore turns both round.
TEST_F(FakeServerTest, TheRecycleBinListsWhatWasDeletedUntilItIsRestored)
{
    const auto ids = [this](int folder) {
        const Reply r = Post(server.Url(), "action=readGridXml\nid=" + QByteArray::number(folder));
        EXPECT_EQ(r.parsed.Value("status"), "1");
        QStringList out;
        const XmlElement list(QString::fromUtf8(r.parsed.payload));
        if (const XmlElement* data = list.Find("data"))
            for (const XmlElement& row : data->children)
                if (const XmlElement* id = row.Find("_id")) out << id->text;
        return out;
    };
    ASSERT_TRUE(ids(4).isEmpty());
    ASSERT_TRUE(ids(2).contains("200"));
    // The record says where the document is: a client that held it can tell.
    const auto deleted = [this] {
        const Reply r = Post(server.Url(), "action=readDocument\nid=200");
        return XmlElement(QString::fromUtf8(r.parsed.payload)).ChildText("_deleted");
    };
    EXPECT_EQ(deleted(), "");
    ASSERT_EQ(Post(server.Url(), "action=deleteDocument\ntarget=recyclebin\nid=200").parsed.Value("status"), "1");
    EXPECT_EQ(ids(4), QStringList{"200"});
    EXPECT_FALSE(ids(2).contains("200"));
    EXPECT_EQ(deleted(), "1");
    ASSERT_EQ(Post(server.Url(), "action=undeleteDocument\nid=200").parsed.Value("status"), "1");
    EXPECT_TRUE(ids(4).isEmpty());
    EXPECT_TRUE(ids(2).contains("200"));
    EXPECT_EQ(deleted(), "");
}

// The other hand of a test: another session of a user, whose requests act on
// the store as over the wire, keys checked, but stay out of the log.
TEST_F(FakeServerTest, AnotherSessionActsOnTheStoreOutsideTheLog)
{
    const QString admin = server.OpenSessionFor("admin");
    const QString editor = server.OpenSessionFor("editor");
    EXPECT_TRUE(server.SessionKeys().contains(admin));
    server.ClearLog();
    const TestServer::ReplyPlan taken = server.Act(admin, "readDesignTemplate", {{"id", "20"}, {"block", "yes"}});
    ASSERT_EQ(taken.status, 1);
    EXPECT_EQ(server.Act(editor, "writeDesignTemplate", {{"id", "20"}}, "<html>editor</html>").status, -2)
        << "the lock keeps another user out";
    // An administrator takes any lock off, a design template's too; a user without the right may not.
    EXPECT_EQ(server.Act(editor, "forceUnblockDocument", {{"id", "20"}}).status, -2);
    EXPECT_EQ(server.Act(admin, "forceUnblockDocument", {{"id", "20"}}).status, 1);
    EXPECT_EQ(server.Act(editor, "writeDesignTemplate", {{"id", "20"}}, "<html>editor</html>").status, 1);
    QString stored;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& t : s.Root().Child("templates").children)
            if (t.ChildText("id") == u"20") stored = t.ChildText("text");
    });
    EXPECT_EQ(stored, "<html>editor</html>");
    EXPECT_EQ(server.RequestCount(), 0) << "the log is the client's";
    server.ExpireSession(editor);
    EXPECT_EQ(server.Act(editor, "readDocument", {{"id", "100"}}).status, -3);
    EXPECT_EQ(server.Act("made-up", "readDocument", {{"id", "100"}}).status, -3);
}

TEST_F(FakeServerTest, PlansAnswerInOrderBeforeTheActions)
{
    server.Enqueue(TestServer::ReplyPlan::Status(-3, "expired"));
    server.Enqueue(TestServer::ReplyPlan::Raw("just text"));
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.Value("status-verbose"), "expired");
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.lines.first().first, "just text");
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml\nid=1").parsed.Value("status"), "1");
}

// The digest worked out here: MD5 of the two ASCII texts interleaved.

TEST_F(FakeServerTest, LogsInByChallengeWithEitherDigest)
{
    server.SetServerInfo({105, 77, QStringLiteral("print")});
    const Reply challenge = Post(server.Url(), "action=challenge\nversion=9");
    EXPECT_EQ(challenge.parsed.Value("status"), "1");
    EXPECT_EQ(challenge.parsed.Value("version"), "105");
    EXPECT_EQ(challenge.parsed.Value("build"), "77");
    EXPECT_EQ(challenge.parsed.Value("capabilities"), "print");
    EXPECT_EQ(challenge.parsed.Value("udpport"), "") << "no UDP port running";
    const QString key = challenge.parsed.Value("userkey");
    ASSERT_EQ(key.size(), 32);

    auto login = [&](const QString& k, const QString& password) {
        return Post(
            server.Url(),
            ("action=login\nlogin=editor\npassword=" + password + "\nbindfeedbackport=0\nuserkey=" + k).toUtf8());
    };
    // Wrong: refused with a message; the key is spent with it.
    Reply r = login(key, Digest("nope", key));
    EXPECT_EQ(r.parsed.Value("status"), "-2");
    EXPECT_FALSE(r.parsed.Value("status-verbose").isEmpty());
    r = login(key, Digest(Md5("editor"), key));
    EXPECT_EQ(r.parsed.Value("status"), "-2") << "a challenge key serves one login";

    for (const bool asDigits : {true, false}) {
        const QString k = Post(server.Url(), "action=challenge").parsed.Value("userkey");
        r = login(k, asDigits ? Digest(Md5("editor"), k) : Digest("editor", k));
        EXPECT_EQ(r.parsed.Value("status"), "1");
        EXPECT_EQ(r.parsed.Value("userkey"), server.SessionKeys().last());
    }
    EXPECT_EQ(server.SessionKeys().size(), 2);
}

// Every action after the login needs a key the server handed out and that
// is still alive; anything else is -3 and answers nothing else.
TEST_F(FakeServerTest, EveryActionNeedsALiveSessionKey)
{
    const QString first = LoginKey(server.Url(), "editor");
    const QString second = LoginKey(server.Url(), "editor");
    const QString loggedOut = LoginKey(server.Url(), "admin");
    ASSERT_EQ(PostRaw(server.Url(), ("action=logout\nuserkey=" + loggedOut).toUtf8()).parsed.Value("status"), "1");
    server.ExpireSession(first);
    const QString challengeKey = PostRaw(server.Url(), "action=challenge").parsed.Value("userkey");
    struct Case {
        const char* what;
        QByteArray body;
        QString status;
    };
    // clang-format off
    const Case cases[] = {
        {"no key",                 "action=readDocument\nid=100",                                "-3"},
        {"an empty key",           "action=readDocument\nid=100\nuserkey=",                      "-3"},
        {"a made-up key",          "action=readDocument\nid=100\nuserkey=0123456789abcdef",      "-3"},
        {"a challenge's key",      "action=readDocument\nid=100\nuserkey=" + challengeKey.toUtf8(), "-3"},
        {"an expired key",         "action=readDocument\nid=100\nuserkey=" + first.toUtf8(),    "-3"},
        {"a logged-out key",       "action=readDocument\nid=100\nuserkey=" + loggedOut.toUtf8(), "-3"},
        {"keepAlive without one",  "action=keepAlive",                                          "-3"},
        {"a script without one",   "action=quorscript",                                         "-3"},
        {"a live key",             "action=readDocument\nid=100\nuserkey=" + second.toUtf8(),   "1"},
        {"keepAlive with it",      "action=keepAlive\nuserkey=" + second.toUtf8(),              "1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = PostRaw(server.Url(), c.body);
        EXPECT_EQ(r.parsed.Value("status"), c.status);
        if (c.status == "-3") {
            EXPECT_FALSE(r.parsed.Value("status-verbose").isEmpty());
            EXPECT_TRUE(r.parsed.payload.isEmpty()) << "a refused key gets no data";
        }
    }
    // The preview page beside the script is the session's too.
    const QString preview = server.Host() + "/cgi-bin/quor/ins?_action=preview&id=100&userkey=";
    EXPECT_EQ(PostRaw(preview + second, {}).http, 200);
    EXPECT_EQ(PostRaw(preview + first, {}).http, 403);
}

// A key expires after the idle time the server is given; each request
// starts that time anew. The test knows only when a request went out and
// when its answer came back: requests are kept closer together than the idle
// time, measured from the one request's going out to the next one's answer,
// until the key has lived longer than that time in all. A gap that a loaded
// machine stretched beyond the idle time proves nothing (the server was right
// to let the key go): the chain starts again with a fresh key and twice the
// idle time.
TEST_F(FakeServerTest, AKeyExpiresWhenIdleLongerThanTheServerAllows)
{
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds idle(400);
    QByteArray read;
    bool outlived = false;
    while (!outlived) {
        ASSERT_LE(idle, std::chrono::seconds(60)) << "no chain of requests stayed within the idle time";
        server.SetSessionIdleMs(int(idle.count()));
        Clock::time_point previous = Clock::now();  // before the login that sets the key's time
        read = "action=readDocument\nid=100\nuserkey=" + LoginKey(server.Url(), "editor").toUtf8();
        const Clock::time_point born = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(idle / 4);
            const Clock::time_point sent = Clock::now();
            const QString status = PostRaw(server.Url(), read).parsed.Value("status");
            if (Clock::now() - previous >= idle) break;  // stretched: no proof either way
            ASSERT_EQ(status, "1") << "used again within the idle time";
            previous = sent;
            if (sent - born > idle) {
                outlived = true;
                break;
            }
        }
        if (!outlived) idle *= 2;
    }
    std::this_thread::sleep_for(idle + std::chrono::milliseconds(200));
    const Reply expired = PostRaw(server.Url(), read);
    EXPECT_EQ(expired.parsed.Value("status"), "-3");
    EXPECT_EQ(expired.parsed.Value("status-verbose"), "The session has expired; log in again.");
    EXPECT_EQ(PostRaw(server.Url(), read).parsed.Value("status"), "-3") << "expired stays expired";
    const QString fresh = LoginKey(server.Url(), "editor");
    EXPECT_EQ(PostRaw(server.Url(), "action=readDocument\nid=100\nuserkey=" + fresh.toUtf8()).parsed.Value("status"),
              "1");
}

// An edit lock belongs to the login that took it and outlives its key:
// another user is still refused with the holder's name, and so is the holder's
// user under a new key until that user takes the object again, which takes
// the ended login's lock over. A live login's lock is never taken over.
TEST_F(FakeServerTest, ALockOutlivesItsKeyUntilItsUserTakesTheObjectAgain)
{
    constexpr int kLongIdle = 60 * 60 * 1000;
    auto ask = [&](const QString& key, const QByteArray& head, const QByteArray& payload = {}) {
        const QByteArray keyed = head + "\nuserkey=" + key.toUtf8();
        if (payload.isEmpty()) return PostRaw(server.Url(), keyed);
        const QByteArray packed = TestServer::Pack(payload);
        return PostRaw(server.Url(), keyed + "\npacked-length=" + QByteArray::number(packed.size()) +
                                         "\nraw-length=" + QByteArray::number(payload.size()) + "\n\n" + packed);
    };
    const QString admins = QStringLiteral("The document is being edited by Administrator (admin).");
    struct Object {
        const char* what;
        QByteArray id;
        QByteArray take;   // reads it for editing
        QByteArray write;  // changes it
        QByteArray payload;
    };
    // clang-format off
    const Object objects[] = {
        {"a document's form",  "100", "action=readContentTemplateExt", "action=writeDocument\nunblock=no\nnocheck=no", "<root><title>T</title></root>"},
        {"a design template",  "20",  "action=readDesignTemplate\nblock=yes", "action=writeDesignTemplate\nunblock=no", "<html></html>"},
        {"a content template", "21",  "action=readContentTemplate\nblock=yes", "action=writeContentTemplate\nunblock=no", "<root></root>"},
        {"a user record",      "40",  "action=readContentTemplateExt", "action=writeDocument\nunblock=no\nnocheck=yes", "<root><email>e</email></root>"},
    };
    enum class End { Expired, Idle, LoggedOut, Live };
    const std::pair<End, const char*> ends[] = {
        {End::Expired, "its key expired"}, {End::Idle, "its key idle too long"},
        {End::LoggedOut, "its login logged out"}, {End::Live, "its key still live"}};
    // clang-format on
    for (const Object& o : objects) {
        for (const auto& [end, how] : ends) {
            // The idle time ends a key the same way whatever it locked: one object shows it.
            if (end == End::Idle && &o != &objects[0]) continue;
            SCOPED_TRACE(o.what);
            SCOPED_TRACE(how);
            const QByteArray take = o.take + "\nid=" + o.id;
            const QByteArray write = o.write + "\nid=" + o.id;
            server.SetSessionIdleMs(kLongIdle);
            const QString first = LoginKey(server.Url(), "admin");
            const Reply taken = ask(first, take);
            ASSERT_EQ(taken.parsed.Value("status"), "1");
            const QString block = taken.parsed.Value("blockId");
            ASSERT_FALSE(block.isEmpty());
            if (end == End::Expired) server.ExpireSession(first);
            if (end == End::LoggedOut) {
                ASSERT_EQ(ask(first, "action=logout").parsed.Value("status"), "1");
            }
            if (end == End::Idle) {
                // The key is never used again: only its idle time ends it.
                server.SetSessionIdleMs(3000);
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            }
            const QString second = LoginKey(server.Url(), "admin");
            const QString other = LoginKey(server.Url(), "editor");

            // Nobody writes over the lock, its own user under a new key neither.
            for (const QString& key : {other, second}) {
                const Reply refused = ask(key, write, o.payload);
                EXPECT_EQ(refused.parsed.Value("status"), "-2");
                EXPECT_EQ(refused.parsed.Value("status-verbose"), admins);
            }
            const Reply othersTake = ask(other, take);
            EXPECT_EQ(othersTake.parsed.Value("status"), "-2");
            EXPECT_EQ(othersTake.parsed.Value("status-verbose"), admins);

            Reply again = ask(second, take);
            server.SetSessionIdleMs(kLongIdle);
            if (end == End::Live) {
                EXPECT_EQ(again.parsed.Value("status"), "-2") << "a live login keeps its lock";
                EXPECT_EQ(again.parsed.Value("status-verbose"), admins);
                // Given back with its own id, whoever sends it, the new login takes it.
                EXPECT_EQ(
                    ask(second, "action=unblock\nblockId=" + block.toUtf8() + "\nid=" + o.id).parsed.Value("status"),
                    "1");
                again = ask(second, take);
            }
            ASSERT_EQ(again.parsed.Value("status"), "1");
            const QByteArray now = again.parsed.Value("blockId").toUtf8();
            EXPECT_NE(now, block.toUtf8()) << "a new lock, not the old one";
            EXPECT_EQ(ask(second, write, o.payload).parsed.Value("status"), "1");
            const Reply stillRefused = ask(other, write, o.payload);
            EXPECT_EQ(stillRefused.parsed.Value("status"), "-2");
            EXPECT_EQ(stillRefused.parsed.Value("status-verbose"), admins);
            EXPECT_EQ(ask(second, "action=unblock\nblockId=" + now + "\nid=" + o.id).parsed.Value("status"), "1");
        }
    }
}

TEST_F(FakeServerTest, ScriptedAnswersForOneActionComeFirst)
{
    server.EnqueueFor("challenge", TestServer::ReplyPlan::Status(-9, "maintenance"));
    server.Enqueue(TestServer::ReplyPlan::Status(-5, "for the next other request"));
    EXPECT_EQ(Post(server.Url(), "action=challenge").parsed.Value("status"), "-9");
    EXPECT_EQ(Post(server.Url(), "action=challenge").parsed.Value("status"), "1") << "never from the common queue";
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.Value("status"), "-5");
}

TEST_F(FakeServerTest, TheUdpPortRecordsDatagramsAndIsAnnounced)
{
    ASSERT_TRUE(server.StartUdp());
    EXPECT_EQ(Post(server.Url(), "action=challenge").parsed.Value("udpport"), QString::number(server.UdpPort()));
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t len = sizeof local;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &len);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(server.UdpPort()));
    ::sendto(s, "hello", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
    ASSERT_TRUE(server.WaitForDatagrams(1, 5000));
    const auto got = server.Datagrams();
    EXPECT_EQ(got[0].bytes, QByteArray("hello"));
    EXPECT_EQ(got[0].sourcePort, ntohs(local.sin_port));
    EXPECT_EQ(got[0].requestsLogged, 1);
    server.SetAnnounceUdp(false);
    EXPECT_EQ(Post(server.Url(), "action=challenge").parsed.Value("udpport"), "");
}

// A client's feedback socket on 127.0.0.1 that sent its login digest to the
// server's feedback port before logging in, as the client does; the key of
// the session the login opened.
struct FeedbackLogin {
    int socket = -1;
    QString key;
    ~FeedbackLogin()
    {
        if (socket >= 0) ::close(socket);
    }
    // The next datagram that reaches the socket (empty after five seconds),
    // and the port it came from.
    QByteArray Receive(int* fromPort = nullptr) const
    {
        char buffer[256] = {};
        sockaddr_in from{};
        socklen_t len = sizeof from;
        timeval wait{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (fromPort) *fromPort = ntohs(from.sin_port);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }
};

void LogInWithFeedback(FakeServer& server, const QString& login, FeedbackLogin& into)
{
    const int datagramsBefore = int(server.Datagrams().size());
    const QString challenge = Post(server.Url(), "action=challenge").parsed.Value("userkey");
    const QString d1 = Digest(login, challenge);
    into.socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(into.socket, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(server.UdpPort()));
    const QByteArray digest = d1.toLatin1();
    ::sendto(into.socket, digest.constData(), size_t(digest.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(server.WaitForDatagrams(datagramsBefore + 1, 5000));
    const Reply reply =
        Post(server.Url(), ("action=login\nlogin=" + login + "\npassword=" + d1 + "\nuserkey=" + challenge).toUtf8());
    into.key = reply.parsed.Value("userkey");
    ASSERT_FALSE(into.key.isEmpty());
}

TEST_F(FakeServerTest, MessagesWaitForKeepAliveAndArePushedToTheLoginsAddress)
{
    ASSERT_TRUE(server.StartUdp());
    FeedbackLogin client;
    LogInWithFeedback(server, QStringLiteral("editor"), client);
    const QString key = client.key;

    server.QueueMessage(key, "<message><id>1</id></message>");
    server.QueueMessageForUser("editor", "<message><id>2</id></message>");
    server.QueueMessageForUser("nobody", "<message><id>3</id></message>");
    for (const char* action : {"keepAlive", "getMessages"}) {
        const QByteArray request = "action=" + QByteArray(action) + "\nuserkey=" + key.toUtf8();
        const Reply first = Post(server.Url(), request);
        EXPECT_EQ(first.parsed.Value("status"), "1");
        XmlElement list(QString::fromUtf8(first.parsed.payload));
        if (QByteArray(action) == "keepAlive") {
            ASSERT_EQ(list.ChildCount(), 2);
            EXPECT_EQ(list.children[0].Value("id"), "1");
            EXPECT_EQ(list.children[1].Value("id"), "2");
        } else {
            EXPECT_EQ(list.ChildCount(), 0) << "the queue was emptied";
        }
        server.QueueMessage(key, "<message><id>4</id></message>");
        const Reply again = Post(server.Url(), "action=getMessages\nuserkey=" + key.toUtf8());
        EXPECT_EQ(XmlElement(QString::fromUtf8(again.parsed.payload)).ChildCount(), 1);
    }

    // Pushed from the feedback port to where the login digest came from.
    EXPECT_FALSE(server.PushMessage("no such key", "<messages/>"));
    ASSERT_TRUE(server.PushMessage(key, "<messages><message><id>9</id></message></messages>"));
    int from = 0;
    EXPECT_EQ(client.Receive(&from), QByteArray("<messages><message><id>9</id></message></messages>"));
    EXPECT_EQ(from, server.UdpPort());
}

TEST_F(FakeServerTest, AMessageWaitsForTheUsersNextLoginAndAPushReachesEachOfItsSessions)
{
    ASSERT_TRUE(server.StartUdp());
    server.QueueMessageForNextLogin("editor", "<message><id>5</id></message>");
    server.QueueMessageForNextLogin("editor", "<message><id>6</id></message>");
    FeedbackLogin first, second, other;
    LogInWithFeedback(server, QStringLiteral("editor"), first);
    LogInWithFeedback(server, QStringLiteral("editor"), second);
    LogInWithFeedback(server, QStringLiteral("admin"), other);
    const auto waiting = [&](const QString& key) {
        return XmlElement(
            QString::fromUtf8(Post(server.Url(), "action=getMessages\nuserkey=" + key.toUtf8()).parsed.payload));
    };
    // The next login's session alone gets them, in order; the one after it none.
    XmlElement got = waiting(first.key);
    ASSERT_EQ(got.ChildCount(), 2);
    EXPECT_EQ(got.children[0].Value("id"), "5");
    EXPECT_EQ(got.children[1].Value("id"), "6");
    EXPECT_EQ(waiting(second.key).ChildCount(), 0);
    EXPECT_EQ(waiting(other.key).ChildCount(), 0);

    // A push reaches every live session of the user, no other user's and no
    // session that logged out.
    const QByteArray list = "<messages><message><id>7</id></message></messages>";
    EXPECT_EQ(server.PushMessageToUser("editor", list), 2);
    EXPECT_EQ(first.Receive(), list);
    EXPECT_EQ(second.Receive(), list);
    EXPECT_EQ(server.PushMessageToUser("nobody", list), 0);
    Post(server.Url(), "action=logout\nuserkey=" + second.key.toUtf8());
    EXPECT_EQ(server.PushMessageToUser("editor", list), 1);
    EXPECT_EQ(first.Receive(), list);
}

TEST(ServerStore, RefusesASeedThatIsNotAStore)
{
    TestServer::ServerStore store;
    EXPECT_FALSE(store.Load(QStringLiteral("<users/>")));
    EXPECT_TRUE(
        store.Load(QStringLiteral("<store><folders><folder><id>4</id><name>A</name></folder></folders></store>")));
    EXPECT_TRUE(store.TreeXml().contains(QStringLiteral("<name>A</name>")));
    EXPECT_EQ(XmlElement(store.UserListXml(QString())).ChildCount(), 0);
}

}  // namespace

// "ExecuteScript" reaches the server as "quorscript" with the script packed;
// the seed's settings folders answer it, and a broken script is refused.
TEST_F(FakeServerTest, ScriptsRunOverTheSeedsObjects)
{
    const auto run = [&](const QString& script) {
        const QByteArray raw = script.toUtf8();
        const QByteArray packed = TestServer::Pack(raw);
        return Post(server.Url(), "action=quorscript\npacked-length=" + QByteArray::number(packed.size()) +
                                      "\nraw-length=" + QByteArray::number(raw.size()) + "\n\n" + packed);
    };
    const Reply types =
        run(QStringLiteral("<root><foreach name=x path='settings.types.*'><row><_id><foreach[x]._id></_id>"
                           "<_name><foreach[x]._name.xmlescape></_name></row></foreach></root>"));
    ASSERT_EQ(types.parsed.Value("status"), "1");
    const XmlElement reply(QString::fromUtf8(types.parsed.payload));
    ASSERT_GE(reply.ChildCount(), 1);
    EXPECT_EQ(reply.children[0].name, "row");
    EXPECT_EQ(reply.children[0].Find("_name")->text, "Article");

    const Reply broken = run(QStringLiteral("<foreach name=x path='settings.types.*'>"));
    EXPECT_EQ(broken.parsed.Value("status"), "-1");
    EXPECT_FALSE(broken.parsed.Value("status-verbose").isEmpty());
}

// ---- hostile answers, as bare libcurl sees them ----

namespace {

struct Raw {
    CURLcode code = CURLE_OK;
    long http = 0;
    QByteArray body;
};

// Reads at most `limit` bytes, then hangs up.
Raw Fetch(const QString& url, qint64 limit = 1 << 20)
{
    struct Target {
        QByteArray bytes;
        qint64 limit;
    } target{{}, limit};
    CURL* h = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* t) -> size_t {
            auto* sink = static_cast<Target*>(t);
            if (sink->bytes.size() >= sink->limit) return 0;
            sink->bytes.append(data, qsizetype(size * n));
            return size * n;
        });
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    Raw r;
    r.code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.http);
    curl_easy_cleanup(h);
    r.body = target.bytes;
    return r;
}

TEST_F(FakeServerTest, HostileAnswersAreWhatTheyClaim)
{
    using TestServer::ReplyPlan;
    const QByteArray whole = "status=1\n\n" + QByteArray("0123456789").repeated(10);

    server.Enqueue(ReplyPlan::Endless());
    Raw endless = Fetch(server.Url(), 300000);
    EXPECT_EQ(endless.code, CURLE_WRITE_ERROR) << "still sending when the client hung up";
    EXPECT_TRUE(endless.body.startsWith("status=1\n\n"));
    EXPECT_GE(endless.body.size(), 300000);

    server.Enqueue(ReplyPlan::Cut(ReplyPlan::Raw(whole), 25));
    Raw cut = Fetch(server.Url());
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.body, whole.left(25));

    server.Enqueue(ReplyPlan::Drip(ReplyPlan::Raw("status=1"), 10));
    Raw drip = Fetch(server.Url());
    EXPECT_EQ(drip.code, CURLE_OK);
    EXPECT_EQ(drip.body, QByteArray("status=1"));

    server.Enqueue(ReplyPlan::Bomb(256ll * 1024 * 1024));
    Raw bomb = Fetch(server.Url());
    ASSERT_EQ(bomb.code, CURLE_OK);
    EXPECT_LT(bomb.body.size(), 300);
    EXPECT_TRUE(bomb.body.contains("\nraw-length=268435456\n\nBZh")) << "a tiny packed payload claiming 256 MiB";
    const QByteArray packed = bomb.body.mid(bomb.body.indexOf("\n\n") + 2);
    EXPECT_TRUE(TestServer::Unpack(packed, 64 * 1024).has_value()) << "what it really holds";

    server.Enqueue(ReplyPlan::HttpError(503));
    Raw error = Fetch(server.Url());
    EXPECT_EQ(error.http, 503);

    // The server still answers, and stops although a trickle is under way.
    server.Enqueue(ReplyPlan::Drip(ReplyPlan::Raw(whole), 200));
    std::thread slow([&] { Fetch(server.Url()); });
    ASSERT_TRUE(server.WaitForRequests(6, 5000));
    server.Stop();
    slow.join();
}

}  // namespace

namespace {

const QString kMissing = QStringLiteral("<missing>");

// Documents, folders and settings objects answer as records in the server's
// field names; writes take the same names.
TEST_F(FakeServerTest, DocumentsAreRecordsInTheServersFieldNames)
{
    struct Case {
        int id;
        QString fields;  // the record's children, in order
        QMap<QString, QString> values;
    };
    const QString common = QStringLiteral(
        "_id,_name,_type,_parent_id,_code,_path,_url,_file,_ctpl_id,_dtpl_id,"
        "_codepage,_publish_points,_links,_plugin,plugins");
    // clang-format off
    const Case cases[] = {
        // A flat record's own fields, and nothing the store keeps of it besides.
        {100, common + QStringLiteral(",title,body,date,top,author,views"),
         {{"_name", "Welcome"}, {"_type", "1001"}, {"_parent_id", "2"}, {"_path", "site.news.100"}, {"title", "Welcome"}}},
        {2, common, {{"_name", "News"}, {"_type", "1003"}, {"_parent_id", "1"}, {"_code", "news"}, {"_path", "site.news"}}},
        {1080, common + QStringLiteral(",host,port,method,html_root,user,password,active,remove"),
         {{"_name", "Local"}, {"_parent_id", "1017"}, {"_path", "settings.publishpoints.1080"}, {"host", "127.0.0.1"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Reply reply = Post(server.Url(), "action=readDocument\nid=" + QByteArray::number(c.id));
        ASSERT_EQ(reply.parsed.Value("status"), "1");
        const XmlElement record(QString::fromUtf8(reply.parsed.payload));
        QStringList names;
        for (const XmlElement& f : record.children) names << f.name;
        EXPECT_EQ(names.join(u','), c.fields);
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            EXPECT_EQ(record.ChildText(it.key().toLatin1().constData(), kMissing), it.value())
                << it.key().toStdString();
    }

    // A folder's links are link records: linked folder, code, sort.
    const XmlElement about(QString::fromUtf8(Post(server.Url(), "action=readDocument\nid=3").parsed.payload));
    ASSERT_NE(about.Find("_links"), nullptr);
    EXPECT_EQ(about.Find("_links")->ToString(),
              "<_links><link><id>2</id><code>see_also</code><sort>1</sort></link></_links>");
    // So are a type's, kept as their text.
    const XmlElement type(QString::fromUtf8(Post(server.Url(), "action=readDocument\nid=1003").parsed.payload));
    EXPECT_EQ(type.Find("_links")->ToString(),
              "<_links><link><id>3</id><code>see_also</code><sort>1</sort></link>"
              "<link><id>70</id><code>article</code><sort>2</sort></link></_links>");
}

TEST_F(FakeServerTest, CreateAndWriteTakeTheSameNamesAndRefuseTheServersOwnData)
{
    auto post = [&](const QByteArray& head, const QString& record) {
        const QByteArray payload = record.toUtf8();
        const QByteArray packed = TestServer::Pack(payload);
        return Post(server.Url(), head + "\npacked-length=" + QByteArray::number(packed.size()) +
                                      "\nraw-length=" + QByteArray::number(payload.size()) + "\n\n" + packed);
    };
    const Reply created = post("action=createDocument",
                               "<root><_parent_id>3</_parent_id><_name>Made</_name><_type>1001</_type>"
                               "<_url>made.html</_url><_file>made.html</_file><title>T</title></root>");
    ASSERT_EQ(created.parsed.Value("status"), "1");
    const QByteArray id = created.parsed.Value("id").toUtf8();
    XmlElement record(QString::fromUtf8(Post(server.Url(), "action=readDocument\nid=" + id).parsed.payload));
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), "3") << "_parent_id places the new document";
    EXPECT_EQ(record.ChildText("_name", kMissing), "Made");
    EXPECT_EQ(record.ChildText("_file", kMissing), "made.html");
    EXPECT_EQ(record.ChildText("title", kMissing), "T");

    EXPECT_EQ(post("action=writeDocument\nid=" + id, "<root><_name>Renamed</_name><title>U</title></root>")
                  .parsed.Value("status"),
              "1");
    record = XmlElement(QString::fromUtf8(Post(server.Url(), "action=readDocument\nid=" + id).parsed.payload));
    EXPECT_EQ(record.ChildText("_name", kMissing), "Renamed");
    EXPECT_EQ(record.ChildText("title", kMissing), "U");

    struct Refused {
        QByteArray head;
        QString record;
    };
    // clang-format off
    const Refused refusals[] = {
        {"action=createDocument", "<root><_name>X</_name><__ext__>1</__ext__></root>"},
        {"action=writeDocument\nid=" + id, "<root><__ext__/></root>"},
        {"action=createDocument", "<root><_parent_id>999</_parent_id></root>"},
        {"action=createDocument", "not a record"},
        {"action=writeDocument\nid=999", "<root/>"},
    };
    // clang-format on
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.record.toStdString());
        const Reply reply = post(r.head, r.record);
        EXPECT_EQ(reply.parsed.Value("status"), "-2");
        EXPECT_FALSE(reply.parsed.Value("status-verbose").isEmpty());
    }
    record = XmlElement(QString::fromUtf8(Post(server.Url(), "action=readDocument\nid=" + id).parsed.payload));
    EXPECT_EQ(record.ChildText("_name", kMissing), "Renamed") << "a refused write changes nothing";
}

}  // namespace

namespace {

Reply PostWithPayload(const QString& url, const QByteArray& head, const QByteArray& raw)
{
    const QByteArray packed = TestServer::Pack(raw);
    return Post(url, head + "\npacked-length=" + QByteArray::number(packed.size()) +
                         "\nraw-length=" + QByteArray::number(raw.size()) + "\n\n" + packed);
}

QString LoginStatus(FakeServer& server, const QString& login, const std::function<QString(const QString&)>& digest)
{
    const QString k = Post(server.Url(), "action=challenge").parsed.Value("userkey");
    return Post(server.Url(), ("action=login\nlogin=" + login + "\npassword=" + digest(k) + "\nuserkey=" + k).toUtf8())
        .parsed.Value("status");
}

}  // namespace

namespace {

// A record holds its own fields and the "_" fields, nothing the store keeps
// for itself; on create and write the "_" fields are the truth, a plain name
// is one of the document's own fields and overrides nothing.
TEST_F(FakeServerTest, RecordsHoldOnlyTheirOwnAndTheServersFields)
{
    auto read = [&](const QByteArray& action, int id) {
        return XmlElement(QString::fromUtf8(
            Post(server.Url(), "action=" + action + "\nid=" + QByteArray::number(id)).parsed.payload));
    };
    const QStringList internal = {"id",    "parent",    "name",    "type",     "status", "sort",
                                  "code",  "published", "deleted", "blockId",  "grid",   "access",
                                  "login", "rights",    "acl",     "password", "digest", "validStatuses"};
    for (const auto& [action, id] : std::vector<std::pair<QByteArray, int>>{
             {"readDocument", 100}, {"readDocument", 2}, {"readDocument", 204}, {"readUser", 1}, {"readUser", 10}}) {
        SCOPED_TRACE(action.toStdString() + " " + std::to_string(id));
        const XmlElement record = read(action, id);
        ASSERT_FALSE(record.children.empty());
        for (const XmlElement& f : record.children) EXPECT_FALSE(internal.contains(f.name)) << f.name.toStdString();
    }
    EXPECT_EQ(read("readUser", 2).ChildText("_rights", kMissing), "0");
    EXPECT_EQ(read("readUser", 10).ChildText("_login", kMissing), "Editors") << "a group's login is its name";

    // A paste into Comments: the record read from News, its "_parent_id"
    // changed; the plain names the client may carry along override nothing.
    const QByteArray created =
        PostWithPayload(server.Url(), "action=createDocument",
                        "<root><_parent_id>70</_parent_id><_name>Pasted</_name><_type>1001</_type>"
                        "<parent>2</parent><name>Other</name><status>7</status></root>")
            .parsed.Value("id")
            .toUtf8();
    XmlElement record = read("readDocument", created.toInt());
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), "70");
    EXPECT_EQ(record.ChildText("_name", kMissing), "Pasted");
    EXPECT_EQ(record.ChildText("name", kMissing), "Other") << "a plain name is the document's own field";
    // A rename from the properties dialog, the whole record sent back.
    record.Set(QStringLiteral("_name"), QStringLiteral("Renamed"));
    ASSERT_EQ(PostWithPayload(server.Url(), "action=writeDocument\nid=" + created, record.ToString().toUtf8())
                  .parsed.Value("status"),
              "1");
    record = read("readDocument", created.toInt());
    EXPECT_EQ(record.ChildText("_name", kMissing), "Renamed");
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), "70");
    const QByteArray list = Post(server.Url(), "action=readGridXml\nid=70").parsed.payload;
    EXPECT_TRUE(list.contains("Renamed")) << "the list of Comments shows it under its new name";
}

}  // namespace

namespace {

// Who asks, what, and what the server answers: every refusal a real server
// gives and a client can meet.
struct Refusal {
    const char* what;
    const char* login;
    QByteArray head;
    QByteArray payload;
    QString status;
    QString says;  // a part of "status-verbose"
};

}  // namespace

TEST_F(FakeServerTest, TheServerRefusesWhatIsWrong)
{
    QMap<QString, QString> keys;
    auto ask = [&](const char* login, const QByteArray& head, const QByteArray& payload = {}) {
        if (!keys.contains(login)) keys[login] = LoginKey(server.Url(), login);
        const QByteArray keyed = head + "\nuserkey=" + keys[login].toUtf8();
        if (payload.isEmpty()) return PostRaw(server.Url(), keyed);
        const QByteArray packed = TestServer::Pack(payload);
        return PostRaw(server.Url(), keyed + "\npacked-length=" + QByteArray::number(packed.size()) +
                                         "\nraw-length=" + QByteArray::number(payload.size()) + "\n\n" + packed);
    };
    // A folder in the recycle bin; document 100 being edited by the admin.
    const QByteArray binned = ask("admin", "action=createDocument",
                                  "<root><_parent_id>1</_parent_id><_name>Old</_name><_type>0</_type></root>")
                                  .parsed.Value("id")
                                  .toUtf8();
    ASSERT_EQ(ask("admin", "action=deleteDocument\ntarget=recyclebin\nid=" + binned).parsed.Value("status"), "1");
    ASSERT_EQ(ask("admin", "action=readContentTemplateExt\nid=100").parsed.Value("status"), "1");
    const QString locked = QStringLiteral("The document is being edited by Administrator (admin).");
    const QString denied = QStringLiteral("Access denied: you may not ");

    // clang-format off
    const Refusal cases[] = {
        {"an id list that is not ids", "admin", "action=deleteDocumentList\ntarget=recyclebin", "abc", "-2", "not a list of document ids"},
        {"one id of the list is not", "admin", "action=deleteDocumentList\ntarget=recyclebin", "200,abc", "-2", "not a list of document ids"},
        {"an empty id list", "admin", "action=publishDocumentList", ",", "-2", "not a list of document ids"},
        {"restore of no ids", "admin", "action=undeleteDocumentList", "x", "-2", "not a list of document ids"},
        {"a copy of no ids", "admin", "action=copyDocuments\nparent=70", "abc", "-2", "not a list of document ids"},
        {"a move to folder 0", "admin", "action=moveDocument\nfrom=200\nto=0\nsort=_sort", {}, "-2", "no such target: 0"},
        {"a list moved to folder 0", "admin", "action=moveDocumentExt", "<root><to>0</to><from>200</from></root>", "-2", "no such target: 0"},
        {"a move into the recycle bin's folder", "admin", "action=moveDocument\nfrom=200\nto=" + binned + "\nsort=_sort", {}, "-2", "no such target"},
        {"a creation under no folder", "admin", "action=createDocument", "<root><_name>X</_name><_type>1001</_type></root>", "-2", "no such folder: 0"},
        {"a creation under an unknown folder", "admin", "action=createDocument", "<root><_parent_id>999</_parent_id></root>", "-2", "no such folder: 999"},
        {"a creation under a deleted folder", "admin", "action=createDocument", "<root><_parent_id>" + binned + "</_parent_id></root>", "-2", "no such folder"},
        {"a copy into a deleted folder", "admin", "action=copyDocuments\nparent=" + binned, "200", "-2", "no such folder"},
        {"a write moving into an unknown folder", "admin", "action=writeDocument\nid=200", "<root><_parent_id>999</_parent_id></root>", "-2", "no such folder: 999"},
        {"a write to a document another edits", "editor", "action=writeDocument\nunblock=no\nnocheck=no\nid=100", "<root><_name>Mine</_name></root>", "-2", locked},
        {"its deletion", "editor", "action=deleteDocument\ntarget=recyclebin\nid=100", {}, "-2", locked},
        {"its status", "editor", "action=setDocumentStatus\nid=100\nstatus=2", {}, "-2", locked},
        {"its form for editing", "editor", "action=readContentTemplateExt\nid=100", {}, "-2", locked},
        {"giving back another's lock", "editor", "action=unblock\nblockId=1\nid=100", {}, "-2", locked},
        {"reading it: data, and who edits it", "editor", "action=readDocument\nid=100", {}, "-4", locked},
        {"taking the lock away without the right", "editor", "action=forceUnblockDocument\nid=100", {}, "-2", denied + "unblock"},
        {"a document made in a folder one may only read", "editor", "action=createDocument", "<root><_parent_id>3</_parent_id><_name>X</_name><_type>1001</_type></root>", "-2", denied + "create documents in \"About\" (3)"},
        {"a change of that folder", "editor", "action=writeDocument\nid=3", "<root><_name>Mine</_name></root>", "-2", denied + "change the folder in \"About\""},
        {"a copy into it", "editor", "action=copyDocuments\nparent=3", "200", "-2", denied + "create documents"},
        {"a move into it", "editor", "action=moveDocumentExt", "<root><to>3</to><from>200</from></root>", "-2", denied + "create documents"},
        {"a folder deleted without the right", "editor", "action=deleteDocument\ntarget=recyclebin\nid=1", {}, "-2", denied + "delete the folder"},
        {"a folder published without the right", "editor", "action=publishDocument\nid=2", {}, "-2", denied + "publish the folder"},
        {"a settings object changed", "editor", "action=writeDocument\nid=1080", "<root><host>elsewhere</host></root>", "-2", denied + "change documents"},
        {"a user created", "editor", "action=createUser\ntype=user", "<root><_login>x</_login></root>", "-2", "You may not change users."},
        {"the audit log read", "editor", "action=readLogs", "<root/>", "-2", "Access denied."},
        {"rules read", "editor", "action=readRules\nid=2", {}, "-2", "Access denied."},
    };
    // clang-format on
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = ask(c.login, c.head, c.payload);
        EXPECT_EQ(r.parsed.Value("status"), c.status);
        EXPECT_TRUE(r.parsed.Value("status-verbose").contains(c.says))
            << r.parsed.Value("status-verbose").toStdString();
    }
    // Nothing of that happened.
    const XmlElement doc(QString::fromUtf8(ask("admin", "action=readDocument\nid=100").parsed.payload));
    EXPECT_EQ(doc.ChildText("_name", kMissing), "Welcome");
    const XmlElement moved(QString::fromUtf8(ask("admin", "action=readDocument\nid=200").parsed.payload));
    EXPECT_EQ(moved.ChildText("_parent_id", kMissing), "2");
    EXPECT_EQ(XmlElement(QString::fromUtf8(ask("admin", "action=readDocument\nid=3").parsed.payload))
                  .ChildText("_name", kMissing),
              "About");
    EXPECT_FALSE(ask("admin", "action=readGridXml\nid=3").parsed.payload.contains("<_name>X"));

    // What the editor may do, it does; once the lock is given back, so may the editor.
    EXPECT_EQ(ask("editor", "action=createDocument",
                  "<root><_parent_id>2</_parent_id><_name>Editor's</_name><_type>1001</_type></root>")
                  .parsed.Value("status"),
              "1");
    EXPECT_EQ(ask("admin", "action=forceUnblockDocument\nid=100").parsed.Value("status"), "1");
    EXPECT_EQ(ask("editor", "action=writeDocument\nid=100", "<root><_name>Mine</_name></root>").parsed.Value("status"),
              "1");
}

// The audit log holds what the sessions did, by whom, to what; a refused
// request leaves nothing in it.
TEST_F(FakeServerTest, TheAuditLogRecordsWhatTheSessionsDid)
{
    const QString editor = LoginKey(server.Url(), "editor");
    auto as = [&](const QByteArray& head, const QByteArray& payload = {}) {
        const QByteArray keyed = head + "\nuserkey=" + editor.toUtf8();
        return payload.isEmpty() ? PostRaw(server.Url(), keyed) : PostWithPayload(server.Url(), keyed, payload);
    };
    const QByteArray id =
        as("action=createDocument", "<root><_parent_id>2</_parent_id><_name>Logged</_name><_type>1001</_type></root>")
            .parsed.Value("id")
            .toUtf8();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(as("action=writeDocument\nid=" + id, "<root><title>T</title></root>").parsed.Value("status"), "1");
    ASSERT_EQ(as("action=writeDocument\nid=3", "<root><_name>X</_name></root>").parsed.Value("status"), "-2");
    const Reply published = as("action=publishDocument\nid=" + id);
    ASSERT_EQ(as("action=deleteDocument\ntarget=recyclebin\nid=" + id).parsed.Value("status"), "1");

    const XmlElement rows(QString::fromUtf8(
        PostWithPayload(server.Url(), "action=readLogs", "<root><fromTime>1760000000</fromTime></root>")
            .parsed.payload));
    QStringList seen;
    for (const XmlElement& row : rows.children)
        seen << row.ChildText("userName", kMissing) + ' ' + row.ChildText("event", kMissing) + ' ' +
                    row.ChildText("documentName", kMissing) + ' ' + row.ChildText("fields", kMissing);
    QStringList expected{"editor userLogin  ", "editor documentCreate Logged _parent_id,_name,_type",
                         "editor documentWrite Logged title"};
    // A publish is logged under the protocol's own event name, never one of the server's making.
    if (published.parsed.Value("status") == "1") expected << "editor documentPublishStart Logged ";
    expected << "editor documentDelete Logged "
             << "admin userLogin  ";
    EXPECT_EQ(seen, expected);
}

// A server without document types (below 105) knows a document as type 1:
// the form of a new one in a folder and the form of the document made from
// it are the same.
TEST_F(FakeServerTest, AnOlderServersPlainDocumentHasItsFoldersForm)
{
    server.SetServerInfo({104, 1000, QString()});
    auto codes = [](const QByteArray& form) {
        QStringList out;
        for (const XmlElement& c : XmlElement(QString::fromUtf8(form)).children)
            if (c.Find("code")) out << c.Find("code")->text;
        return out;
    };
    const Reply folder = Post(server.Url(), "action=readContentTemplateParsed\nid=2");
    ASSERT_EQ(folder.parsed.Value("status"), "1");
    ASSERT_FALSE(codes(folder.parsed.payload).isEmpty());
    const QByteArray id = PostWithPayload(server.Url(), "action=createDocument",
                                          "<root><_parent_id>2</_parent_id><_type>1</_type><_name>Old</_name></root>")
                              .parsed.Value("id")
                              .toUtf8();
    const Reply document = Post(server.Url(), "action=readContentTemplateExt\nid=" + id);
    EXPECT_EQ(document.parsed.Value("status"), "1") << document.parsed.Value("status-verbose").toStdString();
    EXPECT_FALSE(document.parsed.Value("blockId").isEmpty());
    EXPECT_EQ(codes(document.parsed.payload), codes(folder.parsed.payload));
}

// The Generic demo's program keeps what the editor's save sends: its values
// nested in "data" (a new row's marked "_precreate"), and lists it after.
TEST_F(FakeServerTest, TheDemoProgramKeepsTheEditorsNestedValues)
{
    auto run = [&](const QByteArray& text) {
        return PostWithPayload(server.Url(), "action=execPlugin\nname=demo-grid\nargv=", text).parsed.payload;
    };
    EXPECT_EQ(run("<text><id>0</id><folder>90</folder><command>SaveDocument</command><data><values>"
                  "<_precreate>1</_precreate><title>Made here</title><author>Ann</author></values></data></text>"),
              "<root><result>yes</result></root>");
    EXPECT_EQ(run("<text><id>1</id><folder>90</folder><command>SaveDocument</command><data><values>"
                  "<title>Changed</title></values></data></text>"),
              "<root><result>yes</result></root>");
    const QByteArray list = run("<text><command>GetDirectoryList</command></text>");
    EXPECT_TRUE(list.contains("<title>Made here</title><author>Ann</author>")) << list.toStdString();
    EXPECT_TRUE(list.contains("<_id>1</_id><title>Changed</title>")) << list.toStdString();
}

// The link libraries are links records: folders below "settings.links"
// (a new one is created with "_type" 0). The links folder lists them, so a
// double click opens one in the links dialog; its record carries the mount
// points as "links" of "link" elements; the dialog's write replaces them; a
// library the dialog creates is a folder there, which the folder properties'
// library script finds beside the seed's.
TEST_F(FakeServerTest, TheLinkLibrariesAreListedAndOpenAsLinksRecords)
{
    const auto listed = [&] {
        const XmlElement list(
            QString::fromUtf8(Post(server.Url(), "action=readGridXml\nid=1018\nlimit=0,500").parsed.payload));
        QStringList rows;
        if (const XmlElement* data = list.Find("data"))
            for (const XmlElement& row : data->children)
                rows << row.ChildText("_id", kMissing) + u'=' + row.ChildText("_name", kMissing);
        return rows;
    };
    EXPECT_EQ(listed(), (QStringList{"1090=Related", "1091=Partners"}));

    const auto mountPoints = [&](const QByteArray& id) {
        const Reply reply = Post(server.Url(), "action=readDocument\nid=" + id);
        EXPECT_EQ(reply.parsed.Value("status"), "1");
        const XmlElement record(QString::fromUtf8(reply.parsed.payload));
        QStringList out{record.ChildText("_name", kMissing)};
        if (const XmlElement* links = record.Find("links"))
            for (const XmlElement& link : links->children)
                out << link.ChildText("name", kMissing) + u'|' + link.ChildText("code", kMissing) + u'|' +
                           link.ChildText("sort", kMissing);
        return out;
    };
    EXPECT_EQ(mountPoints("1090"), (QStringList{"Related", "See also|see_also|1"}));
    EXPECT_EQ(mountPoints("1091"), (QStringList{"Partners", "Suppliers|suppliers|2", "Dealers|dealers|3"}));

    // Written back as the dialog writes it: the name and the whole list.
    const Reply written = PostWithPayload(
        server.Url(), "action=writeDocument\nid=1091",
        "<root><_id>1091</_id><_name>Partners, all</_name><links><link><name>Dealers</name><code>dealers</code>"
        "<sort>1</sort></link><link><name>Agents</name><code>agents</code><sort>2</sort></link></links></root>");
    ASSERT_EQ(written.parsed.Value("status"), "1") << written.parsed.Value("status-verbose").toStdString();
    EXPECT_EQ(mountPoints("1091"), (QStringList{"Partners, all", "Dealers|dealers|1", "Agents|agents|2"}));

    // A new links record: a folder of the links folder.
    const Reply created = PostWithPayload(server.Url(), "action=createDocument",
                                          "<root><_type>0</_type><_parent_id>1018</_parent_id><_name>Press</_name>"
                                          "<links><link><name>Reviews</name><code>reviews</code><sort>1</sort></link>"
                                          "</links></root>");
    ASSERT_EQ(created.parsed.Value("status"), "1") << created.parsed.Value("status-verbose").toStdString();
    const QByteArray made = created.parsed.Value("id").toUtf8();
    EXPECT_EQ(listed(), (QStringList{"1090=Related", "1091=Partners, all", made + "=Press"}));
    EXPECT_EQ(mountPoints(made), (QStringList{"Press", "Reviews|reviews|1"}));
    const QByteArray libraries =
        PostWithPayload(server.Url(), "action=quorscript",
                        "<root><foreach name=x path=\"settings.links.$\" type=folders><link><name><foreach[x]._id>"
                        "</name></link></foreach></root>")
            .parsed.payload;
    EXPECT_TRUE(libraries.contains("<name>" + made + "</name>")) << libraries.toStdString();
    EXPECT_TRUE(Post(server.Url(), "action=readTreeXml\nid=1").parsed.payload.contains("<id>" + made + "</id>"))
        << "the tree shows it";
}

// A settings object without a form of its own (a media block, a status, a
// script) answers the editor's read with no control, so the client opens
// its page template ("_dtpl") in the text editor: read with a lock, written,
// given back. A settings object listing a template names it.
TEST_F(FakeServerTest, ASettingsObjectWithoutAFormIsEditedAsItsPageTemplate)
{
    const auto ask = [&](const QByteArray& body) { return Post(server.Url(), body).parsed; };
    for (const char* number : {"860", "1060", "1100"}) {
        const QByteArray id(number);
        SCOPED_TRACE(id.toStdString());
        const ParsedRequest form = ask("action=readContentTemplateExt\nid=" + id);
        ASSERT_EQ(form.Value("status"), "1") << form.Value("status-verbose").toStdString();
        const XmlElement root(QString::fromUtf8(form.payload));
        EXPECT_EQ(root.Find("0"), nullptr) << "no control";
        EXPECT_FALSE(root.ChildText("_name", kMissing).isEmpty());
        EXPECT_TRUE(form.Value("blockId").isEmpty()) << "no lock on a form that opens nothing";
        const XmlElement data(QString::fromUtf8(ask("action=getTemplateData\nid=" + id + "\ntemplate=_dtpl").payload));
        EXPECT_EQ(data.ChildText("template", kMissing), "0") << "its own";
        EXPECT_EQ(data.ChildText("_name", kMissing), root.ChildText("_name", kMissing));
    }
    const XmlElement listed(QString::fromUtf8(ask("action=getTemplateData\nid=1040\ntemplate=_dtpl").payload));
    EXPECT_EQ(listed.ChildText("template", kMissing), "20");
    EXPECT_EQ(listed.ChildText("_name", kMissing), "Page");

    const ParsedRequest read = ask("action=readDesignTemplate\nid=860\nblock=yes");
    ASSERT_EQ(read.Value("status"), "1");
    EXPECT_TRUE(read.payload.startsWith("<div class=\"note\">")) << read.payload.toStdString();
    const QString block = read.Value("blockId");
    EXPECT_FALSE(block.isEmpty());
    EXPECT_EQ(ask("action=readDesignTemplate\nid=860\nblock=yes").Value("status"), "-2") << "locked";
    EXPECT_EQ(PostWithPayload(server.Url(), "action=writeDesignTemplate\nid=860\nunblock=no", "<p><var[text]></p>")
                  .parsed.Value("status"),
              "1");
    EXPECT_EQ(ask("action=unblock\nid=860\nblockId=" + block.toUtf8()).Value("status"), "1");
    const XmlElement record(QString::fromUtf8(ask("action=readDocument\nid=860").payload));
    EXPECT_EQ(record.ChildText("_dtpl", kMissing), "<p><var[text]></p>");
    EXPECT_EQ(record.Find("blockId"), nullptr);
    EXPECT_EQ(ask("action=readDesignTemplate\nid=860\nblock=yes").Value("status"), "1") << "given back";
    EXPECT_EQ(ask("action=readContentTemplate\nid=860").Value("status"), "-2") << "it is no content template";
    // A status has no page yet: an empty payload, after the head's blank line.
    const ParsedRequest empty = ask("action=readDesignTemplate\nid=1060\nblock=yes");
    EXPECT_EQ(empty.Value("status"), "1");
    EXPECT_FALSE(empty.Value("blockId").isEmpty());
    EXPECT_TRUE(empty.hasPayload) << "the head ends";
    EXPECT_TRUE(empty.payload.isEmpty());
    EXPECT_EQ(ask("action=readContentTemplateExt\nid=99999").Value("status"), "-2");
}

// A user a client sets up is kept with the digest of its password only: it
// logs in with that digest's form alone (never with an empty password), its
// record never carries it, and a write without "_password" keeps it.
TEST_F(FakeServerTest, AUserKeptByItsPasswordsDigestLogsInWithIt)
{
    const QString digest = Md5("k1m");
    const Reply created = PostWithPayload(server.Url(), "action=createUser\ntype=user",
                                          ("<root><_acl>2:1</_acl><_login>kim</_login><_name>Kim</_name><_password>" +
                                           digest + "</_password><_groups>10</_groups><_rights>5</_rights></root>")
                                              .toUtf8());
    ASSERT_EQ(created.parsed.Value("status"), "1");
    const QString id = created.parsed.Value("id");
    struct Case {
        const char* name;
        std::function<QString(const QString&)> digest;
        QString status;
    };
    const std::vector<Case> cases = {
        {"the digest's form", [&](const QString& k) { return Digest(digest, k); }, "1"},
        {"the password's own form: unknown to the server", [](const QString& k) { return Digest("k1m", k); }, "-2"},
        {"an empty password", [](const QString& k) { return Digest("", k); }, "-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoginStatus(server, "kim", c.digest), c.status) << c.name;

    const XmlElement record(
        QString::fromUtf8(Post(server.Url(), ("action=readUser\nid=" + id).toUtf8()).parsed.payload));
    EXPECT_EQ(record.Find(QStringLiteral("_groups"))->text, QStringLiteral("10"));
    EXPECT_EQ(record.Find(QStringLiteral("_rights"))->text, QStringLiteral("5"));
    EXPECT_FALSE(record.ToString().contains(digest)) << record.ToString().toStdString();

    ASSERT_EQ(PostWithPayload(server.Url(), ("action=writeUser\nid=" + id).toUtf8(),
                              "<root><_login>kim</_login><_name>Kim K</_name></root>")
                  .parsed.Value("status"),
              "1");
    EXPECT_EQ(LoginStatus(server, "kim", cases[0].digest), "1") << "the password stays";
    // The login is taken now, by a user and by a group alike.
    for (const char* type : {"user", "group"})
        EXPECT_EQ(PostWithPayload(server.Url(), QByteArray("action=createUser\ntype=") + type,
                                  "<root><_login>kim</_login><_name>kim</_name></root>")
                      .parsed.Value("status"),
                  "-2")
            << type;
}

// Tree rows carry nested numbers: a folder's descendants, and only they,
// have a "sort" strictly between its "sort" and "right".
TEST_F(FakeServerTest, TreeRowsCarryNestedNumbers)
{
    const XmlElement rows(QString::fromUtf8(Post(server.Url(), "action=readTreeXml\nid=1").parsed.payload));
    QMap<int, int> parent, sort, right;
    for (const XmlElement& r : rows.children) {
        const int id = r.Find(QStringLiteral("id"))->text.toInt();
        parent[id] = r.Find(QStringLiteral("parent"))->text.toInt();
        sort[id] = r.Find(QStringLiteral("sort"))->text.toInt();
        right[id] = r.Find(QStringLiteral("right"))->text.toInt();
        EXPECT_LT(sort[id], right[id]) << id;
    }
    ASSERT_GT(sort.size(), 5);
    const auto below = [&](int id, int ancestor) {
        for (int p = parent.value(id); p != 0 && parent.contains(p); p = parent.value(p))
            if (p == ancestor) return true;
        return false;
    };
    for (int a : sort.keys())
        for (int b : sort.keys()) EXPECT_EQ(sort[b] > sort[a] && sort[b] < right[a], below(b, a)) << a << " over " << b;
}
