/*
 * Draws a captioned group frame as a single child button that fills the control. Font, colour and
 * caption are held until OnCreateWindow builds the button; later colour and caption changes go
 * straight to it, while the code is forced to "-" after each load or dialog.
 */
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JButton.h"
#include "xcontrols/ModalSeam.h"
#include <QFocusEvent>
#include <algorithm>
#include <utility>

int CTGroupBox::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    const int made = CTControl::Create(record, i, parentWindow);
    // A frame holds no value: whatever a record says, it has no code of its own.
    code = QStringLiteral("-");
    return made;
}

bool CTGroupBox::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesGroupBox>(
        road, [](CPropertiesGroupBox&) {}, [this](const CPropertiesGroupBox&) { code = QStringLiteral("-"); });
}

void CTGroupBox::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold;
    // When no height can be worked out, lineHeight keeps its value.
    if (const std::optional<int> h = TFonts::Height(normal, bold)) lineHeight = *h;
}

void CTGroupBox::OnCreateWindow()
{
    m_frame = new CJButton;
    m_frame->Create(description, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_GROUPBOX, QRect(), this, kFrameId);
    m_frame->SetBackColor(m_backColour);
    // Bold is preferred, but it is used only if a normal font was given too.
    if (m_normal) m_frame->setFont(m_bold ? *m_bold : *m_normal);
    m_windows = true;
    if (view) {
        // Both widgets map to the same index, so a lookup by either finds this field.
        view->windowIndex.insert(this, index);
        view->windowIndex.insert(m_frame, index);
    }
    resizeEvent(nullptr);
}

void CTGroupBox::resizeEvent(QResizeEvent*)
{
    // Before the button exists m_windows is false, which keeps early resize events from touching a
    // null pointer.
    if (m_windows)
        m_frame->setGeometry(marginX, marginY, std::max(0, QWidget::width() - 9), std::max(0, QWidget::height() - 4));
}

void CTGroupBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (m_windows) m_frame->setFocus(event->reason());
}

void CTGroupBox::SetCaption(QString text)
{
    if (m_windows) m_frame->setTitle(text);
}

void CTGroupBox::SetBackColor(COLORREF colour)
{
    // Stored even without a button, since OnCreateWindow applies it later.
    m_backColour = colour;
    if (m_frame) m_frame->SetBackColor(colour);
}

void CTGroupBox::SnapHeight(int&, int& h) { SnapToLines(h); }
