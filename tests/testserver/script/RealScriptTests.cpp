// The scripts the client sends, written exactly as the client builds them
// (its fixed texts with the values of a case filled in), run over the seeded
// store; each reply is compared whole, and the XML replies are read back the
// way the client reads them.
#include "tests/testserver/script/ScriptTestStore.h"
#include "tests/support/WindowScripts.h"
#include <gtest/gtest.h>

namespace {
using namespace TestServer::Script;
using ScriptTest::Seeded;

struct RealCase {
    const char* name;
    const char* script;  // C++ escapes: \" is one double quote, \r\n CR LF
    const char* reply;
};

// clang-format off
const RealCase kRealScripts[] = {
    {"DocumentTypes",
     kDocumentTypesScript,
     "<root><row><_id>20</_id><_name>Folder</_name><_image>40</_image><_subtypes>20,21</_subtypes>"
     "<_default_subtype>21</_default_subtype><_links></_links><_plugin></_plugin></row>"
     "<row><_id>21</_id><_name>News &amp; &lt;Notes&gt;</_name><_image>41</_image><_subtypes>3,,5,</_subtypes>"
     "<_default_subtype>0</_default_subtype><_links>1</_links>"
     "<_plugin>&lt;view&gt;&lt;_name&gt;Mirevo&lt;/_name&gt;&lt;/view&gt;</_plugin></row></root>"},

    {"TypeImages",
     kTypeImagesScript,
     "<root><row><id>40</id><name>Folder picture</name><image48x48>QUFB</image48x48><image16x16>QkJC</image16x16></row>"
     "<row><id>41</id><name>Article picture</name><image48x48>Q0ND</image48x48><image16x16></image16x16></row></root>"},

    {"MediaBlocks",
     kMediaBlocksScript,
     "<root><row><_id>50</_id><_name>Quote</_name><_image>40</_image><_ctpl_id>7</_ctpl_id><inline>on</inline>"
     "<inline_element>on</inline_element><css>color: &quot;red&quot;</css><image_base64>QUFB</image_base64></row></root>"},

    {"DesignTemplatesList",
     "<root><foreach name=x path=\"settings.designtemplates.*\" type=documents sort=\"_name\">"
     "<element><id><foreach[x]._id></id><name><foreach[x]._name></name></element></foreach></root>",
     "<root><element><id>61</id><name>Alpha</name></element><element><id>63</id><name>Beta</name></element>"
     "<element><id>60</id><name>Zeta</name></element></root>"},

    {"SettingsListDocumentsOnly",
     "<root><foreach name=x path=\"settings.links.*\" type=documents sort=\"_name\">"
     "<element><id><foreach[x]._id></id><name><foreach[x]._name></name></element></foreach></root>",
     "<root><element><id>71</id><name>Not a library</name></element></root>"},

    {"PasteCodeConflicts",
     "<root><foreach name=x path=\"100.$\" where=\"((_code == 'annual')||(_code == 'nothere'))\">"
     "<row><id><foreach[x]._id></id><code><foreach[x]._code></code><name><foreach[x]._name></name></row></foreach></root>",
     "<root><row><id>101</id><code>annual</code><name>Annual report</name></row></root>"},

    {"PrintScript",
     "<set plugin:_id=101><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>",
     "<h1>Annual report</h1>"},

    {"PublishedAddress", "<#[101]._url#>", "/site/annual.html"},

    {"LinkedDocumentsData",  // the data script after the editor put the value in and named the document
     "<base[100]><set var_related=\"102,101,999\">"
     "<foreach name=x path=\"*\" where=\"_id in '0<var[var_related]>'\"><set <foreach[x]._id> = <foreach[x]._name>></foreach>"
     "<foreach name=d data=<var[var_related]>>\r\n<if <var[<foreach[d]._value>]>><foreach[d]._value>:<var[<foreach[d]._value>]>\r\n</if></foreach>",
     "\r\n102:Plan: phase two\r\n\r\n101:Annual report\r\n\r\n"},

    {"LinkedDocumentsTitles",
     "<foreach name=x path=\"*\" where=\"_id in '0101,102'\"><set <foreach[x]._id> = <foreach[x]._name>></foreach>"
     "<foreach name=d data=\"101,102\">\r\n<if <var[<foreach[d]._value>]>><foreach[d]._value>:<var[<foreach[d]._value>]>\r\n\r\n</if></foreach>",
     "\r\n101:Annual report\r\n\r\n\r\n102:Plan: phase two\r\n\r\n"},

    {"LinkedDocumentsPick",
     "<root><foreach name=x path=\"*\" where=\"_id in '102,21'\"><doc><_id><foreach[x]._id></_id>"
     "<_name><foreach[x]._name.replace(\"&\", \"&amp;\").replace(\"<\", \"&lt;\")></_name></doc></foreach></root>",
     "<root><doc><_id>21</_id><_name>News &amp; &lt;Notes></_name></doc>"
     "<doc><_id>102</_id><_name>Plan: phase two</_name></doc></root>"},

    {"LinkedFolderNames",
     "<root><foreach name=x path=\"*\" where='_id in \"103,21\"'><link><id><foreach[x]._id></id>"
     "<name><foreach[x]._name.html></name></link></foreach></root>",
     "<root><link><id>21</id><name>News &amp; &lt;Notes&gt;</name></link><link><id>103</id><name>News</name></link></root>"},

    {"LinkLibraries",
     "<root><foreach name=x path=\"settings.links.$\" type=folders><link><name><foreach[x]._id>"
     "</name><_name><foreach[x]._name.html></_name><links><foreach[x].links></links></link></foreach></root>",
     "<root><link><name>70</name><_name>Library</_name><links><link><code>main</code><name>Main entry</name><sort>1</sort></link></links></link></root>"},

    {"RepositoryPut",
     "<root><document id=\"101\"><#[101]._name#></document>\n<document id=\"102\"><#[102]._name#></document>\n</root>",
     "<root><document id=\"101\">Annual report</document>\n<document id=\"102\">Plan: phase two</document>\n</root>"},

    {"MirevoPanel",  // the plug-in's prefix, then a folder's own code
     "<set \"plugin:_id\"=100><base[100]>"
     "<h2><#_name.html#></h2><ul><foreach name=d path=\"<var[plugin:_id]>.$\" type=documents sort=\"_sort\">"
     "<li><foreach[d]._name.html></li></foreach></ul>",
     "<h2>Site</h2><ul><li>Annual report</li><li>Plan: phase two</li></ul>"},

    {"MediaBlockInline",  // settings child "text" holding: He said "hi" LF bye, escaped
     "<set inEditor = 1><set text=\"He said \\\"hi\\\"\\nbye\"><[50]._dtpl.eval(\"inEditor\",\"text\")>",
     "<q>He said \"hi\"\nbye</q>"},

    {"ControlScriptWithValue",  // a value holding a quote, a backslash, a line feed and "<"
     "<base[101]><set var_title=\"a\\\"b\\\\c\\\n&lt;d\"><if <var[var_title]>><#_name#>: <var[var_title]></if>",
     "Annual report: a\"b\\c\n&lt;d"},
};
// clang-format on

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

class ScriptReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(ScriptReal, AnswerTheReplyTheClientReads)
{
    Seeded s;
    const RealCase& c = GetParam();
    const ScriptResult r = s.Run(QString::fromUtf8(c.script));
    ASSERT_EQ(r.status, 1) << r.text.toStdString();
    EXPECT_EQ(r.text.toStdString(), std::string(c.reply));
}

INSTANTIATE_TEST_SUITE_P(Client, ScriptReal, ::testing::ValuesIn(kRealScripts),
                         [](const auto& test) { return std::string(test.param.name); });

// The client reads rows by position and fields by name; escaped values come
// back as they were stored.
TEST(ScriptRealReplies, ReadBackWithTheClientsParser)
{
    Seeded s;
    const ScriptResult r = s.Run(QString::fromUtf8(kRealScripts[0].script));
    ASSERT_TRUE(r.Ok());
    const XmlElement reply(r.text);
    ASSERT_EQ(reply.ChildCount(), 2);
    EXPECT_EQ(reply.children[1].Find(QStringLiteral("_name"))->text, QStringLiteral("News & <Notes>"));
    EXPECT_EQ(reply.children[1].Find(QStringLiteral("_plugin"))->text,
              QStringLiteral("<view><_name>Mirevo</_name></view>"));
    EXPECT_EQ(reply.children[1].Find(QStringLiteral("_subtypes"))->text, QStringLiteral("3,,5,"));

    const ScriptResult libraries = s.Run(QString::fromUtf8(kRealScripts[12].script));
    ASSERT_TRUE(libraries.Ok());
    const XmlElement libs(libraries.text);
    ASSERT_EQ(libs.ChildCount(), 1);
    const XmlElement* links = libs.children[0].Find(QStringLiteral("links"));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->ChildCount(), 1);
    EXPECT_EQ(links->children[0].Find(QStringLiteral("name"))->text, QStringLiteral("Main entry"));
}

