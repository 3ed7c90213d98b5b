#include "Vellamor/controls/LabelledControl.h"
#include "Vellamor/widgets/JStatic.h"

void CTLabelledControl::SetCaption(QString text)
{
    if (m_windows) m_label->setText(text);
}

void CTLabelledControl::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    if (m_label) m_label->SetBackColor(colour);
}
