/*
 * Turns a margin box's text into twips for layout, into the number the settings file stores, and a
 * stored line back into box text held within 10..50 units.
 */
#include "printcore/print_margins.h"

#include "core/numbers.h"

namespace tavlo {

namespace {
constexpr double kTwipsPerUnit = 10000.0 / 167.389;
}

int MarginTwips(QStringView boxText) {
  const std::optional<double> value = LeadingNumber(boxText);
  // A number too large to read is far above the range.
  if (!value || *value > kMaxMarginUnits) return kMaxMarginTwips;
  if (*value < kMinMarginUnits) return kMinMarginTwips;
  // 10 units give 597.4, rounded to 597, and 50 give 2987.0, matching kMinMarginTwips and
  // kMaxMarginTwips at the two ends.
  return RoundHalfEvenToInt32(*value * kTwipsPerUnit).value_or(kMaxMarginTwips);
}

QString MarginFileText(QStringView boxText) {
  return FormatGeneralDouble(LeadingNumber(boxText).value_or(0));
}

QString MarginBoxText(QStringView fileLine, const QString& fallback) {
  const std::optional<double> value = LeadingNumber(fileLine);
  if (!value) return fallback;
  if (*value < kMinMarginUnits) return QString::number(kMinMarginUnits);
  if (*value > kMaxMarginUnits) return QString::number(kMaxMarginUnits);
  // An in-range line is shown as written, not reformatted.
  return fileLine.toString();
}

}  // namespace tavlo
