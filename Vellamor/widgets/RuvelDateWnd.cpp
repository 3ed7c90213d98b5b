/*
 * Shows a popup month and turns clicks into changes of a list of Unix times that the owner reads
 * and writes directly. SetShownMonth and MoveMonth pick the month, and MakeGrid computes its 42
 * days anew for painting and for hit testing, so both agree on what a cell means. values holds the
 * times themselves, while chosen holds the midnights to highlight; the owner refills chosen before
 * showing the popup. A click on a day updates both, and Choose then tells the owner. The zone must
 * be set before times are turned into days.
 */
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "xcontrols/XColour.h"
#include "Vellamor/widgets/ZonedDateTime.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/XWin.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr COLORREF kDayNameColour = 0x640000;
constexpr COLORREF kMonthDayColour = 0x0A0A0A;
constexpr COLORREF kOtherDayColour = 0xAA9696;
constexpr COLORREF kDayBackground = 0xFFFFFF;
constexpr COLORREF kChosenText = 0xFFFFFF;
constexpr COLORREF kChosenBackground = 0x640000;
constexpr COLORREF kTitleBackground = 0x5A0000;
constexpr COLORREF kTitleText = 0xFFFFFF;

// Where the grid and the today line take clicks.
const QRect kGridArea(0, CRuvelDateWnd::kGridTop, 161, 6 * CRuvelDateWnd::kRowHeight);
const QRect kTodayArea(0, 146, 161, 18);

