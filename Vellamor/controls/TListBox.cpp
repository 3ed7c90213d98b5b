/*
 * Shows a content template's list field as one of two widgets, a plain multi-selection list or a
 * two-list chooser, and turns the choice into comma-joined values and back. SetItems numbers the
 * parsed items from 0 and fills two maps, row to value and value to row, which SetValue needs to
 * find the items it is to choose. Creation reads the stored mode before making a widget and loads
 * the items after it. A user's change arrives in OnCommand, which marks the field modified and
 * runs the change script.
 */
#include "Vellamor/controls/TListBox.h"
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include <QFocusEvent>
#include <QSignalBlocker>
#include <algorithm>

CTListBox::CTListBox() = default;

void CTListBox::ReadDualPanel()
{
    const XmlElement* dual = extra.Find(QStringLiteral("dualPanel"));
    // A missing element and a 0 both mean the plain list; another number selects the dual list.
    single = dual && TemplateNumbers::ReadInt(dual->text) != 0 ? 0 : 1;
}

bool CTListBox::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCListBox>(
        road,
        [&](CPropertiesCListBox& d) {
            d.dual = single ? 0 : 1;
            const XmlElement* def = extra.Find(QStringLiteral("default_value"));
            d.defaultValue = def ? def->text : QString();
            d.lineChoice = LineChoice(road);
        },
        [&](const CPropertiesCListBox& d) {
            // The live mode switches only on the Edit road, while the stored property is written
            // whatever the road. No widget is made here: MakeShownList does that when resizeEvent
            // next runs.
            if (road == PropertyRoad::Edit) single = d.dual ? 0 : 1;
            extra.Set(QStringLiteral("dualPanel"), QString::number(d.dual ? 1 : 0));
            extra.Set(QStringLiteral("default_value"), d.defaultValue);
            TakeLineChoice(road, d);
        });
}

void CTListBox::SetFonts(const QFont* normal, const QFont* bold)
{
    // The fonts are kept as pointers and read again when a list is made, possibly much later, so
    // they must live that long. With neither font given, lineHeight keeps its earlier value.
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (m_bold) lineHeight = TFonts::Height(*m_bold);
}

// Makes the widget of the current mode unless it exists already, so resizeEvent can call it each
// time. After a switch the other widget stays alive, hidden, so code that uses a list tests both
// the mode and the pointer.
void CTListBox::MakeShownList()
{
    if (single && !m_list) {
        m_list = new CJListBox(this);
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        XWin::SetClassName(m_list, QStringLiteral("ListBox"));
        XWin::SetId(m_list, kListId);
        XWin::SetStyle(m_list, kListStyle);
        XWin::SetExStyle(m_list, WS_EX_CLIENTEDGE);
        if (m_normal) m_list->setFont(*m_normal);
        XWin::WireNotifications(m_list);
        m_list->show();
        Register(m_list);
    } else if (!single && !m_dual) {
        m_dual = new JDualList(this);
        XWin::SetId(m_dual, kListId);
        if (m_normal) m_dual->SetFont(*m_normal);
        // The items go in before the empty selection is set, because it is SetSelectedValues that
        // fills the two sides from them.
        m_dual->items = m_dualItems;
        m_dual->SetSelectedValues({});
        // The filter brings the events of both sides to this control; InnerFocusOf then knows them
        // by their pointers.
        for (CJListBox* side : {m_dual->LeftList(), m_dual->RightList()}) side->installEventFilter(this);
        m_dual->show();
        Register(m_dual);
        for (QWidget* child : XWin::Children(m_dual)) Register(child);
    }
}

void CTListBox::OnCreateWindow()
{
    MakeLabel();
    ReadDualPanel();
    MakeShownList();
    WindowsMade({});
    // The items are there before Create sets the record's value.
    SetItems(dataParsed);
    resizeEvent(nullptr);
}

void CTListBox::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, std::max(0, cx - 9), lineHeight);
    // A change between the two lists takes effect here.
    MakeShownList();
    QWidget* shown = single ? static_cast<QWidget*>(m_list) : m_dual;
    QWidget* other = single ? static_cast<QWidget*>(m_dual) : m_list;
    if (other) other->hide();
    // With a widget of 200 by 100 and a lineHeight of 16, the list is 191 wide and 80 high and
    // starts at 18, leaving 2 below it. The clamps keep a very small field from giving negative
    // sizes.
    shown->setGeometry(marginX, lineHeight + 2, std::max(0, cx - 9), std::max(0, cy - 4 - lineHeight));
    shown->show();
    update();
}

CTLabelledControl::FocusHandOff CTListBox::FocusTarget() const
{
    // The dual list takes no focus of the control's.
    return {m_windows && single ? m_list : nullptr, false};
}

