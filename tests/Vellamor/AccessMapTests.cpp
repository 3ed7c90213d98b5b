// The access list of a control as its "acl" text carries it.
#include "Vellamor/properties/AccessMap.h"
#include <gtest/gtest.h>

namespace {

TEST(AccessMapText, PiecesAreReadIntoTheMapAndWrittenBackWithoutEmptyRights)
{
    struct Case {
        const char16_t* text;
        std::map<int, int> entries;
        const char16_t* written;
    };
    // clang-format off
    const Case cases[] = {
        {u"5:3, 7 :1,x,9:0",        {{5, 3}, {7, 1}, {9, 0}}, u"5:3,7:1"},
        {u"",                       {},                       u""},
        {u"abc:1",                  {},                       u""},
        {u"9:1,2:3",                {{2, 3}, {9, 1}},         u"2:3,9:1"},   // ascending ids
        {u"5:3,5:1",                {{5, 1}},                 u"5:1"},       // a later piece wins
        {u" 1 2 : 3 ",              {{12, 3}},                u"12:3"},      // blanks inside a number go
        {u"4:2,",                   {{4, 2}},                 u"4:2"},
        {u",,4:1,:",                {{4, 1}},                 u"4:1"},
        {u"-3:1",                   {{-3, 1}},                u"-3:1"},
        {u"6:1x",                   {{6, 1}},                 u"6:1"},       // digits up to the first other character
        // A piece naming no one is dropped, never read as user 0.
        {u":3",                     {},                       u""},
        {u"x:3,8:1",                {{8, 1}},                 u"8:1"},
        {u"5:",                     {},                       u""},
        {u"5:r",                    {},                       u""},
        {u"4294967301:3",           {},                       u""},          // 2^32 + 5 is not user 5
        {u"5:4294967299",           {},                       u""},
        {u"2147483648:1",           {},                       u""},
        {u"99999999999999999999999:1", {},                    u""},
        {u"2147483647:1,-2147483648:2", {{-2147483648, 2}, {2147483647, 1}}, u"-2147483648:2,2147483647:1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        AccessMap map;
        map.Set(77, 3);  // parsing replaces what was there
        map.Parse(QString::fromUtf16(c.text));
        EXPECT_EQ(map.Entries(), c.entries);
        EXPECT_EQ(map.ToString(), QString::fromUtf16(c.written));
    }
}

TEST(AccessMapText, AnIdWithoutEntryHasNoRights)
{
    AccessMap map;
    map.Parse(QStringLiteral("5:3,7:1"));
    EXPECT_EQ(map.Get(5), 3);
    EXPECT_EQ(map.Get(7), 1);
    EXPECT_EQ(map.Get(6), 0);
    EXPECT_EQ(map.Get(0), 0);
}

TEST(AccessMapText, ALongListIsReadWhole)
{
    QString text;
    for (int id = 1; id <= 20000; ++id) text += QStringLiteral("%1:%2,").arg(id).arg(id % 4);
    AccessMap map;
    map.Parse(text);
    EXPECT_EQ(map.Entries().size(), 20000u);
    EXPECT_EQ(map.Get(19999), 3);
    EXPECT_FALSE(map.ToString().contains(QStringLiteral(",4:0")));
}

}  // namespace
