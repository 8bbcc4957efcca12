#include "printcore/cell_fit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavlo {

namespace {

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool IsCurrencySign(QChar c) {
  return c == u'¥' || c == u'￥' || c == u'$' || c == u'€' || c == u'£';
}

// Digits, commas only between two digits, at most one decimal point, then an exponent.
bool ReadsAsUnsignedNumber(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && IsCurrencySign(text[i])) ++i;
  int digits = 0;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == u',' && i > 0 && IsDigit(text[i - 1]) && i + 1 < n &&
               IsDigit(text[i + 1])) {
      continue;
    } else {
      break;
    }
  }
  if (i < n && text[i] == u'.') {
    for (++i; i < n && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    const qsizetype start = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == start) return false;
  }
  if (i < n && text[i] == u'%') ++i;
  return i == n;
}

// The longest start of line, whole characters as the reader sees them, that fits width with
// the cut mark after it.
QString CutLine(const QString& line, double width, double scale, const MeasureLine& measure) {
  std::vector<qsizetype> ends;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
  while (graphemes.toNextBoundary() > 0) ends.push_back(graphemes.position());
  const auto marked = [&](qsizetype length) {
    // Blanks before the mark would only push it away from the text.
    while (length > 0 && line[length - 1].isSpace()) --length;
    return line.left(length) + QChar(kCutMark);
  };
  // ends[lo - 1] fits (or lo == 0), ends[hi - 1] does not.
  std::size_t lo = 0;
  std::size_t hi = ends.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (measure(marked(ends[mid - 1]), scale) <= width)
      lo = mid;
    else
      hi = mid;
  }
  return marked(lo == 0 ? 0 : ends[lo - 1]);
}

}  // namespace

double SmallestCellTextScale(double points) {
  if (points <= 0) return kSmallestCellShare;
  if (points <= kSmallestCellPoints) return 1.0;
  return std::max(kSmallestCellShare, kSmallestCellPoints / points);
}

bool ReadsAsNumber(QStringView text) {
  if (text.size() >= 2 && text.front() == u'(' && text.back() == u')')
    return ReadsAsUnsignedNumber(text.sliced(1, text.size() - 2));
  if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
    return ReadsAsUnsignedNumber(text.sliced(1));
  return ReadsAsUnsignedNumber(text);
}

CellTextFit FitCellText(const QStringList& lines, double width, double points,
                        const MeasureLine& measure) {
  const auto widest = [&](double scale) {
    double most = 0;
    for (const QString& line : lines) most = std::max(most, measure(line, scale));
    return most;
  };
  const double full = widest(1.0);
  if (full <= width) return {1.0, lines, false};

  const double smallest = SmallestCellTextScale(points);
  if (width > 0 && width / full >= smallest) {
    // Sizes of a font do not scale its widths exactly (hinting rounds them), so the size is
    // checked and brought down again until the text fits.
    double scale = width / full;
    for (int tries = 0; tries < 4 && scale >= smallest; ++tries) {
      const double shrunk = widest(scale);
      if (shrunk <= width) return {scale, lines, false};
      scale *= width / shrunk * 0.995;
    }
  }

  if (lines.size() == 1 && ReadsAsNumber(lines.front())) {
    const double mark = measure(QString(kNumberMark), 1.0);
    qsizetype count = mark > 0 ? static_cast<qsizetype>(std::min(width / mark, 256.0)) : 1;
    count = std::max<qsizetype>(count, 1);
    while (count > 1 && measure(QString(count, kNumberMark), 1.0) > width) --count;
    return {1.0, {QString(count, kNumberMark)}, true};
  }
  CellTextFit fit{smallest, {}, true};
  for (const QString& line : lines) {
    fit.lines << (measure(line, smallest) <= width ? line
                                                   : CutLine(line, width, smallest, measure));
  }
  return fit;
}

}  // namespace tavlo
