// The month calendar: month lengths and the first week of the grid, clicks
// and Ctrl+clicks on days, moves between months within their range, and the
// today line, with a fixed clock in a fixed UTC+3 zone.
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "tests/Vellamor/DateFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
const QString kGmt = QStringLiteral("GMT");

// The calendar's owner: records each pick.
struct Picks : JDateNotifyTarget {
    void OnDateNotify(QWidget* from, int code, quint32 param) override
    {
        if (code == DateNotifyPicked) picked.emplace_back(from, qint32(param));
    }
    std::vector<std::pair<QWidget*, qint64>> picked;
};

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calendar.zone = kGmt;
        calendar.owner = &owner;
    }
    void ShowMonth(int year, int month)
    {
        calendar.shownYear = year;
        calendar.shownMonth = month;
    }
    // A click in the middle of the cell.
    void ClickCell(int column, int row, bool control = false)
    {
        calendar.Click(QPoint(column * 23 + 11, 38 + row * 18 + 9), control);
    }
    int DaysOfShownMonth() const
    {
        int n = 0;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) n += calendar.CellAt(column, row).inMonth ? 1 : 0;
        return n;
    }

    FixedDateClock clock;
    CRuvelDateWnd calendar;
    Picks owner;
};

TEST_F(CalendarTest, SizeNamesAndButtons)
{
    EXPECT_EQ(calendar.size(), QSize(163, 166));
    EXPECT_TRUE(calendar.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(calendar.dayNames.size(), 7);
    EXPECT_EQ(calendar.dayNames.front(), "mon");  // keys while "System" has no texts
    EXPECT_EQ(calendar.monthNames.size(), 12);
    EXPECT_EQ(calendar.monthNames.back(), "december");
    calendar.Place(QPoint(40, 50));
    EXPECT_EQ(calendar.geometry(), QRect(40, 50, 163, 166));
    EXPECT_EQ(calendar.NextButton()->geometry(), QRect(145, 2, 15, 15));
    EXPECT_EQ(calendar.nextHit, QRect(145, 2, 15, 13));
    // The buttons move the month.
    ShowMonth(2024, 5);
    calendar.NextButton()->click();
    EXPECT_EQ(calendar.shownMonth, 6);
    calendar.PreviousButton()->click();
    calendar.PreviousButton()->click();
    EXPECT_EQ(calendar.shownMonth, 4);
}

TEST_F(CalendarTest, MonthLengthsAndTheFirstWeek)
{
    struct Case {
        int year, month;
        int days;
        int firstDay;    // the number in the top-left cell
        int fromBefore;  // cells of the month before in the first row
    };
    // clang-format off
    const Case cases[] = {
        {2000,  2, 29, 31, 1},  // 1 February 2000 is a Tuesday
        {2100,  2, 28, 25, 7},  // a Monday: a whole week of January first
        {1900,  2, 28, 29, 3},  // a Thursday
        {2024,  1, 31, 25, 7},  // a Monday: 25..31 December on the first row
        {2024,  9, 30, 26, 6},  // a Sunday: six days of August
        {2024,  3, 31, 26, 4},  // a Friday, after a leap February
        {2037, 11, 30, 26, 6},
        {1970,  1, 31, 29, 3},  // a Thursday
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(CRuvelDateWnd::MonthLength(c.year, c.month), c.days);
        ShowMonth(c.year, c.month);
        EXPECT_EQ(DaysOfShownMonth(), c.days);
        EXPECT_EQ(calendar.CellAt(0, 0).day, c.firstDay);
        int before = 0;
        for (int column = 0; column < 7; ++column) before += calendar.CellAt(column, 0).inMonth ? 0 : 1;
        EXPECT_EQ(before, c.fromBefore);
        // The grid runs on day by day, midnight to midnight.
        for (int i = 1; i < 42; ++i) {
            const qint64 previous = calendar.CellAt((i - 1) % 7, (i - 1) / 7).time;
            ASSERT_EQ(qint64(calendar.CellAt(i % 7, i / 7).time) - previous, 86400) << i;
        }
    }
    // Midnights in the local zone are 21:00 UTC of the day before.
    calendar.zone.clear();
    ShowMonth(2024, 1);
    EXPECT_EQ(calendar.CellAt(0, 0).time, 1703451600);  // 25.12.2023 00:00 UTC+3
}

TEST_F(CalendarTest, ClicksChooseDaysAndCtrlClicksKeepTheListAscending)
{
    ShowMonth(2024, 1);  // starts on a Monday: row 1 is 1..7 January
    const qint64 jan1 = 1704067200, jan3 = jan1 + 2 * 86400, jan5 = jan1 + 4 * 86400;
    ClickCell(4, 1);  // 5 January
    EXPECT_EQ(calendar.values, (std::vector<qint64>{jan5}));
    // A plain click on the same day again keeps it the only one.
    ClickCell(4, 1);
    EXPECT_EQ(calendar.values, (std::vector<qint64>{jan5}));
    ClickCell(2, 1, true);  // 3 January
    ClickCell(0, 1, true);  // 1 January
    EXPECT_EQ(calendar.values, (std::vector<qint64>{jan1, jan3, jan5}));
    EXPECT_EQ(calendar.GetText(), "1704067200,1704240000,1704412800");
    EXPECT_EQ(calendar.chosen.size(), 3u);
    // Ctrl+click on a chosen day takes it away.
    ClickCell(2, 1, true);
    EXPECT_EQ(calendar.values, (std::vector<qint64>{jan1, jan5}));
    EXPECT_EQ(calendar.chosen.count(jan3), 0u);
    // A plain click starts again from that day alone.
    ClickCell(2, 1);
    EXPECT_EQ(calendar.values, (std::vector<qint64>{jan3}));
    // Every click told the owner which day, the calendar staying open.
    ASSERT_EQ(owner.picked.size(), 6u);
    EXPECT_EQ(owner.picked[2].second, jan3);
    EXPECT_EQ(owner.picked[4].second, jan3);  // taken away: still the day clicked
    EXPECT_EQ(owner.picked[2].first, &calendar);
    // Outside the grid and the today line nothing is chosen.
    calendar.Click(QPoint(80, 25), false);
    EXPECT_EQ(owner.picked.size(), 6u);
}

TEST_F(CalendarTest, MovesStayBetweenFebruary1970AndNovember2037)
{
    struct Case {
        int year, month, step;
        int toYear, toMonth;
    };
    // clang-format off
    const Case cases[] = {
        {1970,  1, -1, 1970,  1},  // refused
        {1970,  2, -1, 1970,  2},  // January 1970 cannot be reached by moving
        {1970,  2, +1, 1970,  3},
        {1970, 12, +1, 1971,  1},
        {1971,  1, -1, 1970, 12},
        {2037, 10, +1, 2037, 11},
        {2037, 11, +1, 2037, 11},  // refused
        {2037, 12, -1, 2037, 11},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " " << c.step);
        ShowMonth(c.year, c.month);
        calendar.MoveMonth(c.step);
        EXPECT_EQ(calendar.shownYear, c.toYear);
        EXPECT_EQ(calendar.shownMonth, c.toMonth);
    }
    // The click places of the arrows move too.
    calendar.Place(QPoint(0, 0));
    ShowMonth(2024, 5);
    calendar.Click(calendar.previousHit.center(), false);
    EXPECT_EQ(calendar.shownMonth, 4);
    calendar.Click(calendar.nextHit.center(), false);
    EXPECT_EQ(calendar.shownMonth, 5);
}

