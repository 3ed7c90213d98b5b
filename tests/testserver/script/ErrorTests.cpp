// Scripts the interpreter refuses: each gives status -1 and a message that
// names the place and the reason, and leaves the store as it was.
#include "tests/testserver/script/ScriptTestStore.h"
#include <gtest/gtest.h>

namespace {
using namespace TestServer::Script;
using ScriptTest::Seeded;

struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;  // the whole message
};

// clang-format off
const ErrorCase kErrors[] = {
    // Blocks.
    {"UnclosedForeach", "<root><foreach name=x path='site.$'><row/></root>",
     "line 1, column 7: <foreach> is never closed with </foreach>"},
    {"UnclosedIf", "<if <var[a]>>x", "line 1, column 1: <if> is never closed with </if>"},
    {"StrayCloseForeach", "a</foreach>", "line 1, column 2: </foreach> without an open element"},
    {"StrayCloseIf", "</if>", "line 1, column 1: </if> without an open element"},
    {"CrossedBlocks", "<foreach name=x data='1'><if 1></foreach></if>",
     "line 1, column 32: </foreach> closes nothing: the <if> opened at line 1, column 26 is still open"},
    {"MalformedClose", "<foreach name=x data='1'></foreach x>", "line 1, column 36: expected '>' to end </foreach, found 'x'"},
    {"EndsInsideForeach", "<root><foreach", "line 1, column 7: the script ends inside <foreach"},
    {"EndsInsideSet", "<set", "line 1, column 1: the script ends inside <set"},
    {"UnclosedForeachTag", "<foreach name=x path='*'", "line 1, column 1: the <foreach> tag is never closed with '>'"},

    // Unknown or unsupported elements and attributes.
    {"LoopElement", "<loop count=3>x</loop>", "line 1, column 1: unsupported element <loop>"},
    {"ElseElement", "<if 1>a<else>b</if>", "line 1, column 8: unsupported element <else>"},
    {"UnknownAttribute", "<foreach name=x path='*' colour=red></foreach>", "line 1, column 26: unknown attribute 'colour' of <foreach>"},
    {"AttributeTwice", "<foreach name=x name=y path='*'></foreach>", "line 1, column 17: attribute 'name' given twice"},
    {"ForeachWithoutName", "<foreach path='*'></foreach>", "line 1, column 1: <foreach> without a name"},
    {"ForeachWithoutSource", "<foreach name=x></foreach>", "line 1, column 1: <foreach> needs either a path or data"},
    {"ForeachWithBothSources", "<foreach name=x path='*' data='1'></foreach>", "line 1, column 1: <foreach> needs either a path or data"},
    {"ForeachBare", "<foreach>", "line 1, column 1: <foreach> needs a name and a path or data"},
    {"TypeOnData", "<foreach name=x data='1' type=folders></foreach>", "line 1, column 1: a <foreach> over data has no type"},
    {"UnknownType", "<foreach name=x path='*' type=pages></foreach>", "line 1, column 1: unknown type 'pages' (documents, folders or all)"},
    {"IfBare", "<if>x</if>", "line 1, column 1: <if> without arguments"},
    {"SetBare", "<set>", "line 1, column 1: <set> without arguments"},
    {"BlockInsideValue", "<set a=<foreach name=x data='1'></foreach>>", "line 1, column 8: <foreach> cannot stand inside a value"},
    {"BaseInsideValue", "<set a=\"<base[1]>\">", "line 1, column 9: <base> cannot stand inside a value"},

    // References and filters.
    {"UnknownLoop", "<foreach name=x path='site.$'><foreach[y]._id></foreach>", "line 1, column 31: no loop named 'y' is running here"},
    {"LoopOutsideItsBody", "<foreach name=x data='1'></foreach><foreach[x]._value>", "line 1, column 36: no loop named 'x' is running here"},
    {"UnknownFilterOnText", "<set a=1><var[a].frobnicate>", "line 1, column 17: unknown filter 'frobnicate'"},
    {"FieldOfAText", "<set a=1><var[a].'_name'>", "line 1, column 17: '_name' is a field, but here the value is a text"},
    {"UnknownFilterCalled", "<[1]._name.upper()>", "line 1, column 11: unknown filter 'upper'"},
    {"ReplaceOneArgument", "<[1]._name.replace(\"a\")>", "line 1, column 11: replace needs two arguments: replace(\"from\", \"to\")"},
    {"EscapeWithArguments", "<[1]._name.xmlescape(1)>", "line 1, column 11: xmlescape takes no arguments"},
    {"NoSuchObject", "<[999]._name>", "line 1, column 1: there is no object '999'"},
    {"NoSuchPathObject", "<['settings.nothing']._name>", "line 1, column 1: there is no object 'settings.nothing'"},
    {"BaseOfNothing", "<base[999]>", "line 1, column 1: <base[999]>: there is no such object"},
    {"DotWithoutName", "<[1].>", "line 1, column 6: expected a field or filter name after '.', found '>'"},
    {"ArrowWithoutName", "<[1]._image->>", "line 1, column 14: expected a field name after '->', found '>'"},
    {"JunkInReference", "<[1]._name x>", "line 1, column 12: unexpected 'x' in element"},
    {"UnclosedReference", "<foreach name=x data='1'><foreach[x]._value", "line 1, column 26: element is never closed with '>'"},
    {"LoopRefWithoutName", "<foreach[]>", "line 1, column 10: expected a loop name after <foreach[, found ']'"},

    // Paths and conditions.
    {"PathToNothing", "<foreach name=x path='settings.nothing.*'></foreach>",
     "line 1, column 1: bad path 'settings.nothing.*': there is no object 'settings.nothing'"},
    {"PathIdToNothing", "<foreach name=x path='999.$'></foreach>", "line 1, column 1: bad path '999.$': there is no object '999'"},
    {"PathEmptyPart", "<foreach name=x path='site..news'></foreach>", "line 1, column 1: bad path 'site..news': the path has an empty part"},
    {"PathBadCharacter", "<foreach name=x path='site/news'></foreach>", "line 1, column 1: bad path 'site/news': '/' cannot stand in a path"},
    {"PathEmpty", "<foreach name=x path=''></foreach>", "line 1, column 1: bad path '': the path names no object"},
    {"PathZeroItself", "<foreach name=x path='0'></foreach>", "line 1, column 1: bad path '0': there is no object '0'"},
    {"WhereBroken", "<foreach name=x path='*' where='_id =='></foreach>",
     "line 1, column 1: bad where-condition \"_id ==\": the condition ends where a value was expected (at character 7)"},
    {"WhereCodeWithQuote",  // a code inserted without quoting breaks the condition
     "<foreach name=x path=\"100.$\" where=\"((_code == 'it's')||(_code == 'b'))\"></foreach>",
     "line 1, column 1: bad where-condition \"((_code == 'it's')||(_code == 'b'))\": expected ')' (at character 16)"},
    {"SortBadField", "<foreach name=x path='*' sort='_name;drop'></foreach>", "line 1, column 1: bad sort field '_name;drop'"},

    // Values and strings.
    {"UnclosedString", "<set x=\"abc>", "line 1, column 8: text in quotes is never closed"},
    {"BackslashAtEnd", "<set x=\"abc\\", "line 1, column 8: text in quotes is never closed"},
    {"SetWithoutName", "<set =1>", "line 1, column 6: expected a value, found '='"},
    {"SetWithoutValue", "<set a=>", "line 1, column 8: expected a value, found '>'"},
    {"SetWithoutEquals", "<set a 1>", "line 1, column 8: expected '=' in <set>, found '1'"},
    {"SetEmptyName", "<set \"\"=1>", "line 1, column 1: <set> with an empty variable name"},
    {"LiteralAngleInValue", "<set a=<b>>", "line 1, column 8: '<' that begins no template element inside a value"},
    {"UnclosedHash", "<#_id", "line 1, column 1: <# is never closed with #>"},
    {"HashWithoutField", "<##>", "line 1, column 3: expected a field name or [object] after <#, found '#'"},
    {"HashAssignToFilter", "<base[101]><#_name.html=1#>", "line 1, column 24: only a field of the current object can be assigned"},
    {"HashAssignUnclosed", "<base[101]><#_url=1", "line 1, column 12: expected '#>' after the assigned value, found the end of the script"},
    {"HashCall", "<#rndstr()#>", "line 1, column 9: unexpected '(' in element"},
    {"AssignWithoutBase", "<#_url=\"x\"#>", "line 1, column 1: assignment to '_url' without a current object"},
    {"AssignId", "<base[101]><#_id=5#>", "line 1, column 12: field '_id' cannot be assigned"},
    {"AssignPath", "<base[101]><#_path=x#>", "line 1, column 12: field '_path' cannot be assigned"},
    {"AssignObjectName", "<base[101]><#document=x#>", "line 1, column 12: field 'document' cannot be assigned"},

    // Positions on later lines.
    {"SecondLine", "<root>\n  <foreach[nope]._id>\n</root>", "line 2, column 3: no loop named 'nope' is running here"},

    // Evaluated text.
    {"EvalSyntax", "<set s=\"a&lt;\"><set t=<var[s].replace('&lt;', '</foreach>')>><var[t].eval>",
     "line 1, column 69: in the evaluated text, line 1, column 2: </foreach> without an open element"},
    {"EvalRuntime", "<set s=\"&lt;[999]>\"><var[s].replace('&lt;', '<').eval>",
     "line 1, column 49: in the evaluated text, line 1, column 1: there is no object '999'"},
};
// clang-format on

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, AreRefusedWithAMessage)
{
    Seeded s;
    const QString before = s.root.ToString();
    const ErrorCase& c = GetParam();
    const ScriptResult r = s.Run(QString::fromUtf8(c.script));
    EXPECT_EQ(r.status, -1) << r.text.toStdString();
    EXPECT_EQ(r.text.toStdString(), std::string(c.message));
    EXPECT_EQ(s.root.ToString(), before);
}

