/*
 * Offers events to JWidgets::ParentFirst before QListWidget sees them, and draws the drop line
 * over the list's finished painting.
 */
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JCommand.h"
#include "xcontrols/XWin.h"
#include <QPainter>

CJListBox::CJListBox(QWidget* parent) : QListWidget(parent) { XWin::SetClassName(this, QStringLiteral("ListBox")); }

void CJListBox::SetDropLine(int row)
{
    if (row == m_dropLine) return;
    m_dropLine = row;
    viewport()->update();
}

bool CJListBox::event(QEvent* event)
{
    if (JWidgets::ParentFirst(this, this, event)) return true;
    return QListWidget::event(event);
}

bool CJListBox::viewportEvent(QEvent* event)
{
    if (JWidgets::ParentFirst(this, viewport(), event)) return true;
    return QListWidget::viewportEvent(event);
}

void CJListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // Rows can go after SetDropLine, so the index is tested at each paint: item() would give null
    // past the end.
    if (m_dropLine < 0 || m_dropLine >= count()) return;
    const QRect r = visualItemRect(item(m_dropLine));
    // A row whose top left corner is scrolled out gets no line.
    if (!viewport()->rect().contains(r.topLeft())) return;
    QPainter p(viewport());
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(r.left(), r.top() + 1, r.right() - 1, r.top() + 1);
}
