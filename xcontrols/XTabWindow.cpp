#include "xcontrols/XTabWindow.h"
#include "xcontrols/XWin.h"
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolButton>
#include <QWheelEvent>

namespace {
constexpr int kRowTop = 2;
constexpr int kRowLeft = 2;
constexpr int kPaddingX = 6;
constexpr int kPaddingY = 3;
constexpr int kImageSize = 16;
}  // namespace

XTabWindow::XTabWindow(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    XWin::SetClassName(this, QStringLiteral("SysTabControl32"));
    for (const bool towardsEnd : {false, true}) {
        auto* b = new QToolButton(this);
        b->setObjectName(towardsEnd ? QStringLiteral("scrollTabsRight") : QStringLiteral("scrollTabsLeft"));
        b->setArrowType(towardsEnd ? Qt::RightArrow : Qt::LeftArrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, towardsEnd] { ScrollRow(towardsEnd); });
        (towardsEnd ? m_scrollEnd : m_scrollStart) = b;
    }
}

int XTabWindow::InsertItem(int index, const TCITEM& item)
{
    if (index < 0) return -1;
    index = qMin(index, GetItemCount());
    m_items.insert(index, item);
    if (m_current >= index) ++m_current;
    if (m_current < 0) m_current = 0;
    Layout();
    update();
    return index;
}

bool XTabWindow::SetItem(int index, const TCITEM& item)
{
    if (index < 0 || index >= GetItemCount()) return false;
    TCITEM& t = m_items[index];
    if (item.mask & TCIF_TEXT) t.text = item.text;
    if (item.mask & TCIF_IMAGE) t.image = item.image;
    if (item.mask & TCIF_PARAM) t.param = item.param;
    t.mask |= item.mask;
    Layout();
    update();
    return true;
}

bool XTabWindow::GetItem(int index, TCITEM* item) const
{
    if (!item || index < 0 || index >= GetItemCount()) return false;
    *item = m_items[index];
    return true;
}

bool XTabWindow::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount()) return false;
    m_items.removeAt(index);
    if (m_current > index || m_current >= GetItemCount()) --m_current;
    if (GetItemCount() == 0) m_current = -1;
    Layout();
    update();
    return true;
}

void XTabWindow::DeleteAllItems()
{
    m_items.clear();
    m_current = -1;
    Layout();
    update();
}

int XTabWindow::SetCurSel(int index)
{
    if (index < 0 || index >= GetItemCount()) return -1;
    const int previous = m_current;
    m_current = index;
    m_followSelection = true;
    Layout();
    update();
    return previous;
}

QRect XTabWindow::GetItemRect(int index) const
{
    if (index < 0 || index >= m_rects.size()) return QRect();
    return m_rects[index];
}

int XTabWindow::HitTest(const QPoint& point) const
{
    if (m_overflow && point.x() >= m_scrollStart->x()) return -1;  // the arrows lie over the row
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(point)) return i;
    return -1;
}

int XTabWindow::RowBottom() const
{
    const QFontMetrics fm(font());
    return kRowTop + fm.height() + 2 * kPaddingY + 1;
}

void XTabWindow::AdjustRect(bool larger, QRect* r) const
{
    if (!r) return;
    const int top = RowBottom();
    if (larger)
        r->adjust(-1, -(top + 1), 1, 1);
    else
        r->adjust(1, top + 1, -1, -1);
}

void XTabWindow::SetImageList(const QList<QPixmap>& images)
{
    m_images = images;
    Layout();
    update();
}

void XTabWindow::Layout()
{
    const QFontMetrics fm(font());
    const int height = RowBottom() - kRowTop;
    QList<QRect> rects;
    int x = kRowLeft;
    for (const TCITEM& item : m_items) {
        int w = fm.horizontalAdvance(item.text) + 2 * kPaddingX;
        if (item.image >= 0 && item.image < m_images.size()) w += kImageSize + 3;
        rects.append(QRect(x, kRowTop, w, height));
        x += w;
    }
    m_rowWidth = x - kRowLeft;
    // A row wider than the control leaves room for the arrows at its right end.
    m_overflow = x > width() - 8;
    const int right = m_overflow ? width() - 2 * kScrollButtonWidth - 4 : width() - 8;
    const int maxScroll = qMax(0, x - 1 - right);  // the last tab's right edge at right
    // Keep the selected tab in view, unless the user scrolled away from it.
    if (m_followSelection && m_current >= 0 && m_current < rects.size()) {
        const QRect s = rects[m_current];
        if (s.right() - m_scroll > right) m_scroll = s.right() - right;
        if (s.left() - m_scroll < kRowLeft) m_scroll = s.left() - kRowLeft;
    }
    m_scroll = qBound(0, m_scroll, maxScroll);
    for (QRect& r : rects) r.translate(-m_scroll, 0);
    m_rects = rects;

    const int arrowHeight = qMax(1, height - 2);
    for (QToolButton* b : {m_scrollStart, m_scrollEnd}) {
        const int left = width() - (b == m_scrollStart ? 2 : 1) * kScrollButtonWidth;
        b->setGeometry(left, kRowTop, kScrollButtonWidth, arrowHeight);
        b->setVisible(m_overflow);
    }
    m_scrollStart->setEnabled(m_scroll > 0);
    m_scrollEnd->setEnabled(m_scroll < maxScroll);
}

