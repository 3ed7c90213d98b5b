#include "Grid/XGridCore.h"
#include "Grid/GridMessages.h"
#include "xcontrols/XFonts.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

// While an input event is handled, the modifiers that count are the event's
// own; otherwise the live keyboard state.
class InputScope {
public:
    InputScope(CXGridCore& g, Qt::KeyboardModifiers m) : m_grid(g), m_saved(g.eventModifiers) { g.eventModifiers = m; }
    ~InputScope() { m_grid.eventModifiers = m_saved; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    CXGridCore& m_grid;
    std::optional<Qt::KeyboardModifiers> m_saved;
};

namespace {
// Scroll-bar units for a pixel position, and back. Above 32766 pixels the bar
// counts in units of `scale` pixels; its last unit always means the very end.
int BarMaximum(int maxPixels, float scale) { return int(std::ceil(maxPixels / double(scale))); }
int BarValueFor(int pixels, int maxPixels, float scale)
{
    if (pixels >= maxPixels) return BarMaximum(maxPixels, scale);
    return int(pixels / double(scale));
}
int PixelsFor(int value, int maxPixels, float scale)
{
    if (value >= BarMaximum(maxPixels, scale)) return maxPixels;
    return std::min(maxPixels, int(value * double(scale)));
}
float ScaleFor(int contentSize) { return contentSize > 32766 ? float(contentSize / 32767 + 1) : 1.0f; }
}  // namespace

CXGridCore::CXGridCore()
    : normalFont(XFonts::Font(QStringLiteral("Tahoma"), 13)),
      boldFont(XFonts::Font(QStringLiteral("Tahoma"), 13, 700)),
      smallFont(XFonts::Font(QStringLiteral("Tahoma"), 10, 400))
{
    selectionRect = QRect(QPoint(currentColumn, currentRow), QPoint(currentColumn, currentRow));
}

CXGridCore::~CXGridCore() = default;

// ---- Hooks: the engine's defaults ----------------------------------------

void CXGridCore::GetColumnInfo(ColInfo& out, int) { out = ColInfo(); }
int CXGridCore::HasPictureColumn() { return 0; }
int CXGridCore::IsReadOnly(int, int) { return readOnly; }
int CXGridCore::GetRowCount() { return 0; }
int CXGridCore::GetColumnCount() { return 0; }
int CXGridCore::GetColumnWidth(int, int) { return 0; }
void CXGridCore::SetColumnWidth(int, int, int) {}

CXCellCtrl* CXGridCore::CreateCellEditor(int, int, std::uint32_t style, int id)
{
    auto* e = new CXCellCtrl;
    e->Create(style, view, id);
    return e;
}

// The core has no columns to keep an editor in.
void CXGridCore::SetCellEditor(int, int, CXCellCtrl* editor) { delete editor; }

void CXGridCore::LoadEditor(int column, int row, CXCellCtrl* editor)
{
    if (!editor) return;
    CellValue v;
    GetCellValue(v, column, row);
    editor->SetValue(v);
}

CXCellCtrl* CXGridCore::GetCellEditor(int, int) { return nullptr; }
std::uint32_t CXGridCore::GetEditorStyle(int, int) { return GridEditor::kChildStyle; }
int CXGridCore::OnCellEdited(int, int) { return 1; }
void CXGridCore::AfterCellEdited(int, int) {}
CellFormat& CXGridCore::GetCellFormat(int, int) { return cellFormat; }
int CXGridCore::HasCellImage(int, int) { return 0; }
int CXGridCore::GetCellImageKind(int, int) { return GridImage::kNone; }
QSize CXGridCore::GetCellImageSize(int, int) { return QSize(0, 0); }
QPixmap CXGridCore::GetCellImageHandle(int, int, int) { return QPixmap(); }
void CXGridCore::GetCellImageList(int, int, ImageDrawParams&, int) {}
void CXGridCore::OnCurrentCellChanged(int, int) {}
void CXGridCore::OnRowChanged(int) {}
void CXGridCore::GetCellFormats(CellFormats& out, int, int) { out = CellFormats(); }

void CXGridCore::GetCellValue(CellValue& out, int column, int row)
{
    out.text = QStringLiteral("%1 - %2").arg(unsigned(column)).arg(unsigned(row));
}

QImage CXGridCore::GetCellPicture(int, int) { return QImage(); }
void CXGridCore::GetColumnCaption(QString& caption, int& format, int)
{
    caption.clear();
    format = GridText::kHeaderInsert;
}
int CXGridCore::HasFocus() { return 0; }
void CXGridCore::DestroyColumnEditor(int) {}
void CXGridCore::OnColumnWidthChanged(int, int) {}
int CXGridCore::GetFixedRowCount() { return fixedRows; }
int CXGridCore::GetFixedColumnCount() { return fixedColumns; }

void CXGridCore::OnCornerClick()
{
    if (!(gridStyle & GridStyle::kCellRange)) return;
    const int cols = GetColumnCount(), rows = GetRowCount();
    if (cols < 1 || rows < 1) return;
    selectionRect = QRect(QPoint(fixedColumns, fixedRows), QPoint(fixedColumns + cols - 1, fixedRows + rows - 1));
    Repaint();
}

void CXGridCore::OnHeaderClick(int column, int)
{
    const int c = column + fixedColumns;
    if (!(gridStyle & GridStyle::kCellRange)) {
        SetCurrentCell(c, currentRow, true);
        return;
    }
    const int rows = GetRowCount();
    if (rows < 1) return;
    const int from = (KeyModifiers() & Qt::ShiftModifier) ? anchorColumn : c;
    if (!(KeyModifiers() & Qt::ShiftModifier)) anchorColumn = c;
    selectionRect = QRect(QPoint(std::min(from, c), fixedRows), QPoint(std::max(from, c), fixedRows + rows - 1));
    Repaint();
}

void CXGridCore::OnHeaderReleased(int, int) {}

void CXGridCore::OnFixedCellClick(int, int row)
{
    const int r = row + fixedRows;
    if (!(gridStyle & GridStyle::kCellRange)) {
        SetCurrentCell(currentColumn, r, true);
        return;
    }
    const int cols = GetColumnCount();
    if (cols < 1) return;
    const int from = (KeyModifiers() & Qt::ShiftModifier) ? anchorRow : r;
    if (!(KeyModifiers() & Qt::ShiftModifier)) anchorRow = r;
    selectionRect = QRect(QPoint(fixedColumns, std::min(from, r)), QPoint(fixedColumns + cols - 1, std::max(from, r)));
    Repaint();
}

void CXGridCore::OnFixedCellReleased(int, int) {}
void CXGridCore::OnHeaderDblClick(int column, int row) { OnHeaderClick(column, row); }
void CXGridCore::OnFixedCellDblClick(int column, int row) { OnFixedCellClick(column, row); }
int CXGridCore::GetControlId(int) { return 0; }

Qt::KeyboardModifiers CXGridCore::KeyModifiers()
{
    return eventModifiers ? *eventModifiers : QGuiApplication::queryKeyboardModifiers();
}

// ---- Geometry --------------------------------------------------------------

int CXGridCore::FixedWidth() { return fixedColumns * fixedColumnWidth; }
int CXGridCore::HeaderAreaHeight() { return fixedRows * headerHeight; }

int CXGridCore::ColumnContentLeft(int column)
{
    if (column < fixedColumns) return column * fixedColumnWidth;
    int x = FixedWidth();
    for (int d = 0; d < column - fixedColumns; ++d) x += GetColumnWidth(d, 0);
    return x;
}

int CXGridCore::EngineColumnWidth(int column)
{
    return column < fixedColumns ? fixedColumnWidth : GetColumnWidth(column - fixedColumns, 0);
}

int CXGridCore::RowContentTop(int row) const
{
    if (row < fixedRows) return row * headerHeight;
    return fixedRows * headerHeight + (row - fixedRows) * rowHeight;
}

int CXGridCore::EngineRowHeight(int row) const { return row < fixedRows ? headerHeight : rowHeight; }

QRect CXGridCore::CellRect(int column, int row)
{
    const int x = ColumnContentLeft(column) - (column >= fixedColumns ? scrollX : 0);
    const int y = RowContentTop(row) - (row >= fixedRows ? scrollY : 0);
    return QRect(x, y, EngineColumnWidth(column), EngineRowHeight(row));
}

GridHit CXGridCore::HitTest(const QPoint& p)
{
    GridHit h;
    if (p.x() < 0 || p.y() < 0) return h;
    const int hh = HeaderAreaHeight();
    if (p.y() < hh) {
        h.row = p.y() / headerHeight;
    } else if (rowHeight > 0) {
        const int r = (p.y() - hh + scrollY) / rowHeight + fixedRows;
        if (r < fixedRows + GetRowCount()) h.row = r;
    }
    const int fw = FixedWidth();
    if (p.x() < fw) {
        h.column = fixedColumnWidth > 0 ? std::min(p.x() / fixedColumnWidth, fixedColumns - 1) : -1;
    } else {
        const int cx = p.x() + scrollX;
        int x = fw;
        const int cols = GetColumnCount();
        for (int d = 0; d < cols; ++d) {
            const int w = GetColumnWidth(d, 0);
            if (cx >= x && cx < x + w) {
                h.column = d + fixedColumns;
                break;
            }
            x += w;
        }
    }
    if (h.column < 0 || h.row < 0) return GridHit();
    return h;
}

QSize CXGridCore::ClientSize() const
{
    if (!view) return QSize(pageX, pageY);
    return view->viewport()->size();
}

// ---- Layout and scrolling ------------------------------------------------

void CXGridCore::RecalcLayout()
{
    rowHeight = HasPictureColumn() ? 64 : linesPerRow * QFontMetrics(normalFont).height() + 5;
    if (fixedColumns > 0 && !(gridStyle & GridStyle::kFixedWidthAsSet)) fixedColumnWidth = rowHeight / 2;
    int w = FixedWidth();
    const int cols = GetColumnCount();
    for (int d = 0; d < cols; ++d) w += GetColumnWidth(d, 0);
    totalWidth = w;
    extentX = std::max(0, totalWidth - 1);
    extentY = std::max(0, HeaderAreaHeight() + GetRowCount() * rowHeight - 1);
    lineY = rowHeight;
    SyncScrollBars();
}

int CXGridCore::MaxScrollX() const { return std::max(0, extentX + 1 - pageX); }
int CXGridCore::MaxScrollY() const { return std::max(0, extentY + 1 - pageY); }

void CXGridCore::SyncScrollBars()
{
    if (!view) {
        scaleX = ScaleFor(extentX + 1);
        scaleY = ScaleFor(extentY + 1);
        scrollX = std::clamp(scrollX, 0, MaxScrollX());
        scrollY = std::clamp(scrollY, 0, MaxScrollY());
        return;
    }
    if (inScrollUpdate) return;
    inScrollUpdate = true;
    // Which bars are needed is decided from the room without any bar, each
    // bar taking its room from the other's direction.
    const QSize full = view->contentsRect().size();
    const int vBar = view->verticalScrollBar()->sizeHint().width();
    const int hBar = view->horizontalScrollBar()->sizeHint().height();
    const int cw = extentX + 1, ch = extentY + 1;
    const bool allowH = gridStyle & GridStyle::kHScroll, allowV = gridStyle & GridStyle::kVScroll;
    bool needV = allowV && ch > full.height();
    const bool needH = allowH && cw > full.width() - (needV ? vBar : 0);
    if (!needV && allowV && needH) needV = ch > full.height() - hBar;
    pageX = std::max(0, full.width() - (needV ? vBar : 0));
    pageY = std::max(0, full.height() - (needH ? hBar : 0));
    lineX = pageX / 10;
    scaleX = ScaleFor(cw);
    scaleY = ScaleFor(ch);

    const auto hp = needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const auto vp = needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (view->horizontalScrollBarPolicy() != hp) view->setHorizontalScrollBarPolicy(hp);
    if (view->verticalScrollBarPolicy() != vp) view->setVerticalScrollBarPolicy(vp);

    const int oldX = scrollX, oldY = scrollY;
    scrollX = std::clamp(scrollX, 0, MaxScrollX());
    scrollY = std::clamp(scrollY, 0, MaxScrollY());

    QScrollBar* hb = view->horizontalScrollBar();
    hb->setRange(0, BarMaximum(MaxScrollX(), scaleX));
    hb->setPageStep(std::max(1, int(pageX / scaleX)));
    hb->setSingleStep(std::max(1, int(lineX / scaleX)));
    hb->setValue(BarValueFor(scrollX, MaxScrollX(), scaleX));
    QScrollBar* vb = view->verticalScrollBar();
    vb->setRange(0, BarMaximum(MaxScrollY(), scaleY));
    vb->setPageStep(std::max(1, int((pageY - HeaderAreaHeight()) / scaleY)));
    vb->setSingleStep(std::max(1, int(lineY / scaleY)));
    vb->setValue(BarValueFor(scrollY, MaxScrollY(), scaleY));
    inScrollUpdate = false;
    if (oldX != scrollX || oldY != scrollY) Repaint();
}

void CXGridCore::ApplyScroll(int newX, int newY)
{
    const int dx = newX - scrollX, dy = newY - scrollY;
    if (!dx && !dy) return;
    scrollX = newX;
    scrollY = newY;
    if (!view) return;
    QWidget* vp = view->viewport();
    const int w = vp->width(), h = vp->height();
    const int fw = FixedWidth(), hh = HeaderAreaHeight();
    // The header scrolls horizontally only, the frozen columns vertically only.
    if (dx) vp->scroll(-dx, 0, QRect(fw, 0, std::max(0, w - fw), h));
    if (dy) vp->scroll(0, -dy, QRect(0, hh, w, std::max(0, h - hh)));
}

void CXGridCore::ScrollTo(int x, int y)
{
    x = std::clamp(x, 0, MaxScrollX());
    y = std::clamp(y, 0, MaxScrollY());
    ApplyScroll(x, y);
    if (!view || inScrollUpdate) return;
    inScrollUpdate = true;
    view->horizontalScrollBar()->setValue(BarValueFor(scrollX, MaxScrollX(), scaleX));
    view->verticalScrollBar()->setValue(BarValueFor(scrollY, MaxScrollY(), scaleY));
    inScrollUpdate = false;
}

void CXGridCore::OnScrollBarsMoved()
{
    if (!view || inScrollUpdate) return;
    const int x = PixelsFor(view->horizontalScrollBar()->value(), MaxScrollX(), scaleX);
    const int y = PixelsFor(view->verticalScrollBar()->value(), MaxScrollY(), scaleY);
    ApplyScroll(x, y);
    HideEditorForScroll();
}

void CXGridCore::HideEditorForScroll()
{
    if (currentRow < fixedRows || currentColumn < fixedColumns) return;
    if (CXCellCtrl* e = GetCellEditor(currentColumn - fixedColumns, currentRow - fixedRows))
        if (e->IsShown()) e->Hide();
}

void CXGridCore::EnsureVisible(int column, int row)
{
    int nx = scrollX, ny = scrollY;
    if (!(gridStyle & GridStyle::kRowSelect) && column >= fixedColumns) {
        const int left = ColumnContentLeft(column), w = EngineColumnWidth(column), fw = FixedWidth();
        if (left - nx < fw)
            nx = left - fw;
        else if (left + w - nx > pageX && w <= pageX - fw)
            nx = left + w - pageX;
    }
    if (row >= fixedRows) {
        const int top = RowContentTop(row), hh = HeaderAreaHeight();
        if (top - ny < hh)
            ny = top - hh;
        else if (top + rowHeight - ny > pageY)
            ny = top + rowHeight - pageY;
    }
    ScrollTo(nx, ny);
}

// ---- Current cell, editors and selection ---------------------------------

int CXGridCore::SetCurrentCell(int column, int row, bool placeEditor)
{
    const int fc = fixedColumns, fr = fixedRows;
    if (column < fc || column >= fc + GetColumnCount() || row < fr || row >= fr + GetRowCount()) return 0;
    if (!CommitEditor(false)) return 0;
    const int oldColumn = currentColumn, oldRow = currentRow;
    currentColumn = anchorColumn = selectionCornerColumn = column;
    currentRow = anchorRow = selectionCornerRow = row;
    if (row != oldRow) OnRowChanged(row - fr);
    // The hooks may have moved the current cell themselves; what follows is
    // about the cell asked for.
    OnCurrentCellChanged(column - fc, row - fr);

    if (gridStyle & GridStyle::kRowSelect) {
        RepaintRow(oldRow);
        RepaintRow(row);
    } else {
        RepaintCell(oldColumn, oldRow);
        RepaintCell(column, row);
    }
    for (int f = 0; f < fc; ++f) {
        RepaintCell(f, oldRow);
        RepaintCell(f, row);
    }
    if (column != oldColumn)
        for (int h = 0; h < fr; ++h) {
            RepaintCell(oldColumn, h);
            RepaintCell(column, h);
        }
    selectionRect = QRect(QPoint(column, row), QPoint(column, row));
    EnsureVisible(column, row);

    const int dc = column - fc, dr = row - fr;
    if (CXCellCtrl* e = GetCellEditor(dc, dr)) {
        if (column != oldColumn || row != oldRow) LoadEditor(dc, dr, e);
    } else if (CXCellCtrl* made = CreateCellEditor(dc, dr, GetEditorStyle(dc, dr), 0)) {
        SetCellEditor(dc, dr, made);
        if (CXCellCtrl* kept = GetCellEditor(dc, dr)) LoadEditor(dc, dr, kept);
    }
    PostToParent(GridMessage::kCurrentCellChanged, quintptr(static_cast<QWidget*>(view)), 0);
    if (placeEditor) PlaceEditor(column, row);
    return 1;
}

int CXGridCore::CommitEditor(bool hide)
{
    const int fc = fixedColumns, fr = fixedRows;
    if (currentColumn < fc || currentColumn >= fc + GetColumnCount() || currentRow < fr ||
        currentRow >= fr + GetRowCount())
        return 1;
    const int dc = currentColumn - fc, dr = currentRow - fr;
    CXCellCtrl* e = GetCellEditor(dc, dr);
    if (!e) return 1;
    // A closed editor holds what its cell holds now (what the owner took,
    // else what it had): a value the owner never took is not shown again
    // as the cell's when the editor opens over it.
    const auto reload = [&] {
        if (GetCellEditor(dc, dr) == e) LoadEditor(dc, dr, e);
    };
    if (e->IsModified()) {
        if (!IsReadOnly(dc, dr)) {
            if (e->Accept() && OnCellEdited(dc, dr)) {
                e->SetModified(0);
                e->Hide();
                reload();
                return 1;
            }
            if (hide) {
                e->SetModified(0);
                e->Hide();
                reload();
            }
            return 0;
        }
        e->SetModified(0);  // a change in a read-only cell is dropped
        e->Hide();
        reload();
        return 1;
    }
    e->Hide();
    return 1;
}

void CXGridCore::CancelEditor()
{
    const int fc = fixedColumns, fr = fixedRows;
    if (currentColumn < fc || currentColumn >= fc + GetColumnCount() || currentRow < fr ||
        currentRow >= fr + GetRowCount())
        return;
    const int dc = currentColumn - fc, dr = currentRow - fr;
    CXCellCtrl* e = GetCellEditor(dc, dr);
    if (!e || !e->IsShown()) return;
    e->SetModified(0);
    e->Hide();
    // The cell shows its stored value again the next time its editor opens.
    LoadEditor(dc, dr, e);
}

void CXGridCore::PlaceEditor(int column, int row)
{
    if (row < fixedRows || column < fixedColumns) return;
    const int dc = column - fixedColumns, dr = row - fixedRows;
    if (IsReadOnly(dc, dr)) return;
    CXCellCtrl* e = GetCellEditor(dc, dr);
    if (!e) return;
    int x = ColumnContentLeft(column) - scrollX - 1;
    const int y = RowContentTop(row) - scrollY - 1;
    int w = EngineColumnWidth(column);
    if (HasCellImage(dc, dr)) {
        const int shift = GetCellImageSize(dc, dr).width() + 2;
        x += shift;
        w -= shift;
    }
    e->Place(x, y, w, rowHeight);
}

void CXGridCore::ClearCurrentRow()
{
    currentRow = anchorRow = selectionCornerRow = fixedRows - 1;
    selectionRect = QRect(QPoint(currentColumn, currentRow), QPoint(currentColumn, currentRow));
}

void CXGridCore::SetFixedColumns(int count)
{
    count = std::max(0, count);
    const int shift = count - fixedColumns;
    currentColumn += shift;
    anchorColumn += shift;
    selectionCornerColumn += shift;
    selectionRect.translate(shift, 0);
    fixedColumns = count;
    RecalcLayout();
    Repaint();
}

void CXGridCore::SetStyle(std::uint32_t s)
{
    gridStyle = s;
    RecalcLayout();
    Repaint();
}

void CXGridCore::ModifyStyle(std::uint32_t remove, std::uint32_t add) { SetStyle((gridStyle & ~remove) | add); }

void CXGridCore::ToggleSortColumn(int column, int headerRow, bool descending)
{
    sortColumn = column;
    sortHeaderRow = headerRow;
    sortDescending = descending ? 1 : 0;
    if (!(KeyModifiers() & Qt::ControlModifier)) sortList.clear();
    auto it = std::find_if(sortList.begin(), sortList.end(), [&](const SortKey& k) { return k.column == column; });
    if (it != sortList.end())
        it->descending = descending ? 1 : 0;
    else
        sortList.push_back(SortKey{column, descending ? 1 : 0});
    RepaintRect(QRect(0, 0, ClientSize().width(), HeaderAreaHeight()));
}

void CXGridCore::UpdateRowSelection(int row)
{
    const int first = fixedRows, last = fixedRows + GetRowCount() - 1;
    if (row < first || row > last) return;  // only rows that exist can be selected
    const Qt::KeyboardModifiers m = KeyModifiers();
    if (m & Qt::ControlModifier) {
        int& v = selectedRows[row];
        v = v == 1 ? 0 : 1;
        if (selectionAnchorRow == -1) selectionAnchorRow = row;
    } else if (m & Qt::ShiftModifier) {
        const int anchor = (selectionAnchorRow < first || selectionAnchorRow > last) ? row : selectionAnchorRow;
        selectedRows.clear();
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r) selectedRows[r] = 1;
    } else {
        selectedRows.clear();
        selectedRows[row] = 1;
        selectionAnchorRow = row;
    }
    Repaint();
}

