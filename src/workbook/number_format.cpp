/*
 * Renders numbers and texts through a parsed number format code. Parse() keeps what ReadFormatCode
 * produces. format() picks a section by sign, zero or condition, then hands the value to a
 * renderer for the section's type, which lays the digits of a Decimal into the section's
 * placeholder tokens; the sign is added last. Decimal holds a value rounded to 15 significant
 * digits as a digit string and a point position, so rounding and padding work on decimal digits
 * rather than binary doubles.
 */
#include "workbook/number_format.h"

#include "workbook/number_format_code.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tavlo {

using namespace number_format;

namespace {

// Decimal digits of a number rounded to 15 significant digits, as spreadsheets keep them:
// value = 0.d1d2d3... x 10^point.
struct Decimal {
  std::string digits;  // no leading or trailing zeros; empty for zero
  int point = 0;

  static Decimal Of(double value) {
    Decimal d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return d;
    std::array<char, 32> buffer{};
    // With precision 14 in scientific form there are 15 significant digits. For example, 1234.5
    // becomes "1.23450000000000e+03"; dropping the point gives the digits, the exponent plus one
    // gives the point (here 4), and trimming gives "12345".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 14);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
      if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    // from_chars for integers accepts a leading minus but not a plus, so a '+' after the 'e' is
    // skipped.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }

  bool isZero() const { return digits.empty(); }

  // Rounds half away from zero to this many digits after the point (may be negative).
  void roundTo(int decimals) {
    // keep counts the digits that stay. With digits "12345" and point 4 (1234.5), decimals 0 gives
    // keep 4, and the fifth digit '5' rounds up to "1235".
    const long keep = static_cast<long>(point) + decimals;
    if (keep >= static_cast<long>(digits.size())) return;
    // Every digit lies below the rounding place, as with 0.004 to one decimal, so the value
    // becomes zero.
    if (keep < 0) {
      digits.clear();
      return;
    }
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      long i = keep - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
      }
      // Every kept digit was a 9, or none was kept, so the carry adds a leading 1 and moves the
      // point. For example, 9.99 (digits "999", point 1) to one decimal becomes "1" with point 2,
      // which is 10.
      if (i < 0) {
        std::string carried(1, '1');
        carried += digits;
        digits = std::move(carried);
        ++point;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // When no digit survives (keep was 0 and the next digit was below 5) the value is zero and the
    // point resets.
    if (digits.empty()) point = 0;
  }

  // The digits before the point, without leading zeros ("" below 1).
  std::string integerDigits() const {
    if (point <= 0) return {};
    // Pads with zeros up to the point; digits "12" with point 4 give "1200".
    std::string out = digits.substr(0, std::min<std::size_t>(digits.size(), point));
    out.resize(static_cast<std::size_t>(point), '0');
    return out;
  }

  // Exactly count digits after the point.
  std::string fractionDigits(int count) const {
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      // The position of the i-th decimal in digits; positions before the first digit or past the
      // last read as zeros. So 0.05 (digits "5", point -1) gives "05" for a count of 2.
      const long at = static_cast<long>(point) + i;
      out += at >= 0 && at < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(at)]
                                                              : '0';
    }
    return out;
  }
};

QString generalText(double value) {
  // Zero and non-finite values are handled first, because Decimal::Of returns no digits for either
  // and the code below indexes the first digit.
  if (value == 0) return QStringLiteral("0");
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  const Decimal d = Decimal::Of(value);
  QString out;
  if (value < 0) out += u'-';
  const int exponent = d.point - 1;
  // Exponents from -9 to 15 print plainly: 0.001234 (digits "1234", point -2) gives "0" and six
  // decimals "001234". Others get one digit before the point and a signed exponent of at least two
  // digits, so 1e20 gives "1E+20".
  if (exponent >= -9 && exponent <= 15) {
    const std::string whole = d.integerDigits();
    out += whole.empty() ? QStringLiteral("0") : QString::fromLatin1(whole);
    const int decimals = static_cast<int>(d.digits.size()) - d.point;
    if (decimals > 0) out += u'.' + QString::fromLatin1(d.fractionDigits(decimals));
    return out;
  }
  out += QChar::fromLatin1(d.digits[0]);
  if (d.digits.size() > 1) out += u'.' + QString::fromLatin1(d.digits.substr(1));
  out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  out += QString::number(std::abs(exponent)).rightJustified(2, u'0');
  return out;
}

}  // namespace

