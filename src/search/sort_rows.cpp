#include "search/sort_rows.h"

#include "core/cell_store.h"
#include "search/sort_order.h"

#include <algorithm>
#include <numeric>

namespace tavlo {

std::vector<int> SortRows(CellStore& cells, int firstRow, int lastRow, int firstCol, int lastCol,
                          int code) {
  std::vector<int> order(static_cast<std::size_t>(lastRow - firstRow + 1));
  std::iota(order.begin(), order.end(), 0);
  // Sorting by the last key first and the first key last with a stable sort orders by all.
  for (int c = lastCol; c >= firstCol; --c) SortRowOrder(cells, firstRow, c, code, order);
  cells.permuteRows(firstRow, order);
  return order;
}

void PermuteBand(std::vector<int>& values, int first, const std::vector<int>& order) {
  std::vector<int> moved(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    moved[i] = values.at(static_cast<std::size_t>(first + order[i]));
  std::copy(moved.begin(), moved.end(), values.begin() + first);
}

}  // namespace tavlo
