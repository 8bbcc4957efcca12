// Draws one frame of the grid: cell backgrounds (headers, fixed cells, the selection), the cell
// lines, the texts and the current cell's frame, for the rows and columns in view.
#pragma once

#include "grid/cell_text_cache.h"
#include "grid/grid_axis.h"
#include "grid/grid_sheet.h"

#include <QColor>
#include <QFont>

#include <vector>

class QPainter;
class QRect;

namespace tavlo {

class GridPainter {
 public:
  // Space between a cell's edge and its text, in pixels.
  static constexpr int kTextMarginPx = 3;

  void paint(QPainter& painter, const GridSheet& sheet, const std::vector<ShownBand>& rowsShown,
             const std::vector<ShownBand>& colsShown, const QFont& font, const QColor& textColor);

 private:
  void paintCell(QPainter& painter, const GridSheet& sheet, const QFont& font, const QRect& rect,
                 int row, int col, bool fixed);
  static void paintCellLines(QPainter& painter, const std::vector<ShownBand>& rows,
                             const std::vector<ShownBand>& cols);

  CellTextCache textCache_;
};

}  // namespace tavlo