struct NumberFormat::Compiled : FormatCode {};

namespace {

// ---- rendering ----

void appendInteger(QString& out, const Section& section, const std::vector<Token>& t,
                   std::size_t begin, std::size_t end, const std::string& digits) {
  // Placeholders are numbered from the right by k, matching the digit they show counted from the
  // units. Any digits beyond the placeholders all print at the first one.
  int placeholders = 0;
  for (std::size_t i = begin; i < end; ++i)
    if (isPlaceholder(t[i].kind)) ++placeholders;
  const int length = static_cast<int>(digits.size());
  int zerosPadded = 0;
  {
    int k = placeholders;
    for (std::size_t i = begin; i < end; ++i) {
      if (!isPlaceholder(t[i].kind)) continue;
      --k;
      // A 0 placeholder left of the value's digits prints a padding zero. These count toward
      // total, so grouping also separates them: "0,000" with 5 gives "0,005".
      if (k >= length && t[i].kind == Kind::Zero) ++zerosPadded;
    }
  }
  const int total = length + zerosPadded;
  int emitted = 0;
  // After each digit a comma goes in when a whole number of three-digit groups remains. "#,##0"
  // with 1234567 prints the three surplus digits at the first placeholder and gives "1,234,567".
  const auto emitDigit = [&](QChar ch) {
    out += ch;
    ++emitted;
    const int remaining = total - emitted;
    if (section.grouping && remaining > 0 && remaining % 3 == 0) out += u',';
  };
  int k = placeholders;
  bool first = true;
  for (std::size_t i = begin; i < end; ++i) {
    const Token& token = t[i];
    if (!isPlaceholder(token.kind)) {
      // Literals and percent signs print in place. A comma that is neither the grouping flag nor a
      // thousands scaler prints as an ordinary comma.
      if (token.kind == Kind::Literal)
        out += token.text;
      else if (token.kind == Kind::Percent)
        out += u'%';
      else if (token.kind == Kind::Comma && !token.grouping && !token.scaling)
        out += u',';
      continue;
    }
    --k;
    if (first) {
      for (int j = 0; j < length - placeholders; ++j)
        emitDigit(QChar::fromLatin1(digits[static_cast<std::size_t>(j)]));
      first = false;
    }
    // When k < length this placeholder shows one of the value's digits. Otherwise 0 pads with a
    // zero, ? pads with a space that grouping does not count, and # prints nothing.
    if (k < length) {
      emitDigit(QChar::fromLatin1(digits[static_cast<std::size_t>(length - 1 - k)]));
    } else if (token.kind == Kind::Zero) {
      emitDigit(u'0');
    } else if (token.kind == Kind::Question) {
      out += u' ';
    }
  }
  if (first && placeholders == 0 && length > 0) {
    // No placeholder to show the digits in (a code of literals only).
  }
}

void appendDecimals(QString& out, const std::vector<Token>& t, std::size_t begin, std::size_t end,
                    const std::string& digits) {
  // Trailing zeros under # vanish and under ? turn to spaces.
  std::vector<int> placeholderAt;
  for (std::size_t i = begin; i < end; ++i)
    if (isPlaceholder(t[i].kind)) placeholderAt.push_back(static_cast<int>(i));
  std::vector<char> shown(digits.begin(), digits.end());
  // Walks back from the last decimal placeholder while the digit is 0 and the placeholder is not
  // 0. With "0.0#", 1.5 rounds to "50", the trailing # drops its zero, and "1.5" prints; a ? there
  // would print a space to keep alignment.
  for (std::size_t p = placeholderAt.size(); p-- > 0;) {
    const Kind kind = t[static_cast<std::size_t>(placeholderAt[p])].kind;
    if (shown[p] != '0' || kind == Kind::Zero) break;
    shown[p] = kind == Kind::Hash ? '\0' : ' ';
  }
  std::size_t p = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const Token& token = t[i];
    if (isPlaceholder(token.kind)) {
      // '\0' marks a dropped digit, and placeholders past the rounded digits print nothing.
      if (p < shown.size() && shown[p] != '\0') out += QChar::fromLatin1(shown[p]);
      ++p;
    } else if (token.kind == Kind::Literal) {
      out += token.text;
    } else if (token.kind == Kind::Percent) {
      out += u'%';
    } else if (token.kind == Kind::Comma && !token.scaling) {
      out += u',';
    }
  }
}

