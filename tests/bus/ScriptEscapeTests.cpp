// The one escaping of values put into server scripts: what it writes, and
// that the server's reading of a quoted text gives the value back unchanged
// whatever it holds (the fake server's interpreter stands for the server).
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