void CXGridCore::SelectAllRows(int count)
{
    selectedRows.clear();
    for (int r = 1; r <= count; ++r) selectedRows[r - 1 + fixedRows] = 1;
    Repaint();
}

void CXGridCore::ClearRowSelection()
{
    selectedRows.clear();
    selectionAnchorRow = -1;
    Repaint();
}

std::vector<int> CXGridCore::GetSelectedRows() const
{
    std::vector<int> out;
    for (const auto& [row, v] : selectedRows)
        if (v == 1) out.push_back(row - fixedRows);
    return out;
}

bool CXGridCore::IsRowSelected(int row) const
{
    auto it = selectedRows.find(row);
    return it != selectedRows.end() && it->second == 1;
}

void CXGridCore::MoveSelectionCorner(int dColumn, int dRow)
{
    if (!(gridStyle & GridStyle::kCellRange)) {
        SetCurrentCell(currentColumn + dColumn, currentRow + dRow, true);
        return;
    }
    const int cols = GetColumnCount(), rows = GetRowCount();
    if (cols < 1 || rows < 1) return;
    selectionCornerColumn = std::clamp(selectionCornerColumn + dColumn, fixedColumns, fixedColumns + cols - 1);
    selectionCornerRow = std::clamp(selectionCornerRow + dRow, fixedRows, fixedRows + rows - 1);
    selectionRect =
        QRect(QPoint(std::min(anchorColumn, selectionCornerColumn), std::min(anchorRow, selectionCornerRow)),
              QPoint(std::max(anchorColumn, selectionCornerColumn), std::max(anchorRow, selectionCornerRow)));
    Repaint();
}

