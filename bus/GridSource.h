#pragma once
// Rows a grid view shows without holding them: "SetGridSource" hands a grid
// view a source (payload: const GridRowSource*, null to let go of it), and
// the view asks it for each cell as it paints, searches or sorts. An owner
// whose rows are many keeps them in a form of its own, far smaller than
// GridRows, and the view keeps only their order. Every cell has the default
// look (system colours, normal font, no key, no picture) and no editor.
//
// The source stays the owner's: it must live, and not change, while a view
// shows it; a new one is handed over with "SetGridSource" before the old one
// goes. Every method is const and may be called beside the GUI thread while
// the GUI thread calls them too (a view sorts many rows on a thread of its
// own while it goes on painting).
#include <QString>
#include <cstdint>

class GridRowSource {
public:
    virtual ~GridRowSource() = default;

    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // The first maxChars UTF-16 units of the cell's text (all of it when it is
    // shorter): a cell may hold far more than a view ever shows or sorts by.
    virtual QString CellText(int row, int column, qsizetype maxChars) const = 0;
    // The cell's number (GridCell::sortValue; 0 for none).
    virtual std::int32_t CellSortValue(int row, int column) const = 0;
    // The whole texts of two cells of a column, each unit mapped by fold,
    // compared unit by unit as unsigned 16-bit values (a prefix first):
    // -1, 0 or 1. For the rare texts whose first units tie, so nothing of
    // their length need be made at once.
    virtual int CompareCellTexts(int rowA, int rowB, int column, char16_t (*fold)(char16_t)) const = 0;
};
