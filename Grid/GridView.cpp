#include "Grid/GridView.h"
#include "Grid/CellEditors.h"
#include "xcontrols/ClipboardData.h"
#include "bus/BusGlue.h"
#include "Grid/GridMessages.h"
#include "Grid/GridSort.h"
#include "bus/CommGui.h"
#include "bus/DisplayText.h"
#include "bus/GridSource.h"
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace {
// From this many rows a source is sorted beside the GUI thread, which goes
// on painting meanwhile (input waits until the rows stand in their order).
constexpr size_t kSortBesideFrom = 10000;

// What a column of each kind gets: its editor and frame control.
struct ColumnKind {
    int editorKind;
    std::uint32_t editorStyle;
    int frameType;
    int frameState;
};

ColumnKind KindOf(std::int32_t type)
{
    switch (type) {
    case kColumnPushButton: return {GridEditor::kButton, 0x0, GridFrame::kNone, 0};
    case kColumnChoice:  // drop-down list with a vertical scroll bar
        return {GridEditor::kList, 0x200003, GridFrame::kScroll, GridFrame::kComboArrow};
    case kColumnCheckBox:  // automatic check box
        return {GridEditor::kButton, 0x3, GridFrame::kButton, GridFrame::kCheckBox};
    case kColumnPicture: return {GridEditor::kPicture, 0x0, GridFrame::kNone, 0};
    default:  // edit field with automatic horizontal scrolling
        return {GridEditor::kEdit, 0x80, GridFrame::kNone, 0};
    }
}

int CellTextFormat(std::int32_t alignment)
{
    return alignment == kAlignCentre  ? GridText::kCellCentre
           : alignment == kAlignRight ? GridText::kCellRight
                                      : GridText::kCellLeft;
}
}  // namespace

CGridView::CGridView(QWidget* parent) : CXGridView(parent)
{
    QFont base = QApplication::font();
    base.setPixelSize(13);
    for (int i = 0; i < 4; ++i) {
        m_fonts[i] = base;
        m_fonts[i].setBold(i & kFontBold);
        m_fonts[i].setItalic(i & kFontItalic);
    }
    InitGrid(nullptr, 0, 0);
    m_handle = Bus::RegisterWindow(this, this);
}

CGridView::~CGridView()
{
    // An open edit reaches the owner while this view's hooks still exist.
    CommitEditor(true);
    Bus::UnregisterWindowOf(this);
    m_handle = 0;
}

// ---------------------------------------------------------------- helpers

int CGridView::DataRowCount() const { return std::min(m_source ? m_sourceRows : int(rows.size()), rowCount); }

int CGridView::SourceRow(int row) const
{
    if (!m_source || row < 0 || row >= DataRowCount()) return -1;
    return m_order.empty() ? row : m_order[size_t(row)];
}

// A source's rows are no GridRows: they have no keys, no cells to change.
const GridRow* CGridView::RowAt(int row) const
{
    if (m_source || row < 0 || row >= DataRowCount() || rows[size_t(row)].empty()) return nullptr;
    return &rows[size_t(row)];
}

GridCell* CGridView::CellAt(int column, int row)
{
    if (m_source || column < 0 || row < 0 || row >= DataRowCount()) return nullptr;
    GridRow& r = rows[size_t(row)];
    return size_t(column) < r.size() ? &r[size_t(column)] : nullptr;
}

int CGridView::CurrentDataRow() const
{
    const int r = currentRow - fixedRows;
    return r >= 0 && r < rowCount ? r : -1;
}

int CGridView::CurrentDataColumn()
{
    const int c = currentColumn - fixedColumns;
    return c >= 0 && c < GetColumnCount() ? c : 0;
}

int CGridView::Notify(DataStruct& d, void* out)
{
    d.handle = m_handle;
    return Bus::Send(ownerHandle, &d, out);
}

void CGridView::SetReportedRowCount(int count)
{
    if (count == reportedRowCount) return;
    reportedRowCount = count;
    PostToParent(GridMessage::kRowCountChanged, quintptr(static_cast<QWidget*>(this)), qintptr(count));
}

const QFont& CGridView::StyleFont(int fontStyle) const
{
    return m_fonts[(fontStyle >= kFontNormal && fontStyle <= kFontBoldItalic) ? fontStyle : kFontNormal];
}

void CGridView::AddBlankColumn()
{
    InsertColumn(0, 0, QString(), GridText::kHeaderInsert, GridText::kCellCentre, GridFrame::kNone, 0, 0);
    SetColumnEditor(0, GridEditor::kNone, GridEditor::kChildStyle, 0);
    columnWidths.push_back(0);
}

