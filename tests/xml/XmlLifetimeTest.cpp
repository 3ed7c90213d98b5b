// Lifetimes of a parsed tree: the elements of one parse are stored together
// and their texts share characters, so whatever is taken out of a tree (a
// text, a copy, a moved subtree or child list) must stay whole after the tree
// is gone, and a tree must stay whole when it is given parts of itself or of
// another parse. Each case runs under the sanitizers in the test build.
#include "tests/xml/XmlTestUtil.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Children a, b (with c and d) and x, whose text is itself XML; entities in
// an attribute and in texts.
const char* kLifetimeXml =
    "<r k='v&amp;w'><a>1</a><b x='y'><c>2&lt;3</c><d>four</d></b><x>&lt;y&gt;z&lt;/y&gt;</x></r>";
const char* kLifetimeTree = R"(r[k=v&w]{a"1",b[x=y]{c"2<3",d"four"},x"<y>z</y>"})";

using Reader = std::function<std::string()>;
struct LifetimeCase {
    const char* label;
    // Works on the parsed tree and keeps what it wants; the tree is then
    // destroyed, and other parses reuse its memory, before the reader runs.
    std::function<Reader(std::unique_ptr<XmlElement>& tree)> keep;
    std::string expected;
};
void PrintTo(const LifetimeCase& c, std::ostream* os) { *os << c.label; }

class XmlLifetimeTable : public testing::TestWithParam<LifetimeCase> {};

TEST_P(XmlLifetimeTable, KeptPartsOutliveTheTree)
{
    auto tree = std::make_unique<XmlElement>(U(kLifetimeXml));
    ASSERT_EQ(Dump(*tree, false), kLifetimeTree);
    const Reader read = GetParam().keep(tree);
    tree.reset();
    for (int i = 0; i < 3; ++i) {
        XmlElement other(U("<s><p>overwritten</p><q>also overwritten</q></s>").repeated(50));
        ASSERT_EQ(other.name, "s");
    }
    EXPECT_EQ(read(), GetParam().expected);
}

// The tree moved into a shared element a case works on and reads back.
std::shared_ptr<XmlElement> Take(std::unique_ptr<XmlElement>& tree)
{
    return std::make_shared<XmlElement>(std::move(*tree));
}
Reader DumpOf(std::shared_ptr<XmlElement> e)
{
    return [e] { return Dump(*e, false); };
}
std::shared_ptr<XmlElement> OtherParse() { return std::make_shared<XmlElement>(U("<s><p>7</p><q>8</q></s>")); }

