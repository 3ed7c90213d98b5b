// Date and time patterns: writing and reading along a pattern, in local time.
#include "Main/model/DateTimeFormat.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {

// A fixed zone with daylight saving, so the tests do not depend on the machine.
class DatePatterns : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        hadTz = old != nullptr;
        if (old) oldTz = old;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static std::int64_t Local(int y, int mo, int d, int h, int mi, int s = 0)
    {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        tm.tm_isdst = -1;
        return std::int64_t(std::mktime(&tm));
    }
    bool hadTz = false;
    std::string oldTz;
};

TEST_F(DatePatterns, WritesAlongThePattern)
{
    struct Case {
        const char* pattern;
        const char* written;
    };
    // clang-format off
    const Case cases[] = {
        {"%dd.%mm.%yy %hh:%ii", "07.03.15 09:05"},
        {"%dd/%mm/%yy %hh:%ii:%ss", "07/03/15 09:05:04"},
        {"%dd.%mm.%yyyy %hh:%ii", "07.03.2015 09:05"},
        {"%d.%m.%yyyy %h:%i:%s", "7.3.2015 9:5:4"},
        {"%x %p at %hh", "%x %p at 09"},  // reading-only placeholders are not written
    };
    // clang-format on
    DateTimeFormat f;
    f.SetTime(Local(2015, 3, 7, 9, 5, 4));
    for (const Case& c : cases) {
        f.SetFormat(QString::fromLatin1(c.pattern));
        EXPECT_EQ(f.Format(), QString::fromLatin1(c.written)) << c.pattern;
    }
}

TEST_F(DatePatterns, SpecialTimesWhenWriting)
{
    DateTimeFormat f;
    f.SetFormat(QStringLiteral("%dd.%mm.%yyyy %hh:%ii"));
    f.SetTime(-1);
    EXPECT_EQ(f.Format(), QStringLiteral("01.01.1970 01:00"));
    EXPECT_EQ(f.GetTime(), 0) << "-1 counts as 0 and stays so";

    f.SetTime(Local(2040, 6, 1, 12, 30));  // after the 32-bit end of time
    EXPECT_GT(f.GetTime(), std::int64_t(INT32_MAX));
    EXPECT_EQ(f.Format(), QStringLiteral("01.06.2040 12:30"));

    f.SetTime(INT64_MAX);  // no calendar date
    EXPECT_EQ(f.Format(), QStringLiteral("00.00.0 -1:-1"));
}

struct ParseCase {
    const char* pattern;
    const char* text;
    bool ok;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

TEST_F(DatePatterns, ReadsAlongThePattern)
{
    // clang-format off
    const ParseCase cases[] = {
        {"%dd.%mm.%yy %hh:%ii", "07.03.15 09:05", true, 2015, 3, 7, 9, 5, 0},
        {"%dd.%mm.%yy", "07.03.2015", true, 2015, 3, 7, 0, 0, 0},  // four digits read with %yy
        {"%dd/%mm/%yy %hh:%ii:%ss", "31/12/69 23:59:59", true, 2069, 12, 31, 23, 59, 59},
        {"%dd.%mm.%yyyy", "01.01.1969", false},
        {"%dd.%mm.%yyyy", "01.01.2071", false},
        {"%dd.%mm.%yyyy", "31.12.2070", true, 2070, 12, 31, 0, 0, 0},
        {"%dd.%mm.%yyyy %hh:%ii", "15.01.2040 10:00", true, 2040, 1, 15, 10, 0, 0},
        {"%hh:%ii", "10:30", true, 1970, 1, 1, 10, 30, 0},  // missing fields keep their defaults
        {"%dd.%mm.%yyyy %hh:%ii", "07.03.2015     09:05", true, 2015, 3, 7, 9, 5, 0},  // a run of blanks
        {"%hh:%ii %dd", "09:0507", false},  // no blank: the minutes run on into the day
        {"%x%p %dd.%mm.%yyyy", "11pm 07.03.2015", true, 2015, 3, 7, 23, 0, 0},
        {"%x %p", "11 PM", true, 1970, 1, 1, 23, 0, 0},
        {"%xx:%ii %p", "12:00 am", true, 1970, 1, 1, 0, 0, 0},   // 12 am is midnight
        {"%xx:%ii %p", "12:15 pm", true, 1970, 1, 1, 12, 15, 0},  // 12 pm is noon
        {"%x:%i %p", "1:30 pm", true, 1970, 1, 1, 13, 30, 0},
        {"%x:%i %p", "13:00 pm", false},
        {"%hh", "24", false},
        {"%dd.%mm.%yyyy", "07.13.2015", false},
        {"%dd.%mm.%yyyy", "00.03.2015", false},
        {"%dd.%mm.%yyyy", "32.03.2015", false},
        {"%dd.%mm.%yyyy", "99999999999999999999.03.2015", false},  // saturates, no overflow
        {"%q%dd", "x07", true, 1970, 1, 7, 0, 0, 0},  // an unknown letter skips one character
    };
    // clang-format on
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        DateTimeFormat f;
        f.SetTime(12345);
        f.SetFormat(QString::fromLatin1(c.pattern));
        ASSERT_EQ(f.Parse(QString::fromLatin1(c.text)), c.ok);
        if (!c.ok) {
            EXPECT_EQ(f.GetTime(), 12345) << "a failed read leaves the time";
            continue;
        }
        EXPECT_EQ(f.GetTime(), Local(c.y, c.mo, c.d, c.h, c.mi, c.s));
    }
}

TEST_F(DatePatterns, TheThirtyFirstOfFebruaryIsLeftToTheCalendar)
{
    DateTimeFormat f;
    f.SetFormat(QStringLiteral("%dd.%mm.%yyyy"));
    ASSERT_TRUE(f.Parse(QStringLiteral("31.02.2015")));
    EXPECT_EQ(f.GetTime(), Local(2015, 3, 3, 0, 0));
}

TEST_F(DatePatterns, WrittenTextReadsBack)
{
    DateTimeFormat f;
    for (const char* pattern : {"%dd.%mm.%yy %hh:%ii", "%dd/%mm/%yy %hh:%ii:%ss", "%dd.%mm.%yyyy %hh:%ii"}) {
        f.SetFormat(QString::fromLatin1(pattern));
        for (std::int64_t t : {Local(2015, 3, 7, 9, 5), Local(2024, 7, 31, 23, 59), Local(2055, 10, 30, 1, 0)}) {
            f.SetTime(t);
            const QString text = f.Format();
            DateTimeFormat back;
            back.SetFormat(f.GetFormat());
            ASSERT_TRUE(back.Parse(text)) << text.toStdString();
            EXPECT_EQ(back.GetTime(), t) << text.toStdString();
        }
    }
}

TEST(DateNumbers, ParseNumberReadsOneRunOfDigits)
{
    qsizetype pos = 2;
    EXPECT_EQ(DateTimeFormat::ParseNumber(QStringLiteral("ab0123cd"), pos), 123);
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(DateTimeFormat::ParseNumber(QStringLiteral("ab0123cd"), pos), 0);
    EXPECT_EQ(pos, 6);
    pos = 50;
    EXPECT_EQ(DateTimeFormat::ParseNumber(QStringLiteral("12"), pos), 0);
}

}  // namespace