void CGridView::ClearCurrentAndSelection()
{
    // An editor left open over a row that is no longer current would stay
    // on screen with nothing to commit to.
    HideEditorForScroll();
    ClearCurrentRow();
    ClearRowSelection();
}

void CGridView::SelectOnly(int row)
{
    selectedRows.clear();
    selectedRows[row + fixedRows] = 1;
    selectionAnchorRow = row + fixedRows;
    Repaint();
}

int CGridView::DeliveryIndex(int row) const
{
    if (m_source) return SourceRow(row);
    const GridRow* r = RowAt(row);
    return r ? (*r)[0].row : -1;
}

int CGridView::RowOfDeliveryIndex(int index) const
{
    if (index < 0) return -1;
    if (m_source) {
        if (m_order.empty()) return index < DataRowCount() ? index : -1;
        const auto it = std::find(m_order.begin(), m_order.begin() + DataRowCount(), index);
        return it == m_order.begin() + DataRowCount() ? -1 : int(it - m_order.begin());
    }
    for (int r = 0; r < DataRowCount(); ++r)
        if (!rows[size_t(r)].empty() && rows[size_t(r)][0].row == index) return r;
    return -1;
}

void CGridView::SortNow()
{
    if (!m_source) {
        GridSort::SortRows(rows, sortList);
    } else if (!sortList.empty()) {
        // The sort reads the source and the order as they stand, and so does
        // the window as it paints meanwhile: neither changes until the new
        // order replaces the old at the end. Nothing of the rows' number is
        // made or copied on the GUI thread.
        std::vector<std::int32_t> sorted;
        const auto sort = [&, source = m_source, keys = sortList] {
            std::vector<std::int32_t> own;
            if (m_order.empty()) {
                own.resize(size_t(m_sourceRows));
                std::iota(own.begin(), own.end(), 0);
            }
            sorted = GridSort::SortSourceRows(*source, m_order.empty() ? own : m_order, keys);
        };
        if (size_t(m_sourceRows) >= kSortBesideFrom)
            CommGui::RunAway(sort);
        else
            sort();
        m_order = std::move(sorted);
    }
    Repaint();
}

// ---------------------------------------------------------------- view operations

void CGridView::InitGrid(const std::vector<ColumnDef>* defs, int frozen, int announcedRows)
{
    m_building = true;
    RemoveAllColumns();
    columnDefs = defs ? *defs : std::vector<ColumnDef>();
    comboChoices.clear();
    columnWidths.clear();

    for (size_t i = 0; i < columnDefs.size(); ++i) {
        const ColumnDef& d = columnDefs[i];
        const ColumnKind kind = KindOf(EffectiveType(d));
        const int c = InsertColumn(int(i), d.width, d.caption, GridText::kHeaderInsert,
                                   CellTextFormat(EffectiveAlignment(d)), kind.frameType, kind.frameState, 0);
        // The alignment is or-ed in: it must not turn a check box into another button type.
        SetColumnEditor(c, kind.editorKind,
                        kind.editorStyle | std::uint32_t(EffectiveAlignment(d)) | GridEditor::kChildStyle, 0);
        if (ShowsImages(d)) SetColumnImage(c, GridImage::kImageList, d.imageWidth, d.imageHeight);
        columnWidths.push_back(d.width);
    }
    if (columnDefs.empty()) {
        AddBlankColumn();
        SetFixedColumns(0);
        SetReportedRowCount(0);
    } else {
        SetFixedColumns(frozen);
        SetReportedRowCount(std::max(0, announcedRows));
    }
    SetRowCount(reportedRowCount);
    ClearCurrentAndSelection();
    m_building = false;
    Stretch();
}

void CGridView::SetGridData(const std::vector<GridRow>* newRows)
{
    // One copy of the sender's rows, made once the old ones are gone. (A
    // conditional of the const rows and a fresh vector would be a const
    // temporary, copied a second time into the rows.)
    if (newRows != &rows) {
        std::vector<GridRow>().swap(rows);
        if (newRows) rows = *newRows;
    }
    m_source = nullptr;
    m_sourceRows = 0;
    std::vector<std::int32_t>().swap(m_order);
    lastKey.Clear();
    // Each row numbers its own cells: a row shorter than the first one is
    // numbered as far as it goes.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            rows[r][c].row = int(r);
            rows[r][c].column = int(c);
        }
    SetReportedRowCount(int(rows.size()));
    SetRowCount(reportedRowCount);
    ClearCurrentAndSelection();
    Repaint();
}

void CGridView::SetGridSource(const GridRowSource* source)
{
    std::vector<GridRow>().swap(rows);
    std::vector<std::int32_t>().swap(m_order);
    m_source = source;
    m_sourceRows = m_source ? std::max(0, m_source->RowCount()) : 0;
    lastKey.Clear();
    SetReportedRowCount(m_sourceRows);
    SetRowCount(reportedRowCount);
    ClearCurrentAndSelection();
    Repaint();
}

