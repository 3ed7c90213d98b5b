// The stored records, the host the login gets, the number reader, ids and
// the UTF-8 helpers.
#include "Main/model/connections/ConnectionRecords.h"
#include "xml/XmlElement.h"
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

TEST(LoginHost, TrimsAndDropsEveryPlainHttpPrefixButKeepsOtherSchemes)
{
    const struct {
        const char* typed;
        const char* login;
        // clang-format off
    } cases[] = {
        {" http://h1 ", "h1"},
        {"\thttp://server.example\r\n", "server.example"},
        {"https://h2", "https://h2"},
        {"  https://h2/x  ", "https://h2/x"},
        {"http://a/http://b", "a/b"},
        {"HTTP://upper", "HTTP://upper"},  // only the lower-case prefix goes
        {"plain", "plain"},
        {"", ""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(Main::LoginHost(QString::fromUtf8(c.typed)), QString::fromUtf8(c.login)) << c.typed;
}

TEST(StoredInt, ReadsTheLeadingNumberLikeTheCRuntime)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0},
                 {"0", 0},
                 {"12", 12},
                 {"  7", 7},
                 {"-3", -3},
                 {"+5", 5},
                 {"4abc", 4},
                 {"abc", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(Main::StoredInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ConnectionId, IsALowerCaseGuidWithoutBracesAndNewEachTime)
{
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QSet<QString> ids;
    for (int i = 0; i < 50; ++i) {
        const QString id = Main::NewConnectionId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50);
}

TEST(ConnectionRecord, WritesItsChildrenInStoredOrderAndTheCertificateOnlyWhenGiven)
{
    ConnectionRecord r{QStringLiteral("h"),
                       QStringLiteral("/p"),
                       QStringLiteral("u"),
                       QString(),
                       QString(),
                       QStringLiteral("id"),
                       QString()};
    XmlElement e = r.ToElement();
    EXPECT_EQ(e.name, QStringLiteral("session"));
    EXPECT_EQ(ChildNames(e), QStringList({"host", "path", "login", "password", "rememberpass", "id"}));

    r.certfile = QStringLiteral("/etc/quor/ca.pem");
    e = r.ToElement();
    EXPECT_EQ(ChildNames(e).last(), QStringLiteral("certfile"));
    const ConnectionRecord back = ConnectionRecord::FromElement(XmlElement(e.ToString()));
    EXPECT_EQ(back.host, r.host);
    EXPECT_EQ(back.certfile, r.certfile);
    EXPECT_EQ(back.id, r.id);
}

TEST(ProxyRecord, AnEmptyRecordIsNoProxyAndNumbersReadAsTheLoginReadsThem)
{
    const ProxyRecord none = ProxyRecord::FromElement(XmlElement(QString()));
    EXPECT_FALSE(none.useProxy);
    EXPECT_FALSE(none.socksProxy);

    const ProxyRecord p = ProxyRecord::FromElement(XmlElement(QStringLiteral(
        "<settings><url>proxy:3128</url><username>u</username><socksProxy>1</socksProxy><useProxy> 1</useProxy>"
        "</settings>")));
    EXPECT_TRUE(p.useProxy);
    EXPECT_TRUE(p.socksProxy);
    EXPECT_EQ(p.url, QStringLiteral("proxy:3128"));
}

TEST(Utf8Helpers, ConvertBothWaysAndKeepExactByteCounts)
{
    const QString text = QStringLiteral("Привет, 世界 \U0001F600");
    const std::vector<char> bytes = Main::WideToNarrow(text);
    const QByteArray expected = text.toUtf8();
    ASSERT_EQ(bytes.size(), size_t(expected.size()));
    EXPECT_EQ(QByteArray(bytes.data(), qsizetype(bytes.size())), expected);
    EXPECT_EQ(Main::NarrowToWide(bytes.data(), qint64(bytes.size())), text);

    EXPECT_TRUE(Main::WideToNarrow(QString()).empty());
    EXPECT_TRUE(Main::NarrowToWide("abc", 0).isEmpty());
    // Exactly count bytes: a zero byte inside is kept, what follows is not read.
    EXPECT_EQ(Main::NarrowToWide("a\0b-tail", 3), QString::fromUtf16(u"a\0b", 3));
    // A lone surrogate and a broken sequence become U+FFFD.
    const std::vector<char> lone = Main::WideToNarrow(QString(QChar(0xD800)) + u'x');
    EXPECT_EQ(QByteArray(lone.data(), qsizetype(lone.size())), QByteArray("\xEF\xBF\xBDx"));
    EXPECT_EQ(Main::NarrowToWide("\xC3", 1), QString(QChar(0xFFFD)));
}

// A damaged stored list gives the records that are whole on their own; the
// list's own reader would nest everything after an unclosed element into it.
TEST(ConnectionListReading, KeepsTheWholeRecordsOfADamagedListAndCountsWhatIsLost)
{
    const auto rec = [](const QString& host) {
        return QStringLiteral("<session><host>") + host + QStringLiteral("</host><id>") + host +
               QStringLiteral("</id></session>");
    };
    const QString a = rec(QStringLiteral("a")), b = rec(QStringLiteral("b")), c = rec(QStringLiteral("c"));
    const QString check = QStringLiteral("<passcheck>enc1:x</passcheck>");
    const struct {
        const char* what;
        QString text;
        bool damaged;
        QStringList names;  // children read, "session:<host>" for records
        int unreadable;
        // clang-format off
    } cases[] = {
        {"empty", QString(), false, {}, 0},
        {"intact", QStringLiteral("<sessions>") + check + a + b + QStringLiteral("</sessions>"), false,
         {"passcheck", "session:a", "session:b"}, 0},
        {"unclosed element in the middle",
         QStringLiteral("<sessions>") + a + QStringLiteral("<session><host>b</host><path>/p</session>") + c +
             QStringLiteral("</sessions>"),
         true, {"session:a", "session:c"}, 1},
        {"record never closed",
         QStringLiteral("<sessions>") + a + QStringLiteral("<session><host>b</host>") + c + QStringLiteral("</sessions>"),
         true, {"session:a", "session:c"}, 1},
        {"cut short", QStringLiteral("<sessions>") + check + a + QStringLiteral("<session><host>b</ho"), true,
         {"passcheck", "session:a"}, 1},
        {"stray text between records",
         QStringLiteral("<sessions>") + a + QStringLiteral("ssion><host>x</host></session>") + b +
             QStringLiteral("</sessions>"),
         true, {"session:a", "session:b"}, 1},
        {"a comment swallows the rest", QStringLiteral("<sessions><!-- x -->") + a + QStringLiteral("</sessions>"), true,
         {"session:a"}, 1},
        {"closing tag of another name", QStringLiteral("<sessions>") + a + b + QStringLiteral("</session>"), true,
         {"session:a", "session:b"}, 1},
        {"another root", QStringLiteral("<config>") + a + QStringLiteral("</config>"), true, {"session:a"}, 2},
    };
    // clang-format on
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const ConnectionListReading r = Main::ReadConnectionList(row.text);
        EXPECT_EQ(r.damaged, row.damaged);
        EXPECT_EQ(r.list.name, QStringLiteral("sessions"));
        QStringList names;
        for (const XmlElement& e : r.list.children)
            names << (e.name == u"session" ? QStringLiteral("session:") + ConnectionRecord::FromElement(e).host
                                           : e.name);
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(r.unreadable, row.unreadable);
        for (const XmlElement& e : r.list.children)
            if (e.name == u"session") {
                EXPECT_EQ(e.ChildCount(), 2);
            }  // nothing nested into a record
    }
}

TEST(ConnectionListReading, WellFormedMeansOneElementWithPairedTags)
{
    const struct {
        const char* text;
        bool wellFormed;
        // clang-format off
    } cases[] = {
        {"<a><b>x</b><c/></a>", true},    {" <a>t&lt;</a>\r\n", true}, {"<a x=\"1\"><b></b></a>", true},
        {"<a><b></a>", false},            {"<a></a><a></a>", false},    {"<a>", false},
        {"text<a></a>", false},           {"<a><b</b></a>", false},     {"<?xml version=\"1.0\"?><a></a>", false},
        {"<a><!-- c --></a>", false},     {"", false},                  {"<a></a>x", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Main::IsWellFormedElement(QString::fromUtf8(c.text)), c.wellFormed);
    }
}

}  // namespace
