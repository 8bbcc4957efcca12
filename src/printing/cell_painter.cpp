#include "printing/cell_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tavlo {

namespace {

// The number of leading characters of line that reach into width: those wholly inside and the
// one the edge cuts. A surrogate pair is never split.
qsizetype ShownPrefix(const QFontMetrics& metrics, const QString& line, int width) {
  if (width <= 0) return 0;
  if (metrics.horizontalAdvance(line) < width) return line.size();
  // advance(lo characters) < width <= advance(hi characters)
  qsizetype lo = 0;
  qsizetype hi = line.size();
  while (hi - lo > 1) {
    const qsizetype mid = lo + (hi - lo) / 2;
    if (metrics.horizontalAdvance(line, static_cast<int>(mid)) >= width)
      hi = mid;
    else
      lo = mid;
  }
  if (hi < line.size() && line[hi - 1].isHighSurrogate()) ++hi;
  return hi;
}

// The same for the trailing characters of a right-aligned line.
qsizetype ShownSuffix(const QFontMetrics& metrics, const QString& line, int width) {
  if (width <= 0) return 0;
  if (metrics.horizontalAdvance(line) < width) return line.size();
  qsizetype lo = 0;
  qsizetype hi = line.size();
  while (hi - lo > 1) {
    const qsizetype mid = lo + (hi - lo) / 2;
    if (metrics.horizontalAdvance(line.right(mid)) >= width)
      hi = mid;
    else
      lo = mid;
  }
  if (hi < line.size() && line[line.size() - hi].isLowSurrogate()) ++hi;
  return hi;
}

}  // namespace

void PaintOutline(QPainter& painter, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // A cosmetic pen: one pixel on screen, the thinnest line the device draws on paper.
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

QString ShownText(const QFontMetrics& metrics, const QString& text, QSize box, bool alignRight) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  const int spacing = std::max(metrics.lineSpacing(), 1);
  QStringList shown;
  qsizetype start = 0;
  for (int top = 0; top < box.height() && start <= lines.size(); top += spacing) {
    qsizetype end = lines.indexOf(u'\n', start);
    if (end < 0) end = lines.size();
    const QString line = lines.sliced(start, end - start);
    shown << (alignRight ? line.right(ShownSuffix(metrics, line, box.width()))
                         : line.left(ShownPrefix(metrics, line, box.width())));
    start = end + 1;
  }
  // Lines emptied at their end add nothing.
  while (!shown.isEmpty() && shown.back().isEmpty()) shown.pop_back();
  return shown.join(u'\n');
}

void PaintCellText(QPainter& painter, const QRect& pixels, const QString& text, bool alignRight) {
  if (text.isEmpty() || pixels.width() <= 0 || pixels.height() <= 0) return;
  const bool multiLine = text.contains(u'\r') || text.contains(u'\n');
  const int flags =
      Qt::AlignTop | (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextExpandTabs;
  // The outline's pen draws the text too: each change of pen costs a new graphics state on
  // paper.
  painter.setPen(QPen(Qt::black, 0));
  // Clipping costs a clip path per cell on paper; a single line that fits needs none.
  const QFontMetrics metrics = painter.fontMetrics();
  const bool plain = !multiLine && !text.contains(u'\t');
  const int advance = plain ? metrics.horizontalAdvance(text) : 0;
  if (plain && metrics.height() <= pixels.height() && advance < pixels.width()) {
    // Placed by hand: the rectangle form lays the text out as a paragraph first, which costs
    // more than the drawing itself on paper.
    const int x = alignRight ? pixels.left() + pixels.width() - advance : pixels.left();
    painter.drawText(QPoint(x, pixels.top() + metrics.ascent()), text);
    return;
  }
  const QString shown = ShownText(metrics, text, pixels.size(), alignRight);
  if (shown.isEmpty()) return;
  painter.save();
  painter.setClipRect(pixels, Qt::ReplaceClip);
  painter.drawText(pixels, flags, shown);
  painter.restore();
}

QFont ScaledFont(const QFont& font, double scale) {
  QFont scaled = font;
  if (scale != 1.0 && font.pointSizeF() > 0)
    scaled.setPointSizeF(std::max(font.pointSizeF() * scale, 0.1));
  return scaled;
}

void PaintCentredText(QPainter& painter, const QRect& pixels, const QString& text) {
  if (text.isEmpty()) return;
  painter.setPen(QPen(Qt::black, 0));
  painter.drawText(pixels, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

}  // namespace tavlo