// Reads a piece the way the C library's integer reading does: blanks, a
// sign, digits up to the first other character; beyond the int range it
// stops at the range's end.
int ReadInteger(QStringView piece)
{
    // Traced on " -12x": the blank is skipped, the sign noted, 12 read and the x ends it, giving
    // -12. A piece without leading digits gives 0.
    qsizetype i = 0;
    while (i < piece.size() && (piece[i] == u' ' || (piece[i] >= u'\t' && piece[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
    qint64 value = 0;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        value = value * 10 + (piece[i].unicode() - u'0');
        // Stopping here keeps the next multiplication from overflowing. One past INT_MAX is let
        // through so that -2147483648 can still be read; 9999999999 ends up clamped to 2147483647.
        if (value > qint64(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// x is the middle of the text, not its left edge, and y is its top.
void CentredText(QPainter& p, int x, int y, const QString& text)
{
    const int width = p.fontMetrics().horizontalAdvance(text);
    p.drawText(QRect(x - width / 2 - 1, y, width + 2, p.fontMetrics().height()), Qt::AlignHCenter | Qt::AlignTop, text);
}
}  // namespace

CRuvelDateWnd::CRuvelDateWnd(QWidget* parent)
    : QWidget(parent, Qt::Popup),
      m_dayNameFont(XFonts::Font(QStringLiteral("Verdana"), 13, 700)),
      m_dayFont(XFonts::Font(QStringLiteral("Microsoft Sans Serif"), 13, 400)),
      m_boldFont(XFonts::Font(QStringLiteral("Microsoft Sans Serif"), 13, 700))
{
    XWin::SetId(this, kWindowId);
    const XTranslation texts = XThisModule();
    // The order matters: the names are used by position, Monday for column 0 and, below, January
    // for shownMonth - 1.
    for (const char* key : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
        dayNames << texts.Translate(QString::fromLatin1(key));
    for (const char* key : {"january", "february", "march", "april", "may", "june", "july", "august", "september",
                            "october", "november", "december"})
        monthNames << texts.Translate(QString::fromLatin1(key));

    auto makeButton = [this](const QString& caption, int id, int step) {
        auto* b = new QPushButton(caption, this);
        XWin::SetId(b, id);
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(m_boldFont);
        // The arrows stand on the title bar: drawn in its text colour.
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, ToQColor(kTitleText));
        b->setPalette(pal);
        // Both buttons start at the left; Place moves the next button to the right edge, so it has
        // to run once before the popup is shown.
        b->setGeometry(2, 2, 15, 15);
        connect(b, &QPushButton::clicked, this, [this, step] { MoveMonth(step); });
        return b;
    };
    m_previous = makeButton(QStringLiteral("<"), kPreviousMonthId, -1);
    m_next = makeButton(QStringLiteral(">"), kNextMonthId, +1);
    resize(kWidth, kHeight);
    Place(QPoint(0, 0));
    hide();
}

void CRuvelDateWnd::Place(const QPoint& topLeft)
{
    m_next->setGeometry(kWidth - 18, 2, 15, 15);
    // These areas cover the two buttons for points handed to Click. A press on a button itself is
    // handled by its clicked signal.
    previousHit = QRect(2, 2, 13, 13);
    nextHit = QRect(kWidth - 18, 2, 15, 13);
    setGeometry(topLeft.x(), topLeft.y(), kWidth, kHeight);
}

// Sets the month without the limits that MoveMonth applies and without asking for a repaint.
void CRuvelDateWnd::SetShownMonth(qint64 unixTime)
{
    const ZonedDateTime::Parts p = ZonedDateTime(unixTime, zone).GetParts();
    shownMonth = p.month;
    shownYear = p.year;
}

QString CRuvelDateWnd::GetText() const
{
    QString text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += u',';
        // Narrows to the low 32 bits read as signed, so a time within that range is written
        // unchanged, negative ones included.
        text += QString::number(qint32(quint32(quint64(values[i]))));
    }
    return text;
}

void CRuvelDateWnd::SetText(const QString& text)
{
    chosen.clear();
    values.clear();
    qsizetype a = 0;
    for (;;) {
        qsizetype b = text.indexOf(u',', a);
        if (b < 0) b = text.size();
        // An empty piece ends the reading, be it the end of the text or two commas in a row:
        // "5,,7" gives just 5.
        if (a >= b) break;
        // A piece that reads as 0 is left out, which covers both "0" and text that is no number.
        // Order and duplicates are kept as they stand.
        if (const int v = ReadInteger(QStringView(text).mid(a, b - a))) values.push_back(v);
        a = b + 1;
    }
    update();
}

int CRuvelDateWnd::MonthLength(int year, int month)
{
    switch (month) {
    // 2000 has 29 days in February and 1900 has 28.
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

void CRuvelDateWnd::MoveMonth(int step)
{
    int m = shownMonth + step;
    int y = shownYear;
    // The limits are compared before the month wraps, so a step back from January 2000 is tested
    // as 200000 and a step on from December as 200013. The wrap below handles steps of one month.
    const int place = y * 100 + m;
    if (place < kFirstMonth || place > kLastMonth) return;
    if (m > 12) {
        m = 1;
        ++y;
    } else if (m <= 0) {
        m = 12;
        --y;
    }
    shownMonth = m;
    shownYear = y;
    update();
}

CRuvelDateWnd::Grid CRuvelDateWnd::MakeGrid() const
{
    Grid grid{};
    // Without a valid month the grid stays zeroed. Click and paintEvent test the same range and do
    // not use it then.
    if (shownMonth < 1 || shownMonth > 12) return grid;
    const int weekday = ZonedDateTime(shownYear, shownMonth, 1, 0, 0, 0, zone).GetParts().dayOfWeek;
    int y = shownMonth == 1 ? shownYear - 1 : shownYear;
    int m = shownMonth == 1 ? 12 : shownMonth - 1;
    // The grid starts on the Monday on or before the 1st: a month that starts
    // on a Monday shows a whole week of the month before.
    int d = MonthLength(y, m) - (weekday + 4) % 7;
    // With dayOfWeek 2 the offset is (2 + 4) % 7 = 6. After a month of 31 days the grid then
    // starts at 25, so 25 to 31 fill the first row and the 1st opens the second.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            Cell& cell = grid[size_t(column)][size_t(row)];
            // Midnight in the zone, narrowed as in Choose. paintEvent looks up chosen by this
            // exact number, so keys put there must be midnights of the same zone.
            cell.time = qint32(quint32(quint64(ZonedDateTime(y, m, d, 0, 0, 0, zone).ToUnixTime())));
            cell.day = d;
            cell.inMonth = m == shownMonth;
            if (++d > MonthLength(y, m)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        }
    return grid;
}

CRuvelDateWnd::Cell CRuvelDateWnd::CellAt(int column, int row) const
{
    if (column < 0 || column > 6 || row < 0 || row > 5) return {};
    return MakeGrid()[size_t(column)][size_t(row)];
}

qint64 CRuvelDateWnd::TodayMidnight() const
{
    // The same "now" as the field's: the local wall clock in either zone.
    const ZonedDateTime::Parts p = DateClock::NowInZone(zone).GetParts();
    // Without a time of day the result equals the time of today's cell, so the today line marks
    // that cell.
    return ZonedDateTime(p.year, p.month, p.day, 0, 0, 0, zone).ToUnixTime();
}

QString CRuvelDateWnd::TodayText() const
{
    const ZonedDateTime::Parts p = DateClock::NowInZone(zone).GetParts();
    return XThisModule().Translate(QStringLiteral("today")) +
           QString::asprintf(": %02d.%02d.%d", p.day, p.month, p.year);
}

void CRuvelDateWnd::Choose(qint64 t)
{
    // The owner gets the low 32 bits and reads them back as signed: -86400 travels as 4294880896.
    if (owner) owner->OnDateNotify(this, DateNotifyPicked, quint32(qint32(quint32(quint64(t)))));
}

void CRuvelDateWnd::Click(const QPoint& at, bool control)
{
    // A popup also receives presses made outside it, and such a press closes it.
    if (!rect().contains(at)) {
        hide();
        return;
    }
    if (previousHit.contains(at)) {
        MoveMonth(-1);
        return;
    }
    if (nextHit.contains(at)) {
        MoveMonth(+1);
        return;
    }
    if (kGridArea.contains(at)) {
        if (shownMonth < 1 || shownMonth > 12) return;
        const qint64 t = CellAt(at.x() / kCellWidth, (at.y() - kGridTop) / kRowHeight).time;
        // Without Ctrl both lists are emptied first, so the search below finds nothing and the
        // clicked day becomes the one value. With Ctrl the day is added, or removed if it was
        // marked.
        if (!control) {
            chosen.clear();
            values.clear();
        }
        const auto found = chosen.find(t);
        if (found != chosen.end()) {
            chosen.erase(found);
            const auto first = std::find(values.begin(), values.end(), t);
            if (first != values.end()) values.erase(first);
        } else {
            chosen[t] = 1;
            values.push_back(t);
        }
        update();
        // Sorted before the owner is told, because it looks up the position of the picked time in
        // this list.
        std::sort(values.begin(), values.end());
        Choose(t);
        return;
    }
    if (kTodayArea.contains(at)) {
        const qint64 t = TodayMidnight();
        chosen.clear();
        values.clear();
        chosen[t] = 1;
        values.push_back(t);
        // The today line replaces the whole choice and closes the popup, while a click in the grid
        // leaves it open for more days.
        Choose(t);
        hide();
    }
}

void CRuvelDateWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    Click(event->position().toPoint(), event->modifiers().testFlag(Qt::ControlModifier));
}

void CRuvelDateWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    p.fillRect(rect(), ToQColor(kDayBackground));
    p.fillRect(QRect(0, 0, w, kTitleHeight), ToQColor(kTitleBackground));
    p.fillRect(QRect(0, kGridTop - 1, w, 1), Qt::black);

    p.setFont(m_dayNameFont);
    p.setPen(ToQColor(kDayNameColour));
    for (int i = 0; i < 7 && i < dayNames.size(); ++i) CentredText(p, kCellWidth * i + 11, 22, dayNames[i]);

    const Grid grid = MakeGrid();
    // For a month out of range just the frame, the day names and the lines of text are drawn.
    if (shownMonth >= 1 && shownMonth <= 12) {
        p.setFont(m_dayFont);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) {
                const Cell& cell = grid[size_t(column)][size_t(row)];
                const auto found = chosen.find(cell.time);
                if (found != chosen.end() && found->second != 0) {
                    p.fillRect(QRect(kCellWidth * column, kGridTop + kRowHeight * row, kCellWidth, kRowHeight),
                               ToQColor(kChosenBackground));
                    p.setPen(ToQColor(kChosenText));
                } else {
                    p.setPen(ToQColor(cell.inMonth ? kMonthDayColour : kOtherDayColour));
                }
                CentredText(p, 11 + kCellWidth * column, 40 + kRowHeight * row, QString::number(cell.day));
            }
    }

    p.setFont(m_boldFont);
    p.setPen(ToQColor(kMonthDayColour));
    // The text starts two pixels below the top of kTodayArea, so the two have to move together.
    p.drawText(QRect(5, 148, w - 5, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, TodayText());

    p.setPen(ToQColor(kTitleText));
    const QString month = shownMonth >= 1 && shownMonth <= 12 ? monthNames.value(shownMonth - 1) : QString();
    CentredText(p, w / 2, 2, QStringLiteral("%1 %2").arg(month).arg(shownYear));
}
