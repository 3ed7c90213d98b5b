// Named text properties shared by the owner and the page through window.external.
#include "tests/xcontrols/web/WebTestSupport.h"

namespace {
const QString kMissing = QStringLiteral("<missing>");

QStringList ChildNames(const XmlElement& node)
{
    QStringList names;
    for (int i = 0; i < node.ChildCount(); ++i) names << node.children[i].name;
    return names;
}

class Properties : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        XmlElement props(QStringLiteral("<props><color>red</color><size>12</size><GetHost>prop</GetHost></props>"));
        html->SetProperties(props);
        owner.answers[QStringLiteral("GetHost")] = QStringLiteral("server.example");
        ASSERT_TRUE(Show(QStringLiteral("<html><body></body></html>")));
    }
};

TEST_F(Properties, ThePageReadsWhatTheOwnerSet)
{
    EXPECT_EQ(Eval(QStringLiteral("quor.color + ',' + window.external.size")).toString(), QStringLiteral("red,12"));
    EXPECT_TRUE(owner.texts.isEmpty());
}

TEST_F(Properties, WhatThePageWritesReadsBackOnBothSides)
{
    const QVariant got = Eval(
        QStringLiteral("quor.count = 5; quor.label = 'first'; window.external.label = 'second'; quor.color = 'blue';"
                       "[quor.count, typeof quor.count, quor.label, window.external.color].join(',')"));
    EXPECT_EQ(got.toString(), QStringLiteral("5,string,second,blue"));
    const XmlElement node = html->GetProperties();
    EXPECT_EQ(node.name, QStringLiteral("props"));
    EXPECT_EQ(node.ChildText(QStringLiteral("count"), kMissing), QStringLiteral("5"));
    EXPECT_EQ(node.ChildText(QStringLiteral("label"), kMissing), QStringLiteral("second"));
    EXPECT_EQ(node.ChildText(QStringLiteral("color"), kMissing), QStringLiteral("blue"));
    EXPECT_EQ(node.ChildText(QStringLiteral("size"), kMissing), QStringLiteral("12"));
    EXPECT_TRUE(owner.texts.isEmpty());
}

TEST_F(Properties, AReadBeforeAnyWriteGivesAnEmptyTextAndMakesTheProperty)
{
    EXPECT_EQ(Eval(QStringLiteral("typeof quor.never + ':' + quor.never")).toString(), QStringLiteral("string:"));
    const XmlElement node = html->GetProperties();
    EXPECT_EQ(node.ChildText(QStringLiteral("never"), kMissing), QString());
    EXPECT_EQ(node.ChildCount(), 4);
}

// A name that is both a method and a property is the method for every kind of use.
TEST_F(Properties, AMethodNameStaysTheMethod)
{
    const QVariant got =
        Eval(QStringLiteral("quor.GetHost = 'overwritten'; typeof quor.GetHost + ':' + quor.GetHost()"));
    EXPECT_EQ(got.toString(), QStringLiteral("function:server.example"));
    EXPECT_EQ(html->GetProperties().ChildText(QStringLiteral("GetHost"), kMissing), QStringLiteral("prop"));
}

// New properties set by the owner replace the old ones for the page at once.
TEST_F(Properties, SetPropertiesReplacesTheWholeNode)
{
    Eval(QStringLiteral("quor.written = 'x'"));
    html->SetProperties(XmlElement(QStringLiteral("<other><color>green</color></other>")));
    EXPECT_EQ(Eval(QStringLiteral("quor.color + ',' + quor.size")).toString(), QStringLiteral("green,"));
    const XmlElement node = html->GetProperties();
    EXPECT_EQ(node.name, QStringLiteral("other"));
    EXPECT_EQ(node.Find(QStringLiteral("written")), nullptr);
    EXPECT_EQ(node.ChildText(QStringLiteral("size"), kMissing), QString());
}

// What the engine and ordinary scripts look up on any object to learn what it
// is makes no property at the owner, and the object then acts as a plain one.
struct ProbeCase {
    const char* what;
    const char* use;     // an expression, inside an async function
    const char* result;  // String() of its value, or "throws:" and the error's name
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.what; }

class PropertyProbes : public Properties, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(PropertyProbes, MakeNoPropertyAndLeaveTheOthersWorking)
{
    const ProbeCase& c = GetParam();
    Eval(QStringLiteral("window.probed = undefined; (async function () {"
                        "  try { probed = String(%1); } catch (e) { probed = 'throws:' + e.name; }"
                        "})()")
             .arg(QString::fromUtf8(c.use)));
    ASSERT_TRUE(WaitFor([&] { return Eval(QStringLiteral("typeof probed === 'string'")).toBool(); }));
    EXPECT_EQ(Eval(QStringLiteral("probed")).toString(), QString::fromUtf8(c.result));
    EXPECT_EQ(ChildNames(html->GetProperties()),
              (QStringList{QStringLiteral("color"), QStringLiteral("size"), QStringLiteral("GetHost")}));

    EXPECT_EQ(Eval(QStringLiteral("quor.fresh = 'new'; [quor.color, quor.fresh, quor.GetHost()].join(',')")).toString(),
              QStringLiteral("red,new,server.example"));
    EXPECT_EQ(html->GetProperties().ChildText(QStringLiteral("fresh"), kMissing), QStringLiteral("new"));
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PropertyProbes,
    ::testing::Values(ProbeCase{"await", "await quor === quor", "true"},
                      ProbeCase{"promise_resolution", "(await Promise.resolve(window.external)) === quor", "true"},
                      ProbeCase{"json", "JSON.stringify({quor: quor})", "{\"quor\":{}}"},
                      // Like any object without a prototype, it has no text of its own.
                      ProbeCase{"string", "String(quor)", "throws:TypeError"},
                      ProbeCase{"concatenation", "'' + quor", "throws:TypeError"},
                      ProbeCase{"spread", "[...quor]", "throws:TypeError"},
                      ProbeCase{"symbols",
                                "[quor[Symbol.toPrimitive], quor[Symbol.iterator], quor[Symbol.toStringTag]]"
                                ".map(function (v) { return typeof v; }).join()",
                                "undefined,undefined,undefined"},
                      ProbeCase{"object_members",
                                "[quor.toString, quor.valueOf, quor.constructor, quor.inspect,"
                                " quor.hasOwnProperty, quor.__proto__, quor.toLocaleString]"
                                ".map(function (v) { return typeof v; }).join()",
                                "undefined,undefined,undefined,undefined,undefined,undefined,undefined"},
                      // Writing one changes nothing, as writing a method name does.
                      ProbeCase{"written",
                                "(quor.then = 'x', quor.toJSON = 'y', typeof quor.then + ',' + typeof quor.toJSON)",
                                "undefined,undefined"}),
    [](const auto& test) { return std::string(test.param.what); });
}  // namespace