// Each % multiplies by 100 and each scaling comma divides by 1000, so "0.0," shows 12345 as 12.3.
double scaled(const Section& section, double value) {
  for (int i = 0; i < section.percents; ++i) value *= 100;
  for (int i = 0; i < section.scaling; ++i) value /= 1000;
  return value;
}

void renderNumber(QString& out, const Section& section, double value) {
  const std::vector<Token>& t = section.tokens;
  // Decimal::Of takes the magnitude, and format() adds any sign. Rounding to the section's
  // decimals happens before the digits are split at the point.
  Decimal d = Decimal::Of(scaled(section, value));
  d.roundTo(section.decimals);
  // The first point token splits the code; without one, every token belongs to the integer part.
  std::size_t point = t.size();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].kind == Kind::Point) {
      point = i;
      break;
    }
  appendInteger(out, section, t, 0, point, d.integerDigits());
  if (point < t.size()) {
    out += u'.';
    appendDecimals(out, t, point + 1, t.size(), d.fractionDigits(section.decimals));
  }
}

void renderScientific(QString& out, const Section& section, double value) {
  const std::vector<Token>& t = section.tokens;
  std::size_t exponentAt = 0, point = t.size();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::Exponent) {
      exponentAt = i;
      break;
    }
    if (t[i].kind == Kind::Point && point == t.size()) point = i;
  }
  // The mantissa's integer part ends at the point or, if there is none, at the E.
  const std::size_t intEnd = std::min(point, exponentAt);
  int intPlaceholders = 0;
  bool intHash = false;
  for (std::size_t i = 0; i < intEnd; ++i)
    if (isPlaceholder(t[i].kind)) {
      ++intPlaceholders;
      intHash = intHash || t[i].kind == Kind::Hash;
    }
  // step is the count of integer placeholders. With a # among several, exponents are multiples of
  // step; otherwise the mantissa gets exactly step integer digits.
  const int step = std::max(intPlaceholders, 1);
  const Decimal whole = Decimal::Of(scaled(section, value));
  int exponent = 0;
  Decimal mantissa = whole;
  if (!whole.isZero()) {
    // Rounding can carry the mantissa into one more integer digit, so a second pass recomputes the
    // exponent from the rounded value. "0.00E+00" with 99999 first gives 10.00, then exponent 5
    // and "1.00E+05".
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int e = (attempt == 0 ? whole.point : mantissa.point + exponent) - 1;
      if (intHash && step > 1) {
        // Rounds e down to a multiple of step, negative e included. Under "##0.0E+0", 12345 has e
        // 4 and exponent 3 (12.3E+3), and 0.00012 has e -4 and exponent -6 (120.0E-6).
        exponent = (e >= 0 ? e / step : -((-e + step - 1) / step)) * step;
      } else {
        exponent = e - (step - 1);
      }
      mantissa = whole;
      mantissa.point -= exponent;
      mantissa.roundTo(section.decimals);
      if (mantissa.point <= step || (intHash && step > 1 ? mantissa.point <= step : false)) break;
    }
  }
  appendInteger(out, section, t, 0, intEnd, mantissa.integerDigits());
  if (point < exponentAt) {
    out += u'.';
    appendDecimals(out, t, point + 1, exponentAt, mantissa.fractionDigits(section.decimals));
  }
  out += u'E';
  // A negative exponent always shows its minus; a plus shows only when the exponent token asks for
  // one.
  out +=
      exponent < 0 ? QStringLiteral("-") : (t[exponentAt].plus ? QStringLiteral("+") : QString());
  // The 0 placeholders after the E set the minimum exponent width. The number is written at the
  // first placeholder with literals in place, or at the end when there is none.
  int minDigits = 0;
  for (std::size_t i = exponentAt + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Zero) ++minDigits;
  bool written = false;
  for (std::size_t i = exponentAt + 1; i < t.size(); ++i) {
    if (isPlaceholder(t[i].kind)) {
      if (!written) AppendPadded(out, std::abs(exponent), minDigits);
      written = true;
    } else if (t[i].kind == Kind::Literal) {
      out += t[i].text;
    } else if (t[i].kind == Kind::Percent) {
      out += u'%';
    }
  }
  if (!written) AppendPadded(out, std::abs(exponent), minDigits);
}

