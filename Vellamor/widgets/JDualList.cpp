/*
 * Lets the user move rows between two list boxes, and reorder the right one, by dragging. Each row
 * carries an index into the shared items vector, so after SetSelectedValues has filled the lists,
 * the right list's rows are themselves the record of the choice that GetSelectedItems reads back.
 * eventFilter hit-tests both lists for each mouse event: a press marks the drag and its source
 * list, moves record the insertion row, and the release takes the rows out and inserts them.
 * Changing items without filling the lists again can leave rows naming other entries.
 */
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JCommand.h"
#include "Vellamor/widgets/JListBox.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QHash>
#include <QSet>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {
constexpr int kItemRole = Qt::UserRole;

// -1 stands for no item, which GetSelectedItems skips.
int ItemIndexOf(const QListWidgetItem* it) { return it ? it->data(kItemRole).toInt() : -1; }

// Selected rows of a list, ascending.
std::vector<int> SelectedRows(const CJListBox* list)
{
    std::vector<int> rows;
    const QModelIndexList sel = list->selectionModel()->selectedIndexes();
    rows.reserve(size_t(sel.size()));
    for (const QModelIndex& i : sel) rows.push_back(i.row());
    // The selection model promises no row order, and the moves rely on an ascending one: they walk
    // it backwards to take rows from the bottom up.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool IsSelected(const CJListBox* list, int row)
{
    const QListWidgetItem* it = row >= 0 ? list->item(row) : nullptr;
    return it && it->isSelected();
}

CJListBox* MakeList(QWidget* parent, int id)
{
    auto* list = new CJListBox(parent);
    XWin::SetId(list, id);
    XWin::SetStyle(list, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Plain movements over a list count too (they end a pending drop place).
    list->viewport()->setMouseTracking(true);
    list->setMouseTracking(true);
    return list;
}
}  // namespace

JDualList::JDualList(QWidget* parent) : QWidget(parent)
{
    m_left = MakeList(this, 1);
    m_right = MakeList(this, 2);
}

void JDualList::SetFont(const QFont& font)
{
    setFont(font);
    m_left->setFont(font);
    m_right->setFont(font);
}

void JDualList::AddRow(CJListBox* list, int at, int itemIndex, bool selected)
{
    auto* it = new QListWidgetItem(items[size_t(itemIndex)].first);
    it->setData(kItemRole, itemIndex);
    list->insertItem(at, it);
    // Selection belongs to the list, not to the item, so it can be set only once the item is
    // inserted.
    if (selected) it->setSelected(true);
}

// Refills both lists from scratch without sending EN_CHANGE. A value given twice gets two rows on
// the right.
void JDualList::SetSelectedValues(const QStringList& values)
{
    m_chosenValues = values;
    m_left->clear();
    m_right->clear();
    QHash<QString, int> indexOf;
    for (size_t i = 0; i < items.size(); ++i) indexOf.insert(items[i].second, int(i));
    for (const QString& v : values) {
        const auto found = indexOf.constFind(v);
        if (found == indexOf.constEnd()) continue;  // names no item: nothing to show for it
        AddRow(m_right, m_right->count(), found.value());
    }
    const QSet<QString> chosen(values.begin(), values.end());
    for (size_t i = 0; i < items.size(); ++i)
        if (!chosen.contains(items[i].second)) AddRow(m_left, m_left->count(), int(i));
}

QStringList JDualList::GetSelectedValues() const
{
    QStringList out;
    for (const Item& item : GetSelectedItems()) out.push_back(item.second);
    return out;
}

// Chosen means present in the right list, highlighted or not. The range check covers rows whose
// index no longer fits items.
std::vector<JDualList::Item> JDualList::GetSelectedItems() const
{
    std::vector<Item> out;
    for (int r = 0; r < m_right->count(); ++r) {
        const int idx = ItemIndexOf(m_right->item(r));
        if (idx >= 0 && size_t(idx) < items.size()) out.push_back(items[size_t(idx)]);
    }
    return out;
}

void JDualList::resizeEvent(QResizeEvent*)
{
    // The 10 pixel gap holds the arrow. At width 300, half is 150: the left list covers 0 to 145,
    // the right one starts at 155 and is 140 wide, and the arrow runs from 147 to 153.
    const int half = width() / 2;
    m_left->setGeometry(0, 0, half - 5, height());
    m_right->setGeometry(half + 5, 0, half - 10, height());
}

void JDualList::paintEvent(QPaintEvent*)
{
    // A right-pointing arrow in the gap between the lists.
    const int x0 = width() / 2 - 3;
    const int yc = height() / 2;
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(x0, yc - 11), QPoint(x0 + 6, yc - 2), QPoint(x0, yc + 7)}));
}

