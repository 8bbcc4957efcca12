#include "app/sheet_view.h"

#include "app/main_window.h"
#include "core/numbers.h"
#include "grid/grid_control.h"

#include <stdexcept>

namespace tavlo {

int CenteredFirstIndex(int current, int fixed, int count, long long extent,
                       const std::function<int(int)>& size) {
  if (current < 0 || current >= count) throw std::out_of_range("current index");
  const double half = static_cast<double>(extent) / 2.0;
  // Walk back from the current index until half the view is covered.
  long long acc = RoundHalfEven(size(current) / 2.0).value_or(0);
  int c = current;
  enum { NoStep, FellOff, Reached } stop = NoStep;
  while (static_cast<double>(acc) < half) {
    --c;
    if (c < fixed) {
      stop = FellOff;
      break;
    }
    acc += size(c);
    stop = Reached;
  }
  // How many indexes, from 0 and with the header, the first screen holds.
  int k = 0;
  long long total = 0;
  while (total < extent && k < count) total += size(k++);
  // Well inside the first screen: the view goes all the way back.
  if (current < k - 2) return fixed;
  switch (stop) {
    case FellOff:
      return fixed;
    case Reached:
      return c + 1;
    case NoStep:
      break;
  }
  // The current index alone fills the view.
  return current;
}

bool CenterOnCurrentCell(MainWindow& window, int& topRow, int& leftCol) {
  try {
    const GridControl& grid = window.MSFlexGrid1();
    const int left = CenteredFirstIndex(grid.Col(), grid.FixedCols(), grid.Cols(), grid.Width(),
                                        [&grid](int c) { return grid.ColWidth(c); });
    const int top = CenteredFirstIndex(grid.Row(), grid.FixedRows(), grid.Rows(), grid.Height(),
                                       [&grid](int r) { return grid.RowHeight(r); });
    leftCol = left;
    topRow = top;
    return true;
  } catch (const GridError&) {
    return false;
  }
}

void ScrollToCenterCurrentCell(MainWindow& window) {
  int topRow = 0, leftCol = 0;
  if (!CenterOnCurrentCell(window, topRow, leftCol)) return;
  GridControl& grid = window.MSFlexGrid1();
  // Each setting on its own: a refused one does not stop the other.
  try {
    grid.setTopRow(topRow);
  } catch (const GridError&) {
  }
  try {
    grid.setLeftCol(leftCol);
  } catch (const GridError&) {
  }
}

}  // namespace tavlo
