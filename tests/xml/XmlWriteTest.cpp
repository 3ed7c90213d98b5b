// Writing: the exact text ToString gives, and that reading it back gives the
// same tree.
#include "tests/xml/XmlTestUtil.h"

#include <functional>

namespace {

struct WriteCase {
    const char* label;
    // A function rather than a finished tree: the row's element is built when its test runs, so
    // the static table holds just code and literals.
    std::function<XmlElement()> build;
    const char* text;  // UTF-8
};
// googletest finds this overload by argument lookup and prints the label, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class XmlWriteTable : public testing::TestWithParam<WriteCase> {};

TEST_P(XmlWriteTable, Writes) { EXPECT_EQ(GetParam().build().ToString(), U(GetParam().text)); }

XmlElement Named(const char* name, const char* text = "")
{
    XmlElement e;
    e.name = U(name);
    e.text = U(text);
    return e;
}

// clang-format off
const WriteCase kWrites[] = {
    {"DefaultRootWithEscapedChild", [] { XmlElement e; e.Add("b", "1<2"); return e; }, "<root><b>1&lt;2</b></root>"},
    {"EmptyElementNeverSelfCloses", [] { return Named("a"); }, "<a></a>"},
    {"TextEscapesAllFive", [] { return Named("a", R"(&<>"')"); }, "<a>&amp;&lt;&gt;&quot;&apos;</a>"},
    {"EscapedTextEscapedAgain", [] { return Named("a", "&lt;&amp;"); }, "<a>&amp;lt;&amp;amp;</a>"},
    {"AttributeEscapesAmpersandAndQuotesOnly",
     [] { XmlElement e = Named("a"); e.SetAttribute("v", R"(&"'<>)"); return e; },
     R"(<a v="&amp;&quot;&apos;<>"></a>)"},
    {"AttributesInOrderDuplicatesKept",
     [] {
         XmlElement e = Named("a", "t");
         // The list is assigned directly so that the repeated name x reaches the writer; an empty
         // value is still written, as y="".
         e.attributes = {{"x", "1"}, {"y", ""}, {"x", "3"}};
         return e;
     },
     R"(<a x="1" y="" x="3">t</a>)"},
    {"ChildrenReplaceOwnText",
     [] {
         // This text must not show up in the output: an element with children writes those alone.
         XmlElement e = Named("a", "not written");
         e.Add("b", "1");
         e.Add("c", "");
         return e;
     },
     "<a><b>1</b><c></c></a>"},
    {"NestedWithoutWhitespace",
     [] {
         XmlElement e = Named("r");
         XmlElement& g = e.Child("g");
         g.SetAttribute("k", "v");
         g.Child("h").Add("i", "x y");
         e.Add("z", "\n");
         return e;
     },
     "<r><g k=\"v\"><h><i>x y</i></h></g><z>\n</z></r>"},
    {"NamesWrittenAsTheyAre",
     [] {
         // The writer checks no names: a leading digit and a space go out unchanged, though XML
         // allows neither.
         XmlElement e = Named("12");
         e.Add("a b", "1");
         e.Add("größe", "ß");
         return e;
     },
     "<12><a b>1</a b><größe>ß</größe></12>"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(ToString, XmlWriteTable, testing::ValuesIn(kWrites), CaseName<WriteCase>);

// ------------------------------------------------------------ round trips

// Reading back what was written gives the same names, attributes and leaf
// texts, and writing that again gives the same text.
void ExpectRoundTrip(const XmlElement& tree)
{
    const QString written = tree.ToString();
    const XmlElement back(written);
    // The text check below would still pass if the writer dropped an attribute, since both texts
    // would lack it. This comparison with the source tree catches that.
    EXPECT_EQ(Dump(back, false), Dump(tree, false)) << written.toStdString();
    EXPECT_EQ(back.ToString(), written);
}

TEST(XmlRoundTrip, HandBuiltTree)
{
    XmlElement reply;
    reply.Add("result", "0");
    XmlElement& rows = reply.Child("rows");
    for (int i = 0; i < 3; ++i) {
        // The index equals the number of rows so far, so the test relies on ChildAt adding the
        // missing row.
        XmlElement& row = rows.ChildAt(i);
        row.SetName("row");
        row.SetAttribute("id", QString::number(i));
        row.SetAttribute("note", R"(say "hi" & 'bye' <now>)");
        row.AddInt("12", i * 7);
        // The literal &amp; at the end must come back as these five characters, so its ampersand
        // has to be escaped once more.
        row.Add("Name", R"(Smith & Sons <Ltd> "quoted" 'single' &amp; &lt;)");
        row.Add("Empty", "");
        row.Add("Lines", "a\nb\tc  ");
        row.Add("Unicode", U("größe 😀 \u3000"));
    }
    reply.AddNamedChild("wrapped", XmlElement(U("<x y='1'><z>2</z></x>")));
    ExpectRoundTrip(reply);
}

// Generated trees with the characters the writer must escape in every
// position it writes text.
TEST(XmlRoundTrip, GeneratedTrees)
{
    const char* names[] = {"a", "row", "f1", "12", "GridHeaderData", "x.y", "größe", "_", "a-b"};
    const char* texts[] = {"",          "plain", "<",  ">", "&",      "\"",   "'",    "&amp;", "&lt;b&gt;",
                           "1 < 2 > 0", " ",     "\n", "😀", "a'b\"c", "&&;;", "</x>", "<x/>"};
    // A fixed seed gives the same 200 trees on each run, so the number in the trace is enough to
    // find a failing one.
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        // Unsigned overflow wraps, which this generator relies on. The upper bits are used because
        // the low ones repeat quickly; n must not be 0. The first call gives 54236, and 54236 % 9
        // = 2 names the first root "f1".
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::function<void(XmlElement&, int)> grow = [&](XmlElement& e, int depth) {
        const quint32 attrs = next(3);
        // Names may repeat within an element. Braces evaluate left to right, so the name is drawn
        // before the text with any compiler.
        for (quint32 i = 0; i < attrs; ++i)
            e.attributes.push_back({U(names[next(std::size(names))]), U(texts[next(std::size(texts))])});
        // Elements at depth 0 to 3 get up to three children and those at depth 4 none, which ends
        // the recursion.
        const quint32 kids = depth < 4 ? next(4) : 0;
        // Leaves alone get text, because the text of an element with children is not written and
        // could not be read back.
        if (kids == 0) e.text = U(texts[next(std::size(texts))]);
        for (quint32 i = 0; i < kids; ++i) {
            XmlElement c;
            c.name = U(names[next(std::size(names))]);
            grow(c, depth + 1);
            e.AddChild(c);
        }
    };
    for (int n = 0; n < 200; ++n) {
        XmlElement tree;
        tree.name = U(names[next(std::size(names))]);
        grow(tree, 0);
        SCOPED_TRACE(n);
        ExpectRoundTrip(tree);
        if (HasFailure()) break;
    }
}

}  // namespace
