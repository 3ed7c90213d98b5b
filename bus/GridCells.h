#pragma once
// The records through which other modules fill a grid view: column
// definitions, rows of cells, sort keys and the choices of drop-down columns
// (the image lists of columns, which need the GUI library, are in
// GridRecords.h). They cross module boundaries by pointer in the
// payload of bus commands, so every module must see the same layout; the
// grid copies what it keeps before a command returns.
#include "bus/DocumentKey.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Colour value of a cell meaning "the system colour" (window for a
// background, window text for text); any other value is a COLORREF
// (0x00BBGGRR).
inline constexpr std::int32_t kSystemColour = 1;
// GridCell::sortValue in "SetGridElement": change only the image index.
inline constexpr std::int32_t kImageIndexOnly = -1;
// CellValue::value of a cell that has no data (a row announced before its
// data arrived).
inline constexpr std::int32_t kNoCellValue = -1;

// ColumnDef::type
enum GridColumnType : std::int32_t {
    kColumnText = 0,  // edit field
    kColumnPushButton = 1,
    kColumnChoice = 2,    // drop-down list of fixed choices (ComboControlMap)
    kColumnCheckBox = 3,  // sortValue 1 checked, anything else unchecked
    kColumnPicture = 4,   // picture per cell from the owner ("GetCellImage"); rows 64 px high
};

// ColumnDef::alignment
enum GridAlignment : std::int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// GridCell::fontStyle
enum GridFontStyle : std::int32_t { kFontNormal = 0, kFontBold = 1, kFontItalic = 2, kFontBoldItalic = 3 };

// One column of "InitGrid" (payload: pointer to std::vector<ColumnDef>,
// leftmost column first).
struct ColumnDef {
    std::int32_t width = 0;  // initial width in pixels; also its share when stretched
    QString caption;         // header text, shown as given (already translated)
    std::int32_t type = kColumnText;
    std::int32_t alignment = kAlignLeft;
    std::int32_t imageHeight = 0;  // per-cell image from the column's image list;
    std::int32_t imageWidth = 0;   // shown only when both sizes are non-zero
    std::int32_t readOnly = 0;     // non-zero: never edited; 0: the grid-wide flag decides
};

// Unknown kinds and alignments count as text and left.
inline std::int32_t EffectiveType(const ColumnDef& d)
{
    return (d.type >= kColumnPushButton && d.type <= kColumnPicture) ? d.type : kColumnText;
}
inline std::int32_t EffectiveAlignment(const ColumnDef& d)
{
    return (d.alignment == kAlignCentre || d.alignment == kAlignRight) ? d.alignment : kAlignLeft;
}
inline bool ShowsImages(const ColumnDef& d) { return d.imageHeight != 0 && d.imageWidth != 0; }

// One cell. A default-constructed cell is what senders start from: system
// colours, empty strings, the empty key.
struct GridCell {
    std::int32_t background = kSystemColour;
    std::int32_t textColor = kSystemColour;
    std::int32_t fontStyle = kFontNormal;
    QString tooltip;  // empty: no tooltip
    QString text;
    std::int32_t sortValue = 0;   // 0: none (sorting uses the text); check state; choice value
    std::int32_t row = 0;         // set by the grid: position when the rows were delivered
    std::int32_t column = 0;      // set by the grid: column index
    DocumentKey key;              // the key of a row is the key of its first cell
    std::int32_t imageIndex = 0;  // index in the column's image list
    std::int32_t tag = 0;         // the sender's own value
};

// The cells of one row, one per column, in column order.
using GridRow = std::vector<GridCell>;

// One entry of the sort list (most significant first).
struct SortKey {
    std::int32_t column = 0;
    std::int32_t descending = 0;  // 0 ascending, 1 descending

    bool operator==(const SortKey& o) const { return column == o.column && descending == o.descending; }
};
using SortList = std::vector<SortKey>;

// The choices of choice-list columns, keyed by column index, in display
// order; of each choice only text and sortValue are used.
using ComboControlMap = std::unordered_map<std::int32_t, std::vector<GridCell>>;

// Where the user stands in a list: its current document and its selected
// ones, and, in case the current one is gone when the rows come again, the
// documents that stood after it and before it, nearest first. "GetPlace"
// fills it; "SetPlace" stands on it again in new rows.
struct GridPlace {
    DocumentKey current;
    DocumentKeyList selected;
    DocumentKeyList after;
    DocumentKeyList before;

    bool IsEmpty() const { return current.IsEmpty() && selected.empty(); }
};

// The value an in-cell editor gives and takes and the display of a cell.
struct CellValue {
    QString text;
    std::int32_t value = 0;  // sortValue; check state (1 checked, 0 not); choice value
};

// The layouts are pinned: other modules build these records and hand them over
// by pointer.
static_assert(std::is_standard_layout_v<ColumnDef> && std::is_standard_layout_v<GridCell>);
static_assert(offsetof(ColumnDef, caption) == 8 && offsetof(ColumnDef, type) == 8 + sizeof(QString));
static_assert(offsetof(ColumnDef, readOnly) == 8 + sizeof(QString) + 16);
static_assert(offsetof(GridCell, tooltip) == 16);
static_assert(offsetof(GridCell, text) == 16 + sizeof(QString));
static_assert(offsetof(GridCell, sortValue) == 16 + 2 * sizeof(QString));
static_assert(offsetof(GridCell, key) == offsetof(GridCell, sortValue) + 12);
static_assert(offsetof(GridCell, tag) == offsetof(GridCell, key) + sizeof(DocumentKey) + 4);
static_assert(sizeof(SortKey) == 8);
