// The UTF-8 conversions of the HTML editing code.
#include "Vellamor/html/Utf8Text.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
TEST(Utf8Text, RoundTripsAndEdges)
{
    struct Row {
        const char* what;
        QString text;
        QByteArray bytes;
    };
    // clang-format off
    const Row rows[] = {
        {"empty", QString(), QByteArray()},
        {"ascii", QStringLiteral("abc"), QByteArray("abc")},
        {"cyrillic", QStringLiteral("\u0436\u0451"), QByteArray("\xD0\xB6\xD1\x91")},
        {"outside the basic plane", QString::fromUcs4(U"\U0001F600"), QByteArray("\xF0\x9F\x98\x80")},
        {"inner zero kept", QString(QStringLiteral("a")) + QChar(0) + u'b', QByteArray("a\0b", 3)},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Utf8Text::ToUtf8(row.text), row.bytes);
        EXPECT_EQ(Utf8Text::FromUtf8(row.bytes), row.text);
    }
}

TEST(Utf8Text, DamagedInputIsNeverPassedOnSilently)
{
    EXPECT_THROW(Utf8Text::ToUtf8(QString(QChar(0xD800))), std::invalid_argument);
    EXPECT_THROW(Utf8Text::ToUtf8(QStringLiteral("ok") + QChar(0xDC00)), std::invalid_argument);
    // Malformed or cut bytes become the replacement character; the rest stays.
    EXPECT_EQ(Utf8Text::FromUtf8(QByteArray("a\xFF")), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(Utf8Text::FromUtf8(QByteArray("\xD0")), QStringLiteral("\uFFFD"));
    EXPECT_EQ(Utf8Text::FromUtf8(nullptr, 5), QString());
    EXPECT_EQ(Utf8Text::FromUtf8("abc", -1), QString());
    EXPECT_EQ(Utf8Text::FromUtf8("abc", 2), QStringLiteral("ab"));
}
}  // namespace
