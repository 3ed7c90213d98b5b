// The style rules the HTML field reads from its style sheet's text: each
// rule's selector and "description", whatever else the sheet holds.
#include "Vellamor/html/StyleSheetRules.h"
#include <gtest/gtest.h>

using StyleSheetRules::Rule;

namespace StyleSheetRules {
// Failures show the rules' texts.
inline void PrintTo(const Rule& r, std::ostream* os)
{
    *os << '{' << r.selector.toStdString() << " | " << r.description.toStdString() << '}';
}
}  // namespace StyleSheetRules

namespace {

// One sheet and the rules expected from it, in sheet order; an empty list means that nothing may
// be read.
struct Case {
    const char* name;
    const char* sheet;
    std::vector<Rule> rules;
};

// Without a description the expected rule has an empty one: a rule that lacks the property is
// still listed, not dropped.
Rule R(const char* selector, const char* description = "")
{
    return {QString::fromUtf8(selector), QString::fromUtf8(description)};
}
}  // namespace

// Each sheet passes through C++ escaping first, so "\\41 " reaches the reader as \41 and a space.
// That is hexadecimal 41, the letter A, and the space only ends the escape, so it is not in the
// result. A backslash before a line break vanishes together with the break, while \0 gives U+FFFD.
// A rule counts only once its closing brace is found, which is why the cut-off .b is missing
// although its description is readable.
TEST(StyleSheetRules, SelectorsAndDescriptionsInOrder)
{
    // clang-format off
    const Case cases[] = {
        {"plain rules",
         ".red{color:red;description:Red} P.note{description:Note} #x{color:green} .plain{color:gray}",
         {R(".red", "Red"), R("P.note", "Note"), R("#x"), R(".plain")}},
        {"no descriptions", ".a { color: red } .b { }", {R(".a"), R(".b")}},
        {"name in any case, spaces", ".a { DESCRIPTION :  Big   red ; }", {R(".a", "Big red")}},
        {"quoted value unquoted", ".a{description:\"Red; }\"} .b{description:'It\\'s'}",
         {R(".a", "Red; }"), R(".b", "It's")}},
        {"escapes in a string", ".a{description:\"\\41 \\\"q\\\" \\\n.\"}", {R(".a", "A\"q\" .")}},
        {"null escape replaced", ".a{description:\"\\0 x\"}", {R(".a", "\xEF\xBF\xBDx")}},
        {"the last one counts", ".a{description:One;description:Two}", {R(".a", "Two")}},
        {"important dropped", ".a{description:Red !important}", {R(".a", "Red")}},
        {"other properties with colons and semicolons",
         ".a{background:url(x;y:z.png);description:Pic}", {R(".a", "Pic")}},
        {"selector white space made one", "  P.note ,\n\tH1.big  {description:N}", {R("P.note , H1.big", "N")}},
        {"comments everywhere",
         "/* .hidden{description:No} */ .a /* c */ {/* x */description:/*y*/Yes/*z*/} /* end",
         {R(".a", "Yes")}},
        {"comment marker inside a string", ".a{description:\"/* not */\"} .b{}", {R(".a", "/* not */"), R(".b")}},
        {"at-rules and their blocks skipped",
         "@charset \"utf-8\"; @import url(\"x.css\"); @media print { .p{description:Print} } "
         "@font-face{font-family:\"{\"} .a{description:A}",
         {R(".a", "A")}},
        {"nested block inside a rule", ".a{color:red; & .b{description:Inner}} .c{}", {R(".a"), R(".c")}},
        {"old markers of a style block", "<!-- .a{description:A} -->", {R(".a", "A")}},
        {"stray closing braces", "} .a{} }} .b{}", {R(".a"), R(".b")}},
        {"attribute selector with a brace in its string", "A[title=\"{x}\"]{description:T}",
         {R("A[title=\"{x}\"]", "T")}},
        {"rule cut off is no rule", ".a{description:A} .b{description:B", {R(".a", "A")}},
        {"head cut off", ".a{} .b", {R(".a")}},
        {"unclosed string ends at its line", ".a{description:\"Red\n} .b{}", {R(".a", "Red"), R(".b")}},
        {"empty and white-space sheets", " \n\t ", {}},
        {"Cyrillic description", ".ru{description:Красный}", {R(".ru", "Красный")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole vectors checks the number and order of the rules as well as their texts.
        EXPECT_EQ(StyleSheetRules::Read(QString::fromUtf8(c.sheet)), c.rules);
    }
}

TEST(StyleSheetRules, HostileSheetsAreBounded)
{
    // More rules than are kept.
    QString many;
    // The selectors are numbered from 0, so the last one kept shows which end was cut: the first
    // kMaxRules rules stay and the ten after them are dropped.
    for (int i = 0; i < StyleSheetRules::kMaxRules + 10; ++i) many += QStringLiteral(".c%1{}").arg(i);
    const std::vector<Rule> kept = StyleSheetRules::Read(many);
    // Stops the test on a wrong count, so that back() is not called on an empty vector.
    ASSERT_EQ(int(kept.size()), StyleSheetRules::kMaxRules);
    EXPECT_EQ(kept.back().selector, QStringLiteral(".c%1").arg(StyleSheetRules::kMaxRules - 1));

    // A rule past the text that is read is not there.
    QString padded(StyleSheetRules::kMaxText - 5, u' ');
    // The padding ends five characters before the limit. The four of ".a{}" and the space after it
    // fill those five, so ".late" starts exactly at kMaxText, the first position that is not read.
    padded += QStringLiteral(".a{} .late{}");
    EXPECT_EQ(StyleSheetRules::Read(padded), std::vector<Rule>{R(".a")});

    // Deep nesting, an endless comment, a lone quote: no crash, nothing read.
    EXPECT_TRUE(StyleSheetRules::Read(QString(100000, u'{')).empty());
    EXPECT_TRUE(StyleSheetRules::Read(QStringLiteral("/*") + QString(100000, u'x')).empty());
    // The quote opens a string with no line break to end it, so the braces after it are string
    // text and close nothing.
    EXPECT_TRUE(StyleSheetRules::Read(QStringLiteral("\"") + QString(100000, u'}')).empty());
    // The sheet ends in a single backslash, an escape with no character after it, inside a rule
    // that is never closed.
    EXPECT_TRUE(StyleSheetRules::Read(u".a{description:\"\\").size() == 0);
}