void CGridView::SetGridElement(const GridCell* cell)
{
    if (!cell) return;
    GridCell* target = cell->row >= 0 && size_t(cell->row) < rows.size() && cell->column >= 0 &&
                               size_t(cell->column) < rows[size_t(cell->row)].size()
                           ? &rows[size_t(cell->row)][size_t(cell->column)]
                           : nullptr;
    if (!target) return;
    if (cell->sortValue == kImageIndexOnly) {
        target->imageIndex = cell->imageIndex;
    } else {
        target->sortValue = cell->sortValue;
        target->text = cell->text;
    }
    Repaint();
}

void CGridView::ModifyFontStyle(const DocumentKey& key, int style)
{
    for (GridRow& row : rows)
        if (!row.empty() && row[0].key == key)
            for (GridCell& cell : row) cell.fontStyle = style;
    Repaint();
}

void CGridView::Resort()
{
    // An open edit belongs to the row it was made in: it goes in before the
    // rows move under it.
    CommitEditor(true);
    SortNow();
}

void CGridView::SetSort(int column, int descending)
{
    CommitEditor(true);
    ToggleSortColumn(column, 0, descending != 0);
    const int delivery = DeliveryIndex(CurrentDataRow());
    SortNow();
    const int r = RowOfDeliveryIndex(delivery);
    if (r >= 0) {
        // The row is the same document: nothing to report.
        reportSelection = 0;
        SetCurrentCell(column + fixedColumns, r + fixedRows, true);
        reportSelection = 1;
    }
    Repaint();
}

void CGridView::Stretch()
{
    stretching = 1;
    RecalcLayout();
    const int n = std::min(GetColumnCount(), int(columnWidths.size()));
    int sum = 0, widest = -1;
    for (int i = 0; i < n; ++i) {
        sum += columnWidths[size_t(i)];
        if (widest < 0 || columnWidths[size_t(i)] > columnWidths[size_t(widest)]) widest = i;
    }
    const int client = pageX;
    if (widest >= 0 && client > sum) {
        SetColumnWidth(widest, 0, columnWidths[size_t(widest)] + client - sum);
        RecalcLayout();
        stretched = 1;
    } else {
        stretched = 0;
    }
    stretching = 0;
}

int CGridView::CellWidthFor(const QString& text) const
{
    // As a cell places its text: from 6 pixels in to the pixel before its edge.
    return 6 + QFontMetrics(StyleFont(kFontNormal)).horizontalAdvance(Bus::DisplayText(text)) + 1;
}

void CGridView::FitCaptions(const std::vector<QStringList>* texts)
{
    // A fixed dialog's columns are sized for one language's captions (and
    // the texts a column is known to hold): in another a caption or a text
    // would be cut, so such a column grows to fit it, and what it grows is
    // taken back from columns wider than they need, as far as the grid
    // would otherwise scroll sideways.
    const int n = std::min({GetColumnCount(), int(columnWidths.size()), int(columnDefs.size())});
    std::vector<int> need(size_t(std::max(0, n)));
    int added = 0, sum = 0;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        need[k] = HeaderWidthFor(columnDefs[k].caption);
        if (texts && k < texts->size())
            for (const QString& text : (*texts)[k]) need[k] = std::max(need[k], CellWidthFor(text));
        if (columnWidths[k] < need[k]) {
            added += need[k] - columnWidths[k];
            columnWidths[k] = need[k];
        }
        sum += columnWidths[k];
    }
    if (added == 0) return;
    RecalcLayout();
    int excess = std::min(added, sum - pageX);
    int surplus = 0;
    for (int i = 0; i < n; ++i) surplus += std::max(0, columnWidths[size_t(i)] - need[size_t(i)]);
    if (excess > 0 && surplus > 0) {
        excess = std::min(excess, surplus);
        int taken = 0;
        for (int i = 0; i < n && taken < excess; ++i) {
            const size_t k = size_t(i);
            const int spare = std::max(0, columnWidths[k] - need[k]);
            const int share = std::min(spare, int((qint64(excess) * spare + surplus - 1) / surplus));
            const int take = std::min(share, excess - taken);
            columnWidths[k] -= take;
            taken += take;
        }
    }
    // Every column at its new width (one may have been stretched), then
    // stretched anew; the owner hears of no width the user did not choose.
    stretching = 1;
    for (int i = 0; i < n; ++i) SetColumnWidth(i, 0, columnWidths[size_t(i)]);
    stretching = 0;
    Stretch();
    Repaint();
}

