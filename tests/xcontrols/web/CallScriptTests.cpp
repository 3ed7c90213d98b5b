// The owner calling the page's own script functions, with a bounded wait.
#include "tests/xcontrols/web/WebTestSupport.h"
#include <QElapsedTimer>

namespace {
const char* kScriptPage =
    "<html><head><script>"
    "function join(a, b) { return a + '|' + b; }"
    "function count() { return arguments.length; }"
    "function nothing() {}"
    "function thrower() { throw new Error('no'); }"
    "var notAFunction = 5;"
    "var ran = false; function evil() { ran = true; }"
    "function busy(ms) { var t = Date.now(); while (Date.now() - t < Number(ms)) {} return 'late'; }"
    "function answer() { return 'second'; }"
    "</script></head><body></body></html>";

struct ScriptCase {
    const char* what;
    const char* function;
    QStringList args;
    QVariant expected;  // an int 0 is the failure answer
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.what; }

class CallScriptCases : public PageTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(CallScriptCases, AnswerThePagesResultOrZero)
{
    ASSERT_TRUE(Show(QString::fromUtf8(kScriptPage)));
    const ScriptCase& c = GetParam();
    const QVariant got = html->CallScript(QString::fromUtf8(c.function), c.args);
    EXPECT_EQ(got.typeId(), c.expected.typeId());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Eval(QStringLiteral("ran")).toBool(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Page, CallScriptCases,
    ::testing::Values(
        ScriptCase{"text_result", "join", {"a", "b"}, QVariant(QStringLiteral("a|b"))},
        ScriptCase{"number_result", "count", {"1", "2", "3"}, QVariant(3)},
        ScriptCase{"no_result", "nothing", {}, QVariant()}, ScriptCase{"unknown_function", "missing", {}, QVariant(0)},
        ScriptCase{"function_throws", "thrower", {}, QVariant(0)},
        ScriptCase{"not_a_function", "notAFunction", {}, QVariant(0)},
        // Name and arguments are data, never code.
        ScriptCase{"name_is_not_code", "join'); evil(); ('", {}, QVariant(0)},
        ScriptCase{
            "arguments_are_not_code", "join", {"'); evil(); ('", "\\"}, QVariant(QStringLiteral("'); evil(); ('|\\"))}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(PageTest, CallScriptBeforeAnyPageAnswersFalse)
{
    const QVariant got = html->CallScript(QStringLiteral("join"), {});
    EXPECT_EQ(got.typeId(), QMetaType::Bool);
    EXPECT_FALSE(got.toBool());
}

// A page busy longer than the wait: the call gives up with 0, and the late
// answer is not taken for the next call's.
TEST_F(PageTest, CallScriptGivesUpOnABusyPage)
{
    ASSERT_TRUE(Show(QString::fromUtf8(kScriptPage)));
    QElapsedTimer clock;
    clock.start();
    const QVariant got = html->CallScript(QStringLiteral("busy"), {QStringLiteral("3000")}, 200);
    EXPECT_LT(clock.elapsed(), 3000) << "waited for the page";
    EXPECT_EQ(got, QVariant(0));
    EXPECT_EQ(html->CallScript(QStringLiteral("answer"), {}, 20000), QVariant(QStringLiteral("second")));
}

// The owner calls into the page while answering the page's own call: the page
// cannot run anything before it has its answer, so the inner call gives up.
TEST_F(PageTest, CallScriptGivesUpWhileThePageWaitsForTheOwner)
{
    ASSERT_TRUE(Show(QString::fromUtf8(kScriptPage)));
    owner.answers[QStringLiteral("OpenDocument")] = QStringLiteral("ok");
    QVariant inner = QStringLiteral("not called");
    owner.onCall = [&](const QString&) { inner = html->CallScript(QStringLiteral("answer"), {}, 200); };
    EXPECT_EQ(Eval(QStringLiteral("quor.OpenDocument(1)")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(inner, QVariant(0));
    EXPECT_EQ(html->CallScript(QStringLiteral("answer"), {}), QVariant(QStringLiteral("second")));
}
}  // namespace
