/*
 * Gives date tests a fixed clock, typed keys and readable times. FixedDateClock installs sources
 * that read its own fields on each call and puts the previous ones back at its end, so nested
 * clocks must end in reverse order.
 */
#include "tests/Vellamor/DateFixture.h"
#include <QCoreApplication>
#include <QKeyEvent>

FixedDateClock::FixedDateClock(qint64 n, int b) : now(n), bias(b)
{
    m_previousNow = DateClock::SetNowSource([this] { return now; });
    m_previousBias = DateClock::SetBiasSource([this] { return bias; });
}

FixedDateClock::~FixedDateClock()
{
    DateClock::SetNowSource(m_previousNow);
    DateClock::SetBiasSource(m_previousBias);
}

int DateReports::Count(int code) const
{
    int n = 0;
    for (const Report& r : reports) n += r.code == code ? 1 : 0;
    return n;
}

namespace {
void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    // Sent rather than posted, so the target has handled both events on return and a test can
    // check at once. The release goes to the target even if the press moved the focus.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &release);
}
}  // namespace

namespace DateTest {
void Type(QWidget* target, const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        switch (*k) {
        case '\t': Key(target, Qt::Key_Tab); break;
        case '\x19': Key(target, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case '\b': Key(target, Qt::Key_Backspace); break;
        case ' ': Key(target, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); break;
        case '\x1b': Key(target, Qt::Key_Escape); break;
        case 'k': Key(target, Qt::Key_K, Qt::NoModifier, QStringLiteral("k")); break;
        // Meant for digits: '7' is 7 past '0' and gives Key_7.
        default: Key(target, Qt::Key_0 + (*k - '0'), Qt::NoModifier, QString(QChar(*k))); break;
        }
    }
}

QString PartsText(qint64 unixTime, const QString& zone)
{
    // Works from the stored time, not a field's shown parts: 86400 in GMT gives 02.01.1970
    // 00:00:00.
    const ZonedDateTime::Parts p = ZonedDateTime(unixTime, zone).GetParts();
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
}
}  // namespace DateTest