CTLabelledControl::InnerFocus CTListBox::InnerFocusOf(const QObject* watched) const
{
    // The plain list's focus is told as its notification, as the system's
    // list box does.
    if (m_list && watched == m_list) return {.inner = true, .notifier = m_list, .code = kSetFocus};
    if (m_dual && (watched == m_dual->LeftList() || watched == m_dual->RightList())) return {.inner = true};
    return {};
}

bool CTListBox::OnCommand(int, int notifyCode, QWidget* control)
{
    if (!m_windows) return false;
    const bool fromList = m_list && control == m_list;
    if (fromList && notifyCode == kSetFocus) {
        if (view) view->currentControl = index;
        return false;
    }
    // The dual list reports its change without a control, so a null control with EN_CHANGE stands
    // for it.
    const bool fromDual = m_dual && !control && notifyCode == EN_CHANGE;
    if ((fromList && notifyCode == LBN_SELCHANGE) || fromDual) {
        // Set first, so that the field already counts as modified while the script runs.
        modified = 1;
        if (view) view->RunChangeScript(index, QString());
    }
    return false;
}

void CTListBox::SetItems(const QString& itemLines)
{
    if (single && m_list) {
        // Signals stay blocked while the program changes the list; otherwise a selection notice
        // could reach OnCommand and pass for a change by the user.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
    }
    m_valueAt.clear();
    m_rowOf.clear();
    std::vector<JDualList::Item> dualItems;
    int row = 0;
    for (const ItemLines::Item& item : ItemLines::Parse(itemLines)) {
        if (single) {
            if (m_list) {
                const QSignalBlocker quiet(m_list);
                m_list->insertItem(row, item.text);
            }
        } else {
            dualItems.emplace_back(item.text, item.value);
        }
        m_valueAt.insert(row, item.value);
        // If two items share a value, the later row replaces the earlier one here, while m_valueAt
        // keeps both. With "1" at rows 0 and 1, SetValue("1") selects row 1, yet choosing row 0
        // still reads as "1".
        m_rowOf.insert(item.value, row);
        ++row;
    }
    if (!single) {
        // The shown lists are filled again by the next SetValue.
        m_dualItems = std::move(dualItems);
        if (m_dual) m_dual->items = m_dualItems;
    }
}

std::vector<int> CTListBox::ChosenRows() const
{
    std::vector<int> rows;
    if (single) {
        if (!m_list) return rows;
        for (int r = 0; r < m_list->count(); ++r)
            if (m_list->item(r)->isSelected()) rows.push_back(r);
        return rows;
    }
    if (!m_dual) return rows;
    for (const QString& v : m_dual->GetSelectedValues()) {
        const auto found = m_rowOf.constFind(v);
        // A chosen value that the current items no longer contain has no row and is left out.
        if (found != m_rowOf.constEnd()) rows.push_back(*found);
    }
    return rows;
}

void CTListBox::GetValue(QString& out)
{
    QString text;
    GetSelection(out, text);
}

void CTListBox::GetSelection(QString& value, QString& text)
{
    QStringList values;
    QStringList texts;
    if (single) {
        // ChosenRows gives nothing without a list and otherwise only rows the list has, so item(r)
        // is not null here.
        for (int r : ChosenRows()) {
            values << m_valueAt.value(r);
            texts << m_list->item(r)->text();
        }
    } else if (m_dual) {
        for (const JDualList::Item& item : m_dual->GetSelectedItems()) {
            texts << item.first;
            values << item.second;
        }
    }
    // With the items 5:A, 7:B and 9:C and the first and last chosen in the plain list, value is
    // "5,9" and text is "A,C". Both lists keep the same order, so their entries match by position.
    value = values.join(u',');
    text = texts.join(u',');
}

int CTListBox::SetValue(const QString& value)
{
    // The old choice is dropped first, so the plain list ends with just the values found below.
    if (single && m_list) {
        const QSignalBlocker quiet(m_list);
        m_list->clearSelection();
    }
    QStringList chosen;
    int found = 0;
    for (const QString& piece : ItemLines::Pieces(value)) {
        const auto row = m_rowOf.constFind(piece);
        if (row == m_rowOf.constEnd()) {
            // With the items 5 and 7, the value "5,8" selects 5, marks the field modified and
            // returns 1. The flag is only ever raised here; a value found completely does not
            // clear it.
            modified = 1;
            continue;
        }
        ++found;
        if (single) {
            // After a switch of mode the maps may describe more rows than the newly made list has,
            // as it stays empty until the next SetItems.
            if (m_list && *row < m_list->count()) {
                const QSignalBlocker quiet(m_list);
                m_list->item(*row)->setSelected(true);
            }
        } else {
            chosen << piece;
        }
    }
    // Handed over in one call and in the order of the given value; an empty list still goes
    // through, which clears the choice and refills both sides.
    if (!single && m_dual) m_dual->SetSelectedValues(chosen);
    return found;
}

void CTListBox::SnapHeight(int&, int& h) { SnapToLines(h); }