INSTANTIATE_TEST_SUITE_P(Language, ScriptErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& test) { return std::string(test.param.name); });

// A script that fails half-way leaves every earlier assignment unmade.
TEST(ScriptErrorsAtomic, EarlierAssignmentsAreNotKept)
{
    Seeded s;
    const ScriptResult r =
        s.Run(QStringLiteral("<foreach name=x data='101,102,999'><base[<foreach[x]._value>]><#_ctpl_id=5#></foreach>"));
    ASSERT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("<base[999]>"))) << r.text.toStdString();
    EXPECT_EQ(s.FieldOf(101, "_ctpl_id"), QStringLiteral("<none>"));
    EXPECT_EQ(s.FieldOf(102, "_ctpl_id"), QStringLiteral("<none>"));
}

// ---------------------------------------------------------------------------
// Limits: each ends the script with a message instead of running on.

TEST(ScriptLimits, StepsBoundLoops)
{
    Seeded s;
    RunOptions options;
    options.limits.maxSteps = 5000;
    const ScriptResult r = s.Run(QStringLiteral("<foreach name=a path='*'><foreach name=b path='*'><foreach name=c "
                                                "path='*'>.</foreach></foreach></foreach>"),
                                 options);
    ASSERT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("the script was stopped after 5000 steps"))) << r.text.toStdString();
}

