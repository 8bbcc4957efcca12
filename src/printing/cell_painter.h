// The drawing calls of a page, done with a QPainter: shared by the printer and the page picture
// so that paper and preview look the same.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

namespace tavlo {

// A one-pixel outline on the pixels left..right-1, top..bottom-1.
void PaintOutline(QPainter& painter, int left, int top, int right, int bottom);
// Text clipped to the rectangle, top-aligned, left or right, line breaks kept, no wrapping.
// A text wider than the rectangle is printed smaller or cut with a mark (printcore/cell_fit.h),
// and only the lines that show are drawn, so that a PDF's text holds what the page shows.
void PaintCellText(QPainter& painter, const QRect& pixels, const QString& text, bool alignRight);
// font at its size times scale; a size too small to hold is kept at a tenth of a point.
QFont ScaledFont(const QFont& font, double scale);

// One line centred both ways in the rectangle, not clipped.
void PaintCentredText(QPainter& painter, const QRect& pixels, const QString& text);

}  // namespace tavlo
