/*
 * Keeps a date as six editable parts next to a list of Unix times that the popup calendar owns,
 * and carries changes between the two. A key press passes from event through HandleKey and
 * TakeDigit to ApplyParts, which rebuilds the time at currentIndex from the parts. Button clicks
 * go through OnButton, and a day picked in the calendar comes back through OnDateNotify after the
 * calendar has altered the shared list. The set flag is separate from the list, so a field can be
 * unset and still keep values. The calendar must exist before anything touches Values().
 */
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "xcontrols/XColour.h"
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XWin.h"
#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace {

// COLORREF holds blue in its high byte and red in its low one, so 0x640000 is a dark blue and not
// a dark red.
constexpr COLORREF kCurrentText = 0xFFFFFF;
constexpr COLORREF kPartText = 0x000000;
constexpr COLORREF kUnsetText = 0x7F7F7F;
constexpr COLORREF kCurrentBackground = 0x640000;
constexpr COLORREF kBackground = 0xFFFFFF;
constexpr COLORREF kCounterText = 0xAAAAAA;

// The largest value each part takes while typing (day … second).
constexpr int kLimits[6] = {31, 12, 3000, 23, 59, 59};

// A rectangle given by its edges, right and bottom outside it.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

void CentredText(QPainter& p, const QRect& r, const QString& text)
{
    // The box grows to the text plus two pixels when the part is narrower, so a long text is not
    // clipped but spreads evenly to both sides of the rectangle's middle. The height comes from
    // the font, so the text hangs from the top of the rectangle whatever its height.
    const int width = std::max(r.width(), p.fontMetrics().horizontalAdvance(text) + 2);
    const int middle = r.left() + r.width() / 2;
    p.drawText(QRect(middle - width / 2, r.top(), width, p.fontMetrics().height()), Qt::AlignHCenter | Qt::AlignTop,
               text);
}
}  // namespace

CRuvelDateCtrl::CRuvelDateCtrl(QWidget* parent)
    : QWidget(parent), m_font(XFonts::Font(QStringLiteral("Tahoma"), 14, 400))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // ShowParts touches just the six numbers. ShowQuietly would also reach into m_calendar, which
    // is not created until further down.
    ShowParts(ZonedDateTime(DateClock::Now(), zone));
    currentPart = kDay;

    m_setBox = new QCheckBox(this);
    m_setBox->setGeometry(2, 2, 13, 13);
    auto makeButton = [this](Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        return b;
    };
    m_calendarButton = makeButton(Qt::DownArrow);
    m_previous = makeButton(Qt::LeftArrow);
    m_next = makeButton(Qt::RightArrow);
    const std::pair<QAbstractButton*, int> buttons[] = {
        {m_setBox, kSetBoxId}, {m_calendarButton, kCalendarButtonId}, {m_previous, kPreviousId}, {m_next, kNextId}};
    for (const auto& [button, id] : buttons) {
        XWin::SetId(button, id);
        // The field keeps the focus: its buttons are never a stop of Tab.
        button->setFocusPolicy(Qt::NoFocus);
        // clicked comes from the user's click and not from setChecked, so the setChecked calls
        // elsewhere do not lead back into OnButton.
        connect(button, &QAbstractButton::clicked, this, [this, id = id] {
            // Focus is taken before the click is handled. If focusInEvent makes the day current
            // here, a step button's ShowQuietly still ends with no part current.
            if (id != kCalendarButtonId) setFocus(Qt::MouseFocusReason);
            OnButton(id);
        });
    }
    m_previous->hide();
    m_next->hide();

    // Values() dereferences this pointer without a test, so the calendar has to be in place before
    // any load, key or paint. As a child widget it is deleted by Qt together with the field.
    m_calendar = new CRuvelDateWnd(this);
    m_calendar->zone = zone;
    m_calendar->owner = this;
    LayoutParts();
}

CRuvelDateCtrl::~CRuvelDateCtrl() = default;

QAbstractButton* CRuvelDateCtrl::Button(int id) const
{
    switch (id) {
    case kSetBoxId: return m_setBox;
    case kCalendarButtonId: return m_calendarButton;
    case kPreviousId: return m_previous;
    case kNextId: return m_next;
    default: return nullptr;
    }
}

