// The fake server's own behaviour: the store seeded from XML, its actions,
// and pages that are not the server script. Requests are made with bare
// libcurl so that the client under test plays no part.
#include "FakeServer.h"
#include "TestSupport.h"
#include "XmlElement.h"
#include <QFile>
#include <curl/curl.h>
#include <gtest/gtest.h>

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

Reply Post(const QString& url, const QByteArray& body)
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

class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString seed = TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml");
        ASSERT_TRUE(server.LoadSeedFile(seed));
        ASSERT_TRUE(server.Start());
    }
    FakeServer server;
};

TEST_F(FakeServerTest, UsersAndFoldersComeFromTheSeed)
{
    struct Case {
        QByteArray body;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"action=readUserList\ntype=users", {"Administrator", "Editor"}},
        {"action=readUserList\ntype=groups", {"Editors"}},
        {"action=readUserList", {"Administrator", "Editor", "Editors"}},
        {"action=readTreeXml", {"Site", "News", "About"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const Reply r = Post(server.Url(), c.body);
        EXPECT_EQ(r.http, 200);
        EXPECT_EQ(r.parsed.Value("status"), "1");
        XmlElement rows(QString::fromUtf8(r.parsed.payload));
        EXPECT_EQ(rows.name, "root");
        QStringList names;
        for (const XmlElement& row : rows.children) names << row.Find("name")->text;
        EXPECT_EQ(names, c.names);
    }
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
    EXPECT_EQ(server.RequestCount(), 4);
}

TEST_F(FakeServerTest, PlansAnswerInOrderBeforeTheActions)
{
    server.Enqueue(TestServer::ReplyPlan::Status(-3, "expired"));
    server.Enqueue(TestServer::ReplyPlan::Raw("just text"));
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.Value("status-verbose"), "expired");
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.lines.first().first, "just text");
    EXPECT_EQ(Post(server.Url(), "action=readTreeXml").parsed.Value("status"), "1");
}

TEST(ServerStore, RefusesASeedThatIsNotAStore)
{
    TestServer::ServerStore store;
    EXPECT_FALSE(store.Load(QStringLiteral("<users/>")));
    EXPECT_TRUE(store.Load(QStringLiteral("<store><folders><folder><id>4</id><name>A</name></folder></folders></store>")));
    EXPECT_TRUE(store.TreeXml().contains(QStringLiteral("<name>A</name>")));
    EXPECT_EQ(XmlElement(store.UserListXml(QString())).ChildCount(), 0);
}

}  // namespace
