// Sending template scripts and reading replies: escaping of values, the
// error box of a refused script, and the reading rules of reply rows.
#include "tests/Main/server/ServerTestSupport.h"
#include "bus/WholeReply.h"

namespace {

TEST(ScriptEscaping, QuotesBackslashesAndElementStartsGetABackslash)
{
    struct Case {
        QString value;
        QString escaped;
    };
    // clang-format off
    const Case cases[] = {
        {"plain _code 12", "plain _code 12"},
        {"it's", "it\\'s"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"\\'", "\\\\\\'"},
        {"<foreach[x]._id>", "\\<foreach[x]._id>"},
        {"a < b <= c", "a \\< b \\<= c"},
        {QString(), QString()},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Main::EscapeScriptString(c.value), c.escaped) << c.value.toStdString();
}

struct ReadCase {
    const char* text;
    int value;
};

TEST(ReplyReading, NumbersAreTheirDecimalPrefix)
{
    const ReadCase cases[] = {
        {"12abc", 12}, {"  -7", -7}, {"+4x", 4}, {"abc", 0}, {"", 0}, {"3,5", 3}, {"- 5", 0}, {"0012", 12},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(Main::ReplyInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ReplyReading, OnlyAWholeElementIsAWholeReply)
{
    struct Case {
        const char16_t* text;
        bool whole;
    };
    // clang-format off
    const Case cases[] = {
        {u"<root></root>",                              true},
        {u"  <root><row><id>1</id></row></root>\r\n",   true},
        {u"<root/>",                                    true},
        {u"<root a=\"1\"></root >",                     true},
        {u"<?xml version=\"1.0\"?>\n<root></root>",     true},
        {u"<root><row><id>1</id><name>x",               false},
        {u"<root><row></row></ro",                      false},
        {u"<root></row>",                               false},
        {u"<root><a/>",                                 false},
        {u"",                                           false},
        {u"not xml",                                    false},
        {u"<?xml version=\"1.0\"",                      false},
        {u"<!-- x --><root></root>",                    false},
        {u"<?xml?>x<root></root>",                      false},
        {u"<root/>x",                                   false},
        {u"<root/>  ",                                  true},
        {u"\u3000<\u043A\u043E\u0440></\u043A\u043E\u0440>\u00A0", true},
        {u"<root/>\u3000",                              true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(Main::IsWholeReply(QString::fromUtf16(c.text)), c.whole);
        // From the UTF-8 bytes, as a reply too large to be made into text is checked.
        EXPECT_EQ(Bus::IsWholeElement(QString::fromUtf16(c.text).toUtf8()), c.whole);
    }
}

TEST(ReplyReading, RowsByPositionFieldsByFirstNameMissingReadsEmpty)
{
    XmlElement reply =
        Main::ParseReply(QStringLiteral("<root><element><id>1</id><id>2</id><name>A &amp; &lt;B&gt;</name></element>"
                                        "<row x=\"9\"><links><link>see</link></links></row><anything/></root>"));
    ASSERT_EQ(reply.ChildCount(), 3);
    EXPECT_EQ(reply.children[0].Value(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_EQ(reply.children[0].Value(QStringLiteral("name")), QStringLiteral("A & <B>"));
    // A field holding elements reads as their XML text.
    EXPECT_EQ(reply.children[1].Value(QStringLiteral("links")), QStringLiteral("<link>see</link>"));
    EXPECT_EQ(reply.children[1].Value(QStringLiteral("id")), QString());
    EXPECT_EQ(reply.children[2].Value(QStringLiteral("id")), QString());

    for (const char* text : {"", "not xml at all", "status -2: refused"})
        EXPECT_EQ(Main::ParseReply(QString::fromUtf8(text)).ChildCount(), 0) << text;
}

using ExecuteServerScriptTest = ServerSessionTest;

TEST_F(ExecuteServerScriptTest, AnsweredScriptGivesTheReplyText)
{
    const ServerSession s = Connect(106);
    const QString reply = Main::ExecuteServerScript(
        s, QStringLiteral("<root><foreach name=x path='settings.rolemaps.*'><row><n><foreach[x]._name.xmlescape></n>"
                          "</row></foreach></root>"));
    EXPECT_EQ(reply, QStringLiteral("<root><row><n>Editors &amp; writers</n></row></root>"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Actions(), QStringList{"quorscript"});  // sent once, no login in between
}

TEST_F(ExecuteServerScriptTest, RefusedScriptShowsTheServersMessageAndGivesNothing)
{
    const ServerSession s = Connect(106);
    const QString reply = Main::ExecuteServerScript(s, QStringLiteral("<root><foreach name=x path='settings.nowhere.*'>"
                                                                      "</foreach></root>"));
    EXPECT_EQ(reply, QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, QStringLiteral("The script failed"));
    EXPECT_TRUE(boxes[0].details.contains(QStringLiteral("nowhere"))) << boxes[0].details.toStdString();
    EXPECT_EQ(Actions(), QStringList{"quorscript"});
}

// An escaped value stands in a quoted text of the language as itself: here a
// name with quotes and a backslash, inside a condition that is itself a
// quoted attribute (escaped once per level), finds exactly its document; a
// value that reads like an element is compared as text, never expanded.
TEST_F(ExecuteServerScriptTest, EscapedValuesMatchThemselvesInTheServersLanguage)
{
    const QString awkward = QStringLiteral("Fish 'n' \"chips\" \\ co");
    server.WithStore([&](TestServer::ServerStore& store) {
        XmlElement& settings = store.Root().Child(QStringLiteral("objects")).children[0];
        for (XmlElement& folder : settings.children) {
            if (folder.Value(QStringLiteral("_code")) != QLatin1String("statuses")) continue;
            XmlElement doc;
            doc.SetName(QStringLiteral("document"));
            doc.Add(QStringLiteral("_id"), QStringLiteral("1069"));
            doc.Add(QStringLiteral("_name"), awkward);
            folder.AddChild(doc);
        }
    });
    const ServerSession s = Connect(106);
    for (const QString& name : {awkward, QStringLiteral("Fish 'n' "), QStringLiteral("Draft"),
                                QStringLiteral("<foreach[x]._name>"), QStringLiteral("<[1069]._name>")}) {
        SCOPED_TRACE(name.toStdString());
        const QString condition = QStringLiteral("_name == '") + Main::EscapeScriptString(name) + u'\'';
        const QString reply =
            Main::ExecuteServerScript(s, QStringLiteral("<root><foreach name=x path='settings.statuses.*' where=\"") +
                                             Main::EscapeScriptString(condition) +
                                             QStringLiteral("\"><id><foreach[x]._id></id></foreach></root>"));
        const QString expected = name == awkward                  ? QStringLiteral("<id>1069</id>")
                                 : name == QLatin1String("Draft") ? QStringLiteral("<id>1060</id>")
                                                                  : QString();
        EXPECT_EQ(reply, QStringLiteral("<root>") + expected + QStringLiteral("</root>"));
    }
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
