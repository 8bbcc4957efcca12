// Draws one page of the sheet, cell by cell, on the printer or on the page picture.
#pragma once

#include "printcore/page_breaks.h"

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

// Twips to device pixels of a target, rounded to the nearest, halves to even.
int TwipsToPixels(double twips, double twipsPerPixel);

// Draws page v (from 1) of the breaks: each cell's outline when gridLines is set, and its
// text, right-aligned when it looks numeric.
void DrawPage(DrawingSurface& target, const GridControl& grid, const PageBreaks& breaks, int v,
              const PageFrame& frame);

}  // namespace tavlo