// clang-format off
const LifetimeCase kLifetimes[] = {
    {"TextOfAChild", [](auto& t) { QString s = t->children[1].children[0].text; return Reader([s] { return s.toStdString(); }); }, "2<3"},
    {"ChildText", [](auto& t) { QString s = t->ChildText("a"); return Reader([s] { return s.toStdString(); }); }, "1"},
    {"AttributeValueAndName",
     [](auto& t) { auto a = t->attributes[0]; return Reader([a] { return (a.first + "=" + a.second).toStdString(); }); }, "k=v&w"},
    {"NameOfAChild", [](auto& t) { QString s = t->children[1].name; return Reader([s] { return s.toStdString(); }); }, "b"},
    {"TextOfTheRoot", [](auto& t) { QString s = t->text; return Reader([s] { return s.toStdString(); }); },
     "<a>1</a><b x='y'><c>2<3</c><d>four</d></b><x><y>z</y></x>"},
    {"KeptTextChangedAfterwards",
     [](auto& t) {
         auto s = std::make_shared<QString>(t->children[0].text);
         return Reader([s] { s->append("x"); s->prepend("<"); return s->toStdString() + "|" + std::to_string(s->utf16()[s->size()]); });
     }, "<1x|0"},
    {"CopiedSubtree", [](auto& t) { return DumpOf(std::make_shared<XmlElement>(t->children[1])); }, R"(b[x=y]{c"2<3",d"four"})"},
    {"MovedSubtree", [](auto& t) { return DumpOf(std::make_shared<XmlElement>(std::move(t->children[1]))); },
     R"(b[x=y]{c"2<3",d"four"})"},
    {"MovedChildList",
     [](auto& t) {
         auto l = std::make_shared<XmlChildren>(std::move(t->children[1].children));
         return Reader([l] { std::string s; for (const XmlElement& c : *l) s += Dump(c); return s; });
     }, R"(c"2<3"d"four")"},
    {"CopiedChildList",
     [](auto& t) {
         auto l = std::make_shared<XmlChildren>(t->children);
         return Reader([l] { return Dump((*l)[1], false) + std::to_string(l->size()); });
     }, R"(b[x=y]{c"2<3",d"four"}3)"},
    {"MovedRoot", [](auto& t) { return DumpOf(Take(t)); }, kLifetimeTree},
    {"CopiedRoot", [](auto& t) { return DumpOf(std::make_shared<XmlElement>(*t)); }, kLifetimeTree},
    {"RootAssignedItsChild", [](auto& t) { auto e = Take(t); *e = e->children[1]; return DumpOf(e); },
     R"(b[x=y]{c"2<3",d"four"})"},
    {"RootMoveAssignedItsChild", [](auto& t) { auto e = Take(t); *e = std::move(e->children[1]); return DumpOf(e); },
     R"(b[x=y]{c"2<3",d"four"})"},
    {"RootAssignedItsGrandchild", [](auto& t) { auto e = Take(t); *e = e->children[1].children[1]; return DumpOf(e); },
     R"(d"four")"},
    {"ChildListMoveAssignedGrandchildren",
     [](auto& t) { auto e = Take(t); e->children = std::move(e->children[1].children); return DumpOf(e); },
     R"(r[k=v&w]{c"2<3",d"four"})"},
    {"ChildListAssignedGrandchildren",
     [](auto& t) { auto e = Take(t); e->children = e->children[1].children; return DumpOf(e); },
     R"(r[k=v&w]{c"2<3",d"four"})"},
    {"StoredListTakesSiblingList",
     [](auto& t) { auto e = Take(t); e->children[0].children = std::move(e->children[1].children); return DumpOf(e); },
     R"(r[k=v&w]{a{c"2<3",d"four"},b[x=y]"<c>2<3</c><d>four</d>",x"<y>z</y>"})"},
    {"ReparsedFromItsOwnText", [](auto& t) { auto e = Take(t); e->Parse(e->text); return DumpOf(e); },
     // a second top-level element takes the root over
     R"(b[x=y]{c{3<"",d"four"},x{y"z"}})"},
    {"StoredChildReparsedFromItsText",
     [](auto& t) { auto e = Take(t); e->children[2].Parse(e->children[2].text); return DumpOf(e); },
     R"(r[k=v&w]{a"1",b[x=y]{c"2<3",d"four"},y"z"})"},
    {"AppendedToAStoredChild", [](auto& t) { auto e = Take(t); e->children[1].Add("n", "5"); return DumpOf(e); },
     R"(r[k=v&w]{a"1",b[x=y]{c"2<3",d"four",n"5"},x"<y>z</y>"})"},
    {"StoredChildRemoved", [](auto& t) { auto e = Take(t); e->RemoveChildAt(1); e->RemoveChildren("a"); return DumpOf(e); },
     R"(r[k=v&w]{x"<y>z</y>"})"},
    {"StoredChildTakesAnotherParsesChildren",
     [](auto& t) {
         auto e = Take(t);
         e->children[0].children = std::move(OtherParse()->children);
         return DumpOf(e);
     }, R"(r[k=v&w]{a{p"7",q"8"},b[x=y]{c"2<3",d"four"},x"<y>z</y>"})"},
    {"ChildListsSwappedWithAnotherParse",
     [](auto& t) {
         auto e = Take(t);
         auto other = OtherParse();
         std::swap(e->children, other->children);
         return Reader([e, other] { return Dump(*e, false) + Dump(*other, false); });
     }, R"(r[k=v&w]{p"7",q"8"}s{a"1",b[x=y]{c"2<3",d"four"},x"<y>z</y>"})"},
    {"SubtreeMovedIntoAnotherParse",
     [](auto& t) { auto other = OtherParse(); other->children[0] = std::move(t->children[1]); return DumpOf(other); },
     R"(s{b[x=y]{c"2<3",d"four"},q"8"})"},
    {"SubtreeCopiedIntoAnotherParse",
     [](auto& t) { auto other = OtherParse(); other->AddChild(t->children[1]); other->Merge(*t); return DumpOf(other); },
     R"(s{p"7",q"8",b[x=y]{c"2<3",d"four"},a"1",x"<y>z</y>"})"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Kept, XmlLifetimeTable, testing::ValuesIn(kLifetimes), CaseName<LifetimeCase>);

// Parsed names, texts and attribute values end in '\0' like every QString
// (some readers take utf16() as a C string); an empty text reads as a null
// string and an empty attribute value as an empty one, as they always did.
TEST(XmlLifetime, ParsedStringsAreWholeQStrings)
{
    const XmlElement e(U("<r k='' m='v&amp;'><a>1</a><b></b><c>x&gt;y</c></r>"));
    for (const QString* s : {&e.name, &e.text, &e.children[0].name, &e.children[0].text, &e.children[2].text,
                             &e.attributes[1].first, &e.attributes[1].second}) {
        EXPECT_EQ(s->utf16()[s->size()], 0) << s->toStdString();
    }
    EXPECT_TRUE(e.children[1].text.isNull());
    EXPECT_FALSE(e.attributes[0].second.isNull());
    EXPECT_TRUE(e.attributes[0].second.isEmpty());
    EXPECT_EQ(e.children[2].text, "x>y");
}

// Every parsed string ends in '\0', whichever way its characters were
// stored: the outermost text decoded in place, texts copied from the input
// or from the decoded document, one outermost element after another.
TEST(XmlLifetime, EveryParsedStringEndsInZero)
{
    for (const char* input : {"<r>&lt;<a v='&amp;'>1</a><b>&amp;<c>2</c></b>&gt;</r>",
                              "<a>&amp;1</a><b><c>&gt;</c>x</b>", "<a>x</a><b><c>1</c>", "<a>&amp;</a>"}) {
        SCOPED_TRACE(input);
        const XmlElement root(U(input));
        std::vector<const XmlElement*> work{&root};
        while (!work.empty()) {
            const XmlElement* e = work.back();
            work.pop_back();
            std::vector<const QString*> strings{&e->name, &e->text};
            for (const auto& a : e->attributes) strings.insert(strings.end(), {&a.first, &a.second});
            for (const QString* s : strings) {
                if (s->isNull()) continue;
                EXPECT_EQ(s->utf16()[s->size()], 0) << s->toStdString();
            }
            for (const XmlElement& c : e->children) work.push_back(&c);
        }
    }
}

// A large parse freed in one piece, with children appended to some of its
// elements and others taken out first, leaves nothing behind (the leak
// checker of the sanitizer build) and what was taken out whole; the next
// large parse reuses the memory the first let go.
TEST(XmlLifetime, LargeParseWithChangesFreesWhole)
{
    QString text = "<root>";
    for (int i = 0; i < 5000; ++i) text += QString("<row n='%1'><f>%1</f><g>a&amp;b</g></row>").arg(i);
    text += "</root>";
    std::vector<XmlElement> taken;
    QStringList kept;
    for (int round = 0; round < 2; ++round) {
        XmlElement tree(text);
        ASSERT_EQ(tree.ChildCount(), 5000);
        for (int i = 0; i < 5000; i += 7) tree.children[i].Add("h", QString::number(i));
        taken.push_back(std::move(tree.children[1000 + 2 * round]));
        kept << tree.children[4999].children[1].text << tree.children[4998].children[0].text;
        tree.children[5].text += "changed";
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(Dump(taken[0], false), R"(row[n=1000]{f"1000",g"a&b"})");
    EXPECT_EQ(Dump(taken[1], false), R"(row[n=1002]{f"1002",g"a&b"})");
    EXPECT_EQ(kept.join(','), "a&b,4998,a&b,4998");
}

// Trees parsed on some threads and freed on others, with texts shared
// between them: the counts of the shared characters and of the arenas, and
// the memory kept for the next parse, hold up under threads.
TEST(XmlLifetime, ParsedOnOneThreadFreedOnAnother)
{
    QString text = "<root>";
    for (int i = 0; i < 3000; ++i) text += QString("<row><f>%1</f><g>a&amp;b</g></row>").arg(i);
    text += "</root>";
    std::mutex lock;
    std::vector<XmlElement> trees;
    QStringList kept;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                XmlElement tree(text);
                const std::lock_guard guard(lock);
                kept << tree.children[2999].children[0].text;
                trees.push_back(std::move(tree));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    threads.clear();
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                XmlElement tree;
                {
                    const std::lock_guard guard(lock);
                    if (trees.empty()) return;
                    tree = std::move(trees.back());
                    trees.pop_back();
                }
                EXPECT_EQ(tree.children[7].ChildText("g"), "a&b");
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(kept.size(), 12);
    EXPECT_EQ(kept.join(',').count("2999"), 12);
}

}  // namespace
