#pragma once
// The date field of the editor: one date, or a date with its time of day,
// shown as parts typed one at a time (day, month, year, hour, minute,
// second), a small box that says whether the field holds a value at all,
// two narrow buttons that step through several values, and a button that
// drops down the month calendar, in which days can be chosen several at a
// time. Its value leaves it only as text: Unix times joined by ",".
//
// One range of years, 1902 to 2037, holds for typing, showing and storing:
// every time in it fits the 32-bit text, and the year a part shows once the
// user leaves it is the year stored.
//
// It reports to its parent (a JDateNotifyTarget): the focus it gains and
// every change the user makes. Loading a text is no change.
#include "Vellamor/widgets/DateNotify.h"
#include "Vellamor/widgets/JCommand.h"
#include "Vellamor/widgets/ZonedDateTime.h"
#include <QFont>
#include <QRect>
#include <QWidget>
#include <array>

class CRuvelDateWnd;
class QAbstractButton;
class QCheckBox;
class QToolButton;

class CRuvelDateCtrl : public QWidget, public JDateNotifyTarget, public JTakesKeys {
    Q_OBJECT
public:
    enum ButtonId { kSetBoxId = 16384, kCalendarButtonId = 16385, kPreviousId = 16386, kNextId = 16387 };
    enum Part { kNoPart = 0, kDay, kMonth, kYear, kHour, kMinute, kSecond };
    static constexpr int kFirstYear = 1902;
    static constexpr int kLastYear = 2037;

    explicit CRuvelDateCtrl(QWidget* parent = nullptr);
    ~CRuvelDateCtrl() override;

    // The zone of the field and its calendar. A field without a value then
    // shows today and no current part; nothing is reported.
    void SetTimeZone(const QString& zone);
    // Loads the value: the times of the text, the first one shown; the
    // field is set when there is one. Not modified afterwards; no report.
    void SetText(const QString& text);
    // The value: empty while the field is not set (even when it keeps values).
    QString GetText() const;
    void LayoutParts();
    // Shows the time (the user chose it): modified and reported.
    void ShowValue(qint64 unixTime);
    // A key pressed in the field; true when the field used it up.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // Whether the field would use the key up, asked before the window around
    // it takes it: Space, and while set the plain keys but Escape — Tab and
    // Shift+Tab while they move to another part of the field.
    bool TakesKey(int key, Qt::KeyboardModifiers modifiers) const override;
    // A click of one of the field's own buttons.
    void OnButton(int id);
    // Drops the calendar down with the field's days chosen (only when set).
    void ShowCalendar();
    // A day chosen in the calendar.
    void OnDateNotify(QWidget* from, int code, quint32 param) override;

    CRuvelDateWnd* Calendar() const { return m_calendar; }
    QAbstractButton* Button(int id) const;
    // The field's values (kept by the calendar).
    std::vector<qint64>& Values();
    const std::vector<qint64>& Values() const;
    // The text a part shows: "%02d" ("%04d" for the year), -1 as "-1".
    static QString FormatPart(int value, int digits);
    // "n/count" of the value shown; empty without values.
    QString CounterText() const;
    // The part under a point of the field; kNoPart when none.
    int PartAt(const QPoint& at) const;

    QString zone;
    int modified = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int currentPart = kDay;
    int fresh = 1;
    int showTime = 1;
    int set = 0;
    int currentIndex = 0;
    // Day, month, year, hour, minute, second.
    std::array<QRect, 6> partRects;
    QRect nextRect;
    QRect previousRect;
    QRect counterRect;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int PartCount() const { return showTime ? 6 : 3; }
    int* PartValue(int part);
    void ShowParts(const ZonedDateTime& value);
    // Shows the time without reporting it.
    void ShowQuietly(qint64 unixTime);
    // The parts written back into the value at the current index.
    void ApplyParts();
    void ClampYear();
    ZonedDateTime StripTime(const ZonedDateTime& value) const;
    qint64 NowValue() const;
    void Changed();
    void NotifyChange();
    // Repaints, with the step buttons shown only for two or more values.
    void Repaint();
    void TakeDigit(int digit);
    // Tab past either end: no part is current and the focus moves on.
    void Leave();

    QFont m_font;
    QCheckBox* m_setBox = nullptr;
    QToolButton* m_calendarButton = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    CRuvelDateWnd* m_calendar = nullptr;
};
