// Sorting a band of rows of a cell store in place, by several key columns.
#pragma once

#include <vector>

namespace tavlo {

class CellStore;

// Sorts rows firstRow..lastRow by the columns firstCol..lastCol, firstCol the first key, in the
// order of a sort code (sort_order.h); every column of a row moves with it. Returns the order
// applied: entry i is the offset from firstRow of the row that now stands at firstRow + i, so
// that whatever else belongs to the rows can follow them (PermuteBand). Requires 3 <= code <= 6
// and a band inside the store.
std::vector<int> SortRows(CellStore& cells, int firstRow, int lastRow, int firstCol, int lastCol,
                          int code);

// Reorders values[first ..] as SortRows reordered the rows.
void PermuteBand(std::vector<int>& values, int first, const std::vector<int>& order);

}  // namespace tavlo
