#include "Vellamor/controls/TComboBox.h"
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/SharedPalette.h"
#include "xcontrols/ModalSeam.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <algorithm>

CTComboBox::CTComboBox() = default;

CTComboBox::~CTComboBox()
{
    // The combo box goes with this window; the object attached to it lets go first.
    m_combo.UnsubclassWindow();
}

QComboBox* CTComboBox::Combo() const { return m_combo.Combo(); }

bool CTComboBox::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCListBox>(
        road,
        [this](CPropertiesCListBox& d) {
            d.linesEnabled = d.dualShown = 0;
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultValue = def ? def->text : QString();
        },
        [&](const CPropertiesCListBox& d) {
            extra.Set(QStringLiteral("default_value"), d.defaultValue);
            // The items follow the server's evaluation of the new item script, not
            // the script's text: they are not rebuilt here.
            if (road == PropertyRoad::Create) lines = d.lineChoice + 1;
        });
}

void CTComboBox::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (m_bold) lineHeight = TFonts::Height(*m_bold);
}

void CTComboBox::OnCreateWindow()
{
    MakeLabel();

    auto* combo = new SharedPaletteWidget<QComboBox, QStyleOptionComboBox>(this);
    combo->setEditable(true);
    // The dropped list is part of the combo box's eight lines.
    combo->setMaxVisibleItems(7);
    XWin::SetClassName(combo, QStringLiteral("ComboBox"));
    XWin::SetId(combo, 0);
    XWin::SetStyle(combo, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_NOINTEGRALHEIGHT);
    if (m_normal) combo->setFont(*m_normal);
    XWin::WireNotifications(combo);
    m_combo.SubclassWindow(combo);
    combo->installEventFilter(this);
    if (QLineEdit* edit = combo->lineEdit()) edit->installEventFilter(this);
    combo->show();
    WindowsMade({combo});
    for (QWidget* child : XWin::Children(combo)) Register(child);
    // The items are there before Create sets the record's value.
    SetItems(dataParsed);
    resizeEvent(nullptr);
}

void CTComboBox::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, std::max(0, cx - 10), lineHeight);
    Combo()->setGeometry(marginX, lineHeight + 1, std::max(0, cx - 10),
                         std::max(0, std::min(8 * lineHeight, cy - lineHeight - 1 - marginY)));
    update();
}

CTLabelledControl::FocusHandOff CTComboBox::FocusTarget() const { return {m_windows ? Combo() : nullptr, false}; }

CTLabelledControl::InnerFocus CTComboBox::InnerFocusOf(const QObject* watched) const
{
    // The combo box tells that it got the focus, as the system's does.
    // Asked of every event, also while the combo box goes away.
    QComboBox* combo = m_windows ? Combo() : nullptr;
    if (combo && (watched == combo || watched == combo->lineEdit()))
        return {.inner = true, .notifier = combo, .code = CBN_SETFOCUS};
    return {};
}

bool CTComboBox::OnCommand(int, int notifyCode, QWidget* control)
{
    if (!m_windows || control != Combo()) return false;
    if (notifyCode == CBN_SETFOCUS) {
        if (view) view->currentControl = index;
        return false;
    }
    if (notifyCode == CBN_SELCHANGE || notifyCode == CBN_EDITCHANGE || notifyCode == EN_CHANGE) {
        modified = 1;
        if (view) view->RunChangeScript(index, QString());
    }
    return false;
}

void CTComboBox::SetItems(const QString& itemLines)
{
    m_valueAt.clear();
    m_positionOf.clear();
    if (!m_windows) return;
    QComboBox* combo = Combo();
    combo->clear();
    int p = 0;
    for (const ItemLines::Item& item : ItemLines::Parse(itemLines)) {
        combo->insertItem(p, item.text);
        m_valueAt.insert(p, item.value);
        m_positionOf.insert(item.value, p);
        ++p;
    }
    combo->setCurrentIndex(-1);
}

int CTComboBox::ItemCount() const { return m_windows ? Combo()->count() : 0; }

void CTComboBox::SelectFirstItem()
{
    if (m_windows && Combo()->count() > 0) Combo()->setCurrentIndex(0);
}

void CTComboBox::GetSelection(QString& value, QString& text)
{
    value.clear();
    text.clear();
    if (!m_windows) return;
    // With nothing chosen, typed text stands for the first item it begins;
    // no text stands for none.
    const int p = m_combo.GetCurSel() >= 0 || !m_combo.TypedPrefix().isEmpty() ? m_combo.GetSelectedIndex() : -1;
    if (p < 0) return;
    value = m_valueAt.value(p);
    text = Combo()->itemText(p);
}

void CTComboBox::GetValue(QString& out)
{
    QString text;
    GetSelection(out, text);
}

int CTComboBox::SetValue(const QString& value)
{
    const auto found = m_positionOf.constFind(ItemLines::Trim(value));
    if (!m_windows) return found != m_positionOf.constEnd() ? 1 : 0;
    if (found == m_positionOf.constEnd()) {
        Combo()->setCurrentIndex(-1);
        return 0;
    }
    // Chosen once the current event is done, as a posted selection is; a
    // choice made from outside runs no script (no activation is reported).
    const int position = *found;
    QPointer<QComboBox> combo(Combo());
    QMetaObject::invokeMethod(
        combo,
        [combo, position] {
            if (combo && position < combo->count()) combo->setCurrentIndex(position);
        },
        Qt::QueuedConnection);
    return 1;
}

void CTComboBox::SnapHeight(int&, int& h) { h = HeightForLines(1); }
