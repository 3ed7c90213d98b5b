/*
 * Shows a template's description in one inner text window that fills the control. OnCreateWindow
 * builds that window and only then sets m_windows, which resizing, focus and caption changes test
 * before they touch it. SetFonts has to run earlier for its font to reach the text.
 */
#include "Vellamor/controls/TStatic.h"
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include <QFocusEvent>
#include <algorithm>

namespace {
const QString kNoCode = QStringLiteral("-");
}  // namespace

CTStatic::CTStatic() = default;

bool CTStatic::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesStatic>(
        road, [](CPropertiesStatic&) {}, [this](const CPropertiesStatic&) { code = kNoCode; });
}

void CTStatic::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (m_bold) lineHeight = TFonts::Height(*m_bold);
}

void CTStatic::OnCreateWindow()
{
    // Whatever a record says, a static text is never a field.
    code = kNoCode;
    m_text = new CJStatic;
    m_text->Create(description, WS_CHILD | WS_VISIBLE, QRect(), this, kTextId);
    // Needs m_text in place to reach the window; a colour set before creation is replaced here.
    SetBackColor(kBackColour);
    if (m_normal) m_text->setFont(*m_normal);
    m_windows = true;
    if (view) {
        view->windowIndex.insert(this, index);
        view->windowIndex.insert(m_text, index);
    }
    // The window was made with an empty rectangle, so it gets its real place here; the handler
    // never reads the event.
    resizeEvent(nullptr);
}

void CTStatic::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    // A control of 100 by 30 gives a text of 91 by 26; a smaller one stops at 0, never negative.
    m_text->setGeometry(marginX, marginY, std::max(0, QWidget::width() - 9), std::max(0, QWidget::height() - 4));
    update();
}

void CTStatic::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (m_windows) m_text->setFocus(Qt::OtherFocusReason);
}

void CTStatic::SetCaption(QString text)
{
    if (m_windows) m_text->setText(text);
}

void CTStatic::SnapHeight(int&, int& h) { SnapToLines(h); }

void CTStatic::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    if (m_text) m_text->SetBackColor(colour);
}