void CGridView::SearchText(const QString& text, int fromNext)
{
    const int n = DataRowCount();
    if (n <= 0) return;
    const int current = CurrentDataRow();
    const int start = (fromNext && current >= 0) ? (current + 1) % n : 0;
    const int column = CurrentDataColumn();
    for (int step = 0; step < n; ++step) {
        const int r = (start + step) % n;
        const GridCell* cell = CellAt(column, r);
        if (!m_source && !cell) continue;
        const QString head =
            m_source ? m_source->CellText(SourceRow(r), column, text.size()) : cell->text.left(text.size());
        if (head.compare(text, Qt::CaseInsensitive) != 0) continue;
        UpdateRowSelection(r + fixedRows);
        SetCurrentCell(column + fixedColumns, r + fixedRows, true);
        Repaint();
        return;
    }
}

int CGridView::SetCurrentDocument(const DocumentKey& key)
{
    const int n = DataRowCount();
    if (n <= 0) return 0;
    const int column = CurrentDataColumn() + fixedColumns;
    for (int r = 0; r < n; ++r) {
        const GridRow* row = RowAt(r);
        if (!row || (*row)[0].key != key) continue;
        SetCurrentCell(column, r + fixedRows, false);
        currentRow = anchorRow = r + fixedRows;
        SelectOnly(r);
        return 1;
    }
    currentRow = anchorRow = fixedRows;
    SelectOnly(0);
    const GridRow* first = RowAt(0);
    if (lastKey.IsEmpty()) {
        if (first) lastKey = (*first)[0].key;
    } else {
        SetCurrentCell(column, fixedRows, false);
        OnRowChanged(0);
    }
    Repaint();
    return 0;
}

GridPlace CGridView::GetPlace()
{
    GridPlace place;
    place.selected = GetSelectedDocuments();
    const int current = CurrentDataRow();
    const GridRow* row = RowAt(current);
    if (!row) return place;
    place.current = (*row)[0].key;
    const int n = DataRowCount();
    place.after.reserve(size_t(std::max(0, n - current - 1)));
    for (int r = current + 1; r < n; ++r)
        if (const GridRow* next = RowAt(r)) place.after.push_back((*next)[0].key);
    place.before.reserve(size_t(current));
    for (int r = current - 1; r >= 0; --r)
        if (const GridRow* previous = RowAt(r)) place.before.push_back((*previous)[0].key);
    return place;
}

int CGridView::SetPlace(const GridPlace& place)
{
    const int n = DataRowCount();
    if (n <= 0 || place.IsEmpty()) return SetCurrentDocument(DocumentKey());
    // One pass over the rows: every key of the place is then a look-up.
    const auto code = [](const DocumentKey& k) { return (qint64(k.id) << 32) | quint32(k.source); };
    std::unordered_map<qint64, int> rowOf;
    rowOf.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (const GridRow* row = RowAt(r)) rowOf.emplace(code((*row)[0].key), r);
    const auto find = [&](const DocumentKey& k) {
        const auto it = k.IsEmpty() ? rowOf.end() : rowOf.find(code(k));
        return it == rowOf.end() ? -1 : it->second;
    };
    // The current document; gone, one of the selected ones that is left,
    // else the nearest that stood after it, else before it: never a row the
    // user did not pick while one of the picked ones is there.
    int current = find(place.current);
    for (const DocumentKeyList* near : {&place.selected, &place.after, &place.before})
        for (size_t i = 0; current < 0 && i < near->size(); ++i) current = find((*near)[i]);
    if (current < 0) return SetCurrentDocument(DocumentKey());

    SetCurrentCell(CurrentDataColumn() + fixedColumns, current + fixedRows, false);
    currentRow = anchorRow = current + fixedRows;
    selectedRows.clear();
    for (const DocumentKey& k : place.selected)
        if (const int r = find(k); r >= 0) selectedRows[r + fixedRows] = 1;
    // What a key acts on is what is highlighted: the current row among it.
    selectedRows[currentRow] = 1;
    selectionAnchorRow = currentRow;
    Repaint();
    return 1;
}

DocumentKey CGridView::GetCurrentDocument()
{
    const GridRow* row = RowAt(CurrentDataRow());
    return row ? (*row)[0].key : DocumentKey();
}

std::vector<DocumentKey> CGridView::GetSelectedDocuments()
{
    std::vector<DocumentKey> keys;
    for (int r : GetSelectedRows())
        if (const GridRow* row = RowAt(r)) keys.push_back((*row)[0].key);
    return keys;
}

