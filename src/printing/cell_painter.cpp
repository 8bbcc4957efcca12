#include "printing/cell_painter.h"

#include "printcore/cell_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace tavlo {

namespace {

QStringList SplitLines(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  return lines.split(u'\n');
}

// The lines whose top lies inside a box of the given height; lines emptied at the end add
// nothing.
QStringList LinesInHeight(const QStringList& lines, int lineSpacing, int height) {
  QStringList shown;
  const int spacing = std::max(lineSpacing, 1);
  for (qsizetype i = 0; i < lines.size() && i * spacing < height; ++i) shown << lines[i];
  while (!shown.isEmpty() && shown.back().isEmpty()) shown.pop_back();
  return shown;
}

}  // namespace

void PaintOutline(QPainter& painter, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // A cosmetic pen: one pixel on screen, the thinnest line the device draws on paper.
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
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
  // Wider than its cell: smaller, or cut with a mark, never a part that reads as another value.
  const QFont font = painter.font();
  double measuredScale = 0;
  std::optional<QFontMetricsF> measured;
  const auto measure = [&](QStringView line, double scale) {
    if (!measured || scale != measuredScale) {
      measured.emplace(ScaledFont(font, scale), painter.device());
      measuredScale = scale;
    }
    return measured->horizontalAdvance(line.toString());
  };
  const CellTextFit fit = FitCellText(SplitLines(text), pixels.width(), font.pointSizeF(), measure);
  painter.save();
  if (fit.scale != 1.0) painter.setFont(ScaledFont(font, fit.scale));
  const QStringList shown =
      LinesInHeight(fit.lines, painter.fontMetrics().lineSpacing(), pixels.height());
  if (!shown.isEmpty()) {
    painter.setClipRect(pixels, Qt::ReplaceClip);
    painter.drawText(pixels, flags, shown.join(u'\n'));
  }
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
