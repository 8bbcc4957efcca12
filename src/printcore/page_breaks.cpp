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
  cells.titleRow = titleRow;
  cells.titleCol = titleCol;
  return cells;
}

std::vector<int> BreakList(int last, std::int32_t usable, const SizeOf& size) {
  return BreakList(1, last, usable, size);
}

std::vector<int> BreakList(int first, int last, std::int32_t usable, const SizeOf& size) {
  last = std::max(last, first);
  std::vector<int> breaks{first};
  std::int32_t sum = 0;
  for (int i = first; i <= last; ++i) {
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

namespace {

std::int32_t ClampToInt32(double value) {
  return static_cast<std::int32_t>(std::clamp(value,
                                              double{std::numeric_limits<std::int32_t>::min()},
                                              double{std::numeric_limits<std::int32_t>::max()}));
}

// One axis of an area: where its own indexes start once a title that leads it is taken out, and
// whether the title stays.
struct Axis {
  int first = 1;
  int last = 1;
  int title = 0;
};

Axis AxisOf(int first, int last, int title) {
  Axis axis{std::max(first, 1), std::max(last, std::max(first, 1)), title};
  if (axis.title < 1) {
    axis.title = 0;
    return axis;
  }
  if (axis.title == axis.first && axis.first < axis.last) ++axis.first;
  // Inside the area but not leading it, or the area's only index: printed in place.
  if (axis.title >= axis.first && axis.title <= axis.last) axis.title = 0;
  return axis;
}

}  // namespace

PageBreaks PaginateArea(const PrintArea& area, std::int32_t usableWidth, std::int32_t usableHeight,
                        const SizeOf& colWidth, const SizeOf& rowHeight) {
  Axis rows = AxisOf(area.firstRow, area.lastRow, area.titleRow);
  Axis cols = AxisOf(area.firstCol, area.lastCol, area.titleCol);
  const auto titleLength = [](const Axis& axis, const SizeOf& size) -> std::int64_t {
    return axis.title > 0 ? std::max(size(axis.title), 0) : 0;
  };

  PageBreaks breaks;
  bool fitted = false;
  if (area.fitToWidth && usableWidth > 0) {
    std::int64_t total = titleLength(cols, colWidth);
    for (int j = cols.first; j <= cols.last; ++j) total += std::max(colWidth(j), 0);
    if (total >= usableWidth) {
      // Just below the usable width, as columns must stay below it to share a page.
      breaks.scale = std::max(kMinFitScale, usableWidth / (static_cast<double>(total) + 1.0));
      fitted = breaks.scale > kMinFitScale;
    } else {
      fitted = true;
    }
  }
  const std::int32_t width = ClampToInt32(usableWidth / breaks.scale);
  const std::int32_t height = ClampToInt32(usableHeight / breaks.scale);

  // A title that fills the page alone would leave no room for anything else.
  const std::int64_t titleHeight = titleLength(rows, rowHeight);
  const std::int64_t titleWidth = titleLength(cols, colWidth);
  if (titleHeight >= height) rows = AxisOf(area.firstRow, area.lastRow, 0);
  if (!fitted && titleWidth >= width) cols = AxisOf(area.firstCol, area.lastCol, 0);

  breaks.titleRow = rows.title;
  breaks.titleCol = cols.title;
  breaks.rowBreaks =
      BreakList(rows.first, rows.last, ClampToInt32(double(height) - titleLength(rows, rowHeight)),
                rowHeight);
  if (fitted)
    breaks.colBreaks = {cols.first, cols.last + 1};
  else
    breaks.colBreaks = BreakList(
        cols.first, cols.last, ClampToInt32(double(width) - titleLength(cols, colWidth)), colWidth);
  return breaks;
}

}  // namespace tavlo