// ---- Keyboard ----------------------------------------------------------------

int CXGridCore::ProcessKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int first = fixedRows, last = fixedRows + GetRowCount() - 1;
    const int page = rowHeight > 0 ? pageY / rowHeight : 0;
    auto move = [&](int c, int r) { return SetCurrentCell(c, r, true); };
    auto select = [&] { UpdateRowSelection(currentRow); };

    switch (key) {
    case Qt::Key_Tab: move(shift ? currentColumn - 1 : currentColumn + 1, currentRow); return 1;
    case Qt::Key_Backtab: move(currentColumn - 1, currentRow); return 1;
    case Qt::Key_Shift:
    case Qt::Key_Control: return 1;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        move(currentColumn, currentRow < last ? currentRow + 1 : currentRow);
        select();
        return 0;
    case Qt::Key_PageUp:
        move(currentColumn, ctrl ? first : std::max(first, currentRow - std::max(0, page - 1)));
        select();
        return 1;
    case Qt::Key_PageDown:
        move(currentColumn, (ctrl || pageY == 0) ? last : std::min(last, currentRow + std::max(0, page - 1)));
        select();
        return 1;
    case Qt::Key_End:
        UpdateRowSelection(last);
        move(currentColumn, last);
        return 1;
    case Qt::Key_Home:
        UpdateRowSelection(first);
        move(currentColumn, first);
        return 1;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int d = key == Qt::Key_Left ? -1 : 1;
        if (shift)
            MoveSelectionCorner(d, 0);
        else
            move(currentColumn + d, currentRow);
        return 1;
    }
    case Qt::Key_Up:
        if (ctrl) return 1;
        if (shift)
            MoveSelectionCorner(0, -1);
        else
            move(currentColumn, currentRow - 1);
        select();
        return 1;
    case Qt::Key_Down:
        if (shift) select();
        if (ctrl) return 1;
        move(currentColumn, currentRow + 1);
        select();
        return 1;
    default: SetCurrentCell(currentColumn, currentRow, true); return 0;
    }
}