TEST(ScriptLimits, TextSizeBoundsGrowth)
{
    Seeded s;
    RunOptions options;
    options.limits.maxText = 100000;
    // Each turn doubles the variable.
    QString data;
    for (int i = 0; i < 40; ++i) data += QStringLiteral("%1,").arg(i);
    const ScriptResult r = s.Run(
        QStringLiteral("<set v=ab><foreach name=i data='%1'><set v=<var[v]>~<var[v]>></foreach>").arg(data), options);
    ASSERT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("a text of the script grew beyond 100000 characters")))
        << r.text.toStdString();

    const ScriptResult replaced = s.Run(
        QStringLiteral("<set v=aaaaaaaaaa><foreach name=i data='%1'><set v=<var[v].replace('a', 'aa')>></foreach>")
            .arg(data),
        options);
    ASSERT_EQ(replaced.status, -1);
    EXPECT_TRUE(replaced.text.endsWith(QStringLiteral("grew beyond 100000 characters"))) << replaced.text.toStdString();
}

// Many variables, each a fresh copy of a large text, cannot pile up.
TEST(ScriptLimits, HeldTextsAreBounded)
{
    Seeded s;
    RunOptions options;
    options.limits.maxText = 100000;
    QString data;
    for (int i = 0; i < 40; ++i) data += QStringLiteral("%1,").arg(i);
    const QString big = QString(20000, u'x');
    const ScriptResult vars =
        s.Run(QStringLiteral("<set big=%1><foreach name=i data='%2'><set <foreach[i]._value>=<var[big]>~y></foreach>")
                  .arg(big, data),
              options);
    ASSERT_EQ(vars.status, -1);
    EXPECT_TRUE(vars.text.endsWith(QStringLiteral("variables and assignments hold more than 100000 characters")))
        << vars.text.toStdString();

    // Overwriting one variable again and again holds one copy.
    const ScriptResult same =
        s.Run(QStringLiteral("<set big=%1><foreach name=i data='%2'><set v=<var[big]>~y></foreach>ok").arg(big, data),
              options);
    EXPECT_EQ(same.status, 1) << same.text.toStdString();

    const ScriptResult assigned =
        s.Run(QStringLiteral("<set big=%1><foreach name=i "
                             "path='site.*'><base[<foreach[i]>]><#_a=<var[big]>#><#_b=<var[big]>#></foreach>")
                  .arg(big),
              options);
    ASSERT_EQ(assigned.status, -1);
    EXPECT_TRUE(assigned.text.endsWith(QStringLiteral("hold more than 100000 characters")))
        << assigned.text.toStdString();
}

