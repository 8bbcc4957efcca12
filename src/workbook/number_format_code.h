// A number format code read into its sections: the tokens of each, what kind of value each
// shows and the facts the rendering needs (decimals, grouping, scaling, fraction layout). The
// rendering (number_format.cpp, number_format_date.cpp) only reads these.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavlo::number_format {

enum class Kind : std::uint8_t {
  Literal,
  Zero,      // 0
  Hash,      // #
  Question,  // ?
  Point,
  Percent,
  Comma,
  Exponent,  // E+ or E-; plus says which
  Slash,
  TextAt,
  General,
  Year,
  Month,
  MonthName,
  Day,
  Hour,
  Minute,
  Second,
  SubSecond,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm,
  WeekdayJa,
  Era,
  EraYear,
};

struct Token {
  Kind kind = Kind::Literal;
  int width = 1;
  bool plus = false;       // Exponent: E+; AmPm: A/P rather than AM/PM
  bool grouping = false;   // Comma: a thousands separator between integer digits
  bool scaling = false;    // Comma: divides by a thousand
  bool lowerCase = false;  // AmPm written in lower case
  QString text;            // Literal
};

inline bool isPlaceholder(Kind kind) {
  return kind == Kind::Zero || kind == Kind::Hash || kind == Kind::Question;
}

inline bool isDatePart(Kind kind) {
  return kind >= Kind::Year;
}

enum class SectionType { Number, Scientific, Fraction, Date, Text, General };

struct Condition {
  enum class Op { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
  Op op = Op::None;
  double operand = 0;

  bool matches(double value) const {
    switch (op) {
      case Op::Less:
        return value < operand;
      case Op::LessEqual:
        return value <= operand;
      case Op::Greater:
        return value > operand;
      case Op::GreaterEqual:
        return value >= operand;
      case Op::Equal:
        return value == operand;
      case Op::NotEqual:
        return value != operand;
      case Op::None:
        break;
    }
    return true;
  }
};

struct Section {
  std::vector<Token> tokens;
  SectionType type = SectionType::Number;
  Condition condition;
  int percents = 0;
  int scaling = 0;  // thousands divided away
  bool grouping = false;
  int decimals = 0;
  int subSecondDigits = 0;
  bool twelveHour = false;
  // Fractions: token indexes of the numerator's first placeholder and the slash.
  std::size_t numeratorBegin = 0;
  std::size_t slash = 0;
  int fixedDenominator = 0;
  int denominatorDigits = 0;
  bool fractionWhole = false;  // placeholders before the numerator show the whole part
};

struct FormatCode {
  std::vector<Section> sections;
  bool conditional = false;
};

// The sections of a code; nothing for General or for a code that cannot be read (shown as
// General too).
std::optional<FormatCode> ReadFormatCode(QStringView code);

// A date or time section applied to a serial day number; false when the value is no date.
bool RenderDate(QString& out, const Section& section, double value, bool date1904);

inline void AppendPadded(QString& out, std::int64_t n, int width) {
  // Digits written straight into the text: this runs for every field of every date.
  std::array<char16_t, 24> digits{};
  std::size_t count = 0;
  const bool negative = n < 0;
  std::uint64_t rest = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && count < digits.size());
  if (negative) out += u'-';
  for (int i = static_cast<int>(count); i < width; ++i) out += u'0';
  while (count > 0) out += QChar(digits[--count]);
}

}  // namespace tavlo::number_format
