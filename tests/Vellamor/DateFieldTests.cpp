// The date field: the zone rule with a fixed clock and a fixed UTC+3 zone,
// the text of its values, typing part by part, the set box, several values,
// and the one range of years for typing, showing and storing.
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "tests/Vellamor/DateFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
using DateTest::PartsText;
using DateTest::Type;

const QString kGmt = QStringLiteral("GMT");
const QString kLocal;

// A field in a recording window, in a zone, showing the time or not.
class DateFieldTest : public ::testing::Test {
protected:
    CRuvelDateCtrl* Make(const QString& zone, int showTime, const QString& text = QString())
    {
        field = new CRuvelDateCtrl(&window);
        field->setGeometry(0, 0, 400, 20);
        field->showTime = showTime;
        field->LayoutParts();
        field->SetTimeZone(zone);
        field->SetText(text);
        window.reports.clear();
        return field;
    }
    QString Shown() const
    {
        return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", field->day, field->month, field->year, field->hour,
                                 field->minute, field->second);
    }
    int Changes() const { return window.Count(DateNotifyChanged); }

    FixedDateClock clock;
    DateReports window;
    CRuvelDateCtrl* field = nullptr;
};

TEST(ZonedDateTime, PartsAndUnixTimesBothWays)
{
    FixedDateClock clock;
    struct Case {
        int y, m, d, h, mi, s;
        const char* zone;
        qint64 unix;
        int dayOfWeek;
    };
    // clang-format off
    const Case cases[] = {
        {1970,  1,  1,  0,  0,  0, "GMT",  0,           5},  // a Thursday
        {1970,  1,  2,  0,  0,  0, "GMT",  86400,       6},
        {1970,  1,  2,  0,  0,  0, "",     75600,       6},  // local midnight is 21:00 UTC the day before
        {2023, 11, 14, 22, 13, 20, "GMT",  1700000000,  3},
        {2023, 11, 15,  1, 13, 20, "",     1700000000,  4},
        {2000,  2, 29, 12,  0,  0, "GMT",  951825600,   3},
        {1901, 12, 13, 20, 45, 52, "GMT",  -2147483648, 6},
        {2038,  1, 19,  3, 14,  7, "GMT",  2147483647,  3},
        {1899, 12, 30,  0,  0,  0, "GMT",  -2209161600, 7},  // day 0, a Saturday
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.zone);
        const QString zone = QString::fromLatin1(c.zone);
        const ZonedDateTime fromParts(c.y, c.m, c.d, c.h, c.mi, c.s, zone);
        EXPECT_TRUE(fromParts.IsValid());
        EXPECT_EQ(fromParts.ToUnixTime(), c.unix);
        const ZonedDateTime::Parts p = ZonedDateTime(c.unix, zone).GetParts();
        EXPECT_EQ(QString::asprintf("%d-%d-%d %d:%d:%d", p.year, p.month, p.day, p.hour, p.minute, p.second),
                  QString::asprintf("%d-%d-%d %d:%d:%d", c.y, c.m, c.d, c.h, c.mi, c.s));
        EXPECT_EQ(p.dayOfWeek, c.dayOfWeek);
    }
}

TEST(ZonedDateTime, DaysAMonthLacksCarryOnAndInvalidRecordsHaveNoParts)
{
    FixedDateClock clock;
    // 31 April is 1 May: stored as a real time, the record itself invalid.
    const ZonedDateTime april31(2023, 4, 31, 0, 0, 0, kGmt);
    EXPECT_FALSE(april31.IsValid());
    EXPECT_EQ(april31.ToUnixTime(), 1682899200);  // 2023-05-01 00:00 UTC
    const ZonedDateTime::Parts none = april31.GetParts();
    EXPECT_EQ(none.year, -1);
    EXPECT_EQ(none.day, -1);
    EXPECT_EQ(none.second, -1);
    EXPECT_EQ(ZonedDateTime(2023, 2, 30, 0, 0, 0, kGmt).ToUnixTime(),
              ZonedDateTime(2023, 3, 2, 0, 0, 0, kGmt).ToUnixTime());

    // To the nearest second on both sides of 1970.
    ZonedDateTime near;
    near.zone = kGmt;
    for (const auto& [seconds, rounded] : {std::pair{10.4, 10}, std::pair{10.6, 11}, std::pair{-10.6, -11}}) {
        near.date = ZonedDateTime::kEpoch + seconds / 86400.0;
        EXPECT_EQ(near.ToUnixTime(), rounded) << seconds;
    }
    // A date far outside any calendar has no parts.
    ZonedDateTime far;
    far.date = 1e12;
    EXPECT_EQ(far.GetParts().year, -1);
}

