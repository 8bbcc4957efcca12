#include "printing/page_drawing.h"

#include "grid/grid_control.h"
#include "printcore/cell_alignment.h"
#include "printing/drawing_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavlo {

int TwipsToPixels(double twips, double twipsPerPixel) {
  const double pixels = std::nearbyint(twips / twipsPerPixel);
  // Far off the page either way; clamped so that no conversion overflows.
  constexpr double kLimit = std::numeric_limits<int>::max() / 4;
  return static_cast<int>(std::clamp(pixels, -kLimit, kLimit));
}

void DrawPage(DrawingSurface& target, const GridControl& grid, const PageBreaks& breaks, int v,
              const PageFrame& frame) {
  const PageCells page = breaks.page(v);
  const double tppX = target.twipsPerPixelX();
  const double tppY = target.twipsPerPixelY();
  const double insetX = frame.insetTwips / tppX;
  const double insetY = frame.insetTwips / tppY;
  const int lastRow = std::min(page.lastRow, grid.Rows() - 1);
  const int lastCol = std::min(page.lastCol, grid.Cols() - 1);
  float y = frame.y0;
  for (int i = page.firstRow; i <= lastRow; ++i) {
    const int height = grid.RowHeight(i);
    const int top = TwipsToPixels(y, tppY);
    const int bottom = TwipsToPixels(y + static_cast<float>(height), tppY);
    float x = frame.x0;
    for (int j = page.firstCol; j <= lastCol; ++j) {
      const int width = grid.ColWidth(j);
      const int left = TwipsToPixels(x, tppX);
      const int right = TwipsToPixels(x + static_cast<float>(width), tppX);
      if (frame.gridLines) target.rectangle(left, top, right, bottom);
      const QString text = grid.TextMatrix(i, j);
      if (!text.isEmpty()) {
        QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (frame.insetTwips != 0) {
          box = QRect(QPoint(static_cast<int>(std::nearbyint(left + insetX)),
                             static_cast<int>(std::nearbyint(top + insetY))),
                      QPoint(static_cast<int>(std::nearbyint(right - insetX)) - 1,
                             static_cast<int>(std::nearbyint(bottom - insetY)) - 1));
        }
        target.drawText(box, text, IsNumericLooking(text));
      }
      x += static_cast<float>(width);
    }
    y += static_cast<float>(height);
  }
}

}  // namespace tavlo