TEST(ScriptLimits, OutputSizeBoundsTheReply)
{
    Seeded s;
    RunOptions options;
    options.limits.maxText = 1000;
    const ScriptResult r = s.Run(
        QStringLiteral("<foreach name=a path='*'><foreach name=b path='*'>0123456789</foreach></foreach>"), options);
    ASSERT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("grew beyond 1000 characters"))) << r.text.toStdString();
}

TEST(ScriptLimits, NestingIsBounded)
{
    Seeded s;
    const int n = 5000;
    const QString ifs =
        QStringLiteral("<if 1>").repeated(n) + QStringLiteral("x") + QStringLiteral("</if>").repeated(n);
    const QString refs = QStringLiteral("<var[").repeated(n) + QStringLiteral("a") + QStringLiteral("]>").repeated(n);
    const QString strings = QStringLiteral("<set a=") + QStringLiteral("\"<var[").repeated(n);
    const QString loops = QStringLiteral("<foreach name=x data='1'>").repeated(n);
    for (const QString& script : {ifs, refs, strings, loops}) {
        const ScriptResult r = s.Run(script);
        ASSERT_EQ(r.status, -1);
        EXPECT_TRUE(r.text.contains(QStringLiteral("nested deeper than 100"))) << r.text.left(200).toStdString();
    }

    // Just inside the bound is fine.
    const QString ok =
        QStringLiteral("<if 1>").repeated(99) + QStringLiteral("x") + QStringLiteral("</if>").repeated(99);
    const ScriptResult r = s.Run(ok);
    EXPECT_EQ(r.status, 1) << r.text.toStdString();
    EXPECT_EQ(r.text, QStringLiteral("x"));
}

TEST(ScriptLimits, EvalOfItselfStops)
{
    Seeded s;
    // A template that evaluates itself.
    s.store->SetField(80, QStringLiteral("_dtpl"), QStringLiteral("+<[80]._dtpl.eval>"));
    const ScriptResult r = s.Run(QStringLiteral("<[80]._dtpl.eval>"));
    ASSERT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("eval nested deeper than 16"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("line 1, column 12: in the evaluated text, line 1, column 13")))
        << r.text.toStdString();
}

}  // namespace
