#include "Main/model/DateTimeFormat.h"
#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {
QString Two(int v) { return QString::asprintf("%02d", v); }
QString Plain(int v) { return QString::number(v); }
}  // namespace

DateTimeFormat::DateTimeFormat()
    : m_time(std::int64_t(std::time(nullptr))), m_pattern(QStringLiteral("%dd.%mm.%yy   %h:%i:%s %hh:%ii:%ss"))
{}

QString DateTimeFormat::Format()
{
    if (m_time == -1) m_time = 0;
    int d = 0, mo = 0, y = 0, h = -1, mi = -1, s = -1;
    const std::time_t t = std::time_t(m_time);
    std::tm tm{};
    if (localtime_r(&t, &tm)) {
        d = tm.tm_mday;
        mo = tm.tm_mon + 1;
        y = tm.tm_year + 1900;
        h = tm.tm_hour;
        mi = tm.tm_min;
        s = tm.tm_sec;
    }
    QString out = m_pattern;
    out.replace(QStringLiteral("%dd"), Two(d));
    out.replace(QStringLiteral("%d"), Plain(d));
    out.replace(QStringLiteral("%mm"), Two(mo));
    out.replace(QStringLiteral("%m"), Plain(mo));
    out.replace(QStringLiteral("%yyyy"), Plain(y));
    out.replace(QStringLiteral("%yy"), Two(y % 100));
    out.replace(QStringLiteral("%hh"), Two(h));
    out.replace(QStringLiteral("%h"), Plain(h));
    out.replace(QStringLiteral("%ii"), Two(mi));
    out.replace(QStringLiteral("%i"), Plain(mi));
    out.replace(QStringLiteral("%ss"), Two(s));
    out.replace(QStringLiteral("%s"), Plain(s));
    return out;
}

int DateTimeFormat::ParseNumber(const QString& text, qsizetype& pos)
{
    // A long run of digits saturates; no field accepts such a number.
    constexpr int kCap = 999999999;
    int value = 0;
    while (pos >= 0 && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value > kCap / 10 ? kCap : std::min(kCap, value * 10 + (text[pos].unicode() - u'0'));
        ++pos;
    }
    return value;
}

bool DateTimeFormat::ParseWhole(const QString& text) { return Parse(text, true); }

bool DateTimeFormat::Parse(const QString& text) { return Parse(text, false); }

bool DateTimeFormat::Parse(const QString& text, bool whole)
{
    year = 1970;
    month = 1;
    day = 1;
    hour = minute = second = 0;
    pm = twelveHour = false;

    const QString& p = m_pattern;
    const qsizetype n = p.size();
    qsizetype i = 0;  // in the pattern
    qsizetype t = 0;  // in the text
    auto next = [&](qsizetype at, qsizetype len) { return QStringView(p).mid(at, len); };
    while (i < n) {
        const QChar c = p[i];
        if (c == u'%') {
            if (next(i + 1, 4) == u"yyyy") {
                year = ParseNumber(text, t);
                i += 5;
                continue;
            }
            const QStringView two = next(i + 1, 2);
            int* field = nullptr;
            int add = 0;
            if (two == u"yy")
                field = &year, add = 2000;
            else if (two == u"mm")
                field = &month;
            else if (two == u"dd")
                field = &day;
            else if (two == u"hh")
                field = &hour;
            else if (two == u"xx")
                field = &hour, twelveHour = true;
            else if (two == u"ii")
                field = &minute;
            else if (two == u"ss")
                field = &second;
            if (field) {
                *field = ParseNumber(text, t) + add;
                i += 3;
                continue;
            }
            const QChar one = i + 1 < n ? p[i + 1] : QChar();
            switch (one.unicode()) {
            case u'd': field = &day; break;
            case u'm': field = &month; break;
            case u'h': field = &hour; break;
            case u'x': field = &hour, twelveHour = true; break;
            case u'i': field = &minute; break;
            case u's': field = &second; break;
            default: break;
            }
            if (field) {
                *field = ParseNumber(text, t);
                i += 2;
                continue;
            }
            if (one == u'p') {
                if (QStringView(text).mid(t, 2).compare(u"pm", Qt::CaseInsensitive) == 0 && t + 2 <= text.size()) {
                    pm = true;
                    t += 2;
                }
                i += 2;
                continue;
            }
            // Any other letter: one text character is skipped and the letter
            // is matched as an ordinary character.
            ++t;
            ++i;
            continue;
        }
        while (i < n && p[i] == c) ++i;
        while (t < text.size() && text[t] == c) ++t;
    }
    if (whole) {
        while (t < text.size() && text[t].isSpace()) ++t;
        if (t < text.size()) return false;
    }

    if (month < 1 || month > 12) return false;
    if (year > 3000) year -= 2000;  // a four-digit year read with %yy
    if (year < 1970 || year > 2070) return false;
    if (day < 1 || day > 31) return false;
    if (twelveHour) {
        // 12 am is the first hour of the day, 12 pm the first after noon.
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
    }
    if (hour < 0 || hour > 23) return false;
    if (minute < 0 || minute > 60) return false;
    if (second < 0 || second > 60) return false;

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // the system decides daylight saving
    errno = 0;
    const std::time_t result = std::mktime(&tm);
    if (result == std::time_t(-1) && errno != 0) return false;
    m_time = std::int64_t(result);
    return true;
}
