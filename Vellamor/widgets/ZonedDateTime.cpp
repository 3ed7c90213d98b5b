/*
 * Converts between calendar parts, Unix times and the fractional day count, using whole-number day
 * arithmetic for the calendar and rounding to seconds on the way out. Parts become a date through
 * DaysFromCivil, and GetParts goes back through CivilFromDays; the constructor from parts makes
 * that round trip to set the status. Unix times take the bias off on entry and put it back on exit
 * unless the zone is GMT. The clock and the bias each sit in a process-wide slot, where an
 * installed source takes precedence over Qt's clock.
 */
#include "Vellamor/widgets/ZonedDateTime.h"
#include <QDateTime>
#include <cmath>
#include <utility>

namespace {
constexpr double kSecondsPerDay = 86400.0;
// The day counts of 0100-01-01 and 10000-01-01: the dates outside have no
// calendar parts.
constexpr double kFirstDay = -657434.0;
constexpr double kEndDay = 2958466.0;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
qint64 DaysFromCivil(qint64 y, int m, int d)
{
    // Years run from March here, so a leap day comes last and shifts no later month. For
    // 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(qint64 z, int& y, int& m, int& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

DateClock::NowSource& NowSourceSlot()
{
    static DateClock::NowSource source;
    return source;
}

DateClock::BiasSource& BiasSourceSlot()
{
    static DateClock::BiasSource source;
    return source;
}
}  // namespace

ZonedDateTime::ZonedDateTime(int year, int month, int day, int hour, int minute, int second, const QString& z) : zone(z)
{
    // Months and days past their end carry on into the following ones.
    const qint64 months = qint64(year) * 12 + (month - 1);
    // Rounds down for negative month counts too. Month 0 of 2024 gives 24287 months, so y is 2023
    // and m is 12.
    const qint64 y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = int(months - y * 12) + 1;
    const qint64 days = DaysFromCivil(y, m, 1) + (day - 1);
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    date = kEpoch + double(days) + double(seconds) / kSecondsPerDay;
    // The status must still be 0 here, since GetParts answers only -1 for an invalid record. 31
    // April reads back as 1 May and so sets the status to 1.
    const Parts back = GetParts();
    const bool same = back.year == year && back.month == month && back.day == day && back.hour == hour &&
                      back.minute == minute && back.second == second;
    status = same ? 0 : 1;
}

ZonedDateTime::ZonedDateTime(qint64 unixTime, const QString& z) : zone(z)
{
    const qint64 local = IsGmt() ? unixTime : unixTime - GetLocalTimeBias();
    date = kEpoch + double(local) / kSecondsPerDay;
}

qint64 ZonedDateTime::ToUnixTime() const
{
    const double seconds = (date - kEpoch) * kSecondsPerDay + (IsGmt() ? 0 : GetLocalTimeBias());
    // llround has no defined result for NaN or values beyond 64 bits, so these answer 0.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18) return 0;
    return std::llround(seconds);
}

ZonedDateTime::Parts ZonedDateTime::GetParts() const
{
    Parts p;
    if (status != 0 || !std::isfinite(date) || date < kFirstDay || date >= kEndDay) return p;
    // Rounding down keeps the time of day counting forwards before day 0: -1.25 is 18:00 of day
    // -2.
    double whole = std::floor(date);
    qint64 seconds = std::llround((date - whole) * kSecondsPerDay);
    // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, which is 00:00 of
    // the next day.
    if (seconds >= qint64(kSecondsPerDay)) {
        whole += 1.0;
        seconds -= qint64(kSecondsPerDay);
    }
    const qint64 days = qint64(whole);
    CivilFromDays(days - qint64(kEpoch), p.year, p.month, p.day);
    // Day 0 (1899-12-30) was a Saturday.
    p.dayOfWeek = int(((days % 7) + 7 + 6) % 7) + 1;
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    return p;
}

int GetLocalTimeBias()
{
    if (const DateClock::BiasSource& source = BiasSourceSlot()) return source();
    // Qt counts seconds east of Greenwich, hence the minus sign.
    return -QDateTime::currentDateTime().offsetFromUtc();
}

namespace DateClock {
qint64 Now()
{
    if (const NowSource& source = NowSourceSlot()) return source();
    return QDateTime::currentSecsSinceEpoch();
}

NowSource SetNowSource(NowSource source) { return std::exchange(NowSourceSlot(), std::move(source)); }

BiasSource SetBiasSource(BiasSource source) { return std::exchange(BiasSourceSlot(), std::move(source)); }

ZonedDateTime NowInZone(const QString& zone)
{
    const qint64 now = Now();
    return ZonedDateTime(zone == QLatin1String("GMT") ? now - GetLocalTimeBias() : now, zone);
}
}  // namespace DateClock