// This is the calendar's own vector, not a copy: what the field writes here is what the calendar's
// GetText returns, and a click in the calendar may reorder or shrink it.
std::vector<qint64>& CRuvelDateCtrl::Values() { return m_calendar->values; }
const std::vector<qint64>& CRuvelDateCtrl::Values() const { return m_calendar->values; }

// Null for kNoPart is what makes digits and Backspace leave the numbers alone while no part is
// current.
int* CRuvelDateCtrl::PartValue(int part)
{
    switch (part) {
    case kDay: return &day;
    case kMonth: return &month;
    case kYear: return &year;
    case kHour: return &hour;
    case kMinute: return &minute;
    case kSecond: return &second;
    default: return nullptr;
    }
}

// The zeros are a minimum width: a year typed as far as 20 shows as "0020".
QString CRuvelDateCtrl::FormatPart(int value, int digits)
{
    if (value < 0) return QString::number(value);
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- values

void CRuvelDateCtrl::SetTimeZone(const QString& z)
{
    zone = z;
    m_calendar->zone = z;
    // A ticked field keeps the parts as they were split in the earlier zone. Call this before
    // SetText to have the loaded times shown in z.
    if (m_setBox->isChecked()) return;
    ShowParts(StripTime(DateClock::NowInZone(zone)));
    m_calendar->SetShownMonth(0);
    currentPart = kNoPart;
    Repaint();
}

// The calendar parses first, because set follows from whether it found any time. The first value
// is the first in the text, not the earliest. A text without times leaves the parts showing what
// they showed before, drawn in the unset colour.
void CRuvelDateCtrl::SetText(const QString& text)
{
    m_calendar->SetText(text);
    set = Values().empty() ? 0 : 1;
    m_setBox->setChecked(set != 0);
    currentIndex = 0;
    if (set) ShowQuietly(Values().front());
    modified = 0;
    Repaint();
}

QString CRuvelDateCtrl::GetText() const { return set ? m_calendar->GetText() : QString(); }

void CRuvelDateCtrl::ShowParts(const ZonedDateTime& value)
{
    const ZonedDateTime::Parts p = value.GetParts();
    day = p.day;
    month = p.month;
    year = p.year;
    hour = p.hour;
    minute = p.minute;
    second = p.second;
}

// Leaves no part current, so digits change nothing until Tab, a click or a new focus picks a part.
void CRuvelDateCtrl::ShowQuietly(qint64 unixTime)
{
    ShowParts(ZonedDateTime(unixTime, zone));
    m_calendar->SetShownMonth(unixTime);
    currentPart = kNoPart;
}

// Neither the list nor currentIndex is changed here. A caller that shows another value must put it
// in the list and set the index itself.
void CRuvelDateCtrl::ShowValue(qint64 unixTime)
{
    ShowQuietly(unixTime);
    Changed();
    Repaint();
}

// A date-only field works with midnight in the value's own zone, the same moment the calendar
// computes for a day's cell.
ZonedDateTime CRuvelDateCtrl::StripTime(const ZonedDateTime& value) const
{
    if (showTime) return value;
    const ZonedDateTime::Parts p = value.GetParts();
    return ZonedDateTime(p.year, p.month, p.day, 0, 0, 0, value.zone);
}

qint64 CRuvelDateCtrl::NowValue() const { return StripTime(DateClock::NowInZone(zone)).ToUnixTime(); }

// Stores a usable time even while the parts are half typed, and leaves the parts themselves as
// they are. With the year typed as far as 20, the list gets 1902 while the field still shows 0020;
// a day of 0 is stored as 1.
void CRuvelDateCtrl::ApplyParts()
{
    const int d = day > 0 ? day : 1;
    const int m = month > 0 ? month : 1;
    const int y = std::clamp(year, kFirstYear, kLastYear);
    int h = 0, mi = 0, s = 0;
    int storedDay = d;
    if (showTime) {
        h = std::max(hour, 0);
        mi = std::max(minute, 0);
        s = std::max(second, 0);
    } else if (y == 1970 && m == 1 && d == 1) {
        // The time 0 means "no value": a date-only field keeps 1 January 1970
        // as the day after.
        storedDay = 2;
    }
    const qint64 value = ZonedDateTime(y, m, storedDay, h, mi, s, zone).ToUnixTime();
    std::vector<qint64>& list = Values();
    // currentIndex can lie past the end once the calendar has removed days, so it is tested before
    // each write.
    if (currentIndex >= 0 && currentIndex < int(list.size())) {
        list[size_t(currentIndex)] = value;
    } else {
        // The days shown may all have been taken away in the calendar: what
        // the user types becomes the one value.
        list.assign(1, value);
        currentIndex = 0;
    }
    // The calendar's month follows the typing, so it opens at the date just entered.
    m_calendar->SetShownMonth(value);
}

// Settles the year once the user leaves it. A year in range returns at once, so tabbing through a
// field does not rewrite its value. A typed 20 becomes 1902 in the part, matches what is stored
// and is not reported; a loaded 2038 becomes 2037 in the list as well, and that is reported.
void CRuvelDateCtrl::ClampYear()
{
    const int clamped = std::clamp(year, kFirstYear, kLastYear);
    if (clamped == year) return;
    year = clamped;
    // A year typed short of four digits is stored clamped already; a loaded
    // year outside the range is stored as the part now shows it.
    std::vector<qint64>& list = Values();
    if (!set || currentIndex < 0 || currentIndex >= int(list.size())) return;
    const qint64 before = list[size_t(currentIndex)];
    ApplyParts();
    if (list[size_t(currentIndex)] != before) Changed();
}

void CRuvelDateCtrl::Changed()
{
    // Set before the parent is told, so a parent that reads modified in its handler already sees
    // 1.
    modified = 1;
    NotifyChange();
}

void CRuvelDateCtrl::NotifyChange()
{
    // The parent is looked up at each report. Without a parent, or with one that is no
    // JDateNotifyTarget, the report is silently dropped.
    if (auto* target = dynamic_cast<JDateNotifyTarget*>(parentWidget()))
        target->OnDateNotify(this, DateNotifyChanged, kDateChangedParam);
}

void CRuvelDateCtrl::Repaint()
{
    // Counts the list and not the set flag, so the step buttons also stay for values kept by an
    // unset field.
    const bool several = Values().size() >= 2;
    m_previous->setVisible(several);
    m_next->setVisible(several);
    update();
}

// ---------------------------------------------------------------- keys

bool CRuvelDateCtrl::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Space empties the list when it unsets the field, whereas unticking the box in OnButton
    // leaves the list alone. Setting the field again therefore starts from now after Space, but
    // brings back the old values after the box.
    if (key == Qt::Key_Space) {
        if (set) {
            set = 0;
            Values().clear();
            m_setBox->setChecked(false);
            Repaint();
            return true;
        }
        set = 1;
        m_setBox->setChecked(true);
        if (Values().empty()) {
            const qint64 now = NowValue();
            Values().push_back(now);
            currentIndex = 0;
            ShowQuietly(now);
        }
        // The kept values (or today) become the value again.
        Changed();
        Repaint();
        return true;
    }
    // An unset field passes its other keys to QWidget::event, so Tab moves the focus as in any
    // widget.
    if (!set) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const int n = PartCount();
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both are accepted.
        // Returning false after Leave lets QWidget::event move the focus on.
        if (key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier)) {
            if (currentPart == kDay) {
                Leave();
                return false;
            }
            // Parts count from 1, hence the shift by one around the remainder. With six parts,
            // year (3) gives (3 + 6 - 2) % 6 + 1 = 2, the month.
            currentPart = (currentPart + n - 2) % n + 1;
        } else {
            if (currentPart == n) {
                Leave();
                return false;
            }
            // From year (3) this gives 4, the hour. From kNoPart (0) it gives 1, so Tab enters at
            // the day.
            currentPart = currentPart % n + 1;
        }
        // The next digit replaces the part just reached instead of being added to it.
        fresh = 1;
        ClampYear();
        Repaint();
        return true;
    }
    if (key == Qt::Key_Escape) return false;
    // Drops the last digit and clears fresh so that typing continues behind the rest: 2024 becomes
    // 202, and a 5 then makes 2025. In between, ApplyParts stores the year as 1902.
    if (key == Qt::Key_Backspace) {
        fresh = 0;
        if (int* part = PartValue(currentPart)) {
            *part /= 10;
            ApplyParts();
            Changed();
            Repaint();
        }
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        TakeDigit(key - Qt::Key_0);
        return true;
    }
    // While the field is set, keys without a meaning here are used up too, so they do not travel
    // on to the parent. TakesKey has to give matching answers.
    return true;
}