// Properties of many documents at once: the outer loop visits the listed
// documents, the inner one everything below each; the reply is empty.
TEST(ScriptRealMassProperties, AssignsToEachListedObjectAndEverythingBelow)
{
    Seeded s;
    // Code page win"1251 and URL /docs/"q".html, each quote escaped by the client.
    const char* assignments =
        "<#_ctpl_id=3#><#_dtpl_id=4#><#_codepage=\"win\\\"1251\"#><#_url=\"/docs/\\\"q\\\".html\"#><#_file=\"/docs/"
        "\\\"q\\\".html\"#>";
    const QString a = QString::fromUtf8(assignments);
    const QString script = QStringLiteral("<foreach name=x data=\"103,102\"><base[<foreach[x]._value>]>") + a +
                           QStringLiteral("<foreach name=i path=<foreach[x]._value>~\".*\"><base[<foreach[i]._id>]>") +
                           a + QStringLiteral("</foreach></foreach>");
    const ScriptResult r = s.Run(script);
    ASSERT_EQ(r.status, 1) << r.text.toStdString();
    EXPECT_EQ(r.text, QString());
    for (ObjectId id : {103, 104, 102}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(s.FieldOf(id, "_ctpl_id"), QStringLiteral("3"));
        EXPECT_EQ(s.FieldOf(id, "_dtpl_id"), QStringLiteral("4"));
        EXPECT_EQ(s.FieldOf(id, "_codepage"), QStringLiteral("win\"1251"));
        EXPECT_EQ(s.FieldOf(id, "_url"), QStringLiteral("/docs/\"q\".html"));
        EXPECT_EQ(s.FieldOf(id, "_file"), QStringLiteral("/docs/\"q\".html"));
    }
    EXPECT_EQ(s.FieldOf(101, "_ctpl_id"), QStringLiteral("<none>"));  // not listed
    EXPECT_EQ(s.FieldOf(101, "_url"), QStringLiteral("/site/annual.html"));

    // The assignments are in the server's tree: a fresh view over it sees them.
    XmlScriptStore again(s.root);
    EXPECT_EQ(again.Field(104, QStringLiteral("_codepage")).value_or(QString()), QStringLiteral("win\"1251"));
}

// With no choice made, the client still sends the loops and nothing changes.
TEST(ScriptRealMassProperties, NoAssignmentsChangeNothing)
{
    Seeded s;
    const QString before = s.root.ToString();
    const ScriptResult r =
        s.Run(QStringLiteral("<foreach name=x data=\"101\"><base[<foreach[x]._value>]><foreach name=i "
                             "path=<foreach[x]._value>~\".*\"><base[<foreach[i]._id>]></foreach></foreach>"));
    ASSERT_EQ(r.status, 1) << r.text.toStdString();
    EXPECT_EQ(s.root.ToString(), before);
}

}  // namespace
