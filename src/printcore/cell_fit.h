// How a cell's text wider than its cell goes to paper. A part of a value must never read as
// another value (the end of 03-1234-5678 reads as a different number), so such a text is first
// printed smaller, and when even the smallest readable size is too wide it is cut with a mark
// that shows it: a number becomes "###" as in spreadsheets, any other text keeps its start and
// ends in "…".
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace tavlo {

// Text is never shrunk below this share of its size, nor below kSmallestCellPoints; a text
// already printed smaller than that is not shrunk at all.
inline constexpr double kSmallestCellShare = 0.6;
inline constexpr double kSmallestCellPoints = 6.0;

// What ends a line cut short, and what stands for a number that does not fit.
inline constexpr char16_t kCutMark = u'\u2026';
inline constexpr char16_t kNumberMark = u'#';

// The smallest share of its size a text printed at points may shrink to (1 for none).
double SmallestCellTextScale(double points);

// The whole text is one number as a spreadsheet would show it: an optional sign or enclosing
// parentheses, an optional currency sign, digits grouped by commas, a decimal part, an
// exponent and a percent sign ("-12345678901", "1,234,567,890", "(1.5E+10)", "¥1,000", "12%").
// Texts with other characters between the digits, such as 03-1234-5678, are not.
bool ReadsAsNumber(QStringView text);

// The width of a line printed at scale times the cell font's size, in the box's units.
using MeasureLine = std::function<double(QStringView line, double scale)>;

struct CellTextFit {
  double scale = 1.0;  // of the cell font's size
  QStringList lines;   // what is printed, each line within the box's width at that scale
  bool cut = false;    // whether a mark replaces part of the text
};

// The lines of a cell's text (split at line breaks already) fitted to a box width wide for a
// font of the given size in points.
CellTextFit FitCellText(const QStringList& lines, double width, double points,
                        const MeasureLine& measure);

}  // namespace tavlo