void CGridView::CopySelectedDocumentsData()
{
    QString text;
    for (int r : GetSelectedRows()) {
        if (m_source) {
            const int at = SourceRow(r);
            if (at < 0) continue;
            QStringList cells;
            for (int c = 0; c < m_source->ColumnCount(); ++c)
                cells.push_back(m_source->CellText(at, c, std::numeric_limits<qsizetype>::max()));
            text += cells.join(QLatin1Char('\t'));
            text += QLatin1String("\r\n");
            continue;
        }
        const GridRow* row = RowAt(r);
        if (!row) continue;
        QStringList cells;
        for (const GridCell& cell : *row) cells.push_back(cell.text);
        text += cells.join(QLatin1Char('\t'));
        text += QLatin1String("\r\n");
    }
    if (!text.isEmpty()) ClipboardData::PutText(text);
}

void CGridView::SetFrozenCols(int count)
{
    SetFixedColumns(count);
    RecalcLayout();
    if (CurrentDataRow() >= 0) PlaceEditor(currentColumn, currentRow);
}

int CGridView::CanEditCommand(EditCommand command)
{
    CXCellCtrl* e =
        CurrentDataRow() >= 0 ? GetCellEditor(currentColumn - fixedColumns, currentRow - fixedRows) : nullptr;
    if (!e) return 0;
    switch (command) {
    case EditCommand::Cut: return e->CanCut();
    case EditCommand::Copy: return e->CanCopy();
    case EditCommand::Paste: return e->CanPaste();
    case EditCommand::Undo: return e->CanUndo();
    }
    return 0;
}

void CGridView::RunEditCommand(EditCommand command)
{
    if (!CanEditCommand(command)) return;
    CXCellCtrl* e = GetCellEditor(currentColumn - fixedColumns, currentRow - fixedRows);
    switch (command) {
    case EditCommand::Cut: e->Cut(); break;
    case EditCommand::Copy: e->Copy(); break;
    case EditCommand::Paste: e->Paste(); break;
    case EditCommand::Undo: e->Undo(); break;
    }
}

QString CGridView::TooltipAt(const QPoint& p)
{
    const GridHit h = HitTest(p);
    if (h.column < 0 || h.row < 0) return QString();
    const int row = h.row < fixedRows ? currentRow : h.row;
    const int column = h.column < fixedColumns ? currentColumn : h.column;
    const GridCell* cell = CellAt(column - fixedColumns, row - fixedRows);
    return cell ? cell->tooltip : QString();
}

// ---------------------------------------------------------------- bus commands

