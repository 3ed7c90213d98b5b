#include "xcontrols/XStatic.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

bool XStatic::DrawsText(std::uint32_t style)
{
    const bool bitmap = (style & 14u) == 14u;
    const bool icon = (style & 3u) == 3u;
    return !bitmap && !icon;
}

int XStatic::TextFlags(std::uint32_t style)
{
    const std::uint32_t s = style & 0xFFFFu;
    int flags = 0;
    switch (s & 3u) {
    case 1: flags |= Qt::AlignHCenter; break;
    case 2: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignLeft; break;
    }
    if (s & SS_CENTERIMAGE)
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    else
        flags |= Qt::AlignTop;
    if (!(s & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    if ((s & 49676u) == 0) flags |= Qt::TextWordWrap;
    return flags;
}

void XStatic::DrawText(QPainter& p, const QRect& rect, const QString& text, std::uint32_t style)
{
    const std::uint32_t s = style & 0xFFFFu;
    const int flags = TextFlags(style);
    QString shown = text;
    if (s > 16383) {
        // Lines too long for the width end in an ellipsis; a path keeps its
        // last part and loses its middle.
        const Qt::TextElideMode mode = (s & SS_PATHELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
        const QFontMetrics fm = p.fontMetrics();
        const int mnemonic = (flags & Qt::TextShowMnemonic) ? int(Qt::TextShowMnemonic) : 0;
        QStringList lines = text.split(u'\n');
        for (QString& line : lines) line = fm.elidedText(line, mode, rect.width(), mnemonic);
        shown = lines.join(u'\n');
    }
    p.drawText(rect, flags, shown);
}

bool XStatic::WindowProc(QEvent* event)
{
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetSafeHwnd();
    if (!w) return false;
    const std::uint32_t style = XWin::Style(w);
    if (!DrawsText(style)) return false;
    QPainter p(w);
    p.setFont(w->font());
    p.setPen(QColor(0, 0, 0));
    DrawText(p, w->rect(), XWin::Text(w), style);
    return true;
}
