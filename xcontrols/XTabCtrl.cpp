#include "xcontrols/XTabCtrl.h"
#include "bus/DisplayText.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XPaint.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <QPainter>
#include <QPolygon>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kEdge(144, 144, 144);
const QColor kPage(224, 224, 224);
const QColor kOther(127, 127, 127);

struct Box {
    int l, t, r, b;  // right and bottom outside, as the control reports a tab
};
Box ToBox(const QRect& q) { return Box{q.x(), q.y(), q.x() + q.width(), q.y() + q.height()}; }
}  // namespace

XTabCtrl::XTabCtrl() = default;

QString XTabCtrl::ShapeCaption(const QString& caption)
{
    QString c = caption;
    if (c.size() > 50) c = c.left(50) + QStringLiteral("...");
    return QStringLiteral("  ") + c + QStringLiteral("     ");
}

void XTabCtrl::EnsureFont()
{
    QWidget* w = GetSafeHwnd();
    if (!w || m_font) return;
    QFont f = XFonts::DefaultGuiFont();
    f.setPixelSize(11);
    m_font = f;
    w->setFont(*m_font);
    w->update();
}

bool XTabCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    if (IsAttached()) return false;
    auto* t = new XTabWindow(parent);
    XWin::SetId(t, id);
    XWin::SetStyle(t, style | WS_CHILD);
    t->setGeometry(rect);
    t->setVisible(style & WS_VISIBLE);
    if (!SubclassWindow(t)) {
        delete t;
        return false;
    }
    EnsureFont();
    return true;
}

void XTabCtrl::PreSubclassWindow() { EnsureFont(); }

int XTabCtrl::InsertItem(int index, const TCITEM& item)
{
    XTabWindow* t = Tabs();
    if (!t) return -1;
    TCITEM shaped = item;
    shaped.text = ShapeCaption(Bus::DisplayText(item.text));
    return t->InsertItem(index, shaped);
}

int XTabCtrl::InsertItem(int index, const QString& text)
{
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.text = text;
    return InsertItem(index, item);
}

int XTabCtrl::GetItemCount() const { return Tabs() ? Tabs()->GetItemCount() : 0; }
int XTabCtrl::GetCurSel() const { return Tabs() ? Tabs()->GetCurSel() : -1; }
int XTabCtrl::SetCurSel(int index) { return Tabs() ? Tabs()->SetCurSel(index) : -1; }
bool XTabCtrl::DeleteItem(int index) { return Tabs() && Tabs()->DeleteItem(index); }
QRect XTabCtrl::GetItemRect(int index) const { return Tabs() ? Tabs()->GetItemRect(index) : QRect(); }

bool XTabCtrl::WindowProc(QEvent* event)
{
    QWidget* w = GetSafeHwnd();
    if (!w) return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QImage image(w->size(), QImage::Format_RGB32);
        Render(image);
        QPainter p(w);
        p.drawImage(0, 0, image);
        if (XTabWindow* t = Tabs()) t->DrawFocusFrame(p, FocusFrameRect());
        return true;
    }
    case QEvent::FocusIn: {
        // Reached by the keys (Tab, Shift+Tab, a strip that keeps the focus
        // while the arrows choose) the strip holds the focus: that is how
        // its pages are chosen without a mouse. Otherwise the focus goes on
        // to the page shown inside the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            return false;
        for (QWidget* child : XWin::Children(w)) {
            if (!child->isVisible()) continue;
            QWidget* target = child;
            if (child->focusPolicy() == Qt::NoFocus) {
                target = nullptr;
                for (QWidget* d : child->findChildren<QWidget*>())
                    if (d->isVisible() && d->isEnabled() && (d->focusPolicy() & Qt::TabFocus)) {
                        target = d;
                        break;
                    }
            }
            if (target) target->setFocus(static_cast<QFocusEvent*>(event)->reason());
            break;
        }
        return false;
    }
    default: return false;
    }
}

QRect XTabCtrl::FocusFrameRect() const
{
    XTabWindow* t = Tabs();
    const int sel = t ? t->GetCurSel() : -1;
    if (sel < 0) return QRect();
    // Inside the selected tab's shape, clear of its slanted right edge.
    const Box q = ToBox(t->GetItemRect(sel));
    const int left = sel == 0 ? 0 : q.l;
    return QRect(QPoint(left + 3, q.t + 2), QPoint(q.r - 9, q.b - 2));
}

