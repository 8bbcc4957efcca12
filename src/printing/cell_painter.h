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
// Only the characters that show, wholly or in part, are drawn, so that a PDF's text holds
// what the page shows and not the hidden rest of a long cell.
void PaintCellText(QPainter& painter, const QRect& pixels, const QString& text, bool alignRight);
// font at its size times scale; a size too small to hold is kept at a tenth of a point.
QFont ScaledFont(const QFont& font, double scale);

// One line centred both ways in the rectangle, not clipped.
void PaintCentredText(QPainter& painter, const QRect& pixels, const QString& text);

// What of a text shows in a box of the given size: of each line the characters that reach into
// the box from its left (right) edge, and the lines whose top lies inside it. Line breaks are
// "\n".
QString ShownText(const QFontMetrics& metrics, const QString& text, QSize box, bool alignRight);

}  // namespace tavlo