int CGridView::RunViewCommand(DataStruct& d, bool& writeReply)
{
    writeReply = false;
    if (d.Is(u"Invalidate")) {
        viewport()->update();
    } else if (d.Is(u"SearchText")) {
        if (const auto* text = static_cast<const QString*>(d.payload)) SearchText(*text, d.value);
    } else if (d.Is(u"SetParentHObject")) {
        ownerHandle = d.handle;
    } else if (d.Is(u"InitGrid")) {
        InitGrid(static_cast<const std::vector<ColumnDef>*>(d.payload), d.value, d.value2);
    } else if (d.Is(u"SetGridData")) {
        loading = 0;
        SetGridData(static_cast<const std::vector<GridRow>*>(d.payload));
    } else if (d.Is(u"SetGridSource")) {
        loading = 0;
        SetGridSource(static_cast<const GridRowSource*>(d.payload));
    } else if (d.Is(u"ModifyFontStyle")) {
        ModifyFontStyle(d.key, d.value);
    } else if (d.Is(u"SetImageList")) {
        const auto* map = static_cast<const ColumnImageListMap*>(d.payload);
        if (map && map != &imageLists) imageLists = *map;
    } else if (d.Is(u"Resort")) {
        Resort();
        OnRowChanged(currentRow - fixedRows);
    } else if (d.Is(u"SetSort")) {
        SetSort(d.value, d.value2);
    } else if (d.Is(u"Stretch")) {
        Stretch();
    } else if (d.Is(u"FitCaptions")) {
        FitCaptions(static_cast<const std::vector<QStringList>*>(d.payload));
    } else if (d.Is(u"StretchMode")) {
        stretchMode = d.value != 0;
    } else if (d.Is(u"SetGridElement")) {
        SetGridElement(static_cast<const GridCell*>(d.payload));
    } else if (d.Is(u"SetComboControls")) {
        const auto* map = static_cast<const ComboControlMap*>(d.payload);
        if (map && map != &comboChoices) comboChoices = *map;
    } else if (d.Is(u"ImmediateSave")) {
        immediateSave = d.value != 0;
    } else if (d.Is(u"SelectRow")) {
        if (d.value)
            ModifyStyle(0, GridStyle::kRowSelect);
        else
            ModifyStyle(GridStyle::kRowSelect, 0);
        Repaint();
    } else if (d.Is(u"SetReadOnly")) {
        readOnly = d.value != 0;
        const int column = currentColumn, row = currentRow;
        SetCurrentCell(column + 1, row, false);
        SetCurrentCell(column - 1, row, false);
        SetCurrentCell(column, row, false);
    } else if (d.Is(u"GetCurrentDocument")) {
        d.key = GetCurrentDocument();
        writeReply = true;
    } else if (d.Is(u"SetCurrentDocument")) {
        d.value = SetCurrentDocument(d.key);
        writeReply = true;
    } else if (d.Is(u"GetPlace")) {
        if (auto* out = static_cast<GridPlace*>(d.payload)) *out = GetPlace();
    } else if (d.Is(u"SetPlace")) {
        const auto* place = static_cast<const GridPlace*>(d.payload);
        d.value = place ? SetPlace(*place) : 0;
        writeReply = true;
    } else if (d.Is(u"GetSelectedRows")) {
        if (auto* out = static_cast<std::vector<int>*>(d.payload)) *out = GetSelectedRows();
    } else if (d.Is(u"GetSort")) {
        // The columns the header shows sorted, in their order.
        if (auto* out = static_cast<SortList*>(d.payload)) *out = sortList;
    } else if (d.Is(u"GetCellRect")) {
        // Where a data cell (value = column, value2 = row) lies in the
        // viewport, as the widths stand now; a header when row is -1.
        if (auto* out = static_cast<QRect*>(d.payload))
            *out = CellRect(d.value + fixedColumns, d.value2 < 0 ? 0 : d.value2 + fixedRows);
    } else if (d.Is(u"GetCurrentCellRect")) {
        // Where the current cell shows on the screen, for a menu opened by
        // the keys; empty without a current row or when it is scrolled away.
        if (auto* out = static_cast<QRect*>(d.payload)) {
            *out = QRect();
            if (currentRow >= fixedRows && currentRow < fixedRows + GetRowCount()) {
                // Only the part outside the header and the frozen columns is in sight.
                QRect dataArea = viewport()->rect();
                dataArea.setTop(HeaderAreaHeight());
                if (currentColumn >= fixedColumns) dataArea.setLeft(FixedWidth());
                const QRect cell = CellRect(currentColumn, currentRow).intersected(dataArea);
                if (!cell.isEmpty()) *out = QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size());
            }
        }
    } else if (d.Is(u"GetSelectedDocuments")) {
        if (auto* out = static_cast<std::vector<DocumentKey>*>(d.payload)) *out = GetSelectedDocuments();
    } else if (d.Is(u"CopySelectedDocumentsData")) {
        CopySelectedDocumentsData();
    } else if (d.Is(u"SelectAll")) {
        SelectAllRows(GetRowCount());
        Repaint();
    } else if (d.Is(u"SetFocus")) {
        setFocus(Qt::OtherFocusReason);
    } else if (d.Is(u"CancelEdit")) {
        CancelEditor();
    } else if (d.Is(u"SetFrozenCols")) {
        SetFrozenCols(d.value);
    } else if (d.Is(u"SetLoading")) {
        loading = d.value != 0;
        Repaint();
    } else {
        return kNotAViewCommand;
    }
    return 1;
}

// ---------------------------------------------------------------- engine hooks

int CGridView::IsReadOnly(int column, int)
{
    if (column >= 0 && size_t(column) < columnDefs.size() && columnDefs[size_t(column)].readOnly) return 1;
    return readOnly;
}

CXCellCtrl* CGridView::CreateCellEditor(int column, int row, std::uint32_t style, int id)
{
    CXCellCtrl* e = CXGridView::CreateCellEditor(column, row, style, id);
    // The text under edit keeps the look of the cell it stands over (the
    // engine's own font is that of the bare grid, a size smaller).
    if (const GridCell* cell = e ? CellAt(column, row) : nullptr) e->SetFont(StyleFont(cell->fontStyle), true);
    auto* list = dynamic_cast<CXComboBoxCtrl*>(e);
    if (list && CellAt(column, row)) {
        const auto it = comboChoices.find(column);
        if (it != comboChoices.end())
            for (const GridCell& choice : it->second) list->AddChoice(choice.text, choice.sortValue);
    }
    return e;
}

void CGridView::DestroyColumnEditor(int column)
{
    if (column < 0 || column >= int(columns.size())) return;
    CXCellCtrl* e = columns[size_t(column)].editor;
    if (!e) return;
    columns[size_t(column)].editor = nullptr;
    e->Hide();
    e->DestroyEditor();
    // The editor may be the one whose commit is running (an owner that
    // answers "UpdateItem" with "InitGrid"): it goes once that is over.
    if (auto* widget = dynamic_cast<QObject*>(e))
        widget->deleteLater();
    else
        delete e;
}

