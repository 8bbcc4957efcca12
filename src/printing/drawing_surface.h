// What drawing a page needs of its target, the printer during a job or the off-screen page
// picture: its pixel size and three drawing calls in device pixels.
#pragma once

#include <QRect>
#include <QString>

namespace tavlo {

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  virtual double twipsPerPixelX() const = 0;
  virtual double twipsPerPixelY() const = 0;
  // A one-pixel outline (a hairline on paper) on the pixels left..right-1, top..bottom-1; the
  // interior is left as it is.
  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  // The whole text, clipped to the rectangle: no wrapping, line breaks start new lines, the
  // first line at the top, left- or right-aligned, on a transparent background.
  virtual void drawText(const QRect& pixels, const QString& text, bool alignRight) = 0;
  // Cell texts come out at the font's size times scale, for a sheet shrunk to fit the paper;
  // the page's own lines keep the font's size.
  virtual void setTextScale(double scale) = 0;
  // One line of the page's own (its number, the file's name), centred in the rectangle both
  // ways at the font's size, not clipped.
  virtual void drawCentredText(const QRect& pixels, const QString& text) = 0;
};

}  // namespace tavlo
