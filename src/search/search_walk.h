// The walk of the search over a fixed area of the sheet: left to right along a row, row by
// row downwards, from the area's last cell back to its first. The walk knows positions only;
// what a hit is and what happens at one is the caller's.
#pragma once

#include <algorithm>

namespace tavlo {

// Rows firstRow..lastRow and columns firstCol..lastCol; empty when either range is.
struct SearchArea {
  int firstRow = 1;
  int lastRow = -1;
  int firstCol = 1;
  int lastCol = -1;

  long long cellCount() const {
    if (lastRow < firstRow || lastCol < firstCol) return 0;
    return static_cast<long long>(lastRow - firstRow + 1) * (lastCol - firstCol + 1);
  }
  bool contains(int row, int col) const {
    return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
  }
};

// Which cells of a row the walk tests: every cell after rowEnd(row) is known to be empty and is
// passed over without a call, so that the cost of a walk follows the cells that hold text,
// not the area's rectangle.
struct WholeRows {
  int lastCol;
  int operator()(int /*row*/) const { return lastCol; }
};

// Asked once per row visited; false ends the walk early, as though it had found nothing more.
struct NeverStop {
  bool operator()() const { return true; }
};

class SearchWalk {
 public:
  // The position may lie outside the area (the cursor beyond the last used row or column).
  SearchWalk(SearchArea area, int row, int col) : area_(area), row_(row), col_(col) {}

  int row() const { return row_; }
  int col() const { return col_; }
  const SearchArea& area() const { return area_; }

  // Tests the cells after the position, wrapping, until a hit or until every cell of the area
  // has been tested once; the cell the walk starts from is not tested. On a hit the position
  // is the hit cell; otherwise it stays where it was. hit(row, col) is called for cells of
  // the area only, and only up to rowEnd(row) in each row.
  template <typename Hit, typename RowEnd = WholeRows, typename KeepGoing = NeverStop>
  bool findNext(Hit&& hit, RowEnd&& rowEnd, KeepGoing&& keepGoing = {}) {
    bool found = false;
    visitCircuit(rowEnd, keepGoing, false, [&](int row, int col) {
      if (!hit(row, col)) return true;
      row_ = row;
      col_ = col;
      found = true;
      return false;
    });
    return found;
  }
  template <typename Hit>
  bool findNext(Hit&& hit) {
    return findNext(hit, WholeRows{area_.lastCol});
  }

  // One circuit for replace all: visits each cell of the area once, beginning after the
  // position and ending with the position's own cell, and calls onHit(row, col) for every
  // cell where hit(row, col) holds. The position's own cell counts only after another hit:
  // alone it is no hit, as for findNext. Each cell is tested once even when onHit changes it
  // so that it would match again. onHit returns false to end the circuit early. Afterwards
  // the position is the last hit, or where it was without one. Returns the number of hits.
  template <typename Hit, typename OnHit, typename RowEnd = WholeRows,
            typename KeepGoing = NeverStop>
  long long forEachInCircuit(Hit&& hit, OnHit&& onHit, RowEnd&& rowEnd,
                             KeepGoing&& keepGoing = {}) {
    long long hits = 0;
    const int startRow = row_, startCol = col_;
    visitCircuit(rowEnd, keepGoing, true, [&](int row, int col) {
      if (row == startRow && col == startCol && hits == 0) return false;
      if (!hit(row, col)) return true;
      ++hits;
      row_ = row;
      col_ = col;
      return static_cast<bool>(onHit(row, col));
    });
    return hits;
  }
  template <typename Hit, typename OnHit>
  long long forEachInCircuit(Hit&& hit, OnHit&& onHit) {
    return forEachInCircuit(hit, onHit, WholeRows{area_.lastCol});
  }

 private:
  // Calls visit(row, col) for the cells of the area in the walk's order: those after the
  // position to the area's end, then from its first cell those before the position, then
  // (withStart) the position's own cell. visit returns false to stop.
  template <typename RowEnd, typename KeepGoing, typename Visit>
  void visitCircuit(RowEnd& rowEnd, KeepGoing& keepGoing, bool withStart, Visit&& visit) {
    if (area_.cellCount() == 0) return;
    const int startRow = row_, startCol = col_;
    // Columns first..last of a row, cut to the area and to the row's end; false to stop.
    auto visitRow = [&](int row, int first, int last) {
      if (!keepGoing()) return false;
      last = std::min({last, area_.lastCol, rowEnd(row)});
      for (int col = std::max(first, area_.firstCol); col <= last; ++col)
        if (!visit(row, col)) return false;
      return true;
    };
    for (int row = std::max(startRow, area_.firstRow); row <= area_.lastRow; ++row) {
      const int first = row == startRow ? startCol + 1 : area_.firstCol;
      if (!visitRow(row, first, area_.lastCol)) return;
    }
    for (int row = area_.firstRow; row <= std::min(startRow, area_.lastRow); ++row) {
      const int last = row == startRow ? startCol - 1 : area_.lastCol;
      if (!visitRow(row, area_.firstCol, last)) return;
    }
    if (withStart && area_.contains(startRow, startCol)) visitRow(startRow, startCol, startCol);
  }

  SearchArea area_;
  int row_;
  int col_;
};

}  // namespace tavlo
