// Division of a sheet's used range into pages: column pages of consecutive columns that fit
// the usable width, row pages of consecutive rows that fit the usable height. Pages are
// numbered down the sheet first, then across. Lengths are twips.
#pragma once

#include "printcore/print_area.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tavlo {

struct PageCells {
  int rowPage = 0;  // counted from 0
  int colPage = 0;
  int firstRow = 1;
  int lastRow = 1;
  int firstCol = 1;
  int lastCol = 1;
  // Printed before the page's own rows (columns); 0 for none.
  int titleRow = 0;
  int titleCol = 0;
};

struct PageBreaks {
  // First column of each column page in order, then one past the last printed column.
  std::vector<int> colBreaks{1, 2};
  std::vector<int> rowBreaks{1, 2};
  // The frozen row and column repeated on every page, 0 for none.
  int titleRow = 0;
  int titleCol = 0;
  // Sheet lengths are multiplied by this on paper; below 1 when the sheet is fitted to the width.
  double scale = 1.0;

  int rowPages() const { return static_cast<int>(rowBreaks.size()) - 1; }
  int colPages() const { return static_cast<int>(colBreaks.size()) - 1; }
  // Row pages times column pages; a product past the 32-bit range is held at its largest
  // value.
  int pageCount() const;
  // The cells of page v (from 1); v outside 1..pageCount() is taken as the nearest page.
  PageCells page(int v) const;
};

using SizeOf = std::function<int(int index)>;

// One break list: first index 1, a new page at each index whose size makes the running sum
// reach usable, then last + 1. An index that alone reaches usable gets a page of its own; the
// first index never leaves an empty page before it. last below 1 is taken as 1. An addition
// that would carry the sum past the 32-bit range is skipped.
std::vector<int> BreakList(int last, std::int32_t usable, const SizeOf& size);
// The same from index first on; last below first is taken as first.
std::vector<int> BreakList(int first, int last, std::int32_t usable, const SizeOf& size);

// Pagination of rows 1..lastRow and columns 1..lastCol (each taken as 1 when below 1).
PageBreaks PaginateSheet(int lastRow, int lastCol, std::int32_t usableWidth,
                         std::int32_t usableHeight, const SizeOf& colWidth,
                         const SizeOf& rowHeight);

// The smallest scale fitting to the width goes to; a sheet wider than ten pages at this scale
// is shrunk to it and its columns still run across pages.
inline constexpr double kMinFitScale = 0.1;

// Pagination of an area with its titles. A title row (column) takes its height (width) from
// every page, so fewer of the area's rows (columns) fit; it is not printed twice where the area
// starts with it, and it is dropped when it alone fills the page or the area holds nothing else.
// Fitting to the width shrinks the sheet so that the title column and the area's columns
// together stay below the usable width; rows then fit the usable height at that scale.
PageBreaks PaginateArea(const PrintArea& area, std::int32_t usableWidth, std::int32_t usableHeight,
                        const SizeOf& colWidth, const SizeOf& rowHeight);

}  // namespace tavlo
