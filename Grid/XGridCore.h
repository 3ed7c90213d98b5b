#pragma once
// The generic grid engine. It keeps the geometry (header rows and frozen
// columns, row and column sizes, scrolling), the current cell, the selection,
// fonts and the keyboard and mouse handling, and paints what is visible. It
// holds no data: the row count, texts, formats, images and editors come from
// its virtual operations (hooks), and clicks, edits and moves are reported
// through them.
//
// Numbers: engine rows are the fixed (header) rows followed by the data rows,
// engine columns the fixed (frozen) columns followed by the data columns.
// Hooks take data numbers (engine number minus the fixed count); a header
// cell passes the header row number as its row. Positions are client
// (viewport) pixels unless named "content" (before scrolling).
#include "Grid/CellCtrl.h"
#include "Grid/CellFormat.h"
#include "bus/GridRecords.h"
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QPainter;

// Style bits of a grid window that the engine reads.
namespace GridStyle {
inline constexpr std::uint32_t kCellColourLines = 0x1;   // outline in the cell's own background colour
inline constexpr std::uint32_t kRowSelect = 0x2;         // whole-row selection
inline constexpr std::uint32_t k3DFixedCells = 0x4;      // fixed cells with 3-D edges, not button frames
inline constexpr std::uint32_t kFixedWidthAsSet = 0x10;  // fixed column width is not derived from the row height
inline constexpr std::uint32_t kCellRange = 0x20;        // header and frozen-column clicks select columns or rows
inline constexpr std::uint32_t kHScroll = 0x00100000;    // a horizontal scroll bar may be shown
inline constexpr std::uint32_t kVScroll = 0x00200000;    // a vertical scroll bar may be shown
}  // namespace GridStyle

// Text formats of cells and captions, as the usual DrawText flags.
namespace GridText {
inline constexpr int kLeft = 0x0, kCentre = 0x1, kRight = 0x2, kVCentre = 0x4, kSingleLine = 0x20, kNoPrefix = 0x800,
                     kEndEllipsis = 0x8000;
inline constexpr int kCellLeft = 0x804, kCellCentre = 0x805, kCellRight = 0x806;
inline constexpr int kHeaderInsert = 0x8025;   // what columns are inserted with
inline constexpr int kHeaderCaption = 0x8024;  // what the header painter uses
// The most of a cell's text a cell shows: more than the widest cell holds,
// so that a text of megabytes is never laid out whole to show its start.
inline constexpr qsizetype kShownChars = 2048;
}  // namespace GridText

// Frame controls drawn in cells (type, state) and kinds of editors and images.
namespace GridFrame {
inline constexpr int kNone = 0, kScroll = 3, kButton = 4;  // types
inline constexpr int kComboArrow = 5, kCheckBox = 0;       // states
}  // namespace GridFrame
namespace GridEditor {
inline constexpr int kNone = 0, kEdit = 1, kButton = 2, kList = 3, kPicture = 5;
inline constexpr std::uint32_t kChildStyle = 0x40000000;
inline constexpr int kFirstControlId = 1900;
}  // namespace GridEditor
namespace GridImage {
inline constexpr int kNone = 0, kBitmap = 1, kIcon = 2, kImageList = 4;
}

class CXCellCtrl;

// One data column of CXGrid.
struct ColInfo {
    QString caption;
    int headerTextFormat = GridText::kHeaderInsert;
    int cellTextFormat = GridText::kCellLeft;
    int frameType = GridFrame::kNone;
    int frameState = 0;
    int imageKind = GridImage::kNone;
    int imageWidth = 0;
    int imageHeight = 0;
    std::uint8_t editorKind = GridEditor::kEdit;
    std::uint32_t editorStyle = GridEditor::kChildStyle;
    int controlId = 0;
    CXCellCtrl* editor = nullptr;  // owned by the grid's column
    int width = 0;
};

// What GetCellFormats answers for a cell.
struct CellFormats {
    int textFormat = GridText::kCentre | GridText::kVCentre;
    int frameType = GridFrame::kNone;
    int frameState = 0;
    int imageKind = GridImage::kNone;
    int editorKind = GridEditor::kNone;
};

// What GetCellImageList fills: the image list to draw from and the index.
struct ImageDrawParams {
    const GridImageList* list = nullptr;
    int index = -1;
};

// A point's cell in engine numbers; -1 where the point lies outside.
struct GridHit {
    int column = -1;
    int row = -1;
    bool operator==(const GridHit& o) const { return column == o.column && row == o.row; }
};

