/*
 * Draws a group box the way its stored style bits ask: a two-line frame whose top line runs
 * through the middle of the caption, and the caption in a gap of that line. WindowProc takes over
 * paint events only and passes the widget to Paint, which reads style and text through XWin,
 * narrows the rectangle for the edge styles and then draws frame and caption. No background is
 * filled.
 */
#include "xcontrols/XGroupBox.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kEdge = 2;    // the system's edge size
constexpr int kBorder = 1;  // the system's border size

// Outline of [l, r] x [t, b] (inclusive), the top line left open over [gapL, gapR).
void Frame(QPainter& p, int l, int t, int r, int b, int gapL, int gapR, const QColor& c)
{
    p.setPen(c);
    // For l = 0, r = 99 and a gap of [6, 40) the top line covers 0 to 5 and 40 to 99. An empty gap
    // draws it whole.
    if (gapR > gapL) {
        if (gapL > l) p.drawLine(l, t, gapL - 1, t);
        if (r >= gapR) p.drawLine(gapR, t, r, t);
    } else {
        p.drawLine(l, t, r, t);
    }
    p.drawLine(l, t, l, b);
    p.drawLine(l, b, r, b);
    p.drawLine(r, t, r, b);
}
}  // namespace

void XGroupBox::Paint(QPainter& p, QWidget* w)
{
    const std::uint32_t style = XWin::Style(w);
    const std::uint32_t ex = XWin::ExStyle(w);
    const QString text = XWin::Text(w);
    const QString caption = QStringLiteral(" %1 ").arg(text);
    const QFont font = w->parentWidget() ? w->parentWidget()->font() : w->font();
    const QFontMetrics fm(font);
    const int captionWidth = fm.horizontalAdvance(caption, Qt::TextShowMnemonic);
    const int captionHeight = fm.height();

    // Left, top, right, bottom; right and bottom outside.
    int l = 0, t = 0, r = w->width(), b = w->height();
    // The left edge moves in by n - 1, the others by n: shrink(4) on a 200 x 100 widget gives l =
    // 3, t = 4, r = 196, b = 96.
    auto shrink = [&](int n) {
        l += n;
        t += n;
        r -= n;
        b -= n;
        l -= 1;
    };
    if (ex & WS_EX_DLGMODALFRAME) shrink(2 * kEdge);
    if (ex & WS_EX_CLIENTEDGE) shrink(kEdge + 1);
    if (ex & WS_EX_STATICEDGE) shrink(2 * kBorder);

    int x;
    switch (style & 768u) {
    case 512: x = r - 6 - captionWidth; break;
    case 768: x = l + (r - l - captionWidth) / 2; break;
    default: x = l + 6; break;
    }
    const bool showCaption = !text.isEmpty() && (ex & 0xFFu) < 64;
    const int gapL = showCaption ? x : 0, gapR = showCaption ? x + captionWidth : 0;
    const int lineTop = t + captionHeight / 2;

    const QPalette& pal = w->palette();
    const QColor highlight = pal.color(QPalette::Light);
    if (style & BS_FLAT) {
        Frame(p, l, lineTop, r - 1, b - 1, gapL, gapR, QColor(0, 0, 0));
        Frame(p, l + 1, lineTop + 1, r - 2, b - 2, gapL, gapR, highlight);
    } else {
        Frame(p, l, lineTop, r - 2, b - 2, gapL, gapR, pal.color(QPalette::Dark));
        Frame(p, l + 1, lineTop + 1, r - 1, b - 1, gapL, gapR, highlight);
    }

    if (!showCaption) return;
    p.setFont(font);
    const QRect box(x, t, captionWidth, captionHeight);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (w->isEnabled()) {
        p.setPen(QColor(0, 0, 0));
        p.drawText(box, flags, caption);
    } else {
        // The system's disabled look: the text embossed.
        p.setPen(highlight);
        // The light copy goes first, one pixel down and right, so the dark text lies over it.
        p.drawText(box.translated(1, 1), flags, caption);
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(box, flags, caption);
    }
}

bool XGroupBox::WindowProc(QEvent* event)
{
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetSafeHwnd();
    if (!w) return false;
    // Qt lets a widget be painted on only during its paint event.
    QPainter p(w);
    Paint(p, w);
    return true;
}
