/*
 * Lays out one axis of the grid in pixels: the fixed bands from index 0, then the scrolled bands
 * from axis.first on. Each function walks the bands through the axis's size callback, taking
 * FixedExtent off the view wherever only the scrolled part counts, so its cost grows with the
 * bands walked.
 */
#include "grid/grid_axis.h"

#include <algorithm>

namespace tavlo {

namespace {

// Caps fixed at count, so a sheet with fewer bands than fixed ones never asks for the size of a
// band past the end.
int fixedCount(const GridAxis& axis) {
  return std::min(axis.fixed, axis.count);
}

}  // namespace

int FixedExtent(const GridAxis& axis) {
  int total = 0;
  for (int i = 0; i < fixedCount(axis); ++i) total += axis.size(i);
  return total;
}

// Walks back from the last band while the band before it still fits. With room 100, bands of 30
// and count 10, used reaches 90 at first 7; adding band 6 would make 120, so 7 is returned.
int LastFirst(const GridAxis& axis, int view) {
  const int room = view - FixedExtent(axis);
  int used = 0;
  int first = axis.count - 1;
  while (first > axis.fixed) {
    used += axis.size(first);
    if (used + axis.size(first - 1) > room) break;
    --first;
  }
  return std::max(first, axis.fixed);
}

int BandsInView(const GridAxis& axis, int from, int view) {
  const int room = view - FixedExtent(axis);
  int used = 0, count = 0;
  for (int i = from; i < axis.count && used < room; ++i, ++count) used += axis.size(i);
  return std::max(count, 1);
}

int FirstShowing(const GridAxis& axis, int index, int view) {
  int first = axis.first;
  if (index < axis.fixed) return first;
  if (index < first) return index;
  // Scroll on until the band's far edge is inside the view.
  const int room = view - FixedExtent(axis);
  int used = 0;
  for (int i = first; i <= index; ++i) used += axis.size(i);
  while (used > room && first < index) used -= axis.size(first++);
  return first;
}

// A band of size 0 is never returned, since end does not grow past pos for it.
int BandAt(const GridAxis& axis, int pos, bool clampToBands) {
  int end = 0;
  for (int i = 0; i < fixedCount(axis); ++i) {
    end += axis.size(i);
    if (pos < end) return i;
  }
  int i = axis.first;
  for (; i < axis.count; ++i) {
    end += axis.size(i);
    if (pos < end) break;
  }
  if (i < axis.count) return i;
  return clampToBands ? axis.count - 1 : -1;
}

long long BandStart(const GridAxis& axis, int index) {
  long long pos = 0;
  for (int i = 0; i < std::min(index, axis.fixed); ++i) pos += axis.size(i);
  if (index < axis.fixed) return pos;
  if (index >= axis.first) {
    for (int i = axis.first; i < index; ++i) pos += axis.size(i);
  } else {
    for (int i = index; i < axis.first; ++i) pos -= axis.size(i);
  }
  return pos;
}

std::vector<ShownBand> ShownBands(const GridAxis& axis, int view) {
  std::vector<ShownBand> bands;
  int at = 0;
  for (int i = 0; i < fixedCount(axis); ++i) {
    bands.push_back({i, at, axis.size(i)});
    at += bands.back().size;
  }
  for (int i = axis.first; i < axis.count && at < view; ++i) {
    bands.push_back({i, at, axis.size(i)});
    at += bands.back().size;
  }
  return bands;
}

}  // namespace tavlo
