#include "grid/grid_painter.h"

#include "core/column_label.h"
#include "core/text_codec.h"

#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

const QColor kHeaderBackground(0xE8, 0xEA, 0xED);
const QColor kHeaderSelected(0xC9, 0xD3, 0xE3);
const QColor kHeaderText(0x3C, 0x40, 0x43);
const QColor kGridLine(0xD4, 0xD7, 0xDB);
const QColor kHeaderLine(0xB0, 0xB4, 0xB9);
const QColor kSelectionTint(0x1A, 0x73, 0xE8, 0x30);
const QColor kCurrentFrame(0x1A, 0x73, 0xE8);

// The longest generated column label (the last column of the widest sheet) is 631 letters.
constexpr qsizetype kMaxLabelChars = 1000;

// Line breaks would spill over the rows below; show them as a visible mark instead. Bytes that
// read as no character show as a placeholder, so that they are seen rather than hidden.
QString displayText(QString text) {
  text = ShowEscapes(std::move(text));
  if (text.contains(u'\n') || text.contains(u'\r')) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
    text.replace(u'\n', u'\u21B5');
    text.replace(u'\r', u'\u21B5');
  }
  return text;
}

}  // namespace

void GridPainter::paint(QPainter& painter, const GridSheet& sheet,
                        const std::vector<ShownBand>& rowsShown,
                        const std::vector<ShownBand>& colsShown, const QFont& font,
                        const QColor& textColor) {
  painter.setFont(font);
  const CellBlock sel = sheet.selection();
  const int row = sheet.row(), col = sheet.col();
  const int fixedRowCount = sheet.fixedRows(), fixedColCount = sheet.fixedCols();
  auto extent = [](const std::vector<ShownBand>& bands, std::size_t count) {
    return count == 0 ? 0 : bands[count - 1].start + bands[count - 1].size;
  };
  const auto fixedRows = static_cast<std::size_t>(std::min(fixedRowCount, sheet.rows()));
  const auto fixedCols = static_cast<std::size_t>(std::min(fixedColCount, sheet.cols()));
  const int fixedH = extent(rowsShown, fixedRows), bottom = extent(rowsShown, rowsShown.size());
  const int fixedW = extent(colsShown, fixedCols), right = extent(colsShown, colsShown.size());

  QRect currentRect;
  for (const ShownBand& rowBand : rowsShown) {
    if (rowBand.size == 0) continue;
    const int r = rowBand.index;
    for (const ShownBand& colBand : colsShown) {
      if (colBand.size == 0) continue;
      const int c = colBand.index;
      const QRect rect(colBand.start, rowBand.start, colBand.size, rowBand.size);
      const bool fixed = r < fixedRowCount || c < fixedColCount;
      const bool header = r == 0 || c == 0;
      const bool inRows = r >= sel.top && r <= sel.bottom;
      const bool inCols = c >= sel.left && c <= sel.right;
      if (header) {
        const bool lit = (r == 0 && inCols && c > 0) || (c == 0 && inRows && r > 0);
        painter.fillRect(rect, lit ? kHeaderSelected : kHeaderBackground);
      } else if (inRows && inCols && !(r == row && c == col)) {
        painter.fillRect(rect, kSelectionTint);
      } else if (fixed) {
        painter.fillRect(rect, QColor(0xF6, 0xF8, 0xFA));
      }
      if (r == row && c == col) currentRect = rect;
    }
  }
  paintCellLines(painter, rowsShown, colsShown);
  for (const ShownBand& rowBand : rowsShown) {
    if (rowBand.size == 0) continue;
    for (const ShownBand& colBand : colsShown) {
      if (colBand.size == 0) continue;
      const bool header = rowBand.index == 0 || colBand.index == 0;
      painter.setPen(header ? kHeaderText : textColor);
      // Cells of fixed rows take the fixed alignment; the rest, the column's own.
      paintCell(painter, sheet, font,
                QRect(colBand.start, rowBand.start, colBand.size, rowBand.size), rowBand.index,
                colBand.index, rowBand.index < fixedRowCount);
    }
  }
  // The edges between the fixed area and the scrolling cells.
  painter.setPen(kHeaderLine);
  painter.drawLine(0, fixedH - 1, right, fixedH - 1);
  painter.drawLine(fixedW - 1, 0, fixedW - 1, bottom);
  if (!currentRect.isNull()) {
    painter.setPen(QPen(kCurrentFrame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(currentRect.adjusted(1, 1, -1, -1));
  }
}

void GridPainter::paintCell(QPainter& painter, const GridSheet& sheet, const QFont& font,
                            const QRect& rect, int row, int col, bool fixed) {
  const QRect inner = rect.adjusted(kTextMarginPx, 0, -kTextMarginPx, 0);
  if (inner.width() <= 0) return;
  const CellStore& cells = sheet.cells();
  const QString header = col == 0 ? cells.text(row, 0) : QString();
  QStringView whole = col == 0 ? QStringView(header) : cells.view(row, col);
  if (whole.isEmpty()) return;
  // Only what can be seen is laid out: no character is narrower than a pixel, so a cell shows
  // at most as many characters as it is pixels wide, on its one line. A cell of megabytes
  // then costs no more to draw than a short one.
  const qsizetype limit = static_cast<qsizetype>(inner.width()) + 1;
  QStringView shown = whole.left(limit);
  if (shown.size() < whole.size() && shown.back().isHighSurrogate()) shown.chop(1);
  QString text = displayText(shown.toString());
  // A column label of a wide sheet too long for its cell reads as letter × count.
  if (row == 0 && col >= 1 && whole.size() <= kMaxLabelChars &&
      painter.fontMetrics().horizontalAdvance(whole.toString()) > inner.width())
    text = CompactColumnLabel(whole);
  // Line breaks already show as arrows; TABs and the line and paragraph separators would still
  // widen or break the one line.
  for (const QChar c :
       {QChar(u'\t'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
    if (text.contains(c)) text.replace(c, u' ');
  const int code = fixed ? sheet.fixedAlignment(col) : sheet.colAlignment(col);
  const QStaticText& laidOut = textCache_.get(text, font);
  const QSizeF size = laidOut.size();
  const double x = code == GridSheet::kAlignCenter
                       ? inner.left() + std::floor((inner.width() - size.width()) / 2)
                       : inner.left();
  const double y = inner.top() + std::floor((inner.height() - size.height()) / 2);
  // Only a text larger than its cell needs the (costly) clip.
  const bool clip = size.width() > inner.width() || size.height() > inner.height();
  if (clip) {
    painter.save();
    painter.setClipRect(inner, Qt::IntersectClip);
  }
  painter.drawStaticText(QPointF(x, y), laidOut);
  if (clip) painter.restore();
}

// Every cell has a line along its right and its bottom edge, in the header colour for header
// cells. Drawn as one long line per run of cells of one colour: a frame draws a few dozen lines
// instead of two per cell.
void GridPainter::paintCellLines(QPainter& painter, const std::vector<ShownBand>& rows,
                                 const std::vector<ShownBand>& cols) {
  QVector<QLine> lines[2];  // grid, header
  // The line along one edge of a band (a row or a column), cut where the cells change colour.
  auto addRuns = [&lines](const ShownBand& band, bool vertical,
                          const std::vector<ShownBand>& across) {
    const int at = band.start + band.size - 1;
    int runStart = -1, runEnd = -1;
    bool runHeader = false;
    auto flush = [&] {
      if (runStart < 0) return;
      lines[runHeader ? 1 : 0].push_back(vertical ? QLine(at, runStart, at, runEnd)
                                                  : QLine(runStart, at, runEnd, at));
      runStart = -1;
    };
    for (const ShownBand& cell : across) {
      if (cell.size == 0) continue;
      const bool header = band.index == 0 || cell.index == 0;
      if (runStart >= 0 && header != runHeader) flush();
      if (runStart < 0) {
        runStart = cell.start;
        runHeader = header;
      }
      runEnd = cell.start + cell.size - 1;
    }
    flush();
  };
  for (const ShownBand& col : cols)
    if (col.size > 0) addRuns(col, true, rows);
  for (const ShownBand& row : rows)
    if (row.size > 0) addRuns(row, false, cols);
  painter.setPen(kGridLine);
  painter.drawLines(lines[0]);
  painter.setPen(kHeaderLine);
  painter.drawLines(lines[1]);
}

}  // namespace tavlo
