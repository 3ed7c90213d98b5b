// Reading: the parser's state rules, entity decoding, stored files and inputs
// nobody writes but that must not bring the process down.
#include "tests/xml/XmlTestUtil.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

struct ParseCase {
    const char* label;
    const char* input;  // UTF-8
    const char* tree;   // Dump() of the element after Parse
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

// Every case parses into an element that already holds a name, a text, an
// attribute and a child: the attributes and children must always go, while
// name and text stay until the input sets them ("pre" / "old" below).
class XmlParseTable : public testing::TestWithParam<ParseCase> {
protected:
    XmlElement Parsed(const char* input)
    {
        XmlElement e;
        e.name = "pre";
        e.text = "old";
        e.attributes = {{"z", "9"}};
        e.Add("stale", "x");
        e.Parse(U(input));
        return e;
    }
};

TEST_P(XmlParseTable, GivesTree)
{
    EXPECT_EQ(Dump(Parsed(GetParam().input)), GetParam().tree) << "input: " << GetParam().input;
}

// clang-format off
const ParseCase kBasics[] = {
    {"AttributesInStartTagOrder", "<a x='1' y='2'>t</a>", R"(a[x=1,y=2]"t")"},
    {"ParentTextHoldsChildTags", "<a><b>1</b><c/></a>", R"(a"<b>1</b><c/>"{b"1",c""})"},
    {"SelfClosingChildWithAttribute", "<a><b x='1'/><c/></a>", R"(a"<b x='1'/><c/>"{b[x=1]"",c""})"},
    {"SelfClosingWithSpaceBeforeSlash", "<a><b x='1' /><c/></a>", R"(a"<b x='1' /><c/>"{b[x=1]"",c""})"},
    {"SelfClosingAfterNameAndSpace", "<a><b /></a>", R"(a"<b />"{b""})"},
    {"SelfClosingRootHasEmptyText", "<a/>", R"(a"")"},
    {"NestedSameName", "<a><a>1</a></a>", R"(a"<a>1</a>"{a"1"})"},
    {"EachElementKeepsOwnAttributes", "<r><a x='1'><b/></a><c y='2'/><d></d></r>",
     R"(r"<a x='1'><b/></a><c y='2'/><d></d>"{a[x=1]"<b/>"{b""},c[y=2]"",d""})"},
    {"DuplicateAttributeNamesKept", "<a x='1' x='2'/>", R"(a[x=1,x=2]"")"},
    {"EmptyAttributeValue", "<a x=''/>", R"(a[x=]"")"},
    {"GreaterThanInText", "<a>1 > 0</a>", R"(a"1 > 0")"},
    {"NamesStartingWithDigits", "<GridHeaderData><12>a</12><3x y='1'/></GridHeaderData>",
     R"(GridHeaderData"<12>a</12><3x y='1'/>"{12"a",3x[y=1]""})"},
    {"DottedNameIsJustAName", "<a.b>t</a.b>", R"(a.b"t")"},
    {"NonAsciiNamesAndText", "<größe wert='ü'>ß😀</größe>", R"(größe[wert=ü]"ß😀")"},
    // Names are handed out from a small cache, which knows a name by its
    // length and its first and last four characters (two, of a shorter
    // one): names that differ only in between, in one character, or in
    // length stay distinct.
    {"SimilarNamesStayDistinct", "<r><axb/><ayb/><axb/></r>", R"(r"<axb/><ayb/><axb/>"{axb"",ayb"",axb""})"},
    {"LongNamesDifferingInTheMiddle", "<r><abcdXfghi/><abcdYfghi/><abcdXfghi/></r>",
     R"(r"<abcdXfghi/><abcdYfghi/><abcdXfghi/>"{abcdXfghi"",abcdYfghi"",abcdXfghi""})"},
    {"NamesOfEveryShortLength", "<r><a/><b/><ab/><ac/><abc/><abd/><abcd/><abce/><abcdefgh/><abcdefgX/><a/></r>",
     R"(r"<a/><b/><ab/><ac/><abc/><abd/><abcd/><abce/><abcdefgh/><abcdefgX/><a/>"{a"",b"",ab"",ac"",abc"",abd"",abcd"",abce"",abcdefgh"",abcdefgX"",a""})"},
    {"NamesWithSameEndsOfOtherLengths", "<r><abcabc/><abcabcabc/><abcabc/></r>",
     R"(r"<abcabc/><abcabcabc/><abcabc/>"{abcabc"",abcabcabc"",abcabc""})"},
    {"NamesOfNonAsciiCharacters", "<r><ж/><ё/><жж/><жё/></r>", R"(r"<ж/><ё/><жж/><жё/>"{ж"",ё"",жж"",жё""})"},
    // The cache tries first the name that came after the last one the time
    // before: names in a changed order, and long names told apart only in
    // the middle, after the same name.
    {"NamesInAChangedOrder", "<r><a/><b/><a/><c/><a/><b/><b/><a/></r>",
     R"(r"<a/><b/><a/><c/><a/><b/><b/><a/>"{a"",b"",a"",c"",a"",b"",b"",a""})"},
    {"LongNamesAfterTheSameName", "<r><x/><abcdXfghi/><x/><abcdYfghi/><x/><abcdXfghi/></r>",
     R"(r"<x/><abcdXfghi/><x/><abcdYfghi/><x/><abcdXfghi/>"{x"",abcdXfghi"",x"",abcdYfghi"",x"",abcdXfghi""})"},
    {"AttributeNamesInTurnWithTagNames", "<r><a a='1'/><a b='2'/><b a='3'/></r>",
     R"(r"<a a='1'/><a b='2'/><b a='3'/>"{a[a=1]"",a[b=2]"",b[a=3]""})"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Basics, XmlParseTable, testing::ValuesIn(kBasics), CaseName<ParseCase>);

// clang-format off
const ParseCase kAttributes[] = {
    {"DoubleAndSingleQuotes", R"(<a x="it's" y='say "hi"'/>)", R"(a[x=it's,y=say "hi"]"")"},
    {"ValueRunsPastGreaterThan", R"(<a x="1>2">t</a>)", R"(a[x=1>2]"t")"},
    {"UnquotedValueSkippedToNextQuote", R"(<a x=1 y="2">t</a>)", R"(a[x=2]"t")"},
    {"UnquotedValueOnlyIsIgnored", "<a x=1>t</a>", R"(a"t")"},
    {"NameWithoutValueDroppedAtGt", R"(<a x="1" flag>t</a>)", R"(a[x=1]"t")"},
    {"NameThenSpaceWaitsForEquals", R"(<a x y="1">t</a>)", R"(a[x=1]"t")"},
    {"SpacesAroundEquals", R"(<a x = "1">t</a>)", R"(a[x=1]"t")"},
    // A slash inside an attribute name does not close the tag, so b ends up
    // inside a and "</r>" closes a.
    {"SlashInAttributeNameKeepsTagOpen", "<r><a x/><b/></r>", R"(r"old"{a"<b/>"{b""}})"},
    {"SlashEndsNameAndClosesAtOnce", "<r><a/b>t</r>", R"(r"<a/b>t"{a""})"},
    {"EntitySubsetInValues", R"(<a v="&lt;&amp;&quot;&apos;&gt;"/>)", R"(a[v=&lt;&"'&gt;]"")"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Attributes, XmlParseTable, testing::ValuesIn(kAttributes), CaseName<ParseCase>);

// clang-format off
const ParseCase kWhitespace[] = {
    {"AsciiSpacesInTags", "< a\n\tx = \"1\"\r\n>t</a >", R"(a[x=1]"t")"},
    // Only white space ends a name: other control characters, DEL and
    // characters past ASCII belong to it; white space past ASCII ends it.
    {"ControlCharactersAndDelInNames", "<r><a\x01\x1f\x7f>t</a\x01></r>", "r\"<a\x01\x1f\x7f>t</a\x01>\"{a\x01\x1f\x7f\"t\"}"},
    {"UnicodeSpacesEndNames", "<a\u0085x='1'><b\u2003/></a>", "a[x=1]\"<b\u2003/>\"{b\"\"}"},
    {"SpacesBeforeName", "<\u00a0\t a>t</a>", R"(a"t")"},
    {"UnicodeSpacesSeparateAttributes", "<a\u00a0x='1'\u3000y='2'>t</a>", R"(a[x=1,y=2]"t")"},
    {"TextWhitespaceKept", "<a> t\n</a>", "a\" t\n\""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Whitespace, XmlParseTable, testing::ValuesIn(kWhitespace), CaseName<ParseCase>);

// clang-format off
const ParseCase kStructure[] = {
    {"ClosingNameNotChecked", "<a></b>", R"(a"")"},
    {"ClosingNamesNeverChecked", "<r><a>1</x><b>2</y></z>", R"(r"<a>1</x><b>2</y>"{a"1",b"2"})"},
    {"ClosingTagFirstTakesWholeInput", "</x><a>t</a>", R"(pre"</x><a>t</a>")"},
    {"ClosingTagAfterTextTakesWholeInput", "text &amp; </x>", R"(pre"text &amp; </x>")"},
    {"NoTagKeepsNameAndText", "plain & text", R"(pre"old")"},
    {"EmptyInputKeepsNameAndText", "", R"(pre"old")"},
    {"TextOutsideOutermostIgnored", "lead <a>t</a> trail", R"(a"t")"},
    {"LeftOpenKeepsOldTextNewChildEmpty", "<a><b>t", R"(a"old"{b""})"},
    {"LeftOpenAfterClosedSibling", "<a><b>1</b><c>2", R"(a"old"{b"1",c""})"},
    {"UnfinishedStartTagOpensNothing", "<a x=\"1", R"(pre"old")"},
    {"UnfinishedChildTagDropped", "<r><a x='1'", R"(r"old")"},
    // Declarations and comments are start tags that never close.
    {"XmlDeclarationHoldsDocument", R"(<?xml version="1.0" encoding="UTF-8"?><config><x>1</x></config>)",
     R"(?xml[version=1.0,encoding=UTF-8]"old"{config"<x>1</x>"{x"1"}})"},
    {"CommentSwallowsFollowingElements", "<r><!-- note --><a>1</a></r>", R"(r"old"{!--"<a>1</a>"{a"1"}})"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Structure, XmlParseTable, testing::ValuesIn(kStructure), CaseName<ParseCase>);

// Most elements hold only text and are read in one step once their closing
// tag is seen; these rows are the ways that step can end or be left.
// clang-format off
const ParseCase kTextOnlyChildren[] = {
    {"ClosingTagWithSpacesBeforeSlash", "<r><a>t< \t/a><b>u</b></r>", "r\"<a>t< \t/a><b>u</b>\"{a\"t\",b\"u\"}"},
    {"EmptyTagInsideText", "<r><a>x<>y</a></r>", R"(r"<a>x<>y</a>"{a"x<>y"})"},
    {"EmptyText", "<r><a></a><b>1</b></r>", R"(r"<a></a><b>1</b>"{a"",b"1"})"},
    {"WithAttributes", "<r><a x='1'>t</a><b y='&amp;'>u</b></r>", R"(r"<a x='1'>t</a><b y='&'>u</b>"{a[x=1]"t",b[y=&]"u"})"},
    {"EntityAtEitherEnd", "<r><a>x&amp;</a><b>&lt;y</b><c>z</c></r>", R"(r"<a>x&</a><b><y</b><c>z</c>"{a"x&",b"<y",c"z"})"},
    {"AfterANestedSibling", "<r><a><b>1</b></a><c>2</c></r>", R"(r"<a><b>1</b></a><c>2</c>"{a"<b>1</b>"{b"1"},c"2"})"},
    {"BetweenSelfClosedSiblings", "<r><a/>t<b>u</b><c/></r>", R"(r"<a/>t<b>u</b><c/>"{a"",b"u",c""})"},
    {"LongTextsBeforeAFarEntity", "<r><a>0123456789012345678901234567890123456789</a><b>0123456789012345678901234567890123456789&amp;</b></r>",
     R"(r"<a>0123456789012345678901234567890123456789</a><b>0123456789012345678901234567890123456789&</b>"{a"0123456789012345678901234567890123456789",b"0123456789012345678901234567890123456789&"})"},
    {"ClosingTagCutShort", "<r><a>t</a", R"(r"old"{a"t"})"},
    {"TextEndsAfterLessThan", "<r><a>t<  ", R"(r"old"{a""})"},
    {"TextEndsInsideText", "<r><a>t", R"(r"old"{a""})"},
    {"OutermostHoldingOnlyText", "<a>t&amp;u</a>", R"(a"t&u")"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(TextOnlyChildren, XmlParseTable, testing::ValuesIn(kTextOnlyChildren), CaseName<ParseCase>);

// clang-format off
const ParseCase kTextEntities[] = {
    {"DecodedInOnePass", "<a>&lt;&amp;lt;</a>", R"(a"<&lt;")"},
    {"AllFiveNamed", "<a>&gt;&lt;&amp;&quot;&apos;</a>", R"(a"><&"'")"},
    {"ParentTextDecodedToo", "<a><b>&lt;</b></a>", R"(a"<b><</b>"{b"<"})"},
    {"NumericAndUnknownKept", "<a>&#60;&foo;&</a>", R"(a"&#60;&foo;&")"},
    // A parent's text decodes its children's tags with the text's rules,
    // attribute values included; texts before, between and after entities
    // at every level.
    {"ChildTagDecodedInParentText", R"(<r><a v="&gt;&amp;">x</a></r>)", R"(r"<a v=">&">x</a>"{a[v=&gt;&]"x"})"},
    {"EntitiesAroundPlainChildren", "<r>&lt;<a>1</a><b>&amp;</b><c>2</c>&gt;</r>",
     R"(r"<<a>1</a><b>&</b><c>2</c>>"{a"1",b"&",c"2"})"},
    {"EntityTwoLevelsDown", "<r><a><b>&amp;</b></a><c>3</c></r>", R"(r"<a><b>&</b></a><c>3</c>"{a"<b>&</b>"{b"&"},c"3"})"},
    {"LoneAmpersandBeforeEntity", "<r>a & b<x>&amp;</x></r>", R"(r"a & b<x>&</x>"{x"&"})"},
    {"NonAsciiAroundNestedEntities", "<r><п>ж&amp;ё</п>ё&lt;</r>", R"(r"<п>ж&ё</п>ё<"{п"ж&ё"})"},
    {"SecondOutermostDecodedOnItsOwn", "<a>&amp;1</a> &lt; <b><c>&gt;</c>&quot;</b>", R"(b"<c>></c>""{c">"})"},
    {"SecondOutermostLeftOpenKeepsFirstText", "<a>&amp;x</a><b><c>1</c>", R"(b"&x"{c"1"})"},
    {"EntityInTextOutsideOutermost", "&amp; <a>t&lt;</a> &amp;", R"(a"t<")"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(TextEntities, XmlParseTable, testing::ValuesIn(kTextEntities), CaseName<ParseCase>);

TEST(XmlParse, TextConstructorStartsWithEmptyName)
{
    EXPECT_EQ(Dump(XmlElement(U("no tags"))), R"("")");
    EXPECT_EQ(Dump(XmlElement(U("<a>1</a>"))), R"(a"1")");
}

TEST(XmlParse, ParseOfOwnOrChildTextIsSafe)
{
    XmlElement e;
    e.text = "<a><b><c>1</c></b></a>";
    e.Parse(e.text);
    EXPECT_EQ(Dump(e), R"(a"<b><c>1</c></b>"{b"<c>1</c>"{c"1"}})");
    e.Parse(e.children[0].text);  // the child goes while its text is read
    EXPECT_EQ(Dump(e), R"(c"1")");
}

// The outermost element's text is decoded as the walk goes, a few thousand
// characters behind it, and the texts of elements with entities are copied
// from it: in documents longer than that step, with entities near and far
// apart, at every level, every element's text is its content decoded.
struct LongDocumentCase {
    const char* label;
    int groups;       // children of the root, each holding rows
    int rows;         // per group
    int fieldLength;  // characters of plain text per field
    int entityEvery;  // rows; 0: none
};
void PrintTo(const LongDocumentCase& c, std::ostream* os) { *os << c.label; }

class XmlLongDocumentTable : public testing::TestWithParam<LongDocumentCase> {};

TEST_P(XmlLongDocumentTable, EveryTextIsItsContentDecoded)
{
    const LongDocumentCase& c = GetParam();
    // Each element's raw content as written, in the order the elements close.
    std::vector<QString> raw;
    auto element = [&raw](const QString& name, const QString& content) {
        raw.push_back(content);
        return "<" + name + ">" + content + "</" + name + ">";
    };
    int row = 0;
    QString groups;
    for (int g = 0; g < c.groups; ++g) {
        QString rows;
        for (int r = 0; r < c.rows; ++r, ++row) {
            const bool entity = c.entityEvery && row % c.entityEvery == 0;
            QString plain(c.fieldLength, QChar(u'a' + row % 26));
            QString fields = element("f1", entity ? plain + "&lt;&amp;" : plain);
            fields += element("f2", QString::number(row));
            fields += element("f3", entity ? "&quot;" + plain : plain);
            rows += element("row", fields);
        }
        groups += element("g", rows);
    }
    const QString doc = "<r>" + groups + "</r>";
    raw.push_back(groups);

    XmlElement root;
    ASSERT_TRUE(root.Parse(doc));
    // The same order: each field, its row after them, each group after its
    // rows, the root last.
    std::vector<const XmlElement*> parsed;
    for (const XmlElement& g : root.children) {
        for (const XmlElement& r : g.children) {
            for (const XmlElement& f : r.children) parsed.push_back(&f);
            parsed.push_back(&r);
        }
        parsed.push_back(&g);
    }
    parsed.push_back(&root);
    ASSERT_EQ(parsed.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        QString expected = raw[i];
        XmlElement::DecodeEntities(expected);
        ASSERT_EQ(parsed[i]->text, expected) << "element " << i << " of " << raw.size();
        ASSERT_EQ(parsed[i]->text.utf16()[parsed[i]->text.size()], u'\0') << "element " << i;
    }
}

// clang-format off
const LongDocumentCase kLongDocuments[] = {
    {"NoEntities", 1, 400, 20, 0},
    {"EntitiesInEveryRow", 1, 400, 20, 1},
    {"EntitiesFarApart", 1, 400, 20, 97},
    {"OneEntityAtTheStart", 1, 400, 20, 100000},
    {"LongFieldsFewRows", 1, 12, 3000, 5},
    {"GroupsLongerThanTheStep", 6, 150, 30, 41},
    {"ManySmallGroups", 200, 3, 10, 7},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(LongDocuments, XmlLongDocumentTable, testing::ValuesIn(kLongDocuments),
                         CaseName<LongDocumentCase>);

// ------------------------------------------------------------ entities

struct EntityCase {
    const char* label;
    const char* in;
    const char* text;       // after DecodeEntities
    const char* attribute;  // after DecodeAttributeEntities
};
void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.label; }

class XmlEntityTable : public testing::TestWithParam<EntityCase> {};

TEST_P(XmlEntityTable, Decodes)
{
    QString t = U(GetParam().in), a = t;
    XmlElement::DecodeEntities(t);
    XmlElement::DecodeAttributeEntities(a);
    EXPECT_EQ(t, U(GetParam().text));
    EXPECT_EQ(a, U(GetParam().attribute));
}

// clang-format off
const EntityCase kEntities[] = {
    {"AllNamed", "&gt;&lt;&amp;&quot;&apos;", R"(><&"')", R"(&gt;&lt;&"')"},
    {"DecodedAmpersandNotRescanned", "&amp;lt;&amp;quot;", "&lt;&quot;", "&lt;&quot;"},
    {"AmpersandBeforeEntity", "&&lt;&&amp;", "&<&&", "&&lt;&&"},
    {"BareAmpersands", "a & b; &c", "a & b; &c", "a & b; &c"},
    {"NumericReferencesKept", "&#60;&#x3C;", "&#60;&#x3C;", "&#60;&#x3C;"},
    {"CaseSensitive", "&AMP;&Lt;", "&AMP;&Lt;", "&AMP;&Lt;"},
    {"CutOffAtEnd", "x&amp", "x&amp", "x&amp"},
    {"CutOffLt", "&lt", "&lt", "&lt"},
    {"LoneAmpersand", "&", "&", "&"},
    {"Empty", "", "", ""},
    {"NonAsciiAround", "ä&amp;ö", "ä&ö", "ä&ö"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Entities, XmlEntityTable, testing::ValuesIn(kEntities), CaseName<EntityCase>);

// ------------------------------------------------------------ stored files

class XmlStoredFiles : public testing::Test {
protected:
    static XmlElement Load(const char* file)
    {
        QFile f(QStringLiteral(QUOR_XML_TEST_DATA "/") + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QString text = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(text.isEmpty()) << file;
        return XmlElement(text);
    }
};

TEST_F(XmlStoredFiles, GridReplyRowsAndFields)
{
    XmlElement r = Load("reply.xml");
    EXPECT_EQ(r.name, "root");
    EXPECT_EQ(r.Value("result"), "0");
    const XmlElement* rows = r.Find("rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->ChildCount(), 3);
    QString field;
    EXPECT_EQ(rows->children[1].GetChildAt(1, field), "Smith & Sons <Ltd>");
    EXPECT_EQ(field, "Name");
    EXPECT_EQ(rows->children[2].GetAttribute("state"), "new");
    EXPECT_EQ(rows->children[2].ChildText(0), "3");
    // The row's text is its raw content, decoded.
    EXPECT_TRUE(rows->children[1].text.startsWith("<ID>2</ID><Name>Smith & Sons <Ltd></Name>"));
}

TEST_F(XmlStoredFiles, ConfigBehindDeclarationIsItsChild)
{
    XmlElement c = Load("config.xml");
    EXPECT_EQ(c.name, "?xml");
    EXPECT_EQ(c.GetAttribute("encoding"), "UTF-8");
    ASSERT_EQ(c.ChildCount(), 1);
    XmlElement& config = c.Child("config");
    EXPECT_EQ(config.Child("Server").Value("Port"), "8443");
    EXPECT_EQ(config.Child("Window").GetAttribute("state"), "maximized");
    EXPECT_EQ(config.Child("Recent").ChildCount(), 2);
    EXPECT_EQ(c.ChildCount(), 1) << "lookups of existing children append nothing";
}

TEST_F(XmlStoredFiles, LanguageFileKeys)
{
    XmlElement l = Load("language.xml");
    EXPECT_EQ(l.name, "language");
    EXPECT_EQ(l.GetAttribute("name"), "English");
    ASSERT_EQ(l.ChildCount(), 2);
    const XmlElement& grid = l.children[1];
    EXPECT_EQ(grid.GetAttribute("name"), "Grid");
    ASSERT_EQ(grid.ChildCount(), 2);
    EXPECT_EQ(grid.children[1].GetAttribute("name"), "filter");
    EXPECT_EQ(grid.children[1].text, "Rows where \"Name\" < 'A&B'");
}

// ------------------------------------------------------------ robustness

// Inputs no part of the system writes: whatever they give, the parser must
// finish, and what it gives must be writable and readable again.
TEST(XmlParse, MalformedInputsDoNotCrash)
{
    // clang-format off
    const char* inputs[] = {
        "<>", "<><a/>", "< >", "<", "</", "<a", "<a ", "<a x", "<a x=", "<a x=\"", "<a x='1'", "<a/",
        "<a></a><b><c/></b>", "<a/><b/><c>t</c>", "<a>1</a></b></c>", "</>", "<<<>>>", "<a <b <c>>>",
        "<a x='1' x='2' x='3' y>", "<a>&", "<a>&amp", "<a b='&amp'>", "<a/><", "\xef\xbf\xbf<\xed>",
        "<a =x'1' 'y'=\"2\" ==''>t</a>", "<!DOCTYPE a><![CDATA[<x>]]><a/>", "<?pi?><?pi?></x></y>",
    };
    // clang-format on
    for (const char* in : inputs) {
        SCOPED_TRACE(in);
        XmlElement e(U(in));
        XmlElement again(e.ToString());
        XmlElement copy = again;
        copy.Merge(e);
        EXPECT_FALSE(copy.ToString().isEmpty());
    }
}

// Surrogate halves and other lone UTF-16 units are just characters.
TEST(XmlParse, LoneSurrogatesAreCharacters)
{
    QString in =
        QStringLiteral("<a x='") + QChar(0xd800) + QStringLiteral("'>") + QChar(0xdc00) + QStringLiteral("</a>");
    XmlElement e(in);
    EXPECT_EQ(e.GetAttribute("x"), QString(QChar(0xd800)));
    EXPECT_EQ(e.text, QString(QChar(0xdc00)));
}

// Trees are walked without recursion: a tree nested far deeper than any
// reply (built in code, since the reader refuses such nesting) is copied,
// merged, written and freed.
TEST(XmlParse, VeryDeepNestingDoesNotExhaustStack)
{
    const int depth = 300000;
    XmlElement e;
    e.name = "a";
    XmlElement* inner = &e;
    for (int level = 1; level < depth; ++level) inner = &inner->Child("a");
    XmlElement copy = e;
    copy.Merge(e);
    QString out = copy.ToString();
    EXPECT_EQ(out.size(), qsizetype(depth) * 7);
    const XmlElement* p = &copy;
    int levels = 1;
    while (p->ChildCount() == 1) {
        p = &p->children[0];
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_FALSE(XmlElement().Parse(out)) << "the written text nests past the reader's limit";
}

// The resident size the process grows by while fn runs: the kernel's peak
// mark is reset first, so what came before does not hide it.
qint64 PeakGrowth(const std::function<void()>& fn)
{
    auto statusKb = [](const char* key) -> qint64 {
        QFile f("/proc/self/status");
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ')[0].toLongLong();
        return -1;
    };
    QFile reset("/proc/self/clear_refs");
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return -1;
    reset.close();
    const qint64 before = statusKb("VmRSS:");
    fn();
    return (statusKb("VmHWM:") - before) * 1024;
}

enum class Outcome { Parsed, TooDeep, TooLarge };

struct DepthCase {
    const char* label;
    int levels;
    bool closed;    // each level closed again after the innermost text
    int innerText;  // characters of text inside the innermost element
    Outcome outcome;
    int memoryTimes;  // bound of the peak growth, in times the input's bytes
};
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.label; }

// Closed nesting gives every level the raw content of all levels below it.
// The reader refuses nesting past its limit and texts whose copies outgrow
// the input, before either costs more than a few times the input: each row
// is parsed, or refused with the reason, within its bound of memory.
class XmlDepthTable : public testing::TestWithParam<DepthCase> {};

TEST_P(XmlDepthTable, ParsedOrRefusedWithinBoundedMemory)
{
    const DepthCase& c = GetParam();
    const QString input = QStringLiteral("<a>").repeated(c.levels) + QString(c.innerText, u'x') +
                          (c.closed ? QStringLiteral("</a>").repeated(c.levels) : QString());
    const qint64 inputBytes = input.toUtf8().size();
    XmlElement e;
    e.name = "before";
    QString error;
    bool parsed = false;
    const qint64 grew = PeakGrowth([&] { parsed = e.Parse(input, &error); });
    ASSERT_EQ(parsed, c.outcome == Outcome::Parsed) << error.toStdString();
    QString checked;
    EXPECT_EQ(XmlElement::Check(input, &checked), parsed) << "Check agrees with Parse";
    EXPECT_EQ(checked, error);
    EXPECT_EQ(XmlElement::CheckUtf8(input.toUtf8(), &checked), parsed) << "so does the check of its UTF-8 bytes";
    EXPECT_EQ(checked, error);
    if (parsed) {
        EXPECT_TRUE(error.isEmpty());
        int levels = 1;
        const XmlElement* p = &e;
        while (p->ChildCount() == 1) p = &p->children[0], ++levels;
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(p->text.size(), c.closed ? c.innerText : 0);
    } else {
        EXPECT_EQ(error, c.outcome == Outcome::TooDeep ? XmlElement::TooDeepMessage() : XmlElement::TooLargeMessage());
        EXPECT_EQ(e.name, "before");
        EXPECT_EQ(e.ChildCount(), 0);
    }
    if (grew < 0) GTEST_SKIP() << "the peak resident size cannot be reset here";
    // Pages and the allocator's chunks come in whole: a small input is held
    // to a floor of 1 MiB.
    const qint64 bound = std::max<qint64>(c.memoryTimes * inputBytes, 1024 * 1024);
    std::printf("[ depth ] %s: input %lld bytes, peak growth %lld bytes (%.1fx)\n", c.label,
                static_cast<long long>(inputBytes), static_cast<long long>(grew), double(grew) / double(inputBytes));
    EXPECT_LE(grew, bound) << "input " << inputBytes << " bytes";
}

constexpr int kLimit = XmlElement::kMaxDepth;
constexpr int kLargeBound = 2 * (XmlElement::kTextCopies + 2);  // UTF-16 texts and the input itself
const DepthCase kDepths[] = {
    {"ClosedNesting1000", 1000, true, 0, Outcome::TooDeep, 10},
    {"ClosedNesting100000", 100000, true, 0, Outcome::TooDeep, 10},
    {"ClosedNesting1000000", 1000000, true, 0, Outcome::TooDeep, 10},
    {"ClosedNesting100", 100, true, 0, Outcome::Parsed, 10},
    {"ClosedNestingAtTheLimit", kLimit, true, 0, Outcome::TooLarge, 10},
    {"OpenNestingAtTheLimit", kLimit, false, 0, Outcome::Parsed, 10},
    {"OpenNestingPastTheLimit", kLimit + 1, false, 0, Outcome::TooDeep, 10},
    // Within the limit, but every level copies a 4 MB text once more.
    {"NestedAroundLargeText", 200, true, 4 << 20, Outcome::TooLarge, kLargeBound},
    {"FewLevelsAroundLargeText", 4, true, 4 << 20, Outcome::Parsed, kLargeBound},
};
INSTANTIATE_TEST_SUITE_P(Depth, XmlDepthTable, testing::ValuesIn(kDepths), CaseName<DepthCase>);

// An element holding only text copies it once more, as any closed element
// does: the text of the last element closed below tips the copies over the
// limit, and left open (not closed, so not copied) it does not.
TEST(XmlParse, TextOnlyElementsCountTowardTheCopies)
{
    const qsizetype levels = 100, inner = 2000;
    // Closing the levels copies inner characters and the tags below, level by level.
    const qsizetype copiesBefore = levels * inner + 7 * levels * (levels - 1) / 2;
    // The text of "<r>", the levels, "<b>", tail characters and "</b>" is
    // 10 + 7 * levels + inner + tail long; the copies may reach kTextCopies
    // times that plus 64 Ki. Refused closed, taken open (4 characters less):
    const qsizetype spare = copiesBefore - XmlElement::kTextCopies * (7 * levels + inner) - 65536;
    const qsizetype lowest = (spare - 48) / 8 + 1, highest = (spare - 80 + 6) / 7 - 1;
    ASSERT_LT(lowest, highest);
    const qsizetype tail = (lowest + highest) / 2;
    const QString start = "<r>" + QStringLiteral("<a>").repeated(levels) + QString(inner, u'y') +
                          QStringLiteral("</a>").repeated(levels) + "<b>" + QString(tail, u'z');
    const struct {
        const char* label;
        QString input;
        bool accepted;
    } cases[] = {
        {"closed: copied", start + "</b>", false},
        {"left open", start, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        XmlElement e;
        QString error;
        EXPECT_EQ(e.Parse(c.input, &error), c.accepted);
        EXPECT_EQ(error, c.accepted ? QString() : XmlElement::TooLargeMessage());
        EXPECT_EQ(XmlElement::Check(c.input), c.accepted);
        EXPECT_EQ(XmlElement::CheckUtf8(c.input.toUtf8()), c.accepted);
        if (c.accepted) {
            ASSERT_EQ(e.ChildCount(), 2);
            EXPECT_EQ(e.children[1].name, "b");
            EXPECT_TRUE(e.children[1].text.isNull());
        }
    }
}

// A self-closed element past the limit is nesting too; elements left open
// count as well.
TEST(XmlParse, DepthLimitCountsEveryKindOfStartTag)
{
    const int limit = XmlElement::kMaxDepth;
    const struct {
        const char* label;
        QString input;
        bool accepted;
    } cases[] = {
        {"self-closed at the limit", QStringLiteral("<a>").repeated(limit - 1) + "<b/>", true},
        {"self-closed past the limit", QStringLiteral("<a>").repeated(limit) + "<b/>", false},
        {"left open past the limit", QStringLiteral("<a>").repeated(limit + 1), false},
        {"with attributes past the limit", QStringLiteral("<a x='1'>").repeated(limit + 1), false},
        {"siblings never nest", QStringLiteral("<a></a>").repeated(100000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        XmlElement e;
        QString error;
        EXPECT_EQ(e.Parse(c.input, &error), c.accepted);
        EXPECT_EQ(error.isEmpty(), c.accepted);
        EXPECT_EQ(XmlElement::Check(c.input), c.accepted);
    }
}

// A reply checked as the UTF-8 bytes that came gets the answer its text
// gets: the same tags (white space of several bytes ends a name and may open
// a closing tag), and the copies counted in characters, not bytes, against
// the same limit, near which texts of two- and four-byte characters lie.
TEST(XmlParse, TheUtf8CheckAnswersAsTheCheckOfTheText)
{
    const int limit = XmlElement::kMaxDepth;
    // Levels closed around a text of `count` times `unit`: the copies grow
    // with the levels, past the limit between 8 and 9 levels at these sizes.
    const auto around = [](int levels, const QString& unit, int count) {
        return QStringLiteral("<a>").repeated(levels) + unit.repeated(count) + QStringLiteral("</a>").repeated(levels);
    };
    const struct {
        const char* label;
        QString input;
        bool accepted;
    } cases[] = {
        {"no-break space closing", QStringLiteral("<a>").repeated(limit) + QStringLiteral("<\u00A0/a>x<b/>"), true},
        {"ideographic space before a self-close",
         QStringLiteral("<a>").repeated(limit - 1) + QStringLiteral("<b\u3000/>"), true},
        {"line separator ending a name past the limit", QStringLiteral("<a\u2028x='1'>").repeated(limit + 1), false},
        {"a name of letters of several bytes past the limit", QStringLiteral("<\u044F\u044F>").repeated(limit + 1),
         false},
        {"two-byte text within the copies", around(9, QStringLiteral("\u044F"), 50000), true},
        {"two-byte text past the copies", around(9, QStringLiteral("\u044F"), 80000), false},
        {"four-byte text within the copies", around(9, QStringLiteral("\U0001F600"), 25000), true},
        {"four-byte text past the copies", around(9, QStringLiteral("\U0001F600"), 40000), false},
        {"quotes holding markup and spaces", QStringLiteral("<a x=\"<\u00A0/a>\">").repeated(limit + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString text, bytes;
        EXPECT_EQ(XmlElement::Check(c.input, &text), c.accepted);
        EXPECT_EQ(XmlElement::CheckUtf8(c.input.toUtf8(), &bytes), c.accepted);
        EXPECT_EQ(bytes, text);
    }
}

TEST(XmlParse, ManyRowsParseInLinearTime)
{
    // Grows the row list far past its first steps: a parser that reallocates
    // or rescans per row takes quadratic time here.
    QString in = "<root>";
    for (int i = 0; i < 200000; ++i) in += "<row><f>" + QString::number(i) + "</f></row>";
    in += "</root>";
    auto t0 = std::chrono::steady_clock::now();
    XmlElement e(in);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(e.ChildCount(), 200000);
    EXPECT_EQ(e.children[199999].ChildText(0), "199999");
    EXPECT_LT(ms, 20000);
}

}  // namespace