bool CRuvelDateCtrl::TakesKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Shift is missing from this mask on purpose of the Tab test below; combinations with Ctrl,
    // Alt or Meta stay available as shortcuts of the window.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key == Qt::Key_Space) return true;
    if (!set || key == Qt::Key_Escape) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Past the first or the last part the focus moves on.
        const bool back = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
        return currentPart != (back ? int(kDay) : PartCount());
    }
    return true;
}

void CRuvelDateCtrl::Leave()
{
    // The focus moves on: the year shown is the year stored.
    currentPart = kNoPart;
    ClampYear();
    Repaint();
}

void CRuvelDateCtrl::TakeDigit(int digit)
{
    if (int* part = PartValue(currentPart)) {
        // The first digit starts from 0, and as the smallest limit is 12, it fits in each part.
        if (fresh) *part = 0;
        const int candidate = std::max(*part, 0) * 10 + digit;
        // A digit that would pass the limit is dropped and the part stays: 3 then 2 in the day
        // leaves 3, since 32 is over 31. A year may be typed up to 3000 and is pulled into range
        // at four digits, so 2500 turns into 2037.
        if (candidate <= kLimits[currentPart - 1]) {
            *part = candidate;
            // A whole year shows what is stored.
            if (currentPart == kYear && candidate >= 1000) *part = std::clamp(candidate, kFirstYear, kLastYear);
            ApplyParts();
            Repaint();
        }
    }
    fresh = 0;
    // Reported even when the digit did not fit: the user typed into the field.
    Changed();
}