// The fraction nearest to value with a denominator up to maxDenominator.
void nearestFraction(double value, std::int64_t maxDenominator, std::int64_t& numerator,
                     std::int64_t& denominator) {
  // The convergents h1/k1 of a continued fraction, starting from the pair 1/0; each term a extends
  // both the numerators and the denominators.
  std::int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double x = value;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    // Stops before a huge term can overflow the int64 arithmetic.
    if (a > 1e15) break;
    const auto ai = static_cast<std::int64_t>(a);
    const std::int64_t k2 = ai * k1 + k0;
    if (k2 > maxDenominator) {
      // The next convergent's denominator is too big, so the largest semiconvergent that fits is
      // tried and kept only if it is closer. For 0.14159 with a maximum of 9, the term after 1/7
      // would give 106, steps is 1, and 1/8 loses to 1/7.
      const std::int64_t steps = (maxDenominator - k0) / std::max<std::int64_t>(k1, 1);
      const std::int64_t hs = steps * h1 + h0, ks = steps * k1 + k0;
      if (ks > 0 && std::fabs(value - static_cast<double>(hs) / static_cast<double>(ks)) <
                        std::fabs(value - static_cast<double>(h1) / static_cast<double>(k1))) {
        h1 = hs;
        k1 = ks;
      }
      break;
    }
    const std::int64_t h2 = ai * h1 + h0;
    h0 = h1;
    h1 = h2;
    k0 = k1;
    k1 = k2;
    const double rest = x - a;
    // A near-exact fit ends the expansion, so 0.5 stops at 1/2.
    if (rest < 1e-12) break;
    x = 1 / rest;
  }
  numerator = h1;
  denominator = std::max<std::int64_t>(k1, 1);
}

void appendPlaceholderRun(QString& out, const std::vector<Token>& t, std::size_t begin,
                          std::size_t end, const QString& digits, bool leftAligned) {
  int placeholders = 0;
  for (std::size_t i = begin; i < end; ++i)
    if (isPlaceholder(t[i].kind)) ++placeholders;
  QString text = digits;
  const int missing = placeholders - static_cast<int>(digits.size());
  for (int i = 0; i < missing; ++i) {
    // The placeholder for each missing digit, from the outer end.
    const std::size_t at =
        leftAligned ? end - 1 - static_cast<std::size_t>(i) : begin + static_cast<std::size_t>(i);
    const Kind kind = t[at].kind;
    const QString pad = kind == Kind::Zero       ? QStringLiteral("0")
                        : kind == Kind::Question ? QStringLiteral(" ")
                                                 : QString();
    if (leftAligned)
      text += pad;
    else
      text.prepend(pad);
  }
  if (leftAligned && missing > 0) {
    // Zeros pad a denominator on the left, spaces on the right.
    QString zeros, spaces;
    for (const QChar ch : text.mid(digits.size())) (ch == u'0' ? zeros : spaces) += ch;
    text = zeros + digits + spaces;
  }
  out += text;
}

