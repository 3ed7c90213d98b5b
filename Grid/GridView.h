#pragma once
// The grid view other modules embed: a grid window bound to one bus
// sub-handle. It keeps the rows, column definitions, choice lists and image
// lists it is given, sorts the rows, answers the view commands, and turns
// what the user does into notifications to its owner handle.
//
// Row and column numbers here are data numbers from 0; the engine's numbers
// include the header row and the frozen columns.
//
// "GetCellImage" (a picture column's cell is painted): the owner answers
// with a `const QImage*` in the reply's payload, or null for no picture; the
// image stays the owner's and is copied before the call returns.
#include "Grid/CellCtrl.h"
#include "bus/Catcher.h"
#include "bus/GridRecords.h"
#include "Grid/XGridView.h"
#include <QFont>
#include <QStringList>
#include <cstdint>
#include <vector>

class GridRowSource;

class CGridView : public CXGridView, public CCatcher {
    Q_OBJECT
public:
    explicit CGridView(QWidget* parent = nullptr);
    ~CGridView() override;

    // The view's own sub-handle (0 when the module was not registered).
    BusHandle Handle() const { return m_handle; }
    BusHandle OwnerHandle() const { return ownerHandle; }

    // Runs a view command on the record (the module's private copy).
    // kNotAViewCommand when the name is none of them; writeReply tells
    // whether the whole record is the reply.
    static constexpr int kNotAViewCommand = -1;
    int RunViewCommand(DataStruct& d, bool& writeReply);

    // ---- Operations behind the view commands ------------------------------
    void InitGrid(const std::vector<ColumnDef>* defs, int frozen, int announcedRows);
    void SetGridData(const std::vector<GridRow>* newRows);
    // "SetGridSource": the rows of a source the owner keeps (bus/GridSource.h),
    // shown in its order until sorted; null shows none. Replaces the rows
    // "SetGridData" gave, as they replace it.
    void SetGridSource(const GridRowSource* source);
    void SetGridElement(const GridCell* cell);
    void ModifyFontStyle(const DocumentKey& key, int style);
    // Sorts by the sort list; the dispatcher reports the current row after.
    void Resort();
    void SetSort(int column, int descending);
    void Stretch();
    // "FitCaptions": every column at least as wide as its caption needs and,
    // given texts per column, as each of its texts needs in a plain cell.
    void FitCaptions(const std::vector<QStringList>* texts = nullptr);
    // The width at which a plain cell shows text whole.
    int CellWidthFor(const QString& text) const;
    void SearchText(const QString& text, int fromNext);
    int SetCurrentDocument(const DocumentKey& key);
    // The user's place in the rows, and the place stood on again in new
    // rows: the current document where it still is, else the nearest one
    // that stood after it, else before it; the selected documents that are
    // still there. 1 when the place was found; with nothing of it left (or
    // no place) it is SetCurrentDocument with the empty key.
    GridPlace GetPlace();
    int SetPlace(const GridPlace& place);
    DocumentKey GetCurrentDocument();
    std::vector<DocumentKey> GetSelectedDocuments();
    void CopySelectedDocumentsData();
    void SetFrozenCols(int count);

    // The framework's edit commands, routed to the current cell's editor.
    enum class EditCommand { Cut, Copy, Paste, Undo };
    int CanEditCommand(EditCommand command);
    void RunEditCommand(EditCommand command);

    // The tooltip of the cell under a client point (the current row stands
    // in over the header, the current column over a frozen column).
    QString TooltipAt(const QPoint& p);

    const std::vector<GridRow>& Rows() const { return rows; }
    const GridRowSource* Source() const { return m_source; }
    // The source row shown at a data row; -1 without a source or past its rows.
    int SourceRow(int row) const;
    const std::vector<ColumnDef>& ColumnDefs() const { return columnDefs; }
    const std::vector<int>& ColumnWidths() const { return columnWidths; }
    int ReportedRowCount() const { return reportedRowCount; }
    bool Stretched() const { return stretched != 0; }
    const QFont& StyleFont(int fontStyle) const;

    // ---- Engine hooks ---------------------------------------------------------
    int IsReadOnly(int column, int row) override;
    CXCellCtrl* CreateCellEditor(int column, int row, std::uint32_t style, int id) override;
    void DestroyColumnEditor(int column) override;
    int OnCellEdited(int column, int row) override;
    void GetCellImageList(int column, int row, ImageDrawParams& params, int state) override;
    void OnRowChanged(int row) override;
    void GetCellValue(CellValue& out, int column, int row) override;
    QImage GetCellPicture(int column, int row) override;
    void OnColumnWidthChanged(int column, int width) override;
    void OnHeaderClick(int column, int headerRow) override;

    // ---- State ------------------------------------------------------------------
    ComboControlMap comboChoices;
    ColumnImageListMap imageLists;
    BusHandle ownerHandle = 0;
    DocumentKey lastKey;
    DocumentKey movedKey, neighbourKey;
    int stretchMode = 1;
    int stretched = 0;
    int stretching = 0;
    int reportSelection = 1;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // The rows the engine shows that the view has data for.
    int DataRowCount() const;
    // A row with cells, or null; a cell of such a row, or null.
    const GridRow* RowAt(int row) const;
    GridCell* CellAt(int column, int row);
    // The current data row, or -1.
    int CurrentDataRow() const;
    int CurrentDataColumn();
    // Sends a notification (command set by the caller) to the owner.
    int Notify(DataStruct& d, void* out = nullptr);
    void SetReportedRowCount(int count);
    void AddBlankColumn();
    void ClearCurrentAndSelection();
    // Moves the only selected row one step (-1 up, 1 down); false when the
    // key is not a row move.
    bool MoveSelectedRow(int step);
    void SortNow();
    // Where a data row was when the rows were delivered (a source's own row
    // number), or -1; and the data row delivered at `index`, or -1.
    int DeliveryIndex(int row) const;
    int RowOfDeliveryIndex(int index) const;
    void SelectOnly(int row);
    void SendRightClick(const QPoint& client, const QPoint& screen);

    BusHandle m_handle = 0;
    std::vector<GridRow> rows;
    // A source's rows instead: how many, and the source row at each data row
    // once they are sorted (until then none: each row is its own).
    const GridRowSource* m_source = nullptr;
    int m_sourceRows = 0;
    std::vector<std::int32_t> m_order;
    std::vector<ColumnDef> columnDefs;
    std::vector<int> columnWidths;
    int reportedRowCount = 0;
    bool m_building = false;  // InitGrid is making the columns
    QFont m_fonts[4];         // normal, bold, italic, bold italic
};
