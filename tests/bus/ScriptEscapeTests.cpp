// The one escaping of values put into server scripts: what it writes, and
// that the server's reading of a quoted text gives the value back unchanged
// whatever it holds (the fake server's interpreter stands for the server).
#include "bus/DisplayText.h"
#include "bus/ScriptEscape.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>

namespace {
using Bus::EscapeScriptString;

TEST(ScriptEscape, EscapesWhatCouldEndTheTextOrStartAnElement)
{
    struct Case {
        QString value;
        QString escaped;
    };
    // clang-format off
    const Case cases[] = {
        {u"plain 12"_qs, u"plain 12"_qs},
        {u"say \"hi\""_qs, u"say \\\"hi\\\""_qs},
        {u"it's"_qs, u"it\\'s"_qs},
        {u"a\\b"_qs, u"a\\\\b"_qs},
        {u"<x>"_qs, u"\\<x>"_qs},
        {u"two\nlines"_qs, u"two\\nlines"_qs},
        {u"cr\r\nlf"_qs, u"cr\\r\\nlf"_qs},
        // A backslash before a line break stays two characters apart.
        {u"\\\n"_qs, u"\\\\\\n"_qs},
        {QString(), QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(EscapeScriptString(c.value), c.escaped);
    }
}

TEST(ScriptEscape, TheServerReadsTheValueBackUnchanged)
{
    XmlElement root(u"<store><objects></objects></store>"_qs);
    const QString values[] = {
        u"quote \" and ' apostrophe"_qs, u"back\\slash\\"_qs,
        u"line\nfeed and\r\nCR LF"_qs,   u"<var[x]> <foreach name=y path='*'></foreach> <#_id#>"_qs,
        u"\\n is not a line feed"_qs,    u"\"><set x=1><var[x]"_qs,
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        for (const QChar quote : {u'"', u'\''}) {
            TestServer::Script::XmlScriptStore store(root);
            const QString script = u"<set v="_qs + quote + EscapeScriptString(value) + quote + u"><var[v]>"_qs;
            const TestServer::Script::ScriptResult r = TestServer::Script::RunScript(script, store);
            ASSERT_TRUE(r.Ok()) << r.text.toStdString();
            EXPECT_EQ(r.text, value);
        }
    }
}
}  // namespace

// What is shown of a name from outside: every bidirectional control becomes
// U+FFFD in place; everything else, right-to-left letters included, stays.
TEST(DisplayText, BidiControlsAreShownNeutralised)
{
    const struct {
        const char* label;
        QString in;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("News 02"), QStringLiteral("News 02")},
        {"right-to-left override", QStringLiteral("bidi\u202Eevil.exe"), QStringLiteral("bidi\uFFFDevil.exe")},
        {"embeddings and pop", QStringLiteral("\u202A\u202B\u202Cx\u202D"),
         QStringLiteral("\uFFFD\uFFFD\uFFFDx\uFFFD")},
        {"isolates", QStringLiteral("\u2066a\u2067b\u2068c\u2069"), QStringLiteral("\uFFFDa\uFFFDb\uFFFDc\uFFFD")},
        {"marks", QStringLiteral("\u200Ea\u200F\u061C"), QStringLiteral("\uFFFDa\uFFFD\uFFFD")},
        {"Hebrew letters", QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
        {"zero-width joiner", QStringLiteral("a\u200Db"), QStringLiteral("a\u200Db")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Bus::DisplayText(c.in), c.shown);
    }
}