// ---- Mouse -------------------------------------------------------------------

int CXGridCore::BorderColumnAt(const QPoint& p)
{
    const int hh = HeaderAreaHeight(), fw = FixedWidth();
    // The point widened by one pixel each way must touch the header.
    if (p.y() + 1 < 0 || p.y() - 1 >= hh) return -1;
    if (p.x() < fw - 2 || p.x() > totalWidth - scrollX + 4) return -1;
    int found = -1;
    if (fixedColumns > 0 && std::abs(p.x() - fw) <= 2) found = fixedColumns - 1;
    int right = fw - scrollX;
    const int cols = GetColumnCount();
    for (int d = 0; d < cols; ++d) {
        right += GetColumnWidth(d, 0);
        if (right < fw) continue;  // hidden under the frozen columns
        if (std::abs(p.x() - right) <= 2) found = d + fixedColumns;
        if (right > p.x() + 2) break;
    }
    return found;
}

bool CXGridCore::OnSetCursor(const QPoint& p)
{
    overBorder = BorderColumnAt(p) >= 0;
    if (view) {
        if (overBorder)
            view->viewport()->setCursor(Qt::SizeHorCursor);
        else
            view->viewport()->unsetCursor();
    }
    return overBorder;
}

int CXGridCore::OnLButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    const int border = BorderColumnAt(p);
    if (border >= 0) {
        resizing = true;
        resizeColumn = border;
        resizeLineX = p.x();
        RepaintRect(QRect(p.x(), 0, 1, ClientSize().height()));
        return 1;
    }
    const int fw = FixedWidth(), hh = HeaderAreaHeight();
    const int bottom = hh + GetRowCount() * rowHeight - scrollY;
    if (p.x() > totalWidth - scrollX || p.y() >= bottom) return 0;
    const GridHit h = HitTest(p);
    if (h.column < 0 || h.row < 0) return 0;

    if (p.x() < fw && p.y() < hh) {
        CommitEditor(true);
        cornerPressed = 1;
        RepaintRect(QRect(0, 0, fw, hh));
        OnCornerClick();
        return 1;
    }
    if (p.y() < hh) {
        CommitEditor(true);
        pressedHeaderColumn = h.column;
        pressedHeaderRow = h.row;
        RepaintCell(h.column, h.row);
        OnHeaderClick(h.column - fixedColumns, h.row);
        return 1;
    }
    if (p.x() < fw) {
        CommitEditor(true);
        pressedFixedColumn = h.column;
        pressedFixedRow = h.row;
        RepaintCell(h.column, h.row);
        OnFixedCellClick(h.column, h.row - fixedRows);
        return 1;
    }
    if (modifiers & Qt::ShiftModifier) {
        if (gridStyle & GridStyle::kCellRange)
            MoveSelectionCorner(h.column - selectionCornerColumn, h.row - selectionCornerRow);
        else
            SetCurrentCell(h.column, h.row, true);
    } else if (SetCurrentCell(h.column, h.row, true)) {
        if (CXCellCtrl* e = GetCellEditor(h.column - fixedColumns, h.row - fixedRows)) {
            const QRect cell = CellRect(h.column, h.row);
            e->OnClick(modifiers, p.x() - cell.x(), p.y() - cell.y());
        }
    }
    UpdateRowSelection(currentRow);
    return 1;
}

