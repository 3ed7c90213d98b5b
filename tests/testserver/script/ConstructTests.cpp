// Each construct of the language on its own, over the seeded store.
#include "testserver/script/ScriptQuery.h"
#include "tests/testserver/script/ScriptTestStore.h"
#include <gtest/gtest.h>

namespace {
using namespace TestServer::Script;
using ScriptTest::Seeded;

// One row of the table below. Rows are filled by position, so the member order here is the order
// of the strings in each entry. ValuesIn picks up every entry, so a new construct needs only a new
// row.
struct ConstructCase {
    // Becomes the last part of the gtest test name, so it must be unique in the table and made of
    // letters and digits. A blank or a hyphen makes gtest abort when it registers the suite.
    const char* name;
    // Escapes are undone in layers: first by C++, then by the language's quoted strings, then by a
    // condition's own quotes. In WhereEscapedQuote the C++ literal it\\\\'s reaches the script as
    // it\\'s, the quoted attribute turns that into it\'s, and the condition reads it's.
    const char* script;
    // Matched in full, so separators count: a loop that prints a comma after each id must end in
    // one, as in "101,102,103,". An empty string demands that nothing at all is printed, as for
    // the loop over the children of 104.
    const char* output;
};

// Loops print ids joined by "," unless the case says otherwise.
// clang-format off
const ConstructCase kConstructs[] = {
    // Literal text, including markup that only looks like the language's.
    {"LiteralMarkup", "<root a=\"1\"><row>x &amp; y</row></root>", "<root a=\"1\"><row>x &amp; y</row></root>"},
    {"HtmlVarAndBaseStayText", "<var>v</var><base href=\"/x/\"><foreachx><ifx><settle>", "<var>v</var><base href=\"/x/\"><foreachx><ifx><settle>"},
    {"LoneAngles", "a < b > c <", "a < b > c <"},
    {"CloseTagOfHtml", "</b></var></base>", "</b></var></base>"},

    // Paths.
    {"PathAll", "<foreach name=x path='*' where='_parent_id == 100'><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"PathBelowAnyDepth", "<foreach name=x path='site.*'><foreach[x]._id>,</foreach>", "101,102,103,104,"},
    {"PathChildren", "<foreach name=x path='site.$'><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"PathSelf", "<foreach name=x path='site.news'><foreach[x]._name></foreach>", "News"},
    {"PathById", "<foreach name=x path='103.$'><foreach[x]._id>,</foreach>", "104,"},
    {"PathIdThenName", "<foreach name=x path='100.news.$'><foreach[x]._id>,</foreach>", "104,"},
    {"PathTop", "<foreach name=x path='0.$'><foreach[x]._id>,</foreach>", "1,100,"},
    {"PathUnquoted", "<foreach name=x path=site.$><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"PathJoined", "<set f=100><foreach name=x path=<var[f]>~\".$\"><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"PathFromElementInQuotes", "<set f=site><foreach name=x path=\"<var[f]>.$\"><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"PathEmptyFolder", "<foreach name=x path='104.$'>never</foreach>", ""},
    {"PathField", "<foreach name=x path='site.news'><foreach[x]._path>|<foreach[x]._parent_id></foreach>", "site.news|100"},
    {"PathOfUncodedObject", "<foreach name=x path='settings.images.40'><foreach[x]._path></foreach>", "settings.images.40"},

    // Types.
    {"TypeFolders", "<foreach name=x path='site.*' type=folders><foreach[x]._id>,</foreach>", "103,"},
    {"TypeDocuments", "<foreach name=x path='site.*' type=documents><foreach[x]._id>,</foreach>", "101,102,104,"},
    {"TypeAll", "<foreach name=x path='site.$' type=all><foreach[x]._id>,</foreach>", "101,102,103,"},

    // Where.
    {"WhereEquals", "<foreach name=x path='site.*' where=\"_code == 'plan'\"><foreach[x]._id></foreach>", "102"},
    {"WhereSingleEquals", "<foreach name=x path='site.*' where=\"_code='plan'\"><foreach[x]._id></foreach>", "102"},
    {"WhereNumbersByValue", "<foreach name=x path='site.*' where='_id == 0101'><foreach[x]._id></foreach>", "101"},
    {"WhereFieldAgainstField", "<foreach name=x path='*' where='_sort == _parent_id'><foreach[x]._id></foreach>", ""},
    {"WhereLikeRest", "<foreach name=x path='*' where='_name like \"news%\"'><foreach[x]._id>,</foreach>", "21,103,"},
    {"WhereLikeInside", "<foreach name=x path='*' where='_name like \"%phase%\"'><foreach[x]._id></foreach>", "102"},
    {"WhereLikeWhole", "<foreach name=x path='*' where='_name like \"NEWS\"'><foreach[x]._id></foreach>", "103"},
    {"WhereIn", "<foreach name=x path='*' where=\"_id in '104, 3,x'\"><foreach[x]._id>,</foreach>", "3,104,"},
    {"WhereHas", "<foreach name=x path='*' where='author has 12'><foreach[x]._id></foreach>", "104"},
    {"WhereHasNot", "<foreach name=x path='*' where='author has 1'><foreach[x]._id></foreach>", ""},
    {"WhereOrAndGroups",
     "<foreach name=x path='site.*' where=\"(_code == 'plan' || _code == 'first') && _name like '%news%'\"><foreach[x]._id></foreach>", "104"},
    {"WhereAndBindsTighter",
     "<foreach name=x path='site.*' where=\"_code == 'plan' || _code == 'first' && _sort == 9\"><foreach[x]._id></foreach>", "102"},
    {"WhereFieldAlone", "<foreach name=x path='site.*' where='_url'><foreach[x]._id></foreach>", "101"},
    {"WhereEscapedQuote",
     "<set n=\"it's\"><foreach name=x data=\"it's,its\" where=\"_value == 'it\\\\'s'\"><foreach[x]._value></foreach>", "it's"},
    {"WhereEmpty", "<foreach name=x path='site.$' where=''><foreach[x]._id>,</foreach>", "101,102,103,"},
    {"WhereTestsTheCandidateNotTheBase", "<base[101]><foreach name=x path='site.$' where=\"_code == 'news'\"><foreach[x]._id></foreach>", "103"},

    // Sort.
    {"SortByText", "<foreach name=x path='site.*' sort='_name'><foreach[x]._name>|</foreach>", "Annual report|First news|News|Plan: phase two|"},
    {"SortNumbersByValue", "<foreach name=x path='site.$' sort='_sort'><foreach[x]._id>,</foreach>", "101,103,102,"},
    {"SortByTwoFieldsStable", "<foreach name=x path='site.$' sort='_sort,_code'><foreach[x]._code>,</foreach>", "annual,news,plan,"},
    {"SortMissingFieldLast", "<foreach name=x path='site.*' sort='_sort'><foreach[x]._id>,</foreach>", "101,103,102,104,"},
    {"SortData", "<foreach name=x data='b,10,a,9' sort='_value'><foreach[x]._value>,</foreach>", "9,10,a,b,"},

    // Loops over data and nesting.
    {"DataItems", "<foreach name=d data=\" 3, ,x ,,\"><foreach[d]._value>|</foreach>", "3|x|"},
    {"DataOtherFieldEmpty", "<foreach name=d data='7'>[<foreach[d]._id>]</foreach>", "[]"},
    {"DataEmpty", "<foreach name=d data=''>never</foreach>", ""},
    {"NestedLoops", "<foreach name=a data='1,2'><foreach name=b data='x,y'><foreach[a]._value><foreach[b]._value> </foreach></foreach>", "1x 1y 2x 2y "},
    {"InnerLoopShadowsSameName", "<foreach name=a data='1'><foreach name=a data='2'><foreach[a]._value></foreach><foreach[a]._value></foreach>", "21"},
    {"LoopOverEachObjectsChildren",
     "<foreach name=f path='site.$' type=folders><foreach name=d path=<foreach[f]._id>~'.$'><foreach[f]._name>/<foreach[d]._name></foreach></foreach>",
     "News/First news"},

    // Field output.
    {"FieldPlain", "<foreach name=x path='site.news'><foreach[x]._name></foreach>", "News"},
    {"FieldQuoted", "<foreach name=x path='site.news'><foreach[x].'_name'></foreach>", "News"},
    {"FieldMissingIsEmpty", "<foreach name=x path='site.news'>[<foreach[x].nothing>]</foreach>", "[]"},
    {"FieldRaw", "<foreach name=x path='settings.types.article'><foreach[x]._name></foreach>", "News & <Notes>"},
    {"ObjectAloneIsItsId", "<foreach name=x path='site.news'><foreach[x]></foreach>", "103"},
    {"FieldNamedLikeAFilterNeedsQuotes",
     "<base[101]><#_name#>|<foreach name=x path='site.news'><foreach[x].'html'></foreach>", "Annual report|"},
    {"FieldWithChildrenIsItsXml", "<[70].links>", "<link><code>main</code><name>Main entry</name><sort>1</sort></link>"},

    // Filters.
    {"XmlEscapeAll", "<set v=\"<a href='x'>&\\\"</a>\"><var[v].xmlescape>", "&lt;a href=&apos;x&apos;&gt;&amp;&quot;&lt;/a&gt;"},
    {"HtmlKeepsApostrophe", "<set v=\"<a href='x'>&\\\"</a>\"><var[v].html>", "&lt;a href='x'&gt;&amp;&quot;&lt;/a&gt;"},
    {"Replace", "<set v=\"a-b-c\"><var[v].replace(\"-\", \"+\")>", "a+b+c"},
    {"ReplaceChain", "<set v=\"a&<b\"><var[v].replace('&', '&amp;').replace(\"<\",\"&lt;\")>", "a&amp;&lt;b"},
    {"ReplaceNothing", "<set v=\"abc\"><var[v].replace(\"\", \"x\")>", "abc"},
    {"ReplaceWithElementArgs", "<set f=b><set t=B><set v=abc><var[v].replace(<var[f]>, <var[t]>)>", "aBc"},
    {"EvalText", "<set t=\"&lt;\"><set s=\"1<var[t]>2\"><var[s].eval>", "1&lt;2"},
    {"EvalRunsElements", "<set n=7><[50]._dtpl.eval>", "<q></q>"},
    {"EvalSeesVariables", "<set text=hi><[50]._dtpl.eval(\"text\")>", "<q>hi</q>"},
    {"EvalSetsForLater", "<set s=\"&lt;set late=1>\"><var[s].replace('&lt;', '<').eval><var[late]>", "1"},
    {"FilterOnObjectUsesItsId", "<[site.news].xmlescape>", "103"},

    // References.
    {"ArrowFollows", "<foreach name=x path='settings.types.$'><foreach[x]._image->_name>|</foreach>", "Folder picture|Article picture|"},
    {"ArrowQuotedField", "<[50]._image->'image16x16'>", "QkJC"},
    {"ArrowChains", "<set v=50><var[v]->_image->image48x48>", "QUFB"},
    {"ArrowDanglingIsEmpty", "<set v=999>[<var[v]->_name>]", "[]"},
    {"ArrowEmptyIsEmpty", "[<[site]._image->_name>]", "[]"},
    {"ArrowByPath", "<set v=site.news><var[v]->_name>", "News"},
    {"ObjectById", "<[104]._name>", "First news"},
    {"ObjectByPath", "<['site.news']._name>|<[site.news]._name>", "News|News"},
    {"ObjectFromElement", "<set id=104><[<var[id]>]._name>", "First news"},

    // <#...#>: fields of the current object, objects by id, assignments.
    {"HashField", "<base[102]><#_name#>", "Plan: phase two"},
    {"HashFieldFilter", "<base[21]><#_name.xmlescape#>", "News &amp; &lt;Notes&gt;"},
    {"HashBlanks", "<base[102]><#  _code  #>", "plan"},
    {"HashArrow", "<base[50]><#_image->_name#>", "Folder picture"},
    {"HashWithoutBaseIsEmpty", "[<#_name#>]", "[]"},
    {"HashObject", "<#[site.news]._id#>", "103"},
    {"HashQuotedField", "<base[102]><#'_code'#>", "plan"},
    {"AssignThenRead", "<base[102]><#_url=\"/p.html\"#><#_url#>|<[102]._url>", "/p.html|/p.html"},
    {"AssignNumber", "<base[102]><#_ctpl_id=12#><#_ctpl_id#>", "12"},
    {"AssignFromElement", "<set v=x><base[102]><#_codepage=<var[v]>#><#_codepage#>", "x"},
    {"AssignSeenByWhere", "<base[102]><#_code=\"moved\"#><foreach name=x path='site.$' where=\"_code == 'moved'\"><foreach[x]._id></foreach>", "102"},

    // Variables.
    {"SetWord", "<set a=1><var[a]>", "1"},
    {"SetBlanksAroundEquals", "<set a = 1 ><var[a]>", "1"},
    {"SetQuotedName", "<set \"plugin:_id\"=12><var[plugin:_id]>", "12"},
    {"SetColonName", "<set plugin:_id=12><var['plugin:_id']>", "12"},
    {"SetComputedName", "<foreach name=x path='site.news'><set <foreach[x]._id> = <foreach[x]._name>></foreach><var[103]>", "News"},
    {"SetEscapes", "<set a=\"q\\\"s\\'b\\\\n\\n\\r\\tx\\\ny\"><var[a]>", "q\"s'b\\n\n\r\tx\ny"},
    {"SetSingleQuotes", "<set a='say \"hi\"'><var[a]>", "say \"hi\""},
    {"SetEmpty", "<set a=\"\">[<var[a]>]", "[]"},
    {"SetOverwrites", "<set a=1><set a=2><var[a]>", "2"},
    {"SetJoined", "<set a=x><set b=<var[a]>~\"-\"~y><var[b]>", "x-y"},
    {"VarUnsetIsEmpty", "[<var[nothing]>]", "[]"},
    {"VarNameFromElement", "<set k=a><set a=ok><var[<var[k]>]>", "ok"},

    // If.
    {"IfEmptyIsFalse", "<if <var[none]>>no</if>yes", "yes"},
    {"IfTextIsTrue", "<set a=x><if <var[a]>>yes</if>", "yes"},
    {"IfZeroIsText", "<set a=0><if <var[a]>>yes</if>", "yes"},
    {"IfNested", "<set a=1><if <var[a]>>1<if <var[b]>>2</if>3</if>", "13"},
    {"IfInLoop", "<foreach name=x path='site.$'><if <foreach[x]._url>><foreach[x]._id></if></foreach>", "101"},

    // Base.
    {"BaseByPath", "<base[site.news]><#_id#>", "103"},
    {"BaseCleared", "<base[102]><base[]>[<#_id#>]", "[]"},
    {"BaseFromLoop", "<foreach name=x path='site.$'><base[<foreach[x]>]></foreach><#_id#>", "103"},
};
// clang-format on

void PrintTo(const ConstructCase& c, std::ostream* os) { *os << c.name; }

class ScriptConstructs : public ::testing::TestWithParam<ConstructCase> {};

// Runs once per table row. PathIdThenName shows what a row proves: the path 100.news.$ starts at
// object 100, steps to its child with the code news, which is 103, and takes the children of that,
// so the loop prints "104,".
TEST_P(ScriptConstructs, GiveTheirOutput)
{
    // Constructed anew for each row, because some scripts assign fields (AssignThenRead sets _url
    // on 102) and a row must not depend on which rows ran before it.
    Seeded s;
    const ConstructCase& c = GetParam();
    const ScriptResult r = s.Run(QString::fromUtf8(c.script));
    // Stops this row before the output is compared, and prints the reply text, so a failed run
    // shows what the script gave back and not just a text mismatch.
    ASSERT_EQ(r.status, 1) << r.text.toStdString();
    // The reply goes back to UTF-8, the encoding the script was read from, and both sides are
    // std::string so that gtest can print them readably on a mismatch.
    EXPECT_EQ(r.text.toStdString(), std::string(c.output));
}

// The lambda turns the row's name into the test name, giving for example
// Language/ScriptConstructs.GiveTheirOutput/PathAll, so a single row can be picked with a gtest
// filter. ValuesIn copies the rows but not the strings they point to, which is fine for string
// literals.
INSTANTIATE_TEST_SUITE_P(Language, ScriptConstructs, ::testing::ValuesIn(kConstructs),
                         [](const auto& test) { return std::string(test.param.name); });

// The current object can come from the run options as well as from a base element in the script.
// With base 104 and no such element, the two hash fields read object 104, and the colon between
// them is plain text.
TEST(ScriptOptions, StartingObjectIsTheCurrentObject)
{
    Seeded s;
    RunOptions options;
    options.base = 104;
    const ScriptResult r = s.Run(QStringLiteral("<#_id#>:<#_name#>"), options);
    ASSERT_TRUE(r.Ok()) << r.text.toStdString();
    EXPECT_EQ(r.text, QStringLiteral("104:First news"));

    // An unknown starting object fails the whole run. That differs from a dangling reference
    // inside a script: ArrowDanglingIsEmpty uses the same id 999 and merely prints nothing for it.
    options.base = 999;
    EXPECT_EQ(s.Run(QStringLiteral("<#_id#>"), options).status, -1);
}

// An empty script is a successful run with nothing to print, not an error.
TEST(ScriptOptions, EmptyScriptGivesEmptyReply)
{
    Seeded s;
    const ScriptResult r = s.Run(QString());
    EXPECT_EQ(r.status, 1);
    // isEmpty holds for a null QString as well as for an empty one, so either form of reply
    // passes.
    EXPECT_TRUE(r.text.isEmpty());
}

// ---------------------------------------------------------------------------
// The pieces loops are made of.

TEST(ScriptQuery, PathForms)
{
    // Checks the shape of a path only, with no store involved, so the names need not exist.
    struct Case {
        const char* text;
        bool ok;
        // Chosen by the last part of the path: a lone * is All, a trailing .* is Below, a trailing
        // .$ is Children, and anything else is Self. In refused rows the kind and base are fillers
        // that are never compared.
        LoopPath::Kind kind;
        // The path without its wildcard and without blanks around it: " settings.types.* " leaves
        // "settings.types". An id stays text, as "42" does. All has no base, but a lone $ is
        // refused, as are empty parts and a * in the middle.
        const char* base;
        // clang-format off
    } cases[] = {
        {"*", true, LoopPath::All, ""},
        {" settings.types.* ", true, LoopPath::Below, "settings.types"},
        {"42.$", true, LoopPath::Children, "42"},
        {"settings", true, LoopPath::Self, "settings"},
        {"a-b_c.d1", true, LoopPath::Self, "a-b_c.d1"},
        {"", false, LoopPath::Self, ""},
        {".*", false, LoopPath::Self, ""},
        {"a..b", false, LoopPath::Self, ""},
        {"a.b.", false, LoopPath::Self, ""},
        {"a.*.b", false, LoopPath::Self, ""},
        {"a b", false, LoopPath::Self, ""},
        {"$", false, LoopPath::Self, ""},
        {"a'b", false, LoopPath::Self, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that each row starts with an empty message. One left over
        // from an earlier refused row would satisfy the check below.
        QString error;
        const auto parsed = ParsePath(QString::fromUtf8(c.text), &error);
        // Must be an assertion that ends the test, since the lines below dereference the result,
        // and reading an empty optional is undefined behaviour.
        ASSERT_EQ(parsed.has_value(), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            // A refused path has no value to look at, so the kind and base checks are skipped.
            continue;
        }
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->base, QString::fromUtf8(c.base));
    }
}

// A pattern must cover the whole text, ignoring case, and % stands for any run of characters, even
// none. So "settings.images." matches "settings.images.%", while "settings.images" lacks the dot
// and does not.
TEST(ScriptQuery, LikePatterns)
{
    struct Case {
        const char* text;
        const char* pattern;
        // For "abcabd" against "%ab%d", the first % takes nothing, ab matches the start, the
        // second % takes "cab" and d ends the text. The long row of a's can never match, because
        // the pattern ends in c; a matcher that tried every split between its % signs would take
        // very long to find that out.
        bool match;
        // clang-format off
    } cases[] = {
        {"settings.images.40", "settings.images.%", true},
        {"settings.images", "settings.images.%", false},
        {"settings.images.", "settings.images.%", true},
        {"Report", "report", true},
        {"Report 2", "report", false},
        {"abcabd", "%ab%d", true},
        {"abcabc", "%ab%d", false},
        {"", "%", true},
        {"", "", true},
        {"a", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "%a%a%a%a%a%a%a%a%c", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names both text and pattern, since several rows share one of the two.
        SCOPED_TRACE(std::string(c.text) + " like " + c.pattern);
        EXPECT_EQ(LikeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match);
    }
}

TEST(ScriptQuery, ValuesCompareAsTextOrNumber)
{
    // When both sides read as numbers they are compared by value, so leading zeros do not matter.
    EXPECT_TRUE(SameValue(QStringLiteral("012"), QStringLiteral("12")));
    // A blank in front and a plus sign still leave a number.
    EXPECT_TRUE(SameValue(QStringLiteral(" 7"), QStringLiteral("+7")));
    // One side that is not entirely a number makes it a text comparison.
    EXPECT_FALSE(SameValue(QStringLiteral("12a"), QStringLiteral("12")));
    // Empty text is not zero. This matters for conditions, because a missing field reads as empty.
    EXPECT_FALSE(SameValue(QStringLiteral(""), QStringLiteral("0")));
    EXPECT_TRUE(SameValue(QStringLiteral("a"), QStringLiteral("a")));
    // Text equality heeds case, unlike LikeMatch.
    EXPECT_FALSE(SameValue(QStringLiteral("a"), QStringLiteral("A")));

    // Numbers before texts, so the order is total and sorting is safe.
    EXPECT_LT(CompareForSort(QStringLiteral("9"), QStringLiteral("10")), 0);
    // "9a" is text, so it sorts after every number, whatever its leading digit.
    EXPECT_LT(CompareForSort(QStringLiteral("10"), QStringLiteral("9a")), 0);
    // Two texts, compared as text: the digit 9 comes before the letter a.
    EXPECT_LT(CompareForSort(QStringLiteral("9a"), QStringLiteral("a")), 0);
    // Equal values give 0 even when spelled differently, so such a pair is a tie that a second
    // sort field can settle.
    EXPECT_EQ(CompareForSort(QStringLiteral("07"), QStringLiteral("7")), 0);
}

TEST(ScriptQuery, ConditionErrors)
{
    // Each text breaks the grammar in its own way: a missing operand on either side, an unbalanced
    // bracket, an open quote, an unknown operator, or a lone sign.
    for (const char* text : {"_id ==", "(_id == 1", "_id == 1)", "_id == 'x", "_id == 1 &&", "|| x", "_id # 3", "-"}) {
        SCOPED_TRACE(text);
        QString error;
        EXPECT_FALSE(Condition::Parse(QString::fromUtf8(text), &error).has_value());
        // A refusal must come with a message, not just an empty result.
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    // Apart from its depth this is well formed: the brackets balance, and a field alone is a valid
    // condition, as WhereFieldAlone shows. Only a nesting limit can refuse it. The test pins that
    // the limit lies below 200 levels, not its exact value.
    const QString deep = QString(200, u'(') + QStringLiteral("a") + QString(200, u')');
    EXPECT_FALSE(Condition::Parse(deep, &error).has_value());
    // Looks for a word of the message to tell the depth refusal from an ordinary syntax error, so
    // rewording that message means changing this line too.
    EXPECT_TRUE(error.contains(QStringLiteral("deeper"))) << error.toStdString();
}

}  // namespace
