/*
 * Shows a check box with a clickable description and gives its state as "on" or empty text. Clicks
 * on both arrive in OnCommand, which goes through Changed to mark the field and run the view's
 * script. A click on the box also stores the state as "default_value" in extra, the same entry the
 * property dialog reads and writes.
 */
#include "Vellamor/controls/TCheckBox.h"
#include "xcontrols/XColour.h"
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include <QCheckBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {
const QString kOn = QStringLiteral("on");
}  // namespace

CTCheckBox::CTCheckBox() = default;

bool CTCheckBox::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCheckBox>(
        road,
        [this](CPropertiesCheckBox& d) {
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultValue = def ? def->text : QString();
        },
        [&](const CPropertiesCheckBox& d) {
            data = d.defaultValue;
            extra.Set(QStringLiteral("default_value"), d.defaultValue);
            if (road == PropertyRoad::Create) return;
            height = HeightForLines(1);
            // Here a default that is not empty checks the box, whatever its text; SetValue asks
            // for the exact word.
            if (m_windows) m_box->setChecked(!d.defaultValue.isEmpty());
        });
}

void CTCheckBox::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (m_bold) lineHeight = TFonts::Height(*m_bold) + 1;
}

void CTCheckBox::OnCreateWindow()
{
    // SS_NOTIFY lets the label report clicks, which OnCommand handles as kClickCommand.
    MakeLabel(WS_CHILD | WS_VISIBLE | SS_NOTIFY);

    m_box = new QCheckBox(this);
    XWin::SetClassName(m_box, QStringLiteral("Button"));
    XWin::SetId(m_box, kBoxId);
    XWin::SetStyle(m_box, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
    XWin::WireNotifications(m_box);
    m_box->show();
    WindowsMade({});
    resizeEvent(nullptr);
}

void CTCheckBox::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    m_box->setGeometry(marginX, marginY, 22, std::max(0, cy - 4));
    // The box is 22 wide, so starting at 23 leaves a gap of one pixel.
    m_label->setGeometry(marginX + 23, marginY + 2, std::max(0, cx - 9), std::max(0, cy - 4));
    update();
}

void CTCheckBox::paintEvent(QPaintEvent*)
{
    // The box stands on the control's own background.
    QPainter(this).fillRect(rect(), ToQColor(m_backColour));
}

CTLabelledControl::FocusHandOff CTCheckBox::FocusTarget() const { return {m_windows ? m_box : nullptr, false}; }

void CTCheckBox::Changed()
{
    // Set first, so the field already counts as modified while the script runs.
    modified = 1;
    if (view) view->RunChangeScript(index, QString());
}

bool CTCheckBox::OnCommand(int id, int notifyCode, QWidget*)
{
    if (!m_windows || notifyCode != BN_CLICKED) return false;
    if (id == kBoxId) {
        // The default is taken from the box after the script, so a state the script itself sets is
        // the one stored.
        const QPointer<CTCheckBox> self(this);
        Changed();
        // The script may have closed the editor and this control with it.
        if (self) extra.Set(QStringLiteral("default_value"), m_box->isChecked() ? kOn : QString());
        return false;
    }
    if (id == CJStatic::kClickCommand) {
        // While the form is designed a click on the control picks it: the
        // box shows the default its properties hold, and only a click on
        // the box itself changes that default.
        if (view && view->DesignMode()) return true;
        // Toggled before Changed, so the script reads the new state.
        m_box->setChecked(!m_box->isChecked());
        Changed();
        return true;
    }
    return false;
}

void CTCheckBox::GetValue(QString& out) { out = m_windows && m_box->isChecked() ? kOn : QString(); }

int CTCheckBox::SetValue(const QString& value)
{
    if (m_windows) m_box->setChecked(value == kOn);
    return 1;
}

// Keeps h between lineHeight and the height of one line with margins. With lineHeight 16 and
// marginX 4 the limits are 16 and 24: 40 becomes 24, 10 becomes 16, and 20 stays.
void CTCheckBox::SnapHeight(int&, int& h) { h = std::max(std::min(h, HeightForLines(1)), lineHeight); }

void CTCheckBox::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    if (m_label) m_label->SetBackColor(colour);
    update();
}