void XTabWindow::ScrollRow(bool towardsEnd)
{
    if (!m_overflow || m_rects.isEmpty()) return;
    // Where each tab starts in the unshifted row.
    QList<int> starts;
    for (const QRect& r : std::as_const(m_rects)) starts << r.left() + m_scroll - kRowLeft;
    int first = 0;  // the tab the shown part of the row begins in
    while (first + 1 < starts.size() && starts[first + 1] <= m_scroll) ++first;
    if (towardsEnd)
        m_scroll = first + 1 < starts.size() ? starts[first + 1] : m_scroll;
    else
        m_scroll = starts[first] < m_scroll ? starts[first] : starts[qMax(0, first - 1)];
    m_followSelection = false;
    Layout();
    update();
}

void XTabWindow::wheelEvent(QWheelEvent* event)
{
    // A notch (120) away from the user selects the tab before, towards the user the one after.
    const QPoint delta = event->angleDelta();
    m_wheel += qAbs(delta.y()) >= qAbs(delta.x()) ? delta.y() : delta.x();
    while (qAbs(m_wheel) >= 120) {
        const bool next = m_wheel < 0;
        m_wheel += next ? 120 : -120;
        SelectByUser(m_current + (next ? 1 : -1));
    }
    event->accept();
}

void XTabWindow::SelectByUser(int index)
{
    if (index < 0 || index >= GetItemCount() || index == m_current) return;
    const bool focused = hasFocus();
    XWin::Notify(this, TCN_SELCHANGING);
    SetCurSel(index);
    XWin::Notify(this, TCN_SELCHANGE);
    emit selectionChanged(index);
    // The owner may hand the focus to the new page's first field; a strip
    // the keys stood on keeps it, so the next arrow chooses on from here.
    if (focused && !hasFocus() && isVisible() && isEnabled()) setFocus(Qt::ShortcutFocusReason);
}

bool XTabWindow::StepSelection(int step)
{
    const int count = GetItemCount();
    if (count < 2 || step == 0) return false;
    const int from = m_current < 0 ? 0 : m_current;
    SelectByUser(((from + step) % count + count) % count);
    return true;
}

bool XTabWindow::LiesOnPage(const QWidget* w) const
{
    if (!w || w == this || w->isAncestorOf(this)) return false;
    if (isAncestorOf(w)) return true;
    QWidget* top = window();
    if (w->window() != top) return false;
    QRect page = rect();
    AdjustRect(false, &page);
    page = QRect(mapTo(top, page.topLeft()), page.size());
    return page.contains(w->mapTo(top, w->rect().center()));
}

QRect XTabWindow::FocusFrameRect() const
{
    if (m_current < 0 || m_current >= m_rects.size()) return QRect();
    return m_rects[m_current].adjusted(3, 2, -3, -2);
}

void XTabWindow::DrawFocusFrame(QPainter& painter, const QRect& frame) const
{
    constexpr int kWidth = 2;
    if (!hasFocus() || frame.width() <= 2 * kWidth || frame.height() <= 2 * kWidth) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipping(false);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kWidth / 2.0;
    painter.drawRect(QRectF(frame).adjusted(half, half, -half, -half));
    painter.restore();
}

void XTabWindow::paintEvent(QPaintEvent*)
{
    // The plain look: a frame around the page area and simple tabs.
    QPainter p(this);
    const QPalette& pal = palette();
    const int bottom = RowBottom();
    p.fillRect(rect(), pal.window());
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(QRect(0, bottom, width() - 1, height() - bottom - 1));
    for (int i = 0; i < m_rects.size(); ++i) {
        QRect r = m_rects[i];
        if (i == m_current) r.adjust(-2, -2, 2, 1);
        p.fillRect(r, i == m_current ? pal.window() : pal.button());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_items[i].text);
        p.setPen(pal.color(QPalette::Dark));
    }
    DrawFocusFrame(p, FocusFrameRect());
}

void XTabWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int hit = HitTest(event->position().toPoint());
        if (hit >= 0) SelectByUser(hit);
        XWin::Notify(this, NM_CLICK);
    } else if (event->button() == Qt::RightButton) {
        XWin::Notify(this, NM_RCLICK);
    }
    QWidget::mousePressEvent(event);
}

void XTabWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: SelectByUser(m_current - 1); return;
    case Qt::Key_Right: SelectByUser(m_current + 1); return;
    case Qt::Key_Home: SelectByUser(0); return;
    case Qt::Key_End: SelectByUser(GetItemCount() - 1); return;
    default: QWidget::keyPressEvent(event);
    }
}

void XTabWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) Layout();
    QWidget::changeEvent(event);
}

void XTabWindow::resizeEvent(QResizeEvent* event)
{
    Layout();
    QWidget::resizeEvent(event);
}