int CGridView::OnCellEdited(int column, int row)
{
    const GridCell* cell = CellAt(column, row);
    CXCellCtrl* e = GetCellEditor(column, row);
    if (!cell || !e) return 1;
    const CellValue v = e->GetValue();
    GridCell edited = *cell;
    edited.text = v.text;
    edited.sortValue = v.value;
    DataStruct d = MakeCommand(u"UpdateItem");
    d.payload = &edited;
    d.value = 0;
    Notify(d, &d);
    // The owner may have changed the rows meanwhile: the cell is looked up again.
    if (d.value == 1) {
        if (GridCell* target = CellAt(column, row)) {
            target->text = v.text;
            target->sortValue = v.value;
            RepaintCell(column + fixedColumns, row + fixedRows);
        }
    }
    // A refusal (-1: the owner said why) keeps the editor open with the text.
    return d.value == -1 ? 0 : 1;
}

void CGridView::GetCellImageList(int column, int row, ImageDrawParams& params, int)
{
    const auto it = imageLists.find(column);
    if (it == imageLists.end() || !it->second.list || it->second.list->isEmpty()) return;
    params.list = it->second.list;
    if (const GridCell* cell = CellAt(column, row)) params.index = cell->imageIndex;
}

void CGridView::OnRowChanged(int row)
{
    if (!reportSelection) return;
    reportSelection = 0;
    DataStruct d = MakeCommand(u"SelectItem");
    d.value = 1;
    if (const GridRow* r = RowAt(row)) {
        lastKey = (*r)[0].key;
        d.key = lastKey;
    }
    Notify(d);
    reportSelection = 1;
}

void CGridView::GetCellValue(CellValue& out, int column, int row)
{
    if (const int at = SourceRow(row); at >= 0) {
        // One more unit than a cell shows: the painter marks a text that goes on.
        out.text = m_source->CellText(at, column, GridText::kShownChars + 1);
        out.value = m_source->CellSortValue(at, column);
        cellFormat.background = QColor();
        cellFormat.textColor = QColor();
        cellFormat.font = &StyleFont(kFontNormal);
        return;
    }
    const GridCell* cell = CellAt(column, row);
    if (!cell) {
        // A row announced before its data: empty, in the plain colours.
        out.text.clear();
        out.value = kNoCellValue;
        cellFormat.background = QColor();
        cellFormat.textColor = QColor();
        cellFormat.font = nullptr;
        return;
    }
    out.text = cell->text;
    out.value = cell->sortValue;
    cellFormat.background = ColourFromRef(cell->background);
    cellFormat.textColor = ColourFromRef(cell->textColor);
    cellFormat.font = &StyleFont(cell->fontStyle);
}

QImage CGridView::GetCellPicture(int column, int row)
{
    const GridCell* cell = CellAt(column, row);
    if (!cell) return QImage();
    GridCell copy = *cell;
    DataStruct d = MakeCommand(u"GetCellImage");
    d.payload = &copy;
    d.value = 0xFFFFFF;
    DataStruct reply = MakeCommand(u"GetCellImage");
    InitDataStruct(&reply);
    Notify(d, &reply);
    const auto* image = static_cast<const QImage*>(reply.payload);
    return image ? *image : QImage();
}

void CGridView::OnColumnWidthChanged(int column, int width)
{
    if (stretching || column < 0 || size_t(column) >= columnWidths.size()) return;
    DataStruct d = MakeCommand(u"UpdateColumnWidth");
    d.value = column;
    d.value2 = width;
    Notify(d);
    const int count = int(columnWidths.size());
    const int lost = columnWidths[size_t(column)] - width;
    // The last column takes what the one before it gave up.
    if (stretched && column == count - 2 && lost > 0) columnWidths[size_t(count - 1)] += lost;
    columnWidths[size_t(column)] = width;
}

void CGridView::OnHeaderClick(int column, int headerRow)
{
    const DocumentKey key = GetCurrentDocument();
    const int delivery = DeliveryIndex(CurrentDataRow());

    const auto it =
        std::find_if(sortList.begin(), sortList.end(), [&](const SortKey& k) { return k.column == column; });
    const bool descending = it != sortList.end() && it->descending == 0;
    ToggleSortColumn(column, headerRow, descending);
    DataStruct d = MakeCommand(u"UpdateColumnSort");
    d.payload = &sortList;
    Notify(d);

    SortNow();
    const int r = RowOfDeliveryIndex(delivery);
    if (r >= 0) SetCurrentCell(column + fixedColumns, r + fixedRows, false);
    SetCurrentDocument(key);
    Repaint();
}

// ---------------------------------------------------------------- window messages

