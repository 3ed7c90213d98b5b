/*
 * Passes the caption and background colour to the label, enters the control's windows in the
 * view's index and steers the keyboard focus. MakeLabel has to come before WindowsMade: once
 * m_windows is set, SetCaption uses m_label without a null check.
 */
#include "Vellamor/controls/LabelledControl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>

void CTLabelledControl::SetCaption(QString text)
{
    if (m_windows) m_label->setText(text);
}

void CTLabelledControl::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    if (m_label) m_label->SetBackColor(colour);
}

void CTLabelledControl::MakeLabel(std::uint32_t style)
{
    m_label = new CJStatic;
    m_label->Create(description, style, QRect(), this, 0);
    m_label->SetBackColor(m_backColour);
    if (m_bold) m_label->setFont(*m_bold);
}

void CTLabelledControl::WindowsMade(std::initializer_list<QWidget*> widgets)
{
    m_windows = true;
    Register(this);
    Register(m_label);
    for (QWidget* w : widgets) Register(w);
}

void CTLabelledControl::Register(QWidget* w)
{
    if (view && w) view->windowIndex.insert(w, index);
}

void CTLabelledControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Set before the hand-off, so a control without a focus target, which returns early below,
    // still becomes the current one.
    if (view) view->currentControl = index;
    const FocusHandOff to = FocusTarget();
    if (!to.widget) return;
    to.widget->setFocus(to.keepsReason ? event->reason() : Qt::OtherFocusReason);
    FocusHandedOn(to.widget);
}

bool CTLabelledControl::eventFilter(QObject* watched, QEvent* event)
{
    const InnerFocus inner = InnerFocusOf(watched);
    if (inner.inner && event->type() == QEvent::FocusIn) {
        if (inner.notifier)
            XWin::Notify(inner.notifier, inner.code);
        else if (view)
            view->currentControl = index;
    }
    // False lets the widget go on to handle the event itself; only the base class's filter is
    // skipped.
    if (inner.endsHere) return false;
    return CTControl::eventFilter(watched, event);
}