// Keys are taken here and not in keyPressEvent because QWidget::event uses Tab for moving the
// focus before keyPressEvent would see it.
bool CRuvelDateCtrl::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Plain keys the field uses are not shortcuts of the window around it.
        auto* key = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
        // reaches HandleKey, instead of running a shortcut.
        if (TakesKey(key->key(), key->modifiers())) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (HandleKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- buttons

void CRuvelDateCtrl::OnButton(int id)
{
    std::vector<qint64>& list = Values();
    switch (id) {
    case kSetBoxId:
        // The box has already switched itself when clicked arrives, so set follows it. Unticking
        // leaves the list as it is.
        set = m_setBox->isChecked() ? 1 : 0;
        if (set && list.empty()) {
            const qint64 now = NowValue();
            list.push_back(now);
            currentIndex = 0;
            ShowQuietly(now);
        }
        Changed();
        Repaint();
        return;
    case kCalendarButtonId: {
        // Read before set is overwritten, because the last case below needs the earlier state.
        // Opening the calendar reports a change only if the field had no usable value or was
        // unset.
        const bool wasSet = set != 0;
        m_setBox->setChecked(true);
        set = 1;
        const qint64 now = NowValue();
        if (list.empty()) {
            list.push_back(now);
            currentIndex = 0;
            ShowValue(now);
        } else if (list.front() == 0) {
            list.front() = now;
            ShowValue(now);
        } else if (!wasSet) {
            // The kept values are the value again.
            Changed();
        }
        Repaint();

        // Under the button, its right edge 21 pixels right of the button's
        // left, kept inside the window the field lies in.
        QWidget* area = window();
        // The area is the widget three parents above the field, or the top-level window when the
        // chain is shorter.
        if (QWidget* p = parentWidget(); p && p->parentWidget() && p->parentWidget()->parentWidget())
            area = p->parentWidget()->parentWidget();
        const QPoint corner = m_calendarButton->mapToGlobal(QPoint(0, 20));
        QRect r(area->mapFromGlobal(corner) + QPoint(21 - CRuvelDateWnd::kWidth, 0),
                QSize(CRuvelDateWnd::kWidth, CRuvelDateWnd::kHeight));
        // Too far right, the calendar moves until its right edge is 36 pixels inside the area. Too
        // low, it jumps above the field: its top was 22 pixels below the field's top, so going up
        // by its height plus 36 leaves its bottom edge 14 pixels above the field. The left limit
        // comes last and so wins in a narrow area.
        if (r.x() + r.width() > area->width()) r.moveLeft(area->width() - 36 - r.width());
        if (r.y() + r.height() > area->height() - 50) r.translate(0, -(r.height() + 36));
        if (r.left() < 14) r.moveLeft(14);
        // The calendar is a popup with its own window, so the place worked out in the area's
        // coordinates is turned into screen coordinates.
        m_calendar->Place(area->mapToGlobal(r.topLeft()));
        ShowCalendar();
        return;
    }
    case kPreviousId:
    case kNextId: {
        const int count = int(list.size());
        if (count == 0) return;
        // The index may be out of date after the list shrank, so it is clamped before stepping.
        // Adding count - 1 steps back without going negative: with three values, index 0 gives 2,
        // and stepping forward from 2 gives 0.
        const int index = std::clamp(currentIndex, 0, count - 1);
        currentIndex = id == kPreviousId ? (index + count - 1) % count : (index + 1) % count;
        ShowValue(list[size_t(currentIndex)]);
        return;
    }
    default: return;
    }
}

void CRuvelDateCtrl::ShowCalendar()
{
    if (!set) return;
    // The highlights are rebuilt as midnights because the grid compares them with its cells'
    // midnights. A value at 14:30 marks its whole day, and two values on one day share one mark.
    m_calendar->chosen.clear();
    for (qint64 v : Values()) {
        const ZonedDateTime::Parts p = ZonedDateTime(v, zone).GetParts();
        m_calendar->chosen[ZonedDateTime(p.year, p.month, p.day, 0, 0, 0, zone).ToUnixTime()] = 1;
    }
    m_calendar->owner = this;
    m_calendar->show();
    m_calendar->update();
}

void CRuvelDateCtrl::OnDateNotify(QWidget* from, int code, quint32 param)
{
    if (from != m_calendar || code != DateNotifyPicked) return;
    // The parameter carries the low 32 bits. Reading them as signed brings back the negative times
    // of dates before 1970.
    const qint64 t = qint32(param);
    ShowValue(t);
    const std::vector<qint64>& list = Values();
    // The calendar sorts its list before it reports, so the position of t has to be looked up
    // afresh. A day just removed is not found, and the index stays.
    const auto found = std::find(list.begin(), list.end(), t);
    if (found != list.end()) currentIndex = int(found - list.begin());
    Repaint();
}

// ---------------------------------------------------------------- window

void CRuvelDateCtrl::LayoutParts()
{
    // With digits 8 wide and a colon of 4, the day spans 30 to 48, the month 54 to 72 and the year
    // 78 to 112. The next button then starts at 192 with the time shown and at 114 without. Since
    // showTime is read here, a change of it needs another call.
    const QFontMetrics fm(m_font);
    const int w2 = fm.horizontalAdvance(QStringLiteral("88"));
    const int h2 = fm.height();
    const int w4 = fm.horizontalAdvance(QStringLiteral("8888"));
    const int h4 = h2;
    const int wc = fm.horizontalAdvance(QStringLiteral(":"));
    const int W = w2 + wc;
    partRects[0] = Edges(30, 1, w2 + 32, h2 + 3);
    partRects[1] = Edges(W + 34, 1, W + w2 + 36, h2 + 3);
    partRects[2] = Edges(2 * W + 38, 1, 2 * W + w4 + 40, h4 + 3);
    const int yearRight = 2 * W + w4 + 40;
    int X = yearRight + 2;
    if (showTime) {
        const int hourLeft = yearRight + 8;
        const int minuteLeft = hourLeft + W + 4;
        const int secondLeft = minuteLeft + W + 4;
        partRects[3] = Edges(hourLeft, 1, hourLeft + w2 + 2, h2 + 3);
        partRects[4] = Edges(minuteLeft, 1, minuteLeft + w2 + 2, h2 + 3);
        partRects[5] = Edges(secondLeft, 1, secondLeft + w2 + 2, h2 + 3);
        X = secondLeft + W + 4;
    } else {
        partRects[3] = partRects[4] = partRects[5] = QRect();
    }
    nextRect = Edges(X, 2, X + 8, h2 + 1);
    previousRect = Edges(20, 2, 28, h2 + 1);
    counterRect = Edges(X + 10, 2, X + 40, h2 + 1);
    m_previous->setGeometry(previousRect);
    m_next->setGeometry(nextRect);
}

int CRuvelDateCtrl::PartAt(const QPoint& at) const
{
    for (int part = kDay; part <= PartCount(); ++part) {
        const QRect& r = partRects[size_t(part - 1)];
        // The height tested is that of the field and not of the part, so a click below the digits
        // still finds the part. Gaps between parts give kNoPart.
        if (at.x() >= r.left() && at.x() < r.left() + r.width() && at.y() >= 0 && at.y() < height()) return part;
    }
    return kNoPart;
}

void CRuvelDateCtrl::resizeEvent(QResizeEvent*)
{
    LayoutParts();
    m_calendarButton->setGeometry(width() - 21, 2, 19, 13);
}

void CRuvelDateCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // With the strong focus policy Qt gives the focus before this handler runs, so the part
    // clicked replaces the day that focusInEvent chose. A press in a gap keeps the current part.
    if (const int part = PartAt(event->position().toPoint())) currentPart = part;
    fresh = 1;
    setFocus(Qt::MouseFocusReason);
    Repaint();
}