void CGridView::resizeEvent(QResizeEvent* e)
{
    CXGridView::resizeEvent(e);
    // Scroll bars coming and going while the columns are being built or
    // stretched resize the view too: those are no sizes to stretch to.
    if (stretchMode && !stretching && !m_building) Stretch();
}

bool CGridView::MoveSelectedRow(int step)
{
    const std::vector<int> selected = GetSelectedRows();
    if (selected.size() != 1) return false;
    const int r = selected[0], n = DataRowCount();
    const int to = r + step;
    if (r < 0 || r >= n || to < 0 || to >= n || !RowAt(r)) return false;
    // The open edit goes into its own row before the rows change places.
    if (!CommitEditor(true)) return true;
    movedKey = rows[size_t(r)][0].key;
    std::swap(rows[size_t(r)], rows[size_t(to)]);
    const GridRow* passed = RowAt(r);
    neighbourKey = passed ? (*passed)[0].key : DocumentKey();
    SelectOnly(to);
    SetCurrentCell(CurrentDataColumn() + fixedColumns, to + fixedRows, true);
    Repaint();
    return true;
}

void CGridView::keyPressEvent(QKeyEvent* e)
{
    if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        if (MoveSelectedRow(e->key() == Qt::Key_Up ? -1 : 1)) {
            e->accept();
            return;
        }
    }
    CXGridView::keyPressEvent(e);
}

void CGridView::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control) {
        // A series of moves is reported once: the moved row and the last row it passed.
        if (!movedKey.IsEmpty() && !neighbourKey.IsEmpty()) {
            QString sortValue;
            DataStruct d = MakeCommand(u"SwapDocumentsOrder");
            d.key = movedKey;
            d.secondKey = neighbourKey;
            d.payload = &sortValue;
            Notify(d);
        }
        movedKey.Clear();
        neighbourKey.Clear();
    }
    CXGridView::keyReleaseEvent(e);
}

void CGridView::SendRightClick(const QPoint& client, const QPoint& screen)
{
    QPoint point = screen;
    if (client.y() < HeaderAreaHeight()) {
        DataStruct d = MakeCommand(u"NotifyRClickHeader");
        d.value = 0;
        d.payload = &point;
        Notify(d);
        return;
    }
    // A right click asks for the row's menu: an open edit is dropped (a
    // right click confirms no typed text), and the clicked cell gets no
    // click of its own (a check box would toggle and be written) nor an
    // editor.
    CancelEditor();
    if (GetSelectedRows().size() <= 1) {
        // The clicked row becomes current and the only selected one first.
        const GridHit h = HitTest(client);
        const int bottom = HeaderAreaHeight() + GetRowCount() * rowHeight - scrollY;
        if (h.column >= fixedColumns && h.row >= fixedRows && client.x() <= totalWidth - scrollX &&
            client.y() < bottom && SetCurrentCell(h.column, h.row, false))
            SelectOnly(h.row - fixedRows);
    }
    DataStruct d = MakeCommand(u"NotifyRClick");
    d.payload = &point;
    d.value = 0;
    if (const GridRow* row = RowAt(CurrentDataRow())) {
        d.key = (*row)[0].key;
        d.context = (*row)[0].tag;
        d.value2 = 0;
    } else {
        d.value2 = 1;
        d.context = 1;
    }
    Notify(d);
}

void CGridView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        CXGridView::mousePressEvent(e);
        SendRightClick(e->position().toPoint(), e->globalPosition().toPoint());
        e->accept();
        return;
    }
    CXGridView::mousePressEvent(e);
}

void CGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    CXGridView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    const int bottom = HeaderAreaHeight() + GetRowCount() * rowHeight - scrollY;
    const GridRow* row = RowAt(CurrentDataRow());
    if (p.x() >= totalWidth - scrollX || p.y() >= bottom || p.y() < HeaderAreaHeight() || !row) return;
    QPoint point = e->globalPosition().toPoint();
    DataStruct d = MakeCommand(u"NotifyDblClick");
    d.key = (*row)[0].key;
    d.value2 = currentColumn - fixedColumns;
    d.context = currentRow - fixedRows;
    d.payload = &point;
    Notify(d);
}

void CGridView::mouseMoveEvent(QMouseEvent* e)
{
    const QString tip = TooltipAt(e->position().toPoint());
    if (viewport()->toolTip() != tip) viewport()->setToolTip(tip);
    CXGridView::mouseMoveEvent(e);
}

void CGridView::focusInEvent(QFocusEvent* e)
{
    if (!lastKey.IsEmpty()) {
        DataStruct d = MakeCommand(u"SelectItem");
        d.value = 0;
        d.key = lastKey;
        Notify(d);
    }
    CXGridView::focusInEvent(e);
}
