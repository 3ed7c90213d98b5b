#pragma once
// What the date field tests share: a fixed clock in a fixed local zone (no
// change to the process's own zone), a window that records the reports of
// the date field inside it, and keys typed as the window system gives them.
#include "Vellamor/widgets/DateNotify.h"
#include "Vellamor/widgets/ZonedDateTime.h"
#include <QString>
#include <QWidget>
#include <vector>

namespace DateTest {
// 2024-03-10 21:30:00 UTC: already 11 March in UTC+3.
inline constexpr qint64 kNow = 1710106200;
// UTC+3 without daylight time.
inline constexpr int kBias = -10800;
}  // namespace DateTest

class FixedDateClock {
public:
    explicit FixedDateClock(qint64 now = DateTest::kNow, int bias = DateTest::kBias);
    ~FixedDateClock();
    FixedDateClock(const FixedDateClock&) = delete;
    FixedDateClock& operator=(const FixedDateClock&) = delete;

    qint64 now;
    int bias;

private:
    DateClock::NowSource m_previousNow;
    DateClock::BiasSource m_previousBias;
};

class DateReports : public QWidget, public JDateNotifyTarget {
public:
    struct Report {
        QWidget* from = nullptr;
        int code = 0;
        quint32 param = 0;
    };
    void OnDateNotify(QWidget* from, int code, quint32 param) override { reports.push_back({from, code, param}); }
    int Count(int code) const;

    std::vector<Report> reports;
};

namespace DateTest {
// Key presses into the widget: digits, '\t' Tab, '\x19' Shift+Tab, '\b'
// Backspace, ' ' Space, '\x1b' Escape, 'k' (a key with no use).
void Type(QWidget* target, const char* keys);
// The calendar parts of a Unix time in the zone, as "dd.mm.yyyy hh:mm:ss".
QString PartsText(qint64 unixTime, const QString& zone);
}  // namespace DateTest