void XTabCtrl::Render(QImage& image) const
{
    XTabWindow* t = Tabs();
    const int width = image.width(), height = image.height();
    image.fill(kPage);
    if (!t || t->GetItemCount() == 0) return;

    const int paintRight = width;  // the whole control is painted
    const int sel = t->GetCurSel();
    const Box f = ToBox(t->GetItemRect(0));
    const Box s = sel >= 0 ? ToBox(t->GetItemRect(sel)) : f;

    XPaint::Pen pen(image);
    pen.SetColour(kWhite);
    if (sel > 0) {
        pen.MoveTo(0, s.b);
        pen.LineTo(s.l, s.b);
    }
    pen.MoveTo(s.r + 2, s.b);
    pen.LineTo(paintRight, f.b);
    pen.MoveTo(0, f.b);
    pen.LineTo(0, height - 1);
    pen.SetColour(kEdge);
    pen.LineTo(width - 1, height - 1);
    pen.LineTo(width - 1, f.b);

    {
        QPainter p(&image);
        p.fillRect(QRect(0, f.t - 4, width, f.b - (f.t - 4)), background);
    }
    for (int i = t->GetItemCount() - 1; i >= 0; --i)
        if (i != sel) DrawTab(image, i, false, paintRight);
    if (sel >= 0) DrawTab(image, sel, true, paintRight);

    pen.SetColour(kWhite);
    pen.MoveTo(0, s.b);
    pen.LineTo(0, height - 1);
    pen.SetColour(kEdge);
    pen.LineTo(width - 1, height - 1);
    pen.LineTo(width - 1, s.b);
}

void XTabCtrl::DrawTab(QImage& image, int index, bool selected, int paintRight) const
{
    XTabWindow* t = Tabs();
    const Box q = ToBox(t->GetItemRect(index));
    const int x0 = (selected && index == 0) ? 0 : q.l;

    if (selected && q.b - q.t - 2 > 0) {
        // A shadow that follows the slanted edge, darker further down.
        const int span = q.b - q.t - 2;
        for (int y = q.t + 2, k = 0; y <= q.b; ++y, ++k) {
            if (y < 0 || y >= image.height()) continue;
            const int x = q.r - 5 + k * 8 / span;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int j = 0; j <= 12; ++j) {
                const int px = x + j;
                if (px < 0 || px >= image.width()) continue;
                const int loss = int((12 - j) * 0.4 * k);
                const QRgb c = line[px];
                line[px] = qRgb(qMax(0, qRed(c) - loss), qMax(0, qGreen(c) - loss), qMax(0, qBlue(c) - loss));
            }
        }
    }

    const QPolygon shape({QPoint(q.r + 2, q.b), QPoint(q.r - 6, q.t), QPoint(x0, q.t), QPoint(x0, q.b)});
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? kPage : kOther);
        p.drawPolygon(shape);
    }

    XPaint::Pen pen(image);
    if (selected) {
        pen.SetColour(kWhite);
        pen.MoveTo(q.r + 2, q.b);
        pen.LineTo(paintRight, q.b);
        pen.MoveTo(q.r + 2, q.b);
        pen.LineTo(q.r - 6, q.t);
        pen.LineTo(x0, q.t);
        pen.LineTo(x0, q.b);
        pen.LineTo(0, q.b);
    } else {
        pen.SetColour(kPage);
        pen.MoveTo(q.r + 1, q.b - 1);
        pen.LineTo(q.r - 6, q.t);
        pen.LineTo(q.l, q.t);
        pen.LineTo(q.l, q.b);
    }

    QPainter p(&image);
    TCITEM item;
    t->GetItem(index, &item);
    if (item.image >= 0 && item.image < t->ImageList().size())
        p.drawPixmap(q.l + 2, q.t + 2, t->ImageList().at(item.image));

    const QString caption = item.text.left(1024);
    const QRect box(q.l + 2, q.t, q.r - q.l, q.b - q.t);
    p.setFont(m_font ? *m_font : t->font());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect ink = p.fontMetrics().boundingRect(box, flags, caption).intersected(box);
    p.fillRect(ink, selected ? kPage : kOther);
    p.setPen(selected ? QColor(82, 82, 82) : QColor(229, 229, 229));
    p.drawText(box, flags, caption);
}
