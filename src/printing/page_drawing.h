// Draws one page of the sheet, cell by cell, on the printer or on the page picture, with the
// page's own lines in its margins.
#pragma once

#include "printcore/page_breaks.h"

#include <QString>

#include <array>

namespace tavlo {

class DrawingSurface;
class GridControl;

struct PageFrame {
  // Where the page's first cell starts, in twips from the target's drawing origin.
  float x0 = 0;
  float y0 = 0;
  // How far the text keeps from the cell's edges, in twips: 24 on paper, none in the preview.
  int insetTwips = 0;
  bool gridLines = true;
};

// Where the page's own lines go: the printable area in twips from the target's drawing origin
// and the margins inside it (top, bottom, left, right).
struct PageMarks {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::array<int, 4> margins{};
  QString header;  // centred in the top margin; empty for none
  QString footer;  // centred in the bottom margin
};

// Twips to device pixels of a target, rounded to the nearest, halves to even.
int TwipsToPixels(double twips, double twipsPerPixel);

// Draws page v (from 1) of the breaks: the title row and column first, then the page's own
// cells, each cell's outline when gridLines is set and its text, right-aligned when it looks
// numeric; all lengths times the breaks' scale.
void DrawPage(DrawingSurface& target, const GridControl& grid, const PageBreaks& breaks, int v,
              const PageFrame& frame);

// The header and footer lines, between the left and right margins.
void DrawPageMarks(DrawingSurface& target, const PageMarks& marks);

}  // namespace tavlo
