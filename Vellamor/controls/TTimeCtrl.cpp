#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/ControlTimer.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <algorithm>

CTTimeCtrl::CTTimeCtrl()
{
    dateField = new CRuvelDateCtrl(this);
    dateField->hide();
    m_timer = ControlTimers::Make(this, [this] { OnChangeTimer(); });
}

CTTimeCtrl::~CTTimeCtrl()
{
    m_timer.reset();
    // The field goes first, while this control can still take its reports,
    // and out of the view's window map before the base looks through it.
    if (view) view->windowIndex.remove(dateField);
    delete dateField;
    dateField = nullptr;
}

int CTTimeCtrl::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    if (!CTControl::Create(record, i, parentWindow)) return 0;
    ApplyShowTime();
    return 1;
}

bool CTTimeCtrl::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCTimeCtrl>(
        road, [](CPropertiesCTimeCtrl&) {},
        [&](const CPropertiesCTimeCtrl&) {
            if (road == PropertyRoad::Edit) ApplyShowTime();
        });
}

void CTTimeCtrl::ApplyShowTime()
{
    dateField->showTime = data.isEmpty() ? 0 : 1;
    dateField->LayoutParts();
    dateField->update();
}

void CTTimeCtrl::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!m_bold) return;
    // A line is the bold font's pixel height and one.
    const int fontHeight = TFonts::Height(*m_bold);
    lineHeight = fontHeight + 1;
}

void CTTimeCtrl::OnCreateWindow()
{
    MakeLabel();
    XWin::SetId(dateField, kFieldId);
    XWin::SetStyle(dateField, WS_CHILD | WS_VISIBLE);
    // The field draws with its own font; it is handed the normal one as
    // every inner control is.
    if (m_normal) dateField->setFont(*m_normal);
    dateField->show();
    WindowsMade({dateField});
    resizeEvent(nullptr);
}

void CTTimeCtrl::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, std::max(0, cx - 9), lineHeight);
    dateField->setGeometry(marginX, lineHeight + marginY, std::max(0, cx - 9), std::max(0, cy - 4 - lineHeight));
    update();
}

CTLabelledControl::FocusHandOff CTTimeCtrl::FocusTarget() const { return {m_windows ? dateField : nullptr}; }

void CTTimeCtrl::GetValue(QString& out) { out = m_windows ? dateField->GetText() : QString(); }

int CTTimeCtrl::SetValue(const QString& value)
{
    if (m_windows) dateField->SetText(value);
    return 1;
}

void CTTimeCtrl::SnapHeight(int&, int& h) { h = HeightForLines(1); }

int CTTimeCtrl::IsModified() { return dateField->modified; }

void CTTimeCtrl::SetModified(int flag)
{
    dateField->modified = flag;
    // Marked changed from outside (a script's "set", a default value): the
    // change script follows as after the user's own change.
    if (flag == 0) return;
    if (auto* target = dynamic_cast<JDateNotifyTarget*>(dateField->parentWidget()))
        target->OnDateNotify(dateField, DateNotifyChanged, kDateChangedParam);
}

void CTTimeCtrl::OnDateNotify(QWidget* from, int notifyCode, quint32 param)
{
    if (from != dateField) return;
    if (notifyCode == DateNotifyFocus) {
        if (view) view->currentControl = index;
        return;
    }
    if ((param >> 16) != quint32(EN_CHANGE)) return;
    // Every change starts the two seconds again: only the last change of a
    // burst runs the script.
    if (changeTimer) m_timer->Stop();
    m_timer->Start(kChangeDelay);
    changeTimer = kChangeTimerId;
}

void CTTimeCtrl::OnChangeTimer()
{
    m_timer->Stop();
    changeTimer = 0;
    if (view) view->RunChangeScript(index, QString());
}
