// The tree API: lookups that append what they miss, writers, merging, and the
// value semantics callers rely on (deep copies, stable child references).
#include "tests/xml/XmlTestUtil.h"

#include <climits>
#include <functional>

namespace {

// r has two attributes named k, two children named a and an inner child b.
const char* kFixture = "<r k='1' k='2'><a>1</a><b x='y'><c>2</c></b><a>3</a></r>";
// Dumped without parent texts, so r and b show only their attributes and children while the leaves
// a and c show their text. Rows that must leave the tree alone use this string as their expected
// tree.
const char* kFixtureTree = R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3"})";

// One row of a table: op runs on its own freshly parsed fixture, then both the string it returns
// and the tree it leaves are checked. Labels become gtest names, so within one table they must be
// unique and made of letters, digits and underscores.
struct TreeCase {
    const char* label;
    std::function<std::string(XmlElement&)> op;  // what the call gave back
    // Lambdas around calls that give nothing back return an empty literal, so those rows expect an
    // empty string here.
    std::string result;
    std::string after;  // Dump(fixture, parentTexts = false) after the call
};
// gtest finds this through argument-dependent lookup; without it a failure message would show the
// row as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.label; }

// Carries no state of its own; the Reading, Writing and Aliasing tables all run through this one
// test body.
class XmlTreeTable : public testing::TestWithParam<TreeCase> {};

TEST_P(XmlTreeTable, ResultAndTreeAfter)
{
    // Parsed anew for each row, because many operations append or remove children and must not
    // affect the next row.
    XmlElement e(U(kFixture));
    // ASSERT rather than EXPECT: each expected tree is written as a change to this starting point,
    // so comparing further makes no sense if the parse already differs.
    ASSERT_EQ(Dump(e, false), kFixtureTree);
    // Must come before the last check, since this call is what changes the tree.
    EXPECT_EQ(GetParam().op(e), GetParam().result);
    // Parent texts are left out, so a row here says nothing about whether a parent's own text
    // follows a change to its children; the merge table compares full dumps.
    EXPECT_EQ(Dump(e, false), GetParam().after);
}

std::string S(const QString& s) { return s.toStdString(); }
// Also takes bool results, which convert to 1 or 0: HasChild for b, B and c joins up to "100".
std::string N(int i) { return std::to_string(i); }

// clang-format off
const TreeCase kReading[] = {
    {"ChildGivesFirstMatch", [](XmlElement& e) { return Dump(e.Child("a")); }, R"(a"1")", kFixtureTree},
    {"ChildAppendsMissing", [](XmlElement& e) { return Dump(e.Child("z")); }, R"(z"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",z""})"},
    {"ChildIsCaseSensitive", [](XmlElement& e) { return Dump(e.Child("A")); }, R"(A"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",A""})"},
    {"ChildLooksAtDirectChildrenOnly", [](XmlElement& e) { return Dump(e.Child("c")); }, R"(c"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",c""})"},
    {"ChildAtInRange", [](XmlElement& e) { return Dump(e.ChildAt(1), false); }, R"(b[x=y]{c"2"})", kFixtureTree},
    {"ChildAtCountAppendsOwnName", [](XmlElement& e) { return Dump(e.ChildAt(3)); }, R"(r"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",r""})"},
    {"ChildAtNegativeAppends", [](XmlElement& e) { return Dump(e.ChildAt(-1)); }, R"(r"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",r""})"},
    {"ChildAtFarAppendsOnlyOne", [](XmlElement& e) { return Dump(e.ChildAt(100)); }, R"(r"")",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",r""})"},
    {"ValueOfLeaf", [](XmlElement& e) { return S(e.Value("a")); }, "1", kFixtureTree},
    {"ValueMissingAppendsEmptyChild", [](XmlElement& e) { return S(e.Value("z")); }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",z""})"},
    {"ValueOfParentWithTextGivesText", [](XmlElement& e) { return S(e.Value("b")); }, "<c>2</c>", kFixtureTree},
    {"GetChildAtGivesTextAndName",
     [](XmlElement& e) { QString n; QString t = e.GetChildAt(2, n); return S(t + "|" + n); }, "3|a", kFixtureTree},
    {"GetChildAtOutOfRangeLeavesName",
     [](XmlElement& e) {
         // A marker value: it survives only if neither out-of-range call writes to the name
         // argument. Both texts are empty, so the joined result is "|keep".
         QString n = "keep";
         // Index 3 is one past the last of the three children and -1 lies before the first, so
         // both ends of the range are covered.
         QString t = e.GetChildAt(3, n) + e.GetChildAt(-1, n);
         return S(t + "|" + n);
     },
     "|keep", kFixtureTree},
    {"ChildTextOutOfRangeEmpty",
     [](XmlElement& e) { return S(e.ChildText(0) + "," + e.ChildText(3) + "," + e.ChildText(-1)); }, "1,,",
     kFixtureTree},
    {"HasChildExactDirectName",
     [](XmlElement& e) { return N(e.HasChild("b")) + N(e.HasChild("B")) + N(e.HasChild("c")); }, "100",
     kFixtureTree},
    {"GetAttributeFirstMatchOrEmpty",
     [](XmlElement& e) { return S(e.GetAttribute("k") + "|" + e.GetAttribute("x")); }, "1|", kFixtureTree},
    {"FindDoesNotAppend",
     [](XmlElement& e) { return S(e.Find("a")->text) + (e.Find("z") ? "|found" : "|null"); }, "1|null",
     kFixtureTree},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Reading, XmlTreeTable, testing::ValuesIn(kReading), CaseName<TreeCase>);

// ChildText by name: the first direct child's text exactly as the parser left
// it, or the caller's `missing` text; the tree is never changed.
struct ChildTextCase {
    const char* label;
    // Parsed as UTF-8, like the name and the expected text, so rows can spell non-ASCII characters
    // as escaped bytes.
    const char* xml;
    const char* name;
    // A missing child gives the marker and an empty child gives an empty string, which keeps the
    // two cases apart.
    const char* expected;  // with missing = "<none>"
};
void PrintTo(const ChildTextCase& c, std::ostream* os) { *os << c.label; }

class XmlChildTextTable : public testing::TestWithParam<ChildTextCase> {};

TEST_P(XmlChildTextTable, TextOfFirstDirectChild)
{
    const ChildTextCase& c = GetParam();
    // Const, so the calls below compile only against overloads that promise not to change the
    // element.
    const XmlElement e(U(c.xml));
    // A full dump with parent texts, so a lookup that merely filled in a parent's text would be
    // noticed too.
    const std::string before = Dump(e);
    const QString expected = U(c.expected);
    // Kept in a named variable because the QStringView made from it below does not own its
    // characters.
    const QString name = U(c.name);
    // Every kind of name a caller holds finds the same child.
    EXPECT_EQ(e.ChildText(name, U("<none>")), expected);
    // Passes the raw char pointer; the NonAsciiName row matches only if those bytes are read as
    // UTF-8.
    EXPECT_EQ(e.ChildText(c.name, U("<none>")), expected);
    EXPECT_EQ(e.ChildText(QStringView(name), U("<none>")), expected);
    // Without a missing text a missing child reads empty, like an empty one.
    EXPECT_EQ(e.ChildText(name), expected == U("<none>") ? QString() : expected);
    // Checked once after all four lookups, including those for a missing name, where Child would
    // have appended an element.
    EXPECT_EQ(Dump(e), before);
}

// clang-format off
const ChildTextCase kChildTexts[] = {
    {"Leaf", "<r><a>1</a></r>", "a", "1"},
    {"Missing", "<r><a>1</a></r>", "z", "<none>"},
    {"EmptyIsNotMissing", "<r><a></a></r>", "a", ""},
    {"SelfClosedIsEmpty", "<r><a/></r>", "a", ""},
    {"FirstOfSeveral", "<r><a>1</a><a>2</a><a>3</a></r>", "a", "1"},
    {"FirstEvenWhenEmpty", "<r><a></a><a>2</a></r>", "a", ""},
    {"DirectChildrenOnly", "<r><b><a>deep</a></b></r>", "a", "<none>"},
    {"NestedSameNameGivesOuter", "<r><a><a>in</a></a></r>", "a", "<a>in</a>"},
    {"CaseSensitive", "<r><A>1</A></r>", "a", "<none>"},
    {"AttributeIsNoChild", "<r a='1'><b>2</b></r>", "a", "<none>"},
    {"OwnNameIsNoChild", "<a>1</a>", "a", "<none>"},
    {"NotTrimmed", "<r><a>  x \n</a></r>", "a", "  x \n"},
    {"EntitiesDecoded", "<r><a>1 &lt; 2 &amp;&amp; &quot;q&quot;</a></r>", "a", "1 < 2 && \"q\""},
    {"UnknownEntityKept", "<r><a>&nbsp;</a></r>", "a", "&nbsp;"},
    {"ParentGivesRawContent", "<r><b x='y'><c>2</c></b></r>", "b", "<c>2</c>"},
    // No CDATA sections: "<![CDATA[" opens a tag that the next close ends.
    {"CdataIsAnOpenTag", "<r><a><![CDATA[x]]></a></r>", "a", "<![CDATA[x]]></a>"},
    {"NonAsciiName", "<r><\xC3\xA4>\xC3\xB6</\xC3\xA4></r>", "\xC3\xA4", "\xC3\xB6"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(ByName, XmlChildTextTable, testing::ValuesIn(kChildTexts), CaseName<ChildTextCase>);

// An int argument must still pick the index overload although overloads taking a name exist beside
// it.
TEST(XmlChildText, ByIndexStillGivesTheTextAtThatPlace)
{
    const XmlElement e(U("<r><a>1</a><b>2</b></r>"));
    EXPECT_EQ(e.ChildText(1), U("2"));
    // Index 2 equals the child count, so it is just out of range. A null QString compares equal to
    // an empty one, so this accepts either.
    EXPECT_EQ(e.ChildText(2), QString());
}

// The source element for the rows that add a foreign subtree. It is built on the first call and
// shared by them, and being const it cannot be altered by one row to the harm of another.
const XmlElement& Other()
{
    static const XmlElement x(U("<x y='1'><z>2</z></x>"));
    return x;
}

// clang-format off
const TreeCase kWriting[] = {
    {"SetNameReplaces", [](XmlElement& e) { e.SetName("n"); return ""; }, "", R"(n[k=1,k=2]{a"1",b[x=y]{c"2"},a"3"})"},
    {"SetAttributeFirstMatch", [](XmlElement& e) { e.SetAttribute("k", "9"); return ""; }, "",
     R"(r[k=9,k=2]{a"1",b[x=y]{c"2"},a"3"})"},
    {"SetAttributeAppendsMissing", [](XmlElement& e) { e.SetAttribute("n", "v"); return ""; }, "",
     R"(r[k=1,k=2,n=v]{a"1",b[x=y]{c"2"},a"3"})"},
    {"AddAppendsEvenWhenPresent", [](XmlElement& e) { return N(e.Add("a", "4")); }, "3",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",a"4"})"},
    {"AddIntWritesDecimal",
     [](XmlElement& e) {
         // Two separate statements fix the order of the appends: n gets index 3 and m index 4,
         // giving "34". In a single sum the operands could be evaluated in either order.
         std::string r = N(e.AddInt("n", -42));
         // INT_MIN has no positive counterpart in int, so a conversion that negates the number
         // first would overflow.
         return r + N(e.AddInt("m", INT_MIN));
     },
     "34",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",n"-42",m"-2147483648"})"},
    {"SetFirstMatchOnly", [](XmlElement& e) { e.Set("a", "9"); return ""; }, "",
     R"(r[k=1,k=2]{a"9",b[x=y]{c"2"},a"3"})"},
    {"SetKeepsAttributesDropsChildren", [](XmlElement& e) { e.Set("b", "t"); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]"t",a"3"})"},
    {"SetAppendsMissing", [](XmlElement& e) { e.Set("z", "t"); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",z"t"})"},
    {"SetIntKeepsAttributesDropsChildren", [](XmlElement& e) { e.SetInt("b", 7); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]"7",a"3"})"},
    {"AddChildAppendsCopy", [](XmlElement& e) { return N(e.AddChild(Other())); }, "3",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",x[y=1]{z"2"}})"},
    {"AddNamedChildWrapsWithSerialisedText",
     [](XmlElement& e) {
         // The add has to finish before children[3] is read, because that index exists only
         // afterwards.
         std::string r = N(e.AddNamedChild("w", Other()));
         // The full dump shows what the after column omits: the wrapper's text is the serialised x
         // with double-quoted attributes, while the copied x keeps its own inner text.
         return r + ":" + Dump(e.children[3]);
     },
     R"(3:w"<x y="1"><z>2</z></x>"{x[y=1]"<z>2</z>"{z"2"}})", R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",w{x[y=1]{z"2"}}})"},
    {"RemoveChildAt", [](XmlElement& e) { e.RemoveChildAt(1); return ""; }, "", R"(r[k=1,k=2]{a"1",a"3"})"},
    {"RemoveChildAtOutOfRangeNothing",
     [](XmlElement& e) { e.RemoveChildAt(3); e.RemoveChildAt(-1); return ""; }, "", kFixtureTree},
    {"RemoveChildrenEveryMatch", [](XmlElement& e) { e.RemoveChildren("a"); return ""; }, "",
     R"(r[k=1,k=2]{b[x=y]{c"2"}})"},
    {"RemoveChildrenDirectOnly", [](XmlElement& e) { e.RemoveChildren("c"); return ""; }, "", kFixtureTree},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Writing, XmlTreeTable, testing::ValuesIn(kWriting), CaseName<TreeCase>);

// Arguments that live inside the tree being changed.
// clang-format off
const TreeCase kAliasing[] = {
    {"RemoveChildrenByAChildsOwnName", [](XmlElement& e) { e.RemoveChildren(e.children[0].name); return ""; }, "",
     R"(r[k=1,k=2]{b[x=y]{c"2"}})"},
    {"SetFromGrandchildText", [](XmlElement& e) { e.Set("b", e.children[1].children[0].text); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]"2",a"3"})"},
    {"SetAttributeFromOwnValue",
     [](XmlElement& e) {
         // The value passed in lives in the attribute list that is being extended. Five appends
         // take the list from 2 to 7 entries, so storage that moves as it grows would leave the
         // argument dangling unless it is copied in time.
         for (int i = 0; i < 5; ++i) e.SetAttribute(QString("n%1").arg(i), e.attributes[0].second);
         return "";
     },
     "", R"(r[k=1,k=2,n0=1,n1=1,n2=1,n3=1,n4=1]{a"1",b[x=y]{c"2"},a"3"})"},
    {"AddChildOfItself", [](XmlElement& e) { return N(e.AddChild(e)); }, "3",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3"}})"},
    {"AddChildOfOwnChild", [](XmlElement& e) { return N(e.AddChild(e.children[1])); }, "3",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",b[x=y]{c"2"}})"},
    {"AddNamedChildOfItself", [](XmlElement& e) { return N(e.AddNamedChild("w", e)); }, "3",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",w{r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3"}}})"},
    {"MergeWithOwnChild", [](XmlElement& e) { e.Merge(e.children[1]); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3",c"2"})"},
    {"ChildMergedWithItsParent", [](XmlElement& e) { e.children[1].Merge(e); return ""; }, "",
     R"(r[k=1,k=2]{a"1",b[x=y]{c"2",a"3",b[x=y]{c"2"}},a"3"})"},
    {"AssignOwnChild", [](XmlElement& e) { e = e.children[1]; return ""; }, "", R"(b[x=y]{c"2"})"},
    {"AssignParentToChild", [](XmlElement& e) { e.children[1] = e; return ""; }, "",
     R"(r[k=1,k=2]{a"1",r[k=1,k=2]{a"1",b[x=y]{c"2"},a"3"},a"3"})"},
    {"MoveAssignOwnChild", [](XmlElement& e) { e = std::move(e.children[1]); return ""; }, "", R"(b[x=y]{c"2"})"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Aliasing, XmlTreeTable, testing::ValuesIn(kAliasing), CaseName<TreeCase>);

// ------------------------------------------------------------ Value of an inner element

TEST(XmlTree, ValueOfInnerElementWithoutTextBecomesItsSerialisedForm)
{
    // Built by calls instead of parsed, so g has a child but no text, which is the state this test
    // needs.
    XmlElement e;
    XmlElement& g = e.Child("g");
    // The quote is stored as a plain character and turns into an entity only in the serialised
    // form below; the same goes for the less-than sign in the next value.
    g.SetAttribute("k", "v\"");
    g.Add("a", "1<2");
    // As g has children and an empty text, this call stores the serialised form in g.text and
    // returns a reference to it.
    QString& v = e.Value("g");
    EXPECT_EQ(v, R"(<g k="v&quot;"><a>1&lt;2</a></g>)");
    EXPECT_EQ(&v, &g.text) << "the reference is the child's own text";
    v = "set";
    EXPECT_EQ(g.text, "set");
    // Writing through the reference changes only the text, whereas Set on an element with children
    // drops them.
    EXPECT_EQ(g.ChildCount(), 1) << "children stay";

    // Once it has a text, that text is given as it is.
    g.children[0].text = "changed";
    // The text is not built again from the changed child: it still reads "set".
    EXPECT_EQ(e.Value("g"), "set");

    // An empty leaf stays empty.
    e.Add("leaf", "");
    // With neither text nor children there is nothing to serialise, so no "<leaf>" markup appears.
    EXPECT_EQ(e.Value("leaf"), "");
    // Just g and leaf: the repeated Value calls found existing children and appended none.
    EXPECT_EQ(e.ChildCount(), 2);
}

// ------------------------------------------------------------ value semantics

TEST(XmlTree, CopiesAreDeepAndIndependent)
{
    // Three levels deep, so a copy that shared its grandchildren with the original would be
    // caught.
    const XmlElement orig(U("<r a='1'><g><x>1</x></g></r>"));
    const std::string before = Dump(orig);

    XmlElement copy = orig;
    // The edits reach a grandchild's text, a child's attributes and child list, and the root's
    // attributes, so each level has to be separate.
    copy.children[0].children[0].text = "2";
    copy.children[0].SetAttribute("n", "v");
    copy.children[0].Add("y", "3");
    copy.attributes[0].second = "9";
    EXPECT_EQ(Dump(orig), before);

    XmlElement assigned;
    // Gives the target earlier content, which the assignment must replace and not add to.
    assigned.Add("old", "1");
    assigned = copy;
    // Taken after the assignment and before the next edits, so it records what assigned should
    // keep.
    const std::string copied = Dump(copy);
    copy.children[0].children[0].name = "z";
    copy.children[0].RemoveChildren("y");
    EXPECT_EQ(Dump(assigned), copied);
    // Proves that the edits did change copy; otherwise the comparison before it would hold even
    // for shared children.
    EXPECT_NE(Dump(assigned), Dump(copy));

    // The child list copied by itself must be just as deep as a copied element.
    XmlChildren list = orig.children;
    list[0].children[0].text = "q";
    EXPECT_EQ(Dump(orig), before);

    XmlElement self = orig;
    // Source and target are the same object, so an assignment that cleared the target first would
    // lose the contents.
    self = *&self;
    EXPECT_EQ(Dump(self), before);
}

TEST(XmlTree, ChildReferencesSurviveAppends)
{
    // References and pointers to children are taken early and used after many appends, which works
    // only if growing the list does not move existing children.
    XmlElement e;
    XmlElement& a = e.Child("a");
    QString& v = e.Value("v");
    // Only two children exist at this point, so index 7 appends one element, which lands at index
    // 2.
    XmlElement& at = e.ChildAt(7);
    const XmlElement* found = e.Find("a");
    for (int i = 0; i < 1000; ++i) {
        e.Add("n", QString::number(i));
        // Each name is new, so every pass appends here as well as through Add.
        e.Child(QString("c%1").arg(i));
    }
    // Written through the old references and read back by index below, which shows that they still
    // refer to elements inside the tree.
    a.text = "A";
    v = "V";
    at.SetAttribute("k", "1");
    EXPECT_EQ(found, &a);
    EXPECT_EQ(e.children[0].text, "A");
    EXPECT_EQ(e.children[1].text, "V");
    EXPECT_EQ(e.children[2].GetAttribute("k"), "1");
    // Three children from before the loop plus two for each of 1000 passes.
    EXPECT_EQ(e.ChildCount(), 2003);
}

// ------------------------------------------------------------ Merge

struct MergeCase {
    const char* label;
    const char* earlier;
    const char* later;
    // Includes parent texts, which keep what the parser stored: in the first row the root's text
    // still holds the old 1 although its child a now reads 9.
    const char* merged;  // full Dump of earlier after Merge(later)
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.label; }

class XmlMergeTable : public testing::TestWithParam<MergeCase> {};

TEST_P(XmlMergeTable, Merges)
{
    XmlElement earlier(U(GetParam().earlier));
    const XmlElement later(U(GetParam().later));
    // Lets the test show that the source stays as it was, since the merge must copy from it and
    // not move.
    const std::string laterBefore = Dump(later);
    // Each child of later goes to the first child of the same name: a leaf there is replaced, an
    // inner element is merged into, and a missing one is appended. For duplicates 1 and 2 merged
    // into an empty root, the first is appended and the second then replaces it, leaving one a
    // with 2.
    earlier.Merge(later);
    EXPECT_EQ(Dump(earlier), GetParam().merged);
    EXPECT_EQ(Dump(later), laterBefore);
}

// clang-format off
const MergeCase kMerges[] = {
    {"LeafReplacedMissingAppended", "<r><a>1</a><b>2</b></r>", "<s><a>9</a><c>3</c></s>",
     R"(r"<a>1</a><b>2</b>"{a"9",b"2",c"3"})"},
    {"LeafReplacedWithItsAttributes", "<r><a x='1'>1</a></r>", "<r><a y='2'>9</a></r>",
     R"(r"<a x='1'>1</a>"{a[y=2]"9"})"},
    {"InnerKeepsTextAndAttributes", "<r><g k='old'><a>1</a></g></r>", "<r><g k='new'><a>2</a><b>3</b></g></r>",
     R"(r"<g k='old'><a>1</a></g>"{g[k=old]"<a>1</a>"{a"2",b"3"}})"},
    {"LeafReplacedByInner", "<r><g>x</g></r>", "<r><g k='1'><a>1</a></g></r>",
     R"(r"<g>x</g>"{g[k=1]"<a>1</a>"{a"1"}})"},
    {"InnerNotReplacedByLeaf", "<r><g><a>1</a></g></r>", "<r><g>x</g></r>",
     R"(r"<g><a>1</a></g>"{g"<a>1</a>"{a"1"}})"},
    {"OnlyFirstSameNamedTargetChanges", "<r><a>1</a><a>2</a></r>", "<r><a>9</a></r>",
     R"(r"<a>1</a><a>2</a>"{a"9",a"2"})"},
    {"LaterDuplicatesLastWins", "<r/>", "<r><a>1</a><a>2</a></r>", R"(r""{a"2"})"},
    // The replacing copy is merged with its source, so same-named leaves of
    // the source collapse onto the first one.
    {"ReplacementMergedWithItsSource", "<r><g>x</g></r>", "<r><g><a>1</a><a>2</a></g></r>",
     R"(r"<g>x</g>"{g"<a>1</a><a>2</a>"{a"2",a"2"}})"},
    {"DeepInnerMerge", "<r><x><y><z>1</z></y></x></r>", "<r><x><y><w>2</w></y></x></r>",
     R"(r"<x><y><z>1</z></y></x>"{x"<y><z>1</z></y>"{y"<z>1</z>"{z"1",w"2"}}})"},
    {"EmptyOtherChangesNothing", "<r k='1'><a>1</a></r>", "<s k='2'>t</s>", R"(r[k=1]"<a>1</a>"{a"1"})"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Merge, XmlMergeTable, testing::ValuesIn(kMerges), CaseName<MergeCase>);

TEST(XmlTree, MergeWithItselfDoesNothing)
{
    // The duplicate names matter: merging by the usual rules would write the second a over the
    // first and turn 1, 2 into 2, 2, and likewise for b inside g.
    XmlElement e(U("<r><a>1</a><a>2</a><g><b>1</b><b>2</b></g></r>"));
    const std::string before = Dump(e);
    e.Merge(e);
    EXPECT_EQ(Dump(e), before);
}

}  // namespace
