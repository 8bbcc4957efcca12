#include "editing/serial_series.h"

#include "core/numbers.h"

#include <cmath>

namespace tavlo {

namespace {

const QString kMonth = QStringLiteral("月");

// Halves to the even neighbour, exactly: x − floor(x) is exact for every finite double.
double RoundHalfEvenExact(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

std::optional<SerialSeries> SerialSeries::FromPair(QStringView anchor, QStringView second) {
  const std::optional<double> base = LeadingNumber(anchor);
  const std::optional<double> next = LeadingNumber(second);
  if (!base || !next) return std::nullopt;
  const double step = *next - *base;
  if (!std::isfinite(step)) return std::nullopt;
  // The unit starts where the number would end had the user written it the way the series
  // writes it, so "3.0個" keeps ".0個" as its unit and goes on "4.0個", "5.0個".
  const qsizetype length = FormatGeneralDouble(*base).size();
  return SerialSeries(*base, step,
                      anchor.size() > length ? anchor.mid(length).toString() : QString());
}

std::optional<double> SerialSeries::value(long long k) const {
  const double v = base_ + static_cast<double>(k) * step_;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<QString> SerialSeries::caption(long long k) const {
  const std::optional<double> v = value(k);
  if (!v) return std::nullopt;
  return FormatGeneralDouble(*v);
}

std::optional<QString> SerialSeries::cellText(long long k) const {
  if (suffix_ == kMonth) {
    const std::optional<int> month = SerialMonth(base_ - 1 + static_cast<double>(k) * step_);
    if (!month) return std::nullopt;
    return QString::number(*month) + suffix_;
  }
  const std::optional<QString> text = caption(k);
  if (!text) return std::nullopt;
  return *text + suffix_;
}

std::optional<int> SerialMonth(double m) {
  if (!std::isfinite(m)) return std::nullopt;
  double month = std::fmod(RoundHalfEvenExact(m), 12.0);  // exact, with the sign of m
  if (month < 0) month += 12;
  return static_cast<int>(month) + 1;
}

}  // namespace tavlo
