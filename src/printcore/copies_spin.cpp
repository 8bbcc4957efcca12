#include "printcore/copies_spin.h"

#include "core/numbers.h"

#include <algorithm>

namespace tavlo {

QString SpinCopies(QStringView boxText, bool up) {
  // A number too large to read counts as none, like any other unreadable box.
  const double value = LeadingNumber(boxText).value_or(0) + (up ? 1 : -2);
  if (value < 1) return QStringLiteral("1");
  return FormatGeneralDouble(value);
}

int CopyCount(QStringView boxText) {
  const std::optional<double> value = LeadingNumber(boxText);
  if (!value || *value > kMaxCopies) return value ? kMaxCopies : 1;
  const std::int64_t rounded = RoundHalfEven(*value).value_or(1);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, 1, kMaxCopies));
}

}  // namespace tavlo
