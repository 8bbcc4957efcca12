// The walk of the search over a fixed area of the sheet: left to right along a row, row by
// row downwards, from the area's last cell back to its first. The walk knows positions only;
// what a hit is and what happens at one is the caller's.
#pragma once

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
  // the area only.
  template <typename Hit>
  bool findNext(Hit&& hit) {
    const int startRow = row_, startCol = col_;
    const long long cells = area_.cellCount();
    long long tested = 0;
    while (tested < cells) {
      step();
      if (row_ == startRow && col_ == startCol) break;
      if (!area_.contains(row_, col_)) continue;
      ++tested;
      if (hit(row_, col_)) return true;
    }
    row_ = startRow;
    col_ = startCol;
    return false;
  }

  // One circuit for replace all: visits each cell of the area once, beginning after the
  // position and ending with the position's own cell, and calls onHit(row, col) for every
  // cell where hit(row, col) holds. The position's own cell counts only after another hit:
  // alone it is no hit, as for findNext. Each cell is tested once even when onHit changes it
  // so that it would match again. onHit returns false to end the circuit early. Afterwards
  // the position is the last hit, or where it was without one. Returns the number of hits.
  template <typename Hit, typename OnHit>
  long long forEachInCircuit(Hit&& hit, OnHit&& onHit) {
    const int startRow = row_, startCol = col_;
    const long long cells = area_.cellCount();
    long long tested = 0, hits = 0;
    int lastRow = startRow, lastCol = startCol;
    while (tested < cells) {
      step();
      const bool atStart = row_ == startRow && col_ == startCol;
      if (area_.contains(row_, col_) && !(atStart && hits == 0)) {
        ++tested;
        if (hit(row_, col_)) {
          ++hits;
          lastRow = row_;
          lastCol = col_;
          if (!onHit(row_, col_)) break;
        }
      }
      if (atStart) break;
    }
    row_ = lastRow;
    col_ = lastCol;
    return hits;
  }

 private:
  // One cell on; past the last column to the next row, past the last row to the first.
  void step() {
    ++col_;
    if (col_ > area_.lastCol) {
      ++row_;
      if (row_ > area_.lastRow) row_ = area_.firstRow;
      col_ = area_.firstCol;
    }
  }

  SearchArea area_;
  int row_;
  int col_;
};

}  // namespace tavlo
