#pragma once
// Dates of the editor's date fields. A value is a day count since 1899-12-30
// 00:00 with the time of day as its fraction, and a zone rule: the zone
// "GMT" (exactly that text) reads and writes Unix times as UTC wall-clock
// times; any other zone (normally empty) as local times, shifted by the
// local bias. The bias is the one in force now and applies to every date
// alike, so a stored time always reads back as the parts it was made from.
//
// The clock and the local bias come from sources that tests replace; the
// process's own zone is never changed for a test.
#include <QString>
#include <QtGlobal>
#include <functional>

struct ZonedDateTime {
    // The day count of 1970-01-01 00:00.
    static constexpr double kEpoch = 25569.0;

    struct Parts {
        int year = -1;
        int month = -1;
        int day = -1;
        int dayOfWeek = -1;  // 1 Sunday … 7 Saturday
        int hour = -1;
        int minute = -1;
        int second = -1;
    };

    ZonedDateTime() = default;
    // From calendar parts in the zone. Parts that name no real date (31
    // April, 30 February) carry over into the following month and make the
    // record invalid; its date is still that carried one.
    ZonedDateTime(int year, int month, int day, int hour, int minute, int second, const QString& zone);
    // From a Unix time, seen in the zone.
    ZonedDateTime(qint64 unixTime, const QString& zone);

    bool IsGmt() const { return zone == QLatin1String("GMT"); }
    bool IsValid() const { return status == 0; }
    // The Unix time of the date in the zone, to the nearest second (halves
    // away from zero). The status is not looked at.
    qint64 ToUnixTime() const;
    // The calendar parts; every one -1 for an invalid record or a date no
    // calendar part can hold.
    Parts GetParts() const;

    double date = 0.0;
    int status = 0;  // 0 valid
    QString zone;
};

// Seconds west of Greenwich of the local time now (UTC minus local time,
// daylight time included while it is in force): -10800 for UTC+3.
int GetLocalTimeBias();

namespace DateClock {
// The current Unix time in seconds.
using NowSource = std::function<qint64()>;
// The local bias in seconds, as GetLocalTimeBias answers it.
using BiasSource = std::function<int()>;

qint64 Now();
// Each returns the source it replaces; an empty one restores the system's.
NowSource SetNowSource(NowSource source);
BiasSource SetBiasSource(BiasSource source);

// Now as a date field in the zone shows it: the local wall-clock time
// whatever the zone (a "GMT" field moves the current time by the bias first).
ZonedDateTime NowInZone(const QString& zone);
}  // namespace DateClock
