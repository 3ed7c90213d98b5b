/*
 * Puts a push button inside a template control and turns its click into a run of the view's
 * script. OnCreateWindow makes the button and sets m_windows; resizing, focus, captions and
 * commands leave the button alone until then. SetFonts keeps pointers, not copies, so the fonts
 * must still exist when the button is made.
 */
#include "Vellamor/controls/TButton.h"
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "xcontrols/ModalSeam.h"
#include <QFocusEvent>
#include <QPushButton>
#include <algorithm>

CTButton::CTButton() = default;

CTButton::~CTButton() { m_button.UnsubclassWindow(); }

QPushButton* CTButton::Button() const { return qobject_cast<QPushButton*>(m_button.GetSafeHwnd()); }

bool CTButton::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesButton>(
        road, [](CPropertiesButton&) {},
        [&](const CPropertiesButton&) {
            // The dialog has no code field: a new button is never a value of the document.
            if (road == PropertyRoad::Create) code = QStringLiteral("-");
        });
}

void CTButton::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (m_bold) lineHeight = TFonts::Height(*m_bold) + 1;
}

void CTButton::OnCreateWindow()
{
    m_button.Create(description, WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), this, kButtonId);
    if (m_normal) Button()->setFont(*m_normal);
    m_windows = true;
    if (view) {
        // Control and button are entered under the same index, so either widget leads to the
        // field.
        view->windowIndex.insert(this, index);
        view->windowIndex.insert(Button(), index);
    }
    // Resizes before m_windows was set were ignored, so the button is placed now; the handler does
    // not use its event.
    resizeEvent(nullptr);
}

void CTButton::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    Button()->setGeometry(marginX, marginY, std::max(0, QWidget::width() - 9), std::max(0, QWidget::height() - 4));
}

void CTButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_windows) Button()->setFocus(Qt::OtherFocusReason);
}

bool CTButton::OnCommand(int id, int notifyCode, QWidget*)
{
    if (!m_windows || id != kButtonId || notifyCode != BN_CLICKED) return false;
    // The script comes last: no member is touched after it.
    if (view) view->RunChangeScript(index, QString());
    return false;
}

void CTButton::SetCaption(QString text)
{
    if (m_windows) Button()->setText(text);
}

void CTButton::SnapHeight(int&, int& h) { h = std::max(h, lineHeight); }
