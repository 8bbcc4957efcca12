// One axis of the grid as drawn: its bands (rows or columns) in pixels, the fixed ones first,
// then the scrolled ones from the first in view. Display-free: the widget supplies the sizes
// (which depend on the screen and the font) and the length of its view.
#pragma once

#include <functional>
#include <vector>

namespace tavlo {

struct GridAxis {
  int count = 0;                 // bands on the axis
  int fixed = 0;                 // bands that stay when the rest scroll
  int first = 0;                 // the first scrolled band in view
  std::function<int(int)> size;  // pixels of a band; 0 for a hidden one
};

// A band in view: its index, where it starts and its size, in pixels.
struct ShownBand {
  int index;
  int start;
  int size;
};

// Pixels the fixed bands take.
int FixedExtent(const GridAxis& axis);

// The furthest first band: the last band may come up to the end of a view of `view` pixels,
// not further.
int LastFirst(const GridAxis& axis, int view);

// How many bands from `from` on fit (the last perhaps in part) beside the fixed ones; at least 1.
int BandsInView(const GridAxis& axis, int from, int view);

// The first band that brings `index` fully into view, scrolling as little as possible; the
// first band itself when index is fixed.
int FirstShowing(const GridAxis& axis, int index, int view);

// The band under a pixel position, or -1 beyond the last band (the last band when clamping).
int BandAt(const GridAxis& axis, int pos, bool clampToBands);

// Where a band starts, as scrolled; negative for a band scrolled out before the first.
long long BandStart(const GridAxis& axis, int index);

// The fixed bands, then the scrolled ones until the view of `view` pixels is full.
std::vector<ShownBand> ShownBands(const GridAxis& axis, int view);

}  // namespace tavlo
