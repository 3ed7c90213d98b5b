#pragma once
// The grid engine with its columns: CXGridCore plus an array of ColInfo, one
// per data column, each owning at most one in-cell editor; the number of rows
// shown; the loading flag that picks the placeholder of an empty grid.
#include "Grid/XGridCore.h"
#include <vector>

class CXGrid : public CXGridCore {
public:
    CXGrid();
    ~CXGrid() override;

    // Inserts at min(index, count) with no image, an edit-field editor and
    // the child style; returns the position.
    int InsertColumn(int index, int width, const QString& caption, int headerTextFormat, int cellTextFormat,
                     int frameType, int frameState, int controlId);
    // Refused (0) while the column has an editor. id 0 keeps the stored id or
    // gives 1900 + column.
    int SetColumnEditor(int column, int kind, std::uint32_t style, int id);
    // Image kind (GridImage) and the size drawn.
    void SetColumnImage(int column, int kind, int width, int height);
    void RemoveAllColumns();
    const std::vector<ColInfo>& Columns() const { return columns; }

    // Rows shown by the engine.
    void SetRowCount(int count);
    int RowCount() const { return rowCount; }

    // Draws the translated "data_pending" (while loading) or "no_data" text
    // centred below the header.
    void PaintPlaceholder(QPainter& p);
    // The placeholder's key translated for this module (through "System").
    virtual QString TranslateText(const QString& key);
    QString PlaceholderKey() const;

    void GetColumnInfo(ColInfo& out, int column) override;
    int HasPictureColumn() override;
    int GetRowCount() override;
    int GetColumnCount() override;
    int GetColumnWidth(int column, int row) override;
    void SetColumnWidth(int column, int row, int width) override;
    CXCellCtrl* CreateCellEditor(int column, int row, std::uint32_t style, int id) override;
    void SetCellEditor(int column, int row, CXCellCtrl* editor) override;
    CXCellCtrl* GetCellEditor(int column, int row) override;
    std::uint32_t GetEditorStyle(int column, int row) override;
    int OnCellEdited(int column, int row) override;
    int HasCellImage(int column, int row) override;
    int GetCellImageKind(int column, int row) override;
    QSize GetCellImageSize(int column, int row) override;
    void GetCellFormats(CellFormats& out, int column, int row) override;
    void GetCellValue(CellValue& out, int column, int row) override;
    void GetColumnCaption(QString& caption, int& format, int column) override;
    int HasFocus() override;
    void DestroyColumnEditor(int column) override;
    int GetControlId(int column) override;
    // The editor object of an editor kind (edit field, button, list); null
    // for kinds without one. Typed editors come from here.
    virtual CXCellCtrl* MakeTypedEditor(int kind);

    int immediateSave = 0;
    int loading = 0;

protected:
    std::vector<ColInfo> columns;
    int rowCount = 0;

private:
    bool ValidColumn(int column) const { return column >= 0 && column < int(columns.size()); }
};
