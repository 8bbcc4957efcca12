/*
 * Draws one page of a grid onto a DrawingSurface, plus the header and footer in its margins,
 * converting twip positions to the target's pixels. DrawPage takes the page's cells from
 * PageBreaks, works out its column edges once, then draws each row across them. DrawPageMarks
 * places the marks in bands cut from the page's margins. Both convert through TwipsToPixels with
 * the target's own ratios.
 */
#include "printing/page_drawing.h"

#include "grid/grid_control.h"
#include "printcore/cell_alignment.h"
#include "printing/drawing_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavlo {

namespace {

// One column of a page, its edges in target pixels, worked out once for all the page's rows.
struct PageColumn {
  int index = 0;
  int left = 0;
  int right = 0;
};

}  // namespace

// Rounds to the nearest pixel: for example, 1000 twips at 15 twips per pixel gives 67.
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
  // A scale of zero or below draws at full size; otherwise the scale shrinks widths, heights,
  // insets and text alike.
  const float scale = static_cast<float>(breaks.scale > 0 ? breaks.scale : 1.0);
  const double insetX = frame.insetTwips * scale / tppX;
  const double insetY = frame.insetTwips * scale / tppY;
  // A page that reaches past the grid's last row or column draws only the cells that exist.
  const int lastRow = std::min(page.lastRow, grid.Rows() - 1);
  const int lastCol = std::min(page.lastCol, grid.Cols() - 1);
  target.setTextScale(scale);

  std::vector<PageColumn> columns;
  // Room for the page's own columns plus one title column.
  columns.reserve(static_cast<std::size_t>(std::max(lastCol - page.firstCol + 2, 1)));
  // x and y add up in twips and each edge is converted on its own, so one column's right pixel is
  // the next one's left. Two 1000-twip columns at 15 twips per pixel span 0–67 and 67–133, so
  // rounding leaves no gaps.
  float x = frame.x0;
  const auto addColumn = [&](int j) {
    const float width = static_cast<float>(grid.ColWidth(j)) * scale;
    columns.push_back({j, TwipsToPixels(x, tppX), TwipsToPixels(x + width, tppX)});
    x += width;
  };
  // A title column index of 0 or below adds no title column; a valid one comes first on the page.
  if (page.titleCol > 0 && page.titleCol < grid.Cols()) addColumn(page.titleCol);
  for (int j = page.firstCol; j <= lastCol; ++j) addColumn(j);

  float y = frame.y0;
  const auto drawRow = [&](int i) {
    const float height = static_cast<float>(grid.RowHeight(i)) * scale;
    const int top = TwipsToPixels(y, tppY);
    const int bottom = TwipsToPixels(y + height, tppY);
    for (const PageColumn& column : columns) {
      // Borders are drawn even for cells with no text.
      if (frame.gridLines) target.rectangle(column.left, top, column.right, bottom);
      const QString text = grid.TextMatrix(i, column.index);
      if (text.isEmpty()) continue;
      // The corner form of QRect is inclusive, hence the -1 that ends the box before the next
      // cell's edge.
      QRect box(QPoint(column.left, top), QPoint(column.right - 1, bottom - 1));
      if (frame.insetTwips != 0) {
        box = QRect(QPoint(static_cast<int>(std::nearbyint(column.left + insetX)),
                           static_cast<int>(std::nearbyint(top + insetY))),
                    QPoint(static_cast<int>(std::nearbyint(column.right - insetX)) - 1,
                           static_cast<int>(std::nearbyint(bottom - insetY)) - 1));
      }
      target.drawText(box, text, IsNumericLooking(text));
    }
    y += height;
  };
  // The title row goes above the page's own rows.
  if (page.titleRow > 0 && page.titleRow < grid.Rows()) drawRow(page.titleRow);
  for (int i = page.firstRow; i <= lastRow; ++i) drawRow(i);
}

void DrawPageMarks(DrawingSurface& target, const PageMarks& marks) {
  const double tppX = target.twipsPerPixelX();
  const double tppY = target.twipsPerPixelY();
  // margins[2] and [3] trim the left and right sides; margins[0] and [1] set the header and footer
  // band heights.
  const int left = TwipsToPixels(marks.left + marks.margins[2], tppX);
  const int right = TwipsToPixels(marks.left + marks.width - marks.margins[3], tppX);
  // Each band is kept at least one pixel wide and tall, even with zero margins.
  const auto band = [&](double top, double bottom) {
    const int topPx = TwipsToPixels(top, tppY);
    return QRect(QPoint(left, topPx), QPoint(std::max(right, left + 1) - 1,
                                             std::max(TwipsToPixels(bottom, tppY), topPx + 1) - 1));
  };
  if (!marks.header.isEmpty())
    target.drawCentredText(band(marks.top, marks.top + marks.margins[0]), marks.header);
  if (!marks.footer.isEmpty()) {
    const double bottom = marks.top + marks.height;
    target.drawCentredText(band(bottom - marks.margins[1], bottom), marks.footer);
  }
}

}  // namespace tavlo
