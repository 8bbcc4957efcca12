#include "printcore/page_breaks.h"

#include <algorithm>
#include <limits>

namespace tavlo {

int PageBreaks::pageCount() const {
  const std::int64_t count = static_cast<std::int64_t>(std::max(rowPages(), 1)) *
                             static_cast<std::int64_t>(std::max(colPages(), 1));
  return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

PageCells PageBreaks::page(int v) const {
  PageCells cells;
  const int rows = rowPages();
  const int cols = colPages();
  if (rows < 1 || cols < 1) return cells;
  const std::int64_t index = std::clamp(v, 1, pageCount()) - 1;
  cells.rowPage = static_cast<int>(index % rows);
  cells.colPage = static_cast<int>(std::min<std::int64_t>(index / rows, cols - 1));
  const auto r = static_cast<std::size_t>(cells.rowPage);
  const auto c = static_cast<std::size_t>(cells.colPage);
  cells.firstRow = rowBreaks[r];
  cells.lastRow = rowBreaks[r + 1] - 1;
  cells.firstCol = colBreaks[c];
  cells.lastCol = colBreaks[c + 1] - 1;
  return cells;
}

std::vector<int> BreakList(int last, std::int32_t usable, const SizeOf& size) {
  last = std::max(last, 1);
  std::vector<int> breaks{1};
  std::int32_t sum = 0;
  for (int i = 1; i <= last; ++i) {
    const std::int32_t length = size(i);
    std::int32_t grown = 0;
    if (__builtin_add_overflow(sum, length, &grown)) continue;
    sum = grown;
    // Never break before the first index of a page: a lone index that alone reaches usable
    // stays on the page it opens, rather than leaving an empty page in front of it.
    if (sum >= usable && i != breaks.back()) {
      breaks.push_back(i);
      sum = length;
    }
  }
  breaks.push_back(last + 1);
  return breaks;
}

PageBreaks PaginateSheet(int lastRow, int lastCol, std::int32_t usableWidth,
                         std::int32_t usableHeight, const SizeOf& colWidth,
                         const SizeOf& rowHeight) {
  PageBreaks breaks;
  breaks.colBreaks = BreakList(lastCol, usableWidth, colWidth);
  breaks.rowBreaks = BreakList(lastRow, usableHeight, rowHeight);
  return breaks;
}

}  // namespace tavlo