void renderFraction(QString& out, const Section& section, double value) {
  const std::vector<Token>& t = section.tokens;
  // Works on the magnitude; format() adds the sign.
  value = scaled(section, std::fabs(value));
  double whole = 0, part = value;
  if (section.fractionWhole) {
    whole = std::floor(value);
    part = value - whole;
  }
  std::int64_t numerator = 0, denominator = 1;
  // A fixed denominator rounds the part to it, so 0.3 over 16 gives 5/16. Otherwise the
  // denominator is at most 10^digits - 1, so two denominator digits allow up to 99.
  if (section.fixedDenominator > 0) {
    denominator = section.fixedDenominator;
    numerator = std::llround(part * static_cast<double>(denominator));
  } else {
    std::int64_t maxDenominator = 1;
    for (int i = 0; i < section.denominatorDigits; ++i) maxDenominator *= 10;
    nearestFraction(part, maxDenominator - 1, numerator, denominator);
  }
  // A fraction that rounds to a whole one carries into the whole part. In "# ?/?", 2.99 becomes 3
  // with numerator 0, since 1/1 beats the 8/9 that fits.
  if (section.fractionWhole && numerator == denominator) {
    whole += 1;
    numerator = 0;
  }
  // The whole part: the placeholders before the numerator, and the literals among them.
  std::size_t wholeEnd = section.numeratorBegin;
  if (section.fractionWhole) {
    // The whole part ends at the last placeholder before the numerator. Literals after it go into
    // the fraction text, so they are blanked with it.
    std::size_t lastPlaceholder = 0;
    for (std::size_t i = 0; i < section.numeratorBegin; ++i)
      if (isPlaceholder(t[i].kind)) lastPlaceholder = i;
    wholeEnd = lastPlaceholder + 1;
    const Decimal d = Decimal::Of(whole);
    std::string digits = d.integerDigits();
    // A zero whole part with no fraction still shows 0. With a fraction it passes no digits, so a
    // # prints nothing.
    if (digits.empty() && numerator == 0) digits.push_back('0');
    appendInteger(out, section, t, 0, wholeEnd, digits);
  } else {
    for (std::size_t i = 0; i < wholeEnd; ++i)
      if (t[i].kind == Kind::Literal) out += t[i].text;
  }
  QString fraction;
  for (std::size_t i = wholeEnd; i < section.numeratorBegin; ++i)
    if (t[i].kind == Kind::Literal) fraction += t[i].text;
  appendPlaceholderRun(fraction, t, section.numeratorBegin, section.slash,
                       QString::number(numerator), false);
  fraction += u'/';
  std::size_t denominatorEnd = section.slash + 1;
  if (section.fixedDenominator > 0) {
    // A fixed denominator is a single token whose text is printed as it stands.
    fraction += t[section.slash + 1].text;
    denominatorEnd = section.slash + 2;
  } else {
    while (denominatorEnd < t.size() && isPlaceholder(t[denominatorEnd].kind)) ++denominatorEnd;
    appendPlaceholderRun(fraction, t, section.slash + 1, denominatorEnd,
                         QString::number(denominator), true);
  }
  // With a whole part and no fraction, the fraction is replaced by as many spaces as it had
  // characters, so columns stay aligned.
  if (section.fractionWhole && numerator == 0) fraction = QString(fraction.size(), u' ');
  out += fraction;
  for (std::size_t i = denominatorEnd; i < t.size(); ++i)
    if (t[i].kind == Kind::Literal) out += t[i].text;
}

void renderLiterals(QString& out, const Section& section, double value, bool withGeneral) {
  // For a General section, format() passes the magnitude and adds the sign itself.
  for (const Token& token : section.tokens) {
    if (token.kind == Kind::Literal)
      out += token.text;
    else if (token.kind == Kind::General && withGeneral)
      out += generalText(value);
  }
}

bool hasPlaceholders(const Section& section) {
  return std::any_of(section.tokens.begin(), section.tokens.end(),
                     [](const Token& token) { return isPlaceholder(token.kind); });
}

}  // namespace

NumberFormat NumberFormat::Parse(QStringView code) {
  NumberFormat format;
  std::optional<FormatCode> read = ReadFormatCode(code);
  // An unreadable code leaves compiled_ empty, so format() uses the general form and formatText()
  // returns the text unchanged.
  if (!read) return format;
  auto compiled = std::make_shared<Compiled>();
  static_cast<FormatCode&>(*compiled) = std::move(*read);
  format.compiled_ = std::move(compiled);
  return format;
}

