#include "editing/serial_series.h"

#include "core/numbers.h"

#include <algorithm>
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

// The more decimals than this, the more a fixed form would write digits a double does not hold.
constexpr int kMaxDecimals = 15;
constexpr int kMaxDigits = 15;

// How a text writes the number it begins with, as LeadingNumber reads it: where the number
// ends, and its form.
struct WrittenNumber {
  qsizetype end = 0;  // 0 when the text begins with no number
  int intDigits = 0;
  bool leadingZero = false;
  int decimals = 0;
  bool trailingZero = false;  // the last decimal written is a 0, as in 1.50
  bool plus = false;
  bool plain = true;  // no exponent and no &H/&O: a form can be kept
};

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsDigit(QChar c, int radix = 10) {
  const char16_t u = c.unicode();
  if (radix == 8) return u >= u'0' && u <= u'7';
  if (radix == 16)
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
  return u >= u'0' && u <= u'9';
}

WrittenNumber ReadWrittenNumber(QStringView text) {
  WrittenNumber n;
  qsizetype pos = 0;
  const qsizetype size = text.size();
  auto skipBlanks = [&] {
    while (pos < size && IsBlank(text[pos])) ++pos;
  };
  QChar last;  // the last digit read
  // Digits of a radix, blanks between them allowed; returns how many.
  auto digits = [&](int radix, bool countZeros) {
    int count = 0;
    for (;;) {
      qsizetype look = pos;
      while (look < size && IsBlank(text[look])) ++look;
      if (look >= size || !IsDigit(text[look], radix)) return count;
      if (countZeros && count == 0 && text[look] == u'0') n.leadingZero = true;
      last = text[look];
      pos = look + 1;
      ++count;
    }
  };
  skipBlanks();
  if (pos + 1 < size && text[pos] == u'&') {
    const char16_t r = text[pos + 1].unicode();
    const int radix = (r == u'H' || r == u'h') ? 16 : ((r == u'O' || r == u'o') ? 8 : 0);
    if (radix) {
      const qsizetype at = pos;
      pos += 2;
      if (digits(radix, false) > 0) {
        n.end = pos;
        n.plain = false;
        return n;
      }
      pos = at;
    }
  }
  if (pos < size && (text[pos] == u'+' || text[pos] == u'-')) {
    n.plus = text[pos] == u'+';
    ++pos;
  }
  n.intDigits = digits(10, true);
  qsizetype look = pos;
  while (look < size && IsBlank(text[look])) ++look;
  if (look < size && text[look] == u'.') {
    pos = look + 1;
    n.decimals = digits(10, false);
    n.trailingZero = n.decimals > 0 && last == u'0';
  }
  if (n.intDigits == 0 && n.decimals == 0) return WrittenNumber{};
  n.end = pos;
  // An exponent counts only when digits follow it.
  look = pos;
  while (look < size && IsBlank(text[look])) ++look;
  if (look < size && (text[look] == u'E' || text[look] == u'e')) {
    pos = look + 1;
    while (pos < size && IsBlank(text[pos])) ++pos;
    if (pos < size && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
    if (digits(10, false) > 0) {
      n.end = pos;
      n.plain = false;
    }
  }
  return n;
}

}  // namespace

std::optional<SerialSeries> SerialSeries::FromPair(QStringView anchor, QStringView second) {
  const std::optional<double> base = LeadingNumber(anchor);
  const std::optional<double> next = LeadingNumber(second);
  if (!base || !next) return std::nullopt;
  const double step = *next - *base;
  if (!std::isfinite(step)) return std::nullopt;
  const WrittenNumber first = ReadWrittenNumber(anchor);
  const WrittenNumber other = ReadWrittenNumber(second);
  Form form;
  if (first.plain && other.plain) {
    // Padding is kept only where one of the two cells shows it: 01 or 001 for the whole
    // part, a trailing 0 such as 1.50 for the decimals. 0.5 and 1 show none, and go on 1.5, 2.
    for (const WrittenNumber* cell : {&first, &other}) {
      if (cell->leadingZero && cell->intDigits > 1)
        form.digits = std::max(form.digits, std::min(cell->intDigits, kMaxDigits));
    }
    if (first.trailingZero || other.trailingZero)
      form.decimals = std::min(std::max(first.decimals, other.decimals), kMaxDecimals);
    form.plus = first.plus;
  }
  return SerialSeries(*base, step, anchor.mid(first.end).toString(), form);
}

QString SerialSeries::formatted(double value) const {
  if (form_.decimals < 0 && form_.digits == 0) {
    QString text = FormatGeneralDouble(value);
    if (form_.plus && value > 0) text.prepend(u'+');
    return text;
  }
  // Fixed decimals round half away from zero on the decimal digits, as written amounts do.
  QString text = form_.decimals >= 0 ? QString::number(std::fabs(value), 'f', form_.decimals)
                                     : FormatGeneralDouble(std::fabs(value));
  const bool exponent = text.contains(u'E') || text.contains(u'e');
  if (form_.digits > 0 && !exponent) {
    const qsizetype point = text.indexOf(u'.');
    const qsizetype whole = point < 0 ? text.size() : point;
    if (whole < form_.digits) text.prepend(QString(form_.digits - whole, u'0'));
  }
  // A value that shows as zero is written without a sign.
  bool zero = true;
  for (QChar c : text)
    if (c != u'0' && c != u'.') zero = false;
  if (value < 0 && !zero) text.prepend(u'-');
  if (value > 0 && !zero && form_.plus) text.prepend(u'+');
  return text;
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
    return QStringLiteral("%1").arg(*month, std::min(form_.digits, 2), 10, QChar(u'0')) + suffix_;
  }
  const std::optional<double> v = value(k);
  if (!v) return std::nullopt;
  return formatted(*v) + suffix_;
}

std::optional<int> SerialMonth(double m) {
  if (!std::isfinite(m)) return std::nullopt;
  double month = std::fmod(RoundHalfEvenExact(m), 12.0);  // exact, with the sign of m
  if (month < 0) month += 12;
  return static_cast<int>(month) + 1;
}

}  // namespace tavlo
