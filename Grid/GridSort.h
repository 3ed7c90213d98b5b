#pragma once
// Ordering of a grid's rows by its sort list.
//
// Two cells compare by their numbers when both have one (non-zero) and the
// numbers differ; otherwise by their texts folded to lower case through a
// fixed table and compared code unit by code unit. A key whose column is not
// a cell of both rows is skipped; rows that tie on every key keep their order.
//
// That rule is not a consistent order (5/"a" < 0/"b" < 3/"c" < 5/"a"), so the
// rows are sorted with a merge sort that only ever looks at the comparator's
// answers within bounds: whatever the data, it ends, touches nothing outside
// the rows and gives the same result for the same input.
#include "bus/GridRecords.h"
#include <QString>
#include <cstdint>
#include <vector>

class GridRowSource;

namespace GridSort {
// The lower-case code unit of c under the fixed folding table (780 code
// points map to their simple lower case; U+0241 maps to U+0294); every other
// code unit stays as it is.
char16_t Fold(char16_t c);
// How many code units the table maps.
int FoldedCount();
QString FoldText(const QString& text);
// Code unit by code unit, as unsigned 16-bit values; a prefix comes first.
int CompareOrdinal(const QString& a, const QString& b);
}  // namespace GridSort

namespace GridSort {
// Whether row a goes before row b under the sort list.
bool CompareRows(const GridRow& a, const GridRow& b, const SortList& sortList);

// Sorts the rows by the sort list (stable; nothing happens with an empty list).
void SortRows(std::vector<GridRow>& rows, const SortList& sortList);

// The rows of a source sorted by the same rule, from their order as it
// stands (source rows, shown first to last; the result is that order
// rearranged, stably). Texts are keyed by their first kKeyChars units; the
// source compares the rest of two texts whose keys tie. Reads the source
// only, so it may run beside the GUI thread.
inline constexpr qsizetype kKeyChars = 64;
std::vector<std::int32_t> SortSourceRows(const GridRowSource& source, const std::vector<std::int32_t>& order,
                                         const SortList& sortList);
}  // namespace GridSort