// Where the parts of one header cell go; the painter draws exactly this.
struct HeaderCellLayout {
    QRect cell;
    QRect textRect;     // the cell less its insets
    QRect captionRect;  // where the (possibly shortened) caption is drawn
    QString caption;    // as drawn, shortened with an ellipsis when needed
    QColor background;
    bool bold = false;    // a sorted column of the last-clicked header row
    bool sorted = false;  // the column is in the sort list
    bool descending = false;
    QRect arrowBox;  // empty when not sorted
    QString rank;    // position in the sort list when it holds two or more keys
    QRect rankRect;
};

class CXGridCore {
public:
    CXGridCore();
    virtual ~CXGridCore();
    CXGridCore(const CXGridCore&) = delete;
    CXGridCore& operator=(const CXGridCore&) = delete;

    // ---- Hooks, with the engine's defaults --------------------------------
    virtual void GetColumnInfo(ColInfo& out, int column);
    virtual int HasPictureColumn();
    virtual int IsReadOnly(int column, int row);
    // Painting (engine numbers; see GridPaint.cpp).
    virtual void Paint(QPainter& p, const QRect& clip);
    virtual void PaintCorner(QPainter& p, const QRect& rect);
    virtual void PaintRow(QPainter& p, int row, int y, const QRect& clip);
    virtual void PaintCell(QPainter& p, int column, int row, int x, int y);
    virtual void PaintHeaderCell(QPainter& p, int column, int row, int x, int y);
    virtual void PaintFixedCell(QPainter& p, int column, int row, int x, int y);
    virtual int GetRowCount();
    virtual int GetColumnCount();
    virtual int GetColumnWidth(int column, int row);
    virtual void SetColumnWidth(int column, int row, int width);
    virtual CXCellCtrl* CreateCellEditor(int column, int row, std::uint32_t style, int id);
    virtual void SetCellEditor(int column, int row, CXCellCtrl* editor);
    virtual void LoadEditor(int column, int row, CXCellCtrl* editor);
    virtual CXCellCtrl* GetCellEditor(int column, int row);
    virtual std::uint32_t GetEditorStyle(int column, int row);
    virtual int OnCellEdited(int column, int row);
    virtual void AfterCellEdited(int column, int row);
    virtual CellFormat& GetCellFormat(int column, int row);
    virtual int HasCellImage(int column, int row);
    virtual int GetCellImageKind(int column, int row);
    virtual QSize GetCellImageSize(int column, int row);
    virtual QPixmap GetCellImageHandle(int column, int row, int state);
    virtual void GetCellImageList(int column, int row, ImageDrawParams& params, int state);
    virtual void OnCurrentCellChanged(int column, int row);
    virtual void OnRowChanged(int row);
    virtual void GetCellFormats(CellFormats& out, int column, int row);
    virtual void GetCellValue(CellValue& out, int column, int row);
    virtual QImage GetCellPicture(int column, int row);
    virtual void GetColumnCaption(QString& caption, int& format, int column);
    virtual int HasFocus();
    virtual void DestroyColumnEditor(int column);
    virtual void OnColumnWidthChanged(int column, int width);
    virtual int GetFixedRowCount();
    virtual int GetFixedColumnCount();
    virtual void OnCornerClick();
    virtual void OnHeaderClick(int column, int headerRow);
    virtual void OnHeaderReleased(int column, int row);
    virtual void OnFixedCellClick(int column, int row);
    virtual void OnFixedCellReleased(int column, int row);
    virtual void OnHeaderDblClick(int column, int row);
    virtual void OnFixedCellDblClick(int column, int row);
    virtual int GetControlId(int column);
    // The keyboard modifiers that count for the action in progress: those of
    // the input event being handled, else the live keyboard state.
    virtual Qt::KeyboardModifiers KeyModifiers();

    // ---- Operations -------------------------------------------------------
    // Row height, fixed column width, total width, extents and scroll bars.
    void RecalcLayout();
    // Engine numbers; 0 when outside the grid or when the open editor's
    // value could not be committed.
    int SetCurrentCell(int column, int row, bool placeEditor);
    // Records a header click and updates the sort list: emptied first unless
    // a Ctrl key is down; a listed column takes the new direction, another is
    // appended.
    void ToggleSortColumn(int column, int headerRow, bool descending);
    // Engine row; Ctrl toggles it, Shift selects the range from the anchor
    // row, otherwise it becomes the only selected row.
    void UpdateRowSelection(int row);
    void SelectAllRows(int count);
    void ClearRowSelection();
    // Selected rows as data numbers, ascending.
    std::vector<int> GetSelectedRows() const;
    bool IsRowSelected(int row) const;
    int CommitEditor(bool hide);
    // The open editor hidden with its text dropped: nothing is written.
    void CancelEditor();
    void PlaceEditor(int column, int row);
    // No current row: the next Down or Enter goes to the first row.
    void ClearCurrentRow();
    void SetFixedColumns(int count);
    void SetStyle(std::uint32_t style);
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    std::uint32_t Style() const { return gridStyle; }

