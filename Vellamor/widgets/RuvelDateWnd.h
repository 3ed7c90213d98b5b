#pragma once
// The month calendar that drops down from a date field: six weeks from
// Monday, the chosen days marked, moves between months, one day chosen with
// a click, several with Ctrl+click, or today from the line at the bottom.
// It keeps its field's value list (Unix times) and writes and reads it as
// the field's text: times as "%d" of their low 32 bits joined by ",".
#include "Vellamor/widgets/DateNotify.h"
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <map>
#include <vector>

class QPushButton;

class CRuvelDateWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowId = 666;
    static constexpr int kPreviousMonthId = 8192;
    static constexpr int kNextMonthId = 8193;
    static constexpr int kCellWidth = 23;
    static constexpr int kRowHeight = 18;
    static constexpr int kTitleHeight = 20;
    static constexpr int kDayNameHeight = 18;
    static constexpr int kGridTop = kTitleHeight + kDayNameHeight;                      // 38
    static constexpr int kWidth = 7 * kCellWidth + 2;                                   // 163
    static constexpr int kHeight = 7 * kRowHeight + kDayNameHeight + kTitleHeight + 2;  // 166
    // The months that can be shown by moving, as year × 100 + month.
    static constexpr int kFirstMonth = 197002;
    static constexpr int kLastMonth = 203711;

    // A pop-up window above parent (the field), hidden until shown.
    explicit CRuvelDateWnd(QWidget* parent = nullptr);

    // Moves the calendar's top-left corner there (screen coordinates) at its
    // fixed size, with the month buttons and their click places.
    void Place(const QPoint& topLeft);
    // Shows the month of the time in the calendar's zone (both -1 for a time
    // no calendar holds); no repaint.
    void SetShownMonth(qint64 unixTime);
    QString GetText() const;
    // Empties the chosen days and the value list and reads the text: pieces
    // between commas read as integers (a leading blank and sign allowed,
    // reading stops at the first other character), pieces that read 0 are
    // skipped, and an empty piece ends the reading.
    void SetText(const QString& text);
    // One month back (-1) or on (+1), refused outside kFirstMonth..kLastMonth.
    void MoveMonth(int step);
    // The Unix time of today's midnight in the zone, and the line that shows it.
    qint64 TodayMidnight() const;
    QString TodayText() const;
    // A day of the grid: its midnight's Unix time, its day of the month, and
    // whether it lies in the shown month.
    struct Cell {
        int time = 0;
        int day = 0;
        bool inMonth = false;
    };
    // The day shown in a column (Monday first) and row of the shown month.
    Cell CellAt(int column, int row) const;
    // The length of the month (1..12) of a year.
    static int MonthLength(int year, int month);

    // A click as the window system gives it (client coordinates).
    void Click(const QPoint& at, bool control);

    QString zone;
    QStringList dayNames;
    QStringList monthNames;
    int shownMonth = 3;
    int shownYear = 2004;
    // Days drawn as chosen: midnight's Unix time → non-zero.
    std::map<qint64, int> chosen;
    std::vector<qint64> values;
    // The field that opened the calendar: it hears of each choice.
    JDateNotifyTarget* owner = nullptr;
    QRect previousHit;
    QRect nextHit;

    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* NextButton() const { return m_next; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    using Grid = std::array<std::array<Cell, 6>, 7>;
    Grid MakeGrid() const;
    void Choose(qint64 t);

    QFont m_dayNameFont;
    QFont m_dayFont;
    QFont m_boldFont;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};
