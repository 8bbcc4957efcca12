#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace tavlo {

namespace {

// Walks a text one character at a time while stepping over the blanks that may sit anywhere
// inside a number. Only space, tab and line feed count: a carriage return or the ideographic
// space ends the number like any other character.
class NumberScanner {
 public:
  explicit NumberScanner(QStringView text) : text_(text) {}

  // The next character that is not a blank, or 0 at the end of the text.
  char16_t Peek() {
    while (pos_ < text_.size() && IsBlank(text_[pos_].unicode())) ++pos_;
    return pos_ < text_.size() ? text_[pos_].unicode() : u'\0';
  }
  void Advance() { ++pos_; }

  qsizetype Position() const { return pos_; }
  void Rewind(qsizetype pos) { pos_ = pos; }

 private:
  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

  QStringView text_;
  qsizetype pos_ = 0;
};

bool IsDecimalDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsOctalDigit(char16_t c) {
  return c >= u'0' && c <= u'7';
}
bool IsHexDigit(char16_t c) {
  return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

void StripLeadingZeros(std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Octal digits are three bits each, so they regroup exactly into hexadecimal digits; that lets
// the correctly rounded hexadecimal conversion serve both radixes.
std::string OctalToHex(const std::string& octal) {
  std::string bits;
  bits.reserve(octal.size() * 3 + 3);
  for (char c : octal) {
    const int d = c - '0';
    bits += (d & 4) ? '1' : '0';
    bits += (d & 2) ? '1' : '0';
    bits += (d & 1) ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  hex.reserve(bits.size() / 4);
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                       (bits[i + 3] - '0');
    hex += "0123456789abcdef"[nibble];
  }
  return hex;
}

std::optional<double> RadixInteger(NumberScanner& scan, bool octal) {
  std::string digits;
  for (char16_t c = scan.Peek(); octal ? IsOctalDigit(c) : IsHexDigit(c); c = scan.Peek()) {
    digits += static_cast<char>(c);
    scan.Advance();
  }
  StripLeadingZeros(digits);
  if (digits.empty()) return 0.0;
  // Anything this long is far beyond 2^1024; no need to build the conversion input for it.
  if (digits.size() > 400) return std::nullopt;
  if (octal) digits = OctalToHex(digits);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::hex);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Keeps an exponent of any length within a range where the sums below cannot overflow; any
// exponent that large already decides overflow or underflow on its own.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

std::optional<double> DecimalNumber(NumberScanner& scan) {
  bool negative = false;
  if (const char16_t c = scan.Peek(); c == u'+' || c == u'-') {
    negative = c == u'-';
    scan.Advance();
  }

  std::string digits;
  std::int64_t integerDigits = 0;
  bool seenPoint = false;
  for (char16_t c = scan.Peek();; c = scan.Peek()) {
    if (IsDecimalDigit(c)) {
      digits += static_cast<char>(c);
      if (!seenPoint) ++integerDigits;
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    scan.Advance();
  }
  if (digits.empty()) return 0.0;

  std::int64_t exponent = 0;
  if (const char16_t c = scan.Peek(); c == u'E' || c == u'e') {
    const qsizetype beforeE = scan.Position();
    scan.Advance();
    bool negativeExponent = false;
    if (const char16_t s = scan.Peek(); s == u'+' || s == u'-') {
      negativeExponent = s == u'-';
      scan.Advance();
    }
    if (IsDecimalDigit(scan.Peek())) {
      for (char16_t d = scan.Peek(); IsDecimalDigit(d); d = scan.Peek()) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (d - u'0');
        scan.Advance();
      }
      if (negativeExponent) exponent = -exponent;
    } else {
      // "12E" or "3e-kg": the letter belongs to whatever follows the number.
      scan.Rewind(beforeE);
    }
  }

  // Reduce to significant digits d1 d2 ... dn with the value 0.d1d2...dn x 10^magnitude, so the
  // size can be judged before any conversion, whatever the text's length.
  const auto firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0.0;
  const std::int64_t magnitude = integerDigits - static_cast<std::int64_t>(firstNonZero) + exponent;
  digits.erase(0, firstNonZero);
  digits.erase(digits.find_last_not_of('0') + 1);

  // Doubles end near 1.8E308 and their smallest step is near 4.9E-324.
  if (magnitude > 310) return std::nullopt;
  if (magnitude < -330) return 0.0;

  // from_chars, unlike strtod, ignores the C locale that Qt sets from the environment at
  // start-up, and it rounds correctly however many digits it is given.
  digits += 'e';
  digits += std::to_string(magnitude - static_cast<std::int64_t>(digits.size() - 1));
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                         std::chars_format::scientific);
  if (ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return std::nullopt;
    return 0.0;
  }
  if (ec != std::errc() || value == 0) return 0.0;
  return negative ? -value : value;
}

// Whether the digits d1 d2 ... dn as d1.d2...dn x 10^exponent lie beyond the largest double.
bool RoundsBeyondDoubles(const std::string& digits, int exponent) {
  if (exponent < std::numeric_limits<double>::max_exponent10) return false;
  const std::string text =
      digits + 'e' + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
  return ec == std::errc::result_out_of_range;
}

// Writes |value| rounded to `significant` digits, switching to the exponent form from
// 10^significant up and below 10^-4 (0.0001 stays plain, 0.00001 becomes 1E-05).
QString FormatGeneral(double value, int significant) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  if (value == 0) return QStringLiteral("0");

  // to_chars rounds the exact binary value and ignores the C locale, which Qt sets from the
  // environment at start-up.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, significant - 1);
  const std::string scientific(buffer, ec == std::errc() ? end : buffer);
  const auto ePos = scientific.find('e');
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  const int exponent = std::stoi(scientific.substr(ePos + 1));
  if (RoundsBeyondDoubles(digits, exponent)) {
    // Rounding up went past the largest double ("1.79769313486232E+308"), which would then
    // not read back as a number: the value just below it is written instead. Rounding up
    // moved less than one step of the last digit, so one step down lies below the value.
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
      if (*digit != '0') {
        --*digit;
        break;
      }
      *digit = '9';
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int count = static_cast<int>(digits.size());

  std::string text = value < 0 ? "-" : "";
  if (exponent >= significant || exponent < -4) {
    text += digits[0];
    if (count > 1) text += '.' + digits.substr(1);
    text += exponent < 0 ? "E-" : "E+";
    const std::string exponentDigits = std::to_string(std::abs(exponent));
    if (exponentDigits.size() < 2) text += '0';
    text += exponentDigits;
  } else if (exponent < 0) {
    text += "0." + std::string(-exponent - 1, '0') + digits;
  } else if (count <= exponent + 1) {
    text += digits + std::string(exponent + 1 - count, '0');
  } else {
    text += digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);
  }
  return QString::fromLatin1(text);
}

template <typename Int>
std::optional<Int> RoundHalfEvenTo(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Independent of the floating-point rounding mode: round half away, then pull exact halves
  // back to the even neighbour.
  double rounded = std::round(value);
  if (std::fabs(rounded - value) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  // Both bounds are powers of two, so they are exact as doubles.
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHigh = -kLow;
  if (rounded < kLow || rounded >= kHigh) return std::nullopt;
  return static_cast<Int>(rounded);
}

}  // namespace

std::optional<double> LeadingNumber(QStringView text) {
  NumberScanner scan(text);
  // The radix prefixes take no sign: "-&H10" is a sign without digits and reads 0.
  if (scan.Peek() == u'&') {
    scan.Advance();
    const char16_t radix = scan.Peek();
    if (radix != u'H' && radix != u'h' && radix != u'O' && radix != u'o') return 0.0;
    scan.Advance();
    return RadixInteger(scan, radix == u'O' || radix == u'o');
  }
  return DecimalNumber(scan);
}

std::optional<std::int64_t> RoundHalfEven(double value) {
  return RoundHalfEvenTo<std::int64_t>(value);
}

std::optional<std::int32_t> RoundHalfEvenToInt32(double value) {
  return RoundHalfEvenTo<std::int32_t>(value);
}

QString FormatGeneralDouble(double value) {
  return FormatGeneral(value, 15);
}

QString FormatGeneralSingle(float value) {
  // Widening a float is exact, so rounding the double rounds the float's own value.
  return FormatGeneral(static_cast<double>(value), 7);
}

}  // namespace tavlo