TEST_F(CalendarTest, TodayChoosesAndCloses)
{
    calendar.show();
    calendar.values = {1, 2, 3};
    calendar.Click(QPoint(40, 150), false);
    // 21:30 UTC on the 10th is the 11th on the local wall clock.
    const qint64 today = 1710115200;  // 11.03.2024 00:00 UTC
    EXPECT_EQ(calendar.values, (std::vector<qint64>{today}));
    EXPECT_EQ(calendar.chosen.count(today), 1u);
    ASSERT_EQ(owner.picked.size(), 1u);
    EXPECT_EQ(owner.picked[0].second, today);
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(calendar.TodayText(), "today: 11.03.2024");

    // A click outside closes it and chooses nothing.
    calendar.show();
    calendar.Click(QPoint(200, 10), false);
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(owner.picked.size(), 1u);
}

TEST_F(CalendarTest, TodayUsesTheBiasInForceAsNowDoes)
{
    // The local zone is UTC+3 and no daylight time is in force: today in a
    // GMT calendar is the field's "now" date, one hour either side of midnight.
    for (const qint64 now : {qint64(1710106200), qint64(1710106200) - 3 * 3600, qint64(1710106200) + 3600}) {
        SCOPED_TRACE(now);
        clock.now = now;
        const ZonedDateTime::Parts p = DateClock::NowInZone(kGmt).GetParts();
        EXPECT_EQ(calendar.TodayText(), QString::asprintf("today: %02d.%02d.%d", p.day, p.month, p.year));
        EXPECT_EQ(calendar.TodayMidnight(), ZonedDateTime(p.year, p.month, p.day, 0, 0, 0, kGmt).ToUnixTime());
    }
}

TEST_F(CalendarTest, TheFieldShowsWhatIsPickedInItsCalendar)
{
    DateReports window;
    auto* field = new CRuvelDateCtrl(&window);
    field->showTime = 0;
    field->SetTimeZone(kGmt);
    field->SetText(QStringLiteral("1704412800"));  // 5 January 2024
    field->OnButton(CRuvelDateCtrl::kCalendarButtonId);
    CRuvelDateWnd* own = field->Calendar();
    ASSERT_TRUE(own->isVisible());
    EXPECT_EQ(own->shownMonth, 1);
    own->Click(QPoint(0 * 23 + 11, 38 + 18 + 9), true);  // Ctrl+click 1 January
    EXPECT_EQ(field->GetText(), "1704067200,1704412800");
    EXPECT_EQ(field->day, 1);
    EXPECT_EQ(field->currentIndex, 0);
    EXPECT_EQ(window.Count(DateNotifyChanged), 1);
    EXPECT_TRUE(own->isVisible());
    own->Click(QPoint(40, 150), false);  // today
    EXPECT_EQ(field->GetText(), "1710115200");
    EXPECT_EQ(field->day, 11);
    EXPECT_FALSE(own->isVisible());
}
}  // namespace
