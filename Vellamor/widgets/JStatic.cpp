/*
 * Paints a label from a stored colour and brush, and turns a left press and release inside it into
 * a command when its style has SS_NOTIFY. SetBackColor keeps colour and brush in step; painting
 * only reads them.
 */
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/XColour.h"
#include "Vellamor/widgets/JCommand.h"
#include "xcontrols/XStatic.h"
#include "xcontrols/XWin.h"
#include <QMouseEvent>
#include <QPainter>

CJStatic::CJStatic(QWidget* parent) : QLabel(parent)
{
    XWin::SetClassName(this, QStringLiteral("Static"));
    m_brush = QBrush(ToQColor(m_backColour));
}

void CJStatic::Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    // Qt hides a widget when it is given a new parent, so visibility is set last.
    if (parentWidget() != parent) setParent(parent);
    XWin::SetStyle(this, style);
    XWin::SetId(this, id);
    setText(text);
    setGeometry(rect);
    setVisible((style & WS_VISIBLE) != 0);
}

void CJStatic::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    // The default 0xE0E0E0 gives a hatch of 0xC0C0C0. Changing readOnly alone leaves the brush as
    // it was.
    m_brush = readOnly == 1 ? QBrush(ToQColor(colour & 0xCCCCCCu), Qt::DiagCrossPattern) : QBrush(ToQColor(colour));
    update();
}

void CJStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The hatch lies over the background colour (its gaps show the colour).
    p.fillRect(rect(), ToQColor(m_backColour));
    if (m_brush.style() != Qt::SolidPattern) p.fillRect(rect(), m_brush);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    XStatic::DrawText(p, rect(), text(), XWin::Style(this));
}

void CJStatic::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CJStatic::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the command is sent, so code run by it finds no press pending.
    m_pressed = false;
    if (click && (XWin::Style(this) & SS_NOTIFY)) {
        JWidgets::SendCommand(this, kClickCommand, 0, this);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