bool NumberFormat::formatsText() const {
  if (!compiled_) return false;
  const std::vector<Section>& s = compiled_->sections;
  // A fourth section is always taken as the text section; otherwise the last section counts only
  // if its type is Text.
  return s.size() == 4 || (s.size() == 1 && s[0].type == SectionType::Text) ||
         (!s.empty() && s.back().type == SectionType::Text);
}

QString NumberFormat::formatText(QStringView text) const {
  if (!formatsText()) return text.toString();
  // Only literals and the TextAt token are rendered; any other token in the text section prints
  // nothing.
  const Section& section = compiled_->sections.back();
  if (section.type != SectionType::Text && compiled_->sections.size() != 4) return text.toString();
  QString out;
  for (const Token& token : section.tokens) {
    if (token.kind == Kind::Literal)
      out += token.text;
    else if (token.kind == Kind::TextAt)
      out += text;
  }
  return out;
}

QString NumberFormat::format(double value, bool date1904) const {
  // Non-finite values print as #NUM! through generalText, whatever the code says.
  if (!compiled_ || !std::isfinite(value)) return generalText(value);
  const std::vector<Section>& sections = compiled_->sections;
  // The sections for numbers: a text section at the end takes none.
  std::size_t count = sections.size();
  // Four sections leave three for numbers, and a trailing text section among two or three is left
  // out.
  if (count == 4 || (count > 1 && sections[count - 1].type == SectionType::Text)) --count;
  if (count == 0) return generalText(value);
  std::size_t chosen = 0;
  bool minus = false;
  if (compiled_->conditional) {
    chosen = count;
    for (std::size_t i = 0; i < count; ++i) {
      const Condition& condition = sections[i].condition;
      // The first section whose condition holds wins, as does a section with no condition. If none
      // fits, the general form is used.
      if (condition.op == Condition::Op::None || condition.matches(value)) {
        chosen = i;
        break;
      }
    }
    if (chosen == count) return generalText(value);
    // A later section without a condition of its own takes the rest and shows the magnitude
    // (its code carries any sign); the others show the sign.
    minus = value < 0 && (chosen == 0 || sections[chosen].condition.op != Condition::Op::None);
  } else if (value < 0 && count >= 2) {
    // Without conditions, a negative value takes the second section and gets no sign of its own,
    // and zero takes the third. Anything else takes the first, which shows a minus for negatives:
    // -5 under "0" gives "-5".
    chosen = 1;
  } else if (value == 0 && count >= 3) {
    chosen = 2;
  } else {
    minus = value < 0;
  }
  const Section& section = sections[chosen];
  QString out;
  out.reserve(32);
  switch (section.type) {
    case SectionType::Date:
      // Dates return before the sign step, and a value RenderDate rejects falls back to the
      // general form.
      if (!RenderDate(out, section, value, date1904)) return generalText(value);
      return out;
    case SectionType::Text:
      // A text section chosen for a number, as when it is the only section, gives the general
      // form.
      return generalText(value);
    case SectionType::General:
      renderLiterals(out, section, std::fabs(value), true);
      break;
    case SectionType::Scientific:
      renderScientific(out, section, value);
      break;
    case SectionType::Fraction:
      renderFraction(out, section, value);
      break;
    case SectionType::Number:
      if (hasPlaceholders(section))
        renderNumber(out, section, value);
      else
        renderLiterals(out, section, value, false);
      break;
  }
  if (minus) {
    // A number that rounds to zero shows no sign.
    const bool anyDigit =
        std::any_of(out.begin(), out.end(), [](QChar ch) { return ch >= u'1' && ch <= u'9'; });
    // The check is whether the output has any digit from 1 to 9. So -0.001 under "0.00" renders
    // "0.00" without a sign, while a General section always gets its minus.
    if (anyDigit || section.type == SectionType::General) out.prepend(u'-');
  }
  return out;
}

QString GeneralNumberText(double value) {
  return generalText(value);
}

}  // namespace tavlo
