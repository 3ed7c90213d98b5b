#pragma once
// Tables of an edited page, worked on in the page's application world
// (EditWorld) through the DOM's table interface. Elements are handles.
//
// A cell operation takes the cell at or above the element it is given, its
// row (the cell's parent TR) and the row's table (the TR's parent, or the
// parent of its TBODY, THEAD or TFOOT). Anything else (no cell, a cell
// outside a row, a row outside a table, an element no longer in the page)
// ends the operation with false and leaves the page as it was.
//
// Columns are counted per row: a cell's column position is the sum of the
// column spans of the cells before it. Row spans count nowhere, so a table
// with row spans may come out irregular, but never broken: only whole rows
// and cells are added or removed, and spans stay between 1 and 1000.
#include <QString>
#include <QVariantMap>
#include <optional>

class QWebEnginePage;

namespace EditTable {
// ------------------------------------------------------------ the selection

// The selection's range: its parent element (the element that holds the
// whole range) as a handle and tag; nullopt without a range.
struct Range {
    int parent = 0;
    QString parentTag;
};
std::optional<Range> SelectionRange(QWebEnginePage* page);
// The page knows no selected object as such: a selection that holds exactly
// one IMG or TABLE element, and nothing else, stands for it. Its handle; 0
// for any other selection or none.
int SelectedObject(QWebEnginePage* page);
// Selects the content of the element; false when it is not in the page.
bool SelectElement(QWebEnginePage* page, int handle);
// Without a selection range, a caret at the end of the page's BODY.
bool EnsureCaret(QWebEnginePage* page);

// ------------------------------------------------------------ elements

// The table the handle names (climb: or the nearest table above it); 0 when
// none. Handles of the same element are the same.
int TableOf(QWebEnginePage* page, int handle, bool climb);
// The cell at or above the element; 0 when none.
int CellOf(QWebEnginePage* page, int handle);

// A table's values as the table dialog shows them: "cellspacing",
// "cellpadding", "border", "bgcolor", "class", "align", "rows", "columns"
// (the first row's column spans, else the cols attribute), "width" and
// "height" (the inline style's when it has them, else the attributes),
// "caption" (the caption's text; absent without a caption), "style".
// Empty when the handle is no table.
QVariantMap ReadTable(QWebEnginePage* page, int handle);
// Writes the dialog's values back ("style", "width", "height", "caption",
// "captionChanged", "border", "bgcolor", "cellspacing", "cellpadding",
// "class", "align"; texts, empty removes the attribute). A caption is
// written as text; an unchanged one keeps its markup; an empty one goes.
bool WriteTable(QWebEnginePage* page, int handle, const QVariantMap& values);

// A cell's values: "colspan", "rowspan", "bgcolor", "class", "align",
// "valign", "width", "height" (the inline style's win), "style". Empty when
// the handle is no cell.
QVariantMap ReadCell(QWebEnginePage* page, int handle);
// "bgcolor", "colspan", "rowspan", "width", "height", "style", "class",
// "align", "valign".
bool WriteCell(QWebEnginePage* page, int handle, const QVariantMap& values);

// ------------------------------------------------------------ structure

// A row below the cell's row, with an empty cell for every cell of that row
// carrying its align, background, colour, column span and vertical align.
bool InsertRowBelow(QWebEnginePage* page, int cell);
// An empty cell left or right of the cell; every other row gets one next to
// the cell that covers the cell's column position, or a wider span there.
bool InsertColumn(QWebEnginePage* page, int cell, bool left);
bool DeleteRow(QWebEnginePage* page, int cell);
// Removes the columns the cell covers from every row: cells overlapping them
// shrink, cells inside them go.
bool DeleteColumn(QWebEnginePage* page, int cell);
// Joins the cell with its left neighbour: one cell spanning both, holding the
// left cell's content and then its own. False for a row's first cell.
bool JoinCellLeft(QWebEnginePage* page, int cell);
// Splits the cell's span in two; a cell spanning one column gets a new cell
// beside it, and the other rows widen the cell covering that column.
bool SplitCell(QWebEnginePage* page, int cell);
}  // namespace EditTable