void CRuvelDateCtrl::focusInEvent(QFocusEvent* event)
{
    if (auto* target = dynamic_cast<JDateNotifyTarget*>(parentWidget())) target->OnDateNotify(this, DateNotifyFocus, 0);
    // Coming backwards (Shift+Tab) the last part is the current one.
    currentPart = event->reason() == Qt::BacktabFocusReason ? PartCount() : kDay;
    Repaint();
}

void CRuvelDateCtrl::focusOutEvent(QFocusEvent* event)
{
    // Tab past the last part (Shift+Tab before the first) leaves the field
    // with no part current, whoever moved the focus on.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) currentPart = kNoPart;
    // Runs for any loss of focus, so a year left half typed by clicking elsewhere is settled too.
    // After Leave it finds the year in range and does nothing.
    ClampYear();
    Repaint();
}

void CRuvelDateCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    // The widget is marked as painting opaquely, so Qt does not clear it first and the whole area
    // has to be filled here.
    p.fillRect(rect(), ToQColor(kBackground));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);

    const QColor text = ToQColor(set ? kPartText : kUnsetText);
    auto drawPart = [&](QRect r, int value, int digits, int part) {
        if (set && part == currentPart) {
            p.setPen(Qt::black);
            p.setBrush(ToQColor(kCurrentBackground));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setBrush(Qt::NoBrush);
            p.setPen(ToQColor(kCurrentText));
        } else {
            p.setPen(text);
        }
        CentredText(p, r, FormatPart(value, digits));
    };
    // A copy, so stretching the three date parts to the field's height for the highlight leaves
    // the layout unchanged.
    std::array<QRect, 6> r = partRects;
    for (int i = 0; i < 3; ++i) r[size_t(i)].setBottom(height() - 2);
    drawPart(r[0], day, 2, kDay);
    drawPart(r[1], month, 2, kMonth);
    drawPart(r[2], year, 4, kYear);
    if (showTime) {
        drawPart(r[3], hour, 2, kHour);
        drawPart(r[4], minute, 2, kMinute);
        drawPart(r[5], second, 2, kSecond);
    }

    // drawPart may have left the pen in the colour of the current part, so it is set again before
    // the separators.
    p.setPen(text);
    auto separator = [&](const QRect& left, const QRect& right, const QString& mark) {
        // Halfway between the left part's outer edge and the right part's start: 48 and 54 give
        // 51.
        const int middle = (left.left() + left.width() + right.left()) / 2;
        CentredText(p, QRect(middle - 4, 1, 8, r[0].height()), mark);
    };
    separator(r[0], r[1], QStringLiteral("."));
    separator(r[1], r[2], QStringLiteral("."));
    if (showTime) {
        separator(r[3], r[4], QStringLiteral(":"));
        separator(r[4], r[5], QStringLiteral(":"));
    }

    p.setPen(ToQColor(kCounterText));
    CentredText(p, counterRect, CounterText());
}

QString CRuvelDateCtrl::CounterText() const
{
    const std::vector<qint64>& list = Values();
    if (list.empty()) return QString();
    return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(list.size());
}