void CXGridCore::EndResizeDrag(const QPoint& p)
{
    const int column = resizeColumn;
    resizing = false;
    resizeColumn = -1;
    resizeLineX = -1;
    if (column < 0) return;
    if (column < fixedColumns) {
        fixedColumnWidth = std::max(0, p.x() - ColumnContentLeft(column));
    } else {
        const int width = std::max(0, p.x() + scrollX - ColumnContentLeft(column));
        SetColumnWidth(column - fixedColumns, 0, width);
    }
    RecalcLayout();
    Repaint();
    PostToParent(GridMessage::kColumnResized, quintptr(static_cast<QWidget*>(view)), 0);
    if (view) view->setFocus();
    if (currentColumn >= fixedColumns && currentRow >= fixedRows) {
        CXCellCtrl* e = GetCellEditor(currentColumn - fixedColumns, currentRow - fixedRows);
        if (e && e->IsShown()) PlaceEditor(currentColumn, currentRow);
    }
}

void CXGridCore::OnLButtonUp(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    if (resizing) {
        EndResizeDrag(p);
        return;
    }
    if (cornerPressed) {
        cornerPressed = 0;
        RepaintRect(QRect(0, 0, FixedWidth(), HeaderAreaHeight()));
    }
    if (pressedHeaderColumn >= 0) {
        const int c = pressedHeaderColumn, r = pressedHeaderRow;
        pressedHeaderColumn = pressedHeaderRow = -1;
        RepaintCell(c, r);
        OnHeaderReleased(c - fixedColumns, r);
    }
    if (pressedFixedColumn >= 0) {
        const int c = pressedFixedColumn, r = pressedFixedRow;
        pressedFixedColumn = pressedFixedRow = -1;
        RepaintCell(c, r);
        OnFixedCellReleased(c, r - fixedRows);
    }
}

