#pragma once
// One point in time and one pattern such as "%dd.%mm.%yy %hh:%ii": writes the
// time along the pattern in local time and reads a text back along it.
//
// Placeholders (case-sensitive): %dd %d day, %mm %m month, %yyyy year,
// %yy two-digit year (read as 2000 + number), %hh %h hour, %ii %i minutes,
// %ss %s seconds; for reading only: %xx %x hour of a 12-hour clock and %p
// "pm" in any letter case. Any other pattern character matches a run of
// itself in the text, also an empty one.
#include <QString>
#include <cstdint>

class DateTimeFormat {
public:
    DateTimeFormat();

    void SetFormat(const QString& pattern) { m_pattern = pattern; }
    QString GetFormat() const { return m_pattern; }
    // Seconds since 1970-01-01 00:00 UTC.
    void SetTime(std::int64_t seconds) { m_time = seconds; }
    std::int64_t GetTime() const { return m_time; }

    // The time written along the pattern (a time of -1 counts as 0 and is kept so).
    QString Format();
    // Reads text along the pattern; on success the time is set, otherwise it
    // stays and the result is false.
    bool Parse(const QString& text);
    // Parse of a value the user typed: it must be wholly a date along the
    // pattern; anything left after it (but spaces) refuses it.
    bool ParseWhole(const QString& text);
    // The run of decimal digits at pos (0 for none); pos moves past it.
    static int ParseNumber(const QString& text, qsizetype& pos);

    // What the last Parse read.
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool pm = false;
    bool twelveHour = false;

private:
    bool Parse(const QString& text, bool whole);

    std::int64_t m_time;
    QString m_pattern;
};