// Works in global coordinates because during a drag the events keep going to the list that was
// pressed, while the pointer may be over the other one. Over a list, row -1 with outside false
// means neither a row nor the space below the last one.
JDualList::Hit JDualList::HitTest(CJListBox* list, QPoint global) const
{
    Hit h;
    const QRect window(list->mapToGlobal(QPoint(0, 0)), list->size());
    if (!list->isVisible() || !window.contains(global)) return h;
    h.over = true;
    const QPoint p = list->viewport()->mapFromGlobal(global);
    const QModelIndex index = list->indexAt(p);
    if (index.isValid()) {
        h.row = index.row();
        return h;
    }
    const int n = list->count();
    h.outside = n == 0 || p.y() > list->visualItemRect(list->item(n - 1)).bottom();
    return h;
}

bool JDualList::eventFilter(QObject* watched, QEvent* event)
{
    CJListBox* list = nullptr;
    if (!m_left || !m_right) return false;  // the lists are still being made
    // Mouse events arrive at a list's viewport and key events at the list itself, so both count as
    // the list.
    if (watched == m_left || watched == m_left->viewport())
        list = m_left;
    else if (watched == m_right || watched == m_right->viewport())
        list = m_right;
    if (!list) return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint global = me->globalPosition().toPoint();
        const Hit left = HitTest(m_left, global);
        const Hit right = HitTest(m_right, global);
        if (event->type() == QEvent::MouseMove) return OnMouseMove(left, right);
        if (me->button() != Qt::LeftButton) return false;
        if (event->type() == QEvent::MouseButtonRelease) return OnButtonUp(me, left, right);
        // A second click in quick succession is a click like the first.
        if (left.over) return OnButtonDown(me, m_left, left);
        return OnButtonDown(me, right.over ? m_right : list, right.over ? right : Hit{});
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Delete && list == m_right) {
            ReturnSelected();
        } else if (ke->key() == Qt::Key_A && (ke->modifiers() & Qt::ControlModifier)) {
            // With the anchor gone, a following Shift click selects every row, and the next press
            // does not count as a repeat of the last one.
            m_anchorRow = -1;
            m_lastDown = QPoint(-1, -1);
            for (int r = 0; r < list->count(); ++r) list->item(r)->setSelected(true);
        }
        return false;
    }
    default: return false;
    }
}

bool JDualList::OnMouseMove(const Hit& left, const Hit& right)
{
    if (left.over) {
        if (m_dragging) {
            m_left->setFocus();
            m_dropLineRow = m_leftInsertRow;
            // An insertion line only where the rows come back to; none left elsewhere.
            DrawDropLine(m_left, left.row >= 0 && !m_sourceIsLeft ? left.row : -1);
            // A drop goes before the row under the pointer, or at the end when the pointer is
            // below the last row.
            m_leftInsertRow = left.row >= 0 ? left.row : left.outside ? m_left->count() : -1;
        } else {
            DrawDropLine(m_left, -1);
            m_leftInsertRow = -1;
        }
    }
    if (right.over) {
        if (m_dragging) {
            m_right->setFocus();
            m_dropLineRow = m_rightInsertRow;
            if (right.row >= 0) {
                DrawDropLine(m_right, right.row);
                m_rightInsertRow = right.row;
            } else if (right.outside) {
                DrawDropLine(m_right, -1);
                m_rightInsertRow = m_right->count();
            }
        } else {
            DrawDropLine(m_right, -1);
            // A move without a drag forgets the place, so a plain click that follows has no old
            // insertion row to drop at.
            m_rightInsertRow = -1;
        }
    }
    // While dragging the lists must not sweep a selection of their own.
    return m_dragging != 0;
}

bool JDualList::OnButtonDown(QMouseEvent* event, CJListBox* list, const Hit& hit)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QPoint global = event->globalPosition().toPoint();
    const int row = hit.row;
    const int n = list->count();

    if (shift && (row >= 0 || m_anchorRow < 0)) {
        // From the anchor to the clicked row; every row while there is no anchor.
        int from = 0, to = n - 1;
        if (m_anchorRow >= 0) {
            // The clamps matter because the anchor is one number for both lists and may lie past
            // this list's end. With anchor 7, a click on row 2 and 5 rows, the range is 2 to 4.
            from = std::max(0, std::min(m_anchorRow, row));
            to = std::min(n - 1, std::max(m_anchorRow, row));
        }
        for (int r = from; r <= to; ++r) list->item(r)->setSelected(true);
    }
    // A Ctrl click ends here, before the drag, the anchor and m_lastDown are set: it toggles one
    // row and leaves the starting point of Shift ranges alone.
    if (ctrl) {
        if (row >= 0) list->item(row)->setSelected(!list->item(row)->isSelected());
        return true;
    }
    // Pressing the anchor row or the same spot again while that row is unselected starts a new
    // selection. Any other unselected row is added to the present one below, and a release on the
    // same spot then drops the rest.
    if ((row >= 0 && row == m_anchorRow) || global == m_lastDown) {
        if (row >= 0 && !IsSelected(list, row)) list->clearSelection();
    }
    m_dragging = 1;
    m_sourceIsLeft = list == m_left ? 1 : 0;
    // Shift clicks leave the anchor where it was, so several in a row all extend from the same
    // row.
    if (!shift) {
        m_lastDown = global;
        if (row >= 0) m_anchorRow = row;
    }
    list->setFocus(Qt::MouseFocusReason);
    if (row >= 0) {
        // NoUpdate moves the current row without touching the selection, which is managed by hand
        // here.
        list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        // A click on a chosen row keeps the selection, so several rows can be dragged.
        if (!IsSelected(list, row)) list->item(row)->setSelected(true);
    }
    return true;
}

