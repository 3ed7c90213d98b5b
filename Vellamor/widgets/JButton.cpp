/*
 * A group box that paints its own background colour under the usual frame and title.
 */
#include "Vellamor/widgets/JButton.h"
#include "xcontrols/XWin.h"
#include <QPainter>

CJButton::CJButton(QWidget* parent) : QGroupBox(parent)
{
    XWin::SetClassName(this, QStringLiteral("Button"));
    XWin::SetStyle(this, WS_CHILD | BS_GROUPBOX);
}

void CJButton::Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    XWin::SetStyle(this, style);
    XWin::SetId(this, id);
    setTitle(text);
    setGeometry(rect);
    // Comes after setParent, which hides a widget in Qt even when the parent stays the same.
    setVisible((style & WS_VISIBLE) != 0);
}

void CJButton::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    update();
}

void CJButton::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter p(this);
        p.fillRect(rect(), QColor(GetRValue(m_backColour), GetGValue(m_backColour), GetBValue(m_backColour)));
    }
    QGroupBox::paintEvent(event);
}