void CXGridCore::OnLButtonDblClk(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    const int fw = FixedWidth(), hh = HeaderAreaHeight();
    const int bottom = hh + GetRowCount() * rowHeight - scrollY;
    if (p.x() > totalWidth - scrollX || p.y() >= bottom) return;
    const GridHit h = HitTest(p);
    if (h.column < 0 || h.row < 0) return;
    if (p.y() < hh && p.x() >= fw) {
        pressedHeaderColumn = h.column;
        pressedHeaderRow = h.row;
        RepaintCell(h.column, h.row);
        OnHeaderDblClick(h.column - fixedColumns, h.row);
    } else if (p.x() < fw && p.y() >= hh) {
        pressedFixedColumn = h.column;
        pressedFixedRow = h.row;
        RepaintCell(h.column, h.row);
        OnFixedCellDblClick(h.column, h.row - fixedRows);
    } else if (p.x() >= fw && p.y() >= hh) {
        SetCurrentCell(h.column, h.row, true);
    }
}

void CXGridCore::OnMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    if (resizing) {
        if (buttons & Qt::LeftButton) {
            const int h = ClientSize().height();
            RepaintRect(QRect(resizeLineX, 0, 1, h));
            resizeLineX = p.x();
            RepaintRect(QRect(resizeLineX, 0, 1, h));
        } else {
            EndResizeDrag(p);
        }
        return;
    }
    OnSetCursor(p);
    const int fw = FixedWidth(), hh = HeaderAreaHeight();
    if (cornerPressed && (p.x() > fw + 3 || p.y() > hh + 3)) {
        cornerPressed = 0;
        RepaintRect(QRect(0, 0, fw, hh));
    }
    if (pressedHeaderColumn >= 0 && !CellRect(pressedHeaderColumn, pressedHeaderRow).contains(p)) {
        const int c = pressedHeaderColumn, r = pressedHeaderRow;
        pressedHeaderColumn = pressedHeaderRow = -1;
        RepaintCell(c, r);
    }
    if (pressedFixedColumn >= 0 && !CellRect(pressedFixedColumn, pressedFixedRow).contains(p)) {
        const int c = pressedFixedColumn, r = pressedFixedRow;
        pressedFixedColumn = pressedFixedRow = -1;
        RepaintCell(c, r);
    }
    if ((buttons & Qt::LeftButton) && (gridStyle & GridStyle::kCellRange) && p.x() >= fw && p.y() >= hh) {
        const GridHit h = HitTest(p);
        if (h.column >= fixedColumns && h.row >= fixedRows)
            MoveSelectionCorner(h.column - selectionCornerColumn, h.row - selectionCornerRow);
    }
}

