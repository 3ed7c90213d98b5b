// A document list's small rules: field names, template colours and the quick
// search's condition.
#include "Main/model/ListRules.h"
#include <gtest/gtest.h>

namespace {

TEST(ListRows, XmlNamesAndColours)
{
    for (const char* good : {"title", "_id", "a1", "a-b", "a.b", "Заголовок"})
        EXPECT_TRUE(Main::IsXmlName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "a->b", "1a", "-a", "a b", "a<b", "a:b"})
        EXPECT_FALSE(Main::IsXmlName(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(Main::GridColour(QStringLiteral("#123456")), 0x563412);
    EXPECT_EQ(Main::GridColour(QStringLiteral("#fff")), 0xFF0F00);
    EXPECT_EQ(Main::GridColour(QStringLiteral("#")), 0);
}

TEST(ListSearchWhere, EscapesBothQuotingLevels)
{
    struct Case {
        const char16_t* text;
        const char16_t* term;  // what stands between the quotes, three times
    };
    // clang-format off
    const Case cases[] = {
        {u"it's",       uR"(it\\'s)"},
        {u"a\"b",       uR"(a\"b)"},
        {uR"(c:\x)",    uR"(c:\\\\x)"},
        {uR"(x\')",     uR"(x\\\\\\')"},
        {u"plain",      u"plain"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const QString t = QString::fromUtf16(c.term);
        EXPECT_EQ(Main::SearchWhere(QString::fromUtf16(c.text)),
                  QStringLiteral("(_id='") + t + QStringLiteral("') || (_content like '") + t +
                      QStringLiteral("') || (_name like '") + t + QStringLiteral("')"));
    }
    EXPECT_EQ(Main::SearchWhere(QString()), QString());
}
}  // namespace