bool JDualList::OnButtonUp(QMouseEvent* event, const Hit& left, const Hit& right)
{
    const bool wasDragging = m_dragging != 0;
    m_dragging = 0;
    DrawDropLine(m_left, -1);
    DrawDropLine(m_right, -1);
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    // Released where it was pressed, this was a click and not a drag: only the clicked row stays
    // selected, or none when the click hit no row.
    if (plain && event->globalPosition().toPoint() == m_lastDown) {
        if (left.over)
            KeepOnlyClicked(m_left, left.row);
        else if (right.over)
            KeepOnlyClicked(m_right, right.row);
    }
    // A release that ends no drag (the press was a Ctrl click) moves nothing.
    if (!wasDragging) return true;

    if (right.over && m_sourceIsLeft) {
        const std::vector<int> rows = SelectedRows(m_left);
        if (rows.empty() || m_rightInsertRow < 0) return true;
        const int at = std::min(m_rightInsertRow, m_right->count());
        std::vector<QListWidgetItem*> moving;
        moving.reserve(rows.size());
        // Taking from the bottom up keeps the remaining row numbers valid, and the reversal
        // restores the order. Left rows 1 and 4 dropped at 2 are taken as 4, 1 and land at 2 and
        // 3. takeItem hands over ownership of the item until insertItem gives it to the other
        // list.
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) moving.push_back(m_left->takeItem(*r));
        std::reverse(moving.begin(), moving.end());
        m_right->setUpdatesEnabled(false);
        for (size_t i = 0; i < moving.size(); ++i) {
            m_right->insertItem(at + int(i), moving[i]);
            moving[i]->setSelected(false);
        }
        m_right->setUpdatesEnabled(true);
        NotifyChanged();
    } else if (right.over && !m_sourceIsLeft && m_rightInsertRow >= 0) {
        // Dropping the rows on one of themselves leaves the order as it is.
        if (IsSelected(m_right, right.row)) return true;
        const std::vector<int> rows = SelectedRows(m_right);
        if (rows.empty()) return true;
        int at = std::min(m_rightInsertRow, m_right->count());
        std::vector<QListWidgetItem*> moving;
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            moving.push_back(m_right->takeItem(*r));
            // Each row taken from above the target moves the target up by one. With A B C D E, A
            // and D selected and a drop on C, at starts at 2; taking D leaves it, taking A makes
            // it 1, and the result is B A D C E.
            if (*r < at) --at;
        }
        std::reverse(moving.begin(), moving.end());
        for (size_t i = 0; i < moving.size(); ++i) {
            m_right->insertItem(at + int(i), moving[i]);
            // Taking a row out loses its selection; it is set again so the same rows can be
            // dragged on.
            moving[i]->setSelected(true);
        }
        NotifyChanged();
    } else if (left.over && !m_sourceIsLeft) {
        ReturnSelected();
    }
    return true;
}

void JDualList::DrawDropLine(CJListBox* list, int row)
{
    // One insertion line at a time, in one list.
    (list == m_left ? m_right : m_left)->SetDropLine(-1);
    list->SetDropLine(row);
    m_dropLineRow = row;
}

void JDualList::KeepOnlyClicked(CJListBox* list, int row)
{
    // SelectedRows returns a copy, so deselecting inside the loop does not disturb it. Row -1
    // matches nothing and clears the whole selection.
    for (int r : SelectedRows(list))
        if (r != row) list->item(r)->setSelected(false);
}

void JDualList::ReturnSelected()
{
    const std::vector<int> rows = SelectedRows(m_right);
    if (!rows.empty() && m_leftInsertRow >= 0) {
        std::vector<QListWidgetItem*> moving;
        moving.reserve(rows.size());
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) moving.push_back(m_right->takeItem(*r));
        std::reverse(moving.begin(), moving.end());
        m_left->setUpdatesEnabled(false);
        for (QListWidgetItem* it : moving) {
            // The left list stays in item order: before the first row of a later item.
            const int own = ItemIndexOf(it);
            // Binary search: rows before lo hold items up to own, rows from hi on hold later ones.
            // With items 0, 2, 5 in the list and own 3, lo goes to 2, hi follows to 2, and the row
            // lands between 2 and 5. It needs the ascending order that SetSelectedValues sets up
            // and this insertion keeps.
            int lo = 0, hi = m_left->count();
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (ItemIndexOf(m_left->item(mid)) > own)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            m_left->insertItem(lo, it);
            it->setSelected(false);
        }
        m_left->setUpdatesEnabled(true);
    }
    NotifyChanged();
}

// The result is dropped: with no command target above, the change goes unreported.
void JDualList::NotifyChanged() { JWidgets::SendCommand(this, 0, EN_CHANGE, nullptr); }
