// Named text properties shared by the owner and the page through window.external.
#include "WebTestSupport.h"

namespace {
QString PropertyText(const XmlElement& node, const QString& name)
{
    const XmlElement* child = node.Find(name);
    return child ? child->text : QStringLiteral("<missing>");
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
    const QVariant got = Eval(QStringLiteral(
        "quor.count = 5; quor.label = 'first'; window.external.label = 'second'; quor.color = 'blue';"
        "[quor.count, typeof quor.count, quor.label, window.external.color].join(',')"));
    EXPECT_EQ(got.toString(), QStringLiteral("5,string,second,blue"));
    const XmlElement node = html->GetProperties();
    EXPECT_EQ(node.name, QStringLiteral("props"));
    EXPECT_EQ(PropertyText(node, QStringLiteral("count")), QStringLiteral("5"));
    EXPECT_EQ(PropertyText(node, QStringLiteral("label")), QStringLiteral("second"));
    EXPECT_EQ(PropertyText(node, QStringLiteral("color")), QStringLiteral("blue"));
    EXPECT_EQ(PropertyText(node, QStringLiteral("size")), QStringLiteral("12"));
    EXPECT_TRUE(owner.texts.isEmpty());
}

TEST_F(Properties, AReadBeforeAnyWriteGivesAnEmptyTextAndMakesTheProperty)
{
    EXPECT_EQ(Eval(QStringLiteral("typeof quor.never + ':' + quor.never")).toString(), QStringLiteral("string:"));
    const XmlElement node = html->GetProperties();
    EXPECT_EQ(PropertyText(node, QStringLiteral("never")), QString());
    EXPECT_EQ(node.ChildCount(), 4);
}

// A name that is both a method and a property is the method for every kind of use.
TEST_F(Properties, AMethodNameStaysTheMethod)
{
    const QVariant got = Eval(QStringLiteral(
        "quor.GetHost = 'overwritten'; typeof quor.GetHost + ':' + quor.GetHost()"));
    EXPECT_EQ(got.toString(), QStringLiteral("function:server.example"));
    EXPECT_EQ(PropertyText(html->GetProperties(), QStringLiteral("GetHost")), QStringLiteral("prop"));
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
    EXPECT_EQ(PropertyText(node, QStringLiteral("size")), QString());
}
}  // namespace