    // Keyboard and mouse; 1 when the engine used the key or click.
    int ProcessKeyDown(int key, Qt::KeyboardModifiers modifiers);
    int OnLButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void OnMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // True (and the sizing cursor shown) over a column border in the header.
    bool OnSetCursor(const QPoint& p);
    void OnMouseWheel(int delta, Qt::Orientation orientation, Qt::KeyboardModifiers modifiers);

    // ---- Geometry ---------------------------------------------------------
    int FixedWidth();                   // width of the frozen columns
    int HeaderAreaHeight();             // height of the header rows
    int ColumnContentLeft(int column);  // engine column, content x
    int EngineColumnWidth(int column);
    int RowContentTop(int row) const;  // engine row, content y (header rows do not scroll)
    int EngineRowHeight(int row) const;
    QRect CellRect(int column, int row);  // client rectangle of a cell (fixed parts do not scroll)
    GridHit HitTest(const QPoint& p);
    QSize ClientSize() const;
    // The header cell's parts, as the painter places them.
    HeaderCellLayout LayoutHeaderCell(int column, int row, int x, int y);
    // The width at which a header cell shows caption whole, also in bold
    // with the sort arrow and a rank beside it.
    int HeaderWidthFor(const QString& caption) const;

    // ---- Scrolling --------------------------------------------------------
    void ScrollTo(int x, int y);
    int MaxScrollX() const;
    int MaxScrollY() const;
    // The view calls this when the user moved a scroll bar.
    void OnScrollBarsMoved();
    void HideEditorForScroll();

    // ---- State ------------------------------------------------------------
    int readOnly = 0;
    QAbstractScrollArea* view = nullptr;  // the hosting window
    std::uint32_t gridStyle = GridStyle::kHScroll | GridStyle::kVScroll;
    bool overBorder = false;
    bool resizing = false;
    int headerHeight = 23;
    int rowHeight = 18;
    int linesPerRow = 1;
    int totalWidth = 0;
    int currentColumn = 1, currentRow = 1;
    int anchorColumn = 1, anchorRow = 1;
    int sortColumn = -1, sortHeaderRow = -1, sortDescending = 2;
    SortList sortList;
    QFont normalFont, boldFont, smallFont;
    int extentX = 0, extentY = 0;
    int pageX = 0, pageY = 0;
    int lineX = 0, lineY = 18;
    int scrollX = 0, scrollY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool inScrollUpdate = false;
    int fixedRows = 1, fixedColumns = 1, fixedColumnWidth = 8;
    int pressedHeaderColumn = -1, pressedHeaderRow = -1;
    int pressedFixedColumn = -1, pressedFixedRow = -1;
    int cornerPressed = 0;
    QRect selectionRect;  // (first column, first row) to (last column, last row), engine numbers
    std::map<int, int> selectedRows;
    int selectionAnchorRow = -1;
    CellFormat cellFormat;

    // Column resize drag in progress: the engine column and the line's x.
    int resizeColumn = -1;
    int resizeLineX = -1;

protected:
    // A message to the widget the grid sits in (posted, handled later).
    void PostToParent(int message, quintptr wParam, qintptr lParam);
    // Repaint requests (client coordinates); nothing without a window.
    void Repaint();
    void RepaintRect(const QRect& r);
    void RepaintCell(int column, int row);
    void RepaintRow(int row);
    // A system colour of the grid's palette.
    QColor SysColour(QPalette::ColorRole role) const;
    QColor Resolve(const QColor& c, QPalette::ColorRole role) const;

private:
    friend class InputScope;
    void EnsureVisible(int column, int row);
    void MoveSelectionCorner(int dColumn, int dRow);
    int BorderColumnAt(const QPoint& p);
    void EndResizeDrag(const QPoint& p);
    void ApplyScroll(int newX, int newY);
    void SyncScrollBars();
    void DrawArrow(QPainter& p, const QRect& box, bool descending);
    void DrawCheckBox(QPainter& p, const QRect& box, bool checked);
    void DrawComboArrow(QPainter& p, const QRect& box);

    std::optional<Qt::KeyboardModifiers> eventModifiers;
    int selectionCornerColumn = 1, selectionCornerRow = 1;
    const QPalette* paintPalette = nullptr;
    QPixmap arrowUp, arrowDown;
};
