#include "printing/cell_painter.h"

#include <QFontMetrics>
#include <QPainter>

namespace tavlo {

void PaintOutline(QPainter& painter, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // A cosmetic pen: one pixel on screen, the thinnest line the device draws on paper.
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void PaintCellText(QPainter& painter, const QRect& pixels, const QString& text, bool alignRight) {
  if (text.isEmpty() || pixels.width() <= 0 || pixels.height() <= 0) return;
  QString shown = text;
  const bool multiLine = shown.contains(u'\r') || shown.contains(u'\n');
  if (multiLine) {
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
  }
  const int flags =
      Qt::AlignTop | (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextExpandTabs;
  // The outline's pen draws the text too: each change of pen costs a new graphics state on
  // paper.
  painter.setPen(QPen(Qt::black, 0));
  // Clipping costs a clip path per cell on paper; a single line that fits needs none.
  const QFontMetrics metrics = painter.fontMetrics();
  const bool fits = !multiLine && metrics.height() <= pixels.height() &&
                    metrics.horizontalAdvance(shown) < pixels.width();
  if (fits) {
    painter.drawText(pixels, flags, shown);
    return;
  }
  painter.save();
  painter.setClipRect(pixels, Qt::ReplaceClip);
  painter.drawText(pixels, flags, shown);
  painter.restore();
}

}  // namespace tavlo
