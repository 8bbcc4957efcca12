// The two drawing calls of a page, done with a QPainter: shared by the printer and the page
// picture so that paper and preview look the same.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace tavlo {

// A one-pixel outline on the pixels left..right-1, top..bottom-1.
void PaintOutline(QPainter& painter, int left, int top, int right, int bottom);
// Text clipped to the rectangle, top-aligned, left or right, line breaks kept, no wrapping.
void PaintCellText(QPainter& painter, const QRect& pixels, const QString& text, bool alignRight);

}  // namespace tavlo