void CXGridCore::OnMouseWheel(int delta, Qt::Orientation, Qt::KeyboardModifiers modifiers)
{
    InputScope scope(*this, modifiers);
    HideEditorForScroll();
    if (view) view->setFocus();
    const int lines = QApplication::wheelScrollLines();
    const bool vertical =
        view ? view->verticalScrollBar()->isVisible() || view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
             : MaxScrollY() > 0;
    const bool horizontal = view ? view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn : MaxScrollX() > 0;
    if (vertical) {
        const int amount = std::clamp(delta * lines / 120 * lineY, -pageY, pageY);
        ScrollTo(scrollX, scrollY - amount);
    } else if (horizontal) {
        const int amount = std::clamp(delta * lines / 120 * lineX, -pageX, pageX);
        ScrollTo(scrollX - amount, scrollY);
    }
}

// ---- Window side -------------------------------------------------------------

void CXGridCore::PostToParent(int message, quintptr wParam, qintptr lParam)
{
    if (!view) return;
    if (QWidget* parent = view->parentWidget())
        QCoreApplication::postEvent(parent, new GridMessageEvent(message, wParam, lParam));
}

void CXGridCore::Repaint()
{
    if (view) view->viewport()->update();
}

void CXGridCore::RepaintRect(const QRect& r)
{
    if (view && !r.isEmpty()) view->viewport()->update(r);
}

void CXGridCore::RepaintCell(int column, int row)
{
    if (column < 0 || row < 0) return;
    RepaintRect(CellRect(column, row));
}

void CXGridCore::RepaintRow(int row)
{
    if (row < 0) return;
    const int top = RowContentTop(row) - (row >= fixedRows ? scrollY : 0);
    RepaintRect(QRect(0, top, ClientSize().width(), EngineRowHeight(row)));
}

QColor CXGridCore::SysColour(QPalette::ColorRole role) const
{
    if (paintPalette) return paintPalette->color(QPalette::Active, role);
    const QPalette pal = view ? view->palette() : QGuiApplication::palette();
    return pal.color(QPalette::Active, role);
}

QColor CXGridCore::Resolve(const QColor& c, QPalette::ColorRole role) const
{
    return c.isValid() ? c : SysColour(role);
}