TEST(ZonedDateTime, TheBiasComesFromItsSourceAndNowIsTheLocalWallClockInBothZones)
{
    {
        FixedDateClock clock;
        EXPECT_EQ(GetLocalTimeBias(), -10800);
        EXPECT_EQ(DateClock::Now(), DateTest::kNow);
        // 21:30 UTC is 00:30 on the 11th in UTC+3, whatever the field's zone.
        for (const QString& zone : {kGmt, kLocal}) {
            SCOPED_TRACE(zone.toStdString());
            const ZonedDateTime::Parts p = DateClock::NowInZone(zone).GetParts();
            EXPECT_EQ(QString::asprintf("%02d.%02d.%d %02d:%02d", p.day, p.month, p.year, p.hour, p.minute),
                      "11.03.2024 00:30");
        }
    }
    // Without a source: the system's clock again.
    EXPECT_NE(DateClock::Now(), DateTest::kNow);
}

// ---------------------------------------------------------------- the zone table

TEST_F(DateFieldTest, ZoneTable)
{
    struct Case {
        const QString& zone;
        int showTime;
        const char* loaded;
        const char* typed;  // from the day part on, fresh
        const char* stored;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {kGmt,   0, "",           "02011970",  "86400",      "02.01.1970 00:00:00"},
        {kLocal, 0, "",           "02011970",  "75600",      "02.01.1970 00:00:00"},
        // 0 is no value: 1 January 1970 in a date-only field is kept as the 2nd.
        {kGmt,   0, "",           "01011970",  "86400",      "01.01.1970 00:00:00"},
        {kLocal, 0, "",           "01011970",  "75600",      "01.01.1970 00:00:00"},
        {kGmt,   1, "1700000000", "",          "1700000000", "14.11.2023 22:13:20"},
        {kLocal, 1, "1700000000", "",          "1700000000", "15.11.2023 01:13:20"},
        // 31 April stands for 1 May; the parts stay as typed.
        {kGmt,   0, "",           "31042023",  "1682899200", "31.04.2023 00:00:00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone.toStdString() << " time " << c.showTime << " " << c.typed);
        Make(c.zone, c.showTime, QString::fromLatin1(c.loaded));
        if (*c.typed) {
            // Space sets the field on today; then the parts are typed from the day on.
            Type(field, " ");
            field->currentPart = CRuvelDateCtrl::kDay;
            field->fresh = 1;
            const QByteArray keys(c.typed);
            Type(field, keys.left(2).constData());
            Type(field, "\t");
            Type(field, keys.mid(2, 2).constData());
            Type(field, "\t");
            Type(field, keys.mid(4).constData());
        }
        EXPECT_EQ(field->GetText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(Shown(), QString::fromLatin1(c.shown));
        delete field;
    }
}

TEST_F(DateFieldTest, AGmtFieldTakingNowShowsTheLocalWallClock)
{
    // Each way of taking "now": the set box, Space, the calendar button.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Make(kGmt, 1);
        if (way == 0) {
            field->Button(CRuvelDateCtrl::kSetBoxId)->click();
        } else if (way == 1) {
            Type(field, " ");
        } else {
            field->OnButton(CRuvelDateCtrl::kCalendarButtonId);
            field->Calendar()->hide();
        }
        EXPECT_EQ(Shown(), "11.03.2024 00:30:00");
        EXPECT_EQ(field->GetText(), QString::number(DateTest::kNow - DateTest::kBias));
        EXPECT_EQ(Changes(), 1);
        delete field;
    }
    // A date-only field takes today's midnight.
    Make(kGmt, 0);
    Type(field, " ");
    EXPECT_EQ(PartsText(field->Values().front(), kGmt), "11.03.2024 00:00:00");
}

TEST_F(DateFieldTest, ANewZoneShowsTodayOnlyWhileTheFieldIsNotSet)
{
    Make(kLocal, 1);
    field->SetTimeZone(kGmt);
    EXPECT_EQ(field->zone, kGmt);
    EXPECT_EQ(field->Calendar()->zone, kGmt);
    EXPECT_EQ(Shown(), "11.03.2024 00:30:00");
    EXPECT_EQ(field->currentPart, CRuvelDateCtrl::kNoPart);
    EXPECT_EQ(field->Calendar()->shownYear, 1970);

    field->SetText(QStringLiteral("1700000000"));
    field->SetTimeZone(kLocal);
    EXPECT_EQ(Shown(), "14.11.2023 22:13:20");  // a set field keeps what it shows
    EXPECT_EQ(field->modified, 0);
    EXPECT_TRUE(window.reports.empty());
}

// ---------------------------------------------------------------- text

TEST_F(DateFieldTest, TextIsReadAsTheCLibraryReadsIntegers)
{
    struct Case {
        const char* text;
        const char* read;  // empty: not set
    };
    // clang-format off
    const Case cases[] = {
        {"100,x,200",        "100,200"},  // x reads 0 and is skipped
        {"100,,200",         "100"},      // an empty piece ends the reading
        {",5",               ""},
        {"",                 ""},
        {"0",                ""},
        {" -5x, +7",         "-5,7"},
        {"99999999999,-99999999999", "2147483647,-2147483648"},
        {"1,2,",             "1,2"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Make(kGmt, 1, QString::fromLatin1(c.text));
        EXPECT_EQ(field->GetText(), QString::fromLatin1(c.read));
        EXPECT_EQ(field->set, *c.read ? 1 : 0);
        EXPECT_EQ(field->Button(CRuvelDateCtrl::kSetBoxId)->isChecked(), *c.read != 0);
        delete field;
    }
    // From a hostile server: a piece of endless digits stops at the int
    // range; a long list comes back as it went in.
    Make(kGmt, 1, QString(100000, u'9') + QStringLiteral(",-") + QString(100000, u'7'));
    EXPECT_EQ(field->GetText(), "2147483647,-2147483648");
    QStringList many;
    for (int i = 1; i <= 50000; ++i) many << QString::number(i * 40000 - 1000000001);
    field->SetText(many.join(u','));
    EXPECT_EQ(field->GetText(), many.join(u','));
    EXPECT_EQ(field->CounterText(), "1/50000");
}

TEST_F(DateFieldTest, LoadingIsNoChangeButTheSetBoxIs)
{
    Make(kGmt, 1);
    field->modified = 1;
    field->SetText(QStringLiteral("86400,172800"));
    EXPECT_EQ(field->modified, 0);
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(field->currentIndex, 0);
    EXPECT_EQ(Shown(), "02.01.1970 00:00:00");

    // Unchecking keeps the list: the text reads empty until checked again.
    QAbstractButton* box = field->Button(CRuvelDateCtrl::kSetBoxId);
    box->click();
    EXPECT_EQ(field->set, 0);
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(field->Values().size(), 2u);
    EXPECT_EQ(Changes(), 1);
    box->click();
    EXPECT_EQ(field->GetText(), "86400,172800");
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(field->modified, 1);
}

// ---------------------------------------------------------------- keys

TEST_F(DateFieldTest, TabAndShiftTabMovePartsAndLeaveAtEitherEnd)
{
    struct Case {
        int showTime;
        int from;
        bool shift;
        int to;
        bool used;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, false, 2, true}, {0, 2, false, 3, true}, {0, 3, false, 0, false}, {0, 0, false, 1, true},
        {0, 1, true,  0, false}, {0, 2, true, 1, true}, {0, 3, true,  2, true},  {0, 0, true,  2, true},
        {1, 3, false, 4, true}, {1, 5, false, 6, true}, {1, 6, false, 0, false}, {1, 0, false, 1, true},
        {1, 1, true,  0, false}, {1, 4, true, 3, true}, {1, 6, true,  5, true},  {1, 0, true,  5, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.showTime << " from " << c.from << (c.shift ? " back" : ""));
        Make(kGmt, c.showTime, QStringLiteral("1700000000"));
        field->currentPart = c.from;
        field->fresh = 0;
        EXPECT_EQ(
            field->HandleKey(c.shift ? Qt::Key_Backtab : Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier),
            c.used);
        EXPECT_EQ(field->currentPart, c.to);
        if (c.used) {
            EXPECT_EQ(field->fresh, 1);
        }
        delete field;
    }
    // A field that is not set leaves at once.
    Make(kGmt, 1);
    EXPECT_FALSE(field->HandleKey(Qt::Key_Tab, Qt::NoModifier));
}

TEST_F(DateFieldTest, TheFocusLeavesTheFieldAtEitherEnd)
{
    auto* before = new QLineEdit(&window);
    Make(kGmt, 0, QStringLiteral("86400"));
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    WidgetTest::Pump();

    field->setFocus(Qt::TabFocusReason);
    WidgetTest::Pump();
    ASSERT_EQ(window.focusWidget(), field);
    EXPECT_EQ(window.Count(DateNotifyFocus), 1);
    EXPECT_EQ(field->currentPart, CRuvelDateCtrl::kDay);
    Type(field, "\t\t");
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_EQ(field->currentPart, CRuvelDateCtrl::kYear);
    Type(field, "\t");
    EXPECT_EQ(window.focusWidget(), after);

    // Coming back with Shift+Tab the last part is current; Shift+Tab on the
    // day leaves backwards.
    after->setFocus(Qt::TabFocusReason);
    QFocusEvent in(QEvent::FocusIn, Qt::BacktabFocusReason);
    QApplication::sendEvent(field, &in);
    EXPECT_EQ(field->currentPart, CRuvelDateCtrl::kYear);
    field->setFocus(Qt::BacktabFocusReason);
    field->currentPart = CRuvelDateCtrl::kDay;
    Type(field, "\x19");
    EXPECT_EQ(window.focusWidget(), before);
    window.hide();
}

TEST_F(DateFieldTest, DigitsBackspaceSpaceAndOtherKeys)
{
    Make(kGmt, 1, QStringLiteral("1700000000"));  // 14.11.2023 22:13:20
    field->currentPart = CRuvelDateCtrl::kDay;
    field->fresh = 1;
    Type(field, "4");
    EXPECT_EQ(field->day, 4);
    EXPECT_EQ(Changes(), 1);
    // 45 is over the day's limit: the day stays 4, the key still reports.
    Type(field, "5");
    EXPECT_EQ(field->day, 4);
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(PartsText(field->Values().front(), kGmt), "04.11.2023 22:13:20");

    // Numeric keypad digits are digits.
    field->currentPart = CRuvelDateCtrl::kHour;
    field->fresh = 1;
    WidgetTest::Key(field, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
    EXPECT_EQ(field->hour, 7);

    // Backspace drops the last digit of the part and stores it.
    field->currentPart = CRuvelDateCtrl::kMinute;
    Type(field, "\b");
    EXPECT_EQ(field->minute, 1);
    EXPECT_EQ(PartsText(field->Values().front(), kGmt), "04.11.2023 07:01:20");
    EXPECT_EQ(field->fresh, 0);
    // With no current part it changes nothing.
    const int before = Changes();
    field->currentPart = CRuvelDateCtrl::kNoPart;
    Type(field, "\b");
    EXPECT_EQ(Changes(), before);

    // Other keys are used up without effect; Escape goes on to the window.
    EXPECT_TRUE(field->HandleKey(Qt::Key_K, Qt::NoModifier));
    EXPECT_FALSE(field->HandleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(Changes(), before);

    // Space off empties the list and reports nothing; then no key but Space
    // is the field's.
    field->modified = 0;
    Type(field, " ");
    EXPECT_EQ(field->set, 0);
    EXPECT_TRUE(field->Values().empty());
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(Changes(), before);
    EXPECT_EQ(field->modified, 0);
    EXPECT_FALSE(field->Button(CRuvelDateCtrl::kSetBoxId)->isChecked());
    EXPECT_FALSE(field->HandleKey(Qt::Key_5, Qt::NoModifier));
    EXPECT_FALSE(field->HandleKey(Qt::Key_K, Qt::NoModifier));
}

TEST_F(DateFieldTest, OneRangeOfYearsForTypingShowingAndStoring)
{
    struct Case {
        const char* typed;  // into the year part, then Tab
        int shownWhileTyping;
        int year;  // shown after Tab and stored
    };
    // clang-format off
    const Case cases[] = {
        {"2040", 2037, 2037},
        {"3000", 2037, 2037},
        {"1900", 1902, 1902},
        {"2036", 2036, 2036},
        {"1902", 1902, 1902},
        {"19",   19,   1902},  // short of four digits: stored clamped, shown clamped on leaving
        {"30001", 2037, 2037}, // the fifth digit is over the limit
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Make(kGmt, 0, QStringLiteral("1700000000"));
        field->currentPart = CRuvelDateCtrl::kYear;
        field->fresh = 1;
        Type(field, c.typed);
        EXPECT_EQ(field->year, c.shownWhileTyping);
        Type(field, "\t");  // leaves the field: the year is the last part
        EXPECT_EQ(field->year, c.year);
        EXPECT_EQ(ZonedDateTime(field->Values().front(), kGmt).GetParts().year, c.year);
        delete field;
    }

    // A loaded year outside the range is stored as shown once the part is left.
    Make(kGmt, 0, QStringLiteral("-2147483648"));  // 13.12.1901
    EXPECT_EQ(field->year, 1901);
    field->currentPart = CRuvelDateCtrl::kYear;
    Type(field, "\x19");
    EXPECT_EQ(field->year, 1902);
    EXPECT_EQ(PartsText(field->Values().front(), kGmt), "13.12.1902 00:00:00");
    EXPECT_EQ(Changes(), 1);
    // Every year of the range fits the 32-bit text in both zones.
    for (const QString& zone : {kGmt, kLocal}) {
        EXPECT_GT(ZonedDateTime(1902, 1, 1, 0, 0, 0, zone).ToUnixTime(), qint64(INT_MIN));
        EXPECT_LT(ZonedDateTime(2037, 12, 31, 23, 59, 59, zone).ToUnixTime(), qint64(INT_MAX));
    }
}

TEST_F(DateFieldTest, EditingWithoutAnEntryAtTheIndexKeepsTheValueAsTheOnlyOne)
{
    for (int emptied = 0; emptied < 2; ++emptied) {
        SCOPED_TRACE(emptied ? "list emptied" : "index outside");
        Make(kGmt, 0, QStringLiteral("86400,172800"));
        if (emptied)
            field->Values().clear();  // the last chosen day taken away in the calendar
        else
            field->currentIndex = 5;
        field->currentPart = CRuvelDateCtrl::kDay;
        field->fresh = 1;
        Type(field, "9");
        EXPECT_EQ(field->Values().size(), 1u);
        EXPECT_EQ(field->currentIndex, 0);
        EXPECT_EQ(field->GetText(), "691200");  // 09.01.1970
        delete field;
    }
}

// ---------------------------------------------------------------- several values

TEST_F(DateFieldTest, StepButtonsCounterAndPickedDays)
{
    Make(kGmt, 0, QStringLiteral("86400"));
    QAbstractButton* previous = field->Button(CRuvelDateCtrl::kPreviousId);
    QAbstractButton* next = field->Button(CRuvelDateCtrl::kNextId);
    EXPECT_FALSE(previous->isVisibleTo(field));
    EXPECT_EQ(field->CounterText(), "1/1");

    field->SetText(QStringLiteral("86400,172800,259200,345600"));
    EXPECT_TRUE(previous->isVisibleTo(field));
    EXPECT_TRUE(next->isVisibleTo(field));
    EXPECT_EQ(field->CounterText(), "1/4");
    previous->click();
    EXPECT_EQ(field->currentIndex, 3);
    EXPECT_EQ(field->CounterText(), "4/4");
    EXPECT_EQ(field->day, 5);  // the fourth value, 5 January
    next->click();
    EXPECT_EQ(field->CounterText(), "1/4");
    EXPECT_EQ(Changes(), 2);

    // A day picked in the calendar is shown, at its place in the list.
    field->OnDateNotify(field->Calendar(), DateNotifyPicked, 259200);
    EXPECT_EQ(field->currentIndex, 2);
    EXPECT_EQ(field->day, 4);
    EXPECT_EQ(Changes(), 3);
    // Reports from anything else are not picks.
    field->OnDateNotify(field, DateNotifyPicked, 86400);
    EXPECT_EQ(field->currentIndex, 2);

    field->SetText(QString());
    EXPECT_EQ(field->CounterText(), "");
    EXPECT_FALSE(previous->isVisibleTo(field));
}

TEST_F(DateFieldTest, TheCalendarButtonOpensTheCalendarOnTheFieldsDays)
{
    Make(kGmt, 1, QStringLiteral("1700000000,86400"));
    field->OnButton(CRuvelDateCtrl::kCalendarButtonId);
    CRuvelDateWnd* calendar = field->Calendar();
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->size(), QSize(163, 166));
    EXPECT_EQ(calendar->shownMonth, 11);
    EXPECT_EQ(calendar->shownYear, 2023);
    // The chosen days are the values' midnights.
    EXPECT_EQ(calendar->chosen.size(), 2u);
    EXPECT_EQ(calendar->chosen.count(1699920000), 1u);  // 14.11.2023 00:00 UTC
    EXPECT_EQ(calendar->chosen.count(86400), 1u);
    EXPECT_EQ(Changes(), 0);  // a set field with values: nothing changed
    calendar->hide();

    // A field not set opens on its kept values, which are its value again.
    field->Button(CRuvelDateCtrl::kSetBoxId)->click();
    window.reports.clear();
    field->OnButton(CRuvelDateCtrl::kCalendarButtonId);
    EXPECT_EQ(field->GetText(), "1700000000,86400");
    EXPECT_EQ(Changes(), 1);
    calendar->hide();
}

TEST_F(DateFieldTest, AClickMakesThePartUnderItCurrent)
{
    Make(kGmt, 1, QStringLiteral("1700000000"));
    for (int part = CRuvelDateCtrl::kDay; part <= CRuvelDateCtrl::kSecond; ++part) {
        SCOPED_TRACE(part);
        field->fresh = 0;
        WidgetTest::Mouse(field, QEvent::MouseButtonPress, field->partRects[size_t(part - 1)].center());
        EXPECT_EQ(field->currentPart, part);
        EXPECT_EQ(field->fresh, 1);
    }
    // Without the time the hour's place is no part.
    field->showTime = 0;
    field->LayoutParts();
    EXPECT_EQ(field->PartAt(field->partRects[3].center()), CRuvelDateCtrl::kNoPart);
    EXPECT_EQ(CRuvelDateCtrl::FormatPart(-1, 4), "-1");
    EXPECT_EQ(CRuvelDateCtrl::FormatPart(7, 4), "0007");
}
}  // namespace
