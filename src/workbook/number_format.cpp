#include "workbook/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace tavlo {

namespace {

// Codes longer than this are no real format: they are shown as General.
constexpr qsizetype kMaxCodeUnits = 1024;
constexpr int kMaxSections = 4;
// Digits one placeholder run may ask for; more would only make very long texts.
constexpr int kMaxPlaceholders = 60;
// 9999-12-31 in the 1900 system; later serials are no dates.
constexpr double kLastSerial = 2958465.0;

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

bool isPlaceholder(Kind kind) {
  return kind == Kind::Zero || kind == Kind::Hash || kind == Kind::Question;
}

bool isDatePart(Kind kind) {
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
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 14);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
      if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }

  bool isZero() const { return digits.empty(); }

  // Rounds half away from zero to this many digits after the point (may be negative).
  void roundTo(int decimals) {
    const long keep = static_cast<long>(point) + decimals;
    if (keep >= static_cast<long>(digits.size())) return;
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
    if (digits.empty()) point = 0;
  }

  // The digits before the point, without leading zeros ("" below 1).
  std::string integerDigits() const {
    if (point <= 0) return {};
    std::string out = digits.substr(0, std::min<std::size_t>(digits.size(), point));
    out.resize(static_cast<std::size_t>(point), '0');
    return out;
  }

  // Exactly count digits after the point.
  std::string fractionDigits(int count) const {
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const long at = static_cast<long>(point) + i;
      out += at >= 0 && at < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(at)]
                                                              : '0';
    }
    return out;
  }
};

QString generalText(double value) {
  if (value == 0) return QStringLiteral("0");
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  const Decimal d = Decimal::Of(value);
  QString out;
  if (value < 0) out += u'-';
  const int exponent = d.point - 1;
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

// ---- reading a code ----

bool startsWithNoCase(QStringView text, qsizetype at, QStringView word) {
  return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype runLength(QStringView text, qsizetype at) {
  const QChar first = text[at].toLower();
  qsizetype end = at;
  while (end < text.size() && text[end].toLower() == first) ++end;
  return end - at;
}

void addLiteral(Section& section, QStringView text) {
  if (!section.tokens.empty() && section.tokens.back().kind == Kind::Literal) {
    section.tokens.back().text += text;
    return;
  }
  Token token;
  token.text = text.toString();
  section.tokens.push_back(std::move(token));
}

void addToken(Section& section, Kind kind, int width = 1) {
  Token token;
  token.kind = kind;
  token.width = width;
  section.tokens.push_back(std::move(token));
}

bool parseCondition(QStringView inside, Condition& condition) {
  using Op = Condition::Op;
  static const struct {
    const char16_t* text;
    Op op;
  } ops[] = {{u"<=", Op::LessEqual}, {u">=", Op::GreaterEqual}, {u"<>", Op::NotEqual},
             {u"<", Op::Less},       {u">", Op::Greater},       {u"=", Op::Equal}};
  for (const auto& candidate : ops) {
    const QStringView op(candidate.text);
    if (!inside.startsWith(op)) continue;
    bool ok = false;
    const double operand = inside.mid(op.size()).trimmed().toDouble(&ok);
    if (!ok) return false;
    condition.op = candidate.op;
    condition.operand = operand;
    return true;
  }
  return false;
}

// A bracketed part; false when it cannot be read.
bool readBracket(QStringView inside, Section& section) {
  const QString lower = inside.toString().toLower();
  if (lower.isEmpty()) return false;
  if (lower[0] == u'$') {
    // [$symbol-locale]: the symbol shows, the locale does not matter here.
    const qsizetype dash = inside.indexOf(u'-');
    const QStringView symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
    if (!symbol.isEmpty()) addLiteral(section, symbol);
    return true;
  }
  if (lower[0] == u'<' || lower[0] == u'>' || lower[0] == u'=')
    return parseCondition(inside, section.condition);
  if (lower.count(lower[0]) == lower.size() &&
      (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's')) {
    const Kind kind = lower[0] == u'h'   ? Kind::ElapsedHours
                      : lower[0] == u'm' ? Kind::ElapsedMinutes
                                         : Kind::ElapsedSeconds;
    addToken(section, kind, static_cast<int>(lower.size()));
    return true;
  }
  // Colours, [DBNum1] and other display hints: the text stays the same without them.
  return true;
}

// The code of a section the system's settings decide.
QString systemSection(QStringView code) {
  if (code.contains(u"[$-F800]", Qt::CaseInsensitive))
    return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  if (code.contains(u"[$-F400]", Qt::CaseInsensitive)) return QStringLiteral("h:mm:ss");
  return code.toString();
}

bool tokenize(QStringView code, Section& section) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    const char16_t lower = ch.toLower().unicode();
    switch (lower) {
      case u'"': {
        const qsizetype end = code.indexOf(u'"', i + 1);
        if (end < 0) return false;
        if (end > i + 1) addLiteral(section, code.mid(i + 1, end - i - 1));
        i = end;
        break;
      }
      case u'\\':
      case u'!':
        if (i + 1 < code.size()) addLiteral(section, code.mid(++i, 1));
        break;
      case u'_':
        ++i;
        addLiteral(section, u" ");
        break;
      case u'*':
        ++i;  // a fill: nothing shows in a text
        break;
      case u'[': {
        const qsizetype end = code.indexOf(u']', i + 1);
        if (end < 0 || !readBracket(code.mid(i + 1, end - i - 1), section)) return false;
        i = end;
        break;
      }
      case u'@':
        addToken(section, Kind::TextAt);
        break;
      case u'0':
        addToken(section, Kind::Zero);
        break;
      case u'#':
        addToken(section, Kind::Hash);
        break;
      case u'?':
        addToken(section, Kind::Question);
        break;
      case u'.':
        addToken(section, Kind::Point);
        break;
      case u',':
        addToken(section, Kind::Comma);
        break;
      case u'%':
        addToken(section, Kind::Percent);
        break;
      case u'/':
        addToken(section, Kind::Slash);
        break;
      case u'e':
        if (i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
          addToken(section, Kind::Exponent);
          section.tokens.back().plus = code[i + 1] == u'+';
          ++i;
        } else {
          const qsizetype n = runLength(code, i);
          addToken(section, Kind::EraYear, static_cast<int>(n));
          i += n - 1;
        }
        break;
      case u'g':
        if (startsWithNoCase(code, i, u"general")) {
          addToken(section, Kind::General);
          i += 6;
        } else {
          const qsizetype n = runLength(code, i);
          addToken(section, Kind::Era, static_cast<int>(n));
          i += n - 1;
        }
        break;
      case u'a':
        if (startsWithNoCase(code, i, u"am/pm")) {
          addToken(section, Kind::AmPm);
          section.tokens.back().lowerCase = ch == u'a';
          i += 4;
        } else if (startsWithNoCase(code, i, u"a/p")) {
          addToken(section, Kind::AmPm);
          section.tokens.back().plus = true;
          section.tokens.back().lowerCase = ch == u'a';
          i += 2;
        } else if (runLength(code, i) >= 3) {
          const qsizetype n = runLength(code, i);
          addToken(section, Kind::WeekdayJa, static_cast<int>(n));
          i += n - 1;
        } else {
          addLiteral(section, code.mid(i, 1));
        }
        break;
      case u'y':
      case u'm':
      case u'd':
      case u'h':
      case u's': {
        const qsizetype n = runLength(code, i);
        const Kind kind = lower == u'y'   ? Kind::Year
                          : lower == u'm' ? (n >= 3 ? Kind::MonthName : Kind::Month)
                          : lower == u'd' ? Kind::Day
                          : lower == u'h' ? Kind::Hour
                                          : Kind::Second;
        addToken(section, kind, static_cast<int>(n));
        i += n - 1;
        break;
      }
      default:
        addLiteral(section, code.mid(i, 1));
        break;
    }
    if (section.tokens.size() > 512) return false;
  }
  return true;
}

void turnIntoLiteral(Token& token, QStringView text) {
  token.kind = Kind::Literal;
  token.text = text.toString();
}

QString placeholderChar(Kind kind) {
  return kind == Kind::Zero   ? QStringLiteral("0")
         : kind == Kind::Hash ? QStringLiteral("#")
                              : QStringLiteral("?");
}

void finishDateSection(Section& section) {
  section.type = SectionType::Date;
  std::vector<Token>& t = section.tokens;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::AmPm) section.twelveHour = true;
    // m beside an hour or a second is a minute.
    if (t[i].kind == Kind::Month && t[i].width <= 2) {
      bool minute = false;
      for (std::size_t j = i; j-- > 0;) {
        if (!isDatePart(t[j].kind)) continue;
        minute = t[j].kind == Kind::Hour || t[j].kind == Kind::ElapsedHours;
        break;
      }
      for (std::size_t j = i + 1; !minute && j < t.size(); ++j) {
        if (!isDatePart(t[j].kind)) continue;
        minute = t[j].kind == Kind::Second || t[j].kind == Kind::ElapsedSeconds;
        break;
      }
      if (minute) t[i].kind = Kind::Minute;
    }
    // ss.000: tenths, hundredths, thousandths of a second.
    if (t[i].kind == Kind::Point && i > 0 &&
        (t[i - 1].kind == Kind::Second || t[i - 1].kind == Kind::ElapsedSeconds) &&
        i + 1 < t.size() && t[i + 1].kind == Kind::Zero) {
      int digits = 0;
      std::size_t j = i + 1;
      while (j < t.size() && t[j].kind == Kind::Zero) ++digits, ++j;
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i + 1),
              t.begin() + static_cast<std::ptrdiff_t>(j));
      t[i].kind = Kind::SubSecond;
      t[i].width = std::min(digits, 3);
      section.subSecondDigits = std::max(section.subSecondDigits, t[i].width);
    }
  }
  for (Token& token : t) {
    switch (token.kind) {
      case Kind::Zero:
      case Kind::Hash:
      case Kind::Question:
        turnIntoLiteral(token, placeholderChar(token.kind));
        break;
      case Kind::Point:
        turnIntoLiteral(token, u".");
        break;
      case Kind::Comma:
        turnIntoLiteral(token, u",");
        break;
      case Kind::Percent:
        turnIntoLiteral(token, u"%");
        break;
      case Kind::Slash:
        turnIntoLiteral(token, u"/");
        break;
      case Kind::Exponent:
        turnIntoLiteral(token, token.plus ? u"E+" : u"E-");
        break;
      default:
        break;
    }
  }
}

bool finishNumberSection(Section& section) {
  std::vector<Token>& t = section.tokens;
  std::size_t exponent = t.size(), slash = t.size(), point = t.size();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::Exponent && exponent == t.size()) exponent = i;
    if (t[i].kind == Kind::Point && point == t.size() && i < exponent) point = i;
    if (t[i].kind == Kind::Slash && slash == t.size()) slash = i;
  }
  // A fraction: placeholders right before the slash, placeholders or digits right after.
  if (slash < t.size() && exponent == t.size() && slash > 0 && isPlaceholder(t[slash - 1].kind)) {
    std::size_t after = slash + 1;
    int denominatorDigits = 0;
    while (after < t.size() && isPlaceholder(t[after].kind)) ++denominatorDigits, ++after;
    int fixed = 0;
    if (denominatorDigits == 0 && slash + 1 < t.size() && t[slash + 1].kind == Kind::Literal) {
      const QString& text = t[slash + 1].text;
      qsizetype n = 0;
      while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128) ++n;
      if (n > 0 && n <= 6) {
        fixed = text.left(n).toInt();
        if (n < text.size()) {
          Token rest;
          rest.text = text.mid(n);
          t.insert(t.begin() + static_cast<std::ptrdiff_t>(slash + 2), std::move(rest));
        }
        t[slash + 1].text = text.left(n);
      }
    }
    if ((denominatorDigits > 0 || fixed > 0) && point == t.size()) {
      section.type = SectionType::Fraction;
      section.slash = slash;
      section.denominatorDigits = std::min(denominatorDigits, 7);
      section.fixedDenominator = fixed;
      std::size_t begin = slash;
      while (begin > 0 && isPlaceholder(t[begin - 1].kind)) --begin;
      section.numeratorBegin = begin;
      for (std::size_t i = 0; i < begin; ++i)
        if (isPlaceholder(t[i].kind)) section.fractionWhole = true;
      for (Token& token : t)
        if (token.kind == Kind::Percent) ++section.percents;
      for (Token& token : t)
        if (token.kind == Kind::Comma || token.kind == Kind::Point)
          turnIntoLiteral(token, token.kind == Kind::Comma ? u"," : u".");
      return true;
    }
  }
  if (slash < t.size()) turnIntoLiteral(t[slash], u"/");
  for (std::size_t i = slash + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Slash) turnIntoLiteral(t[i], u"/");
  if (exponent < t.size()) section.type = SectionType::Scientific;
  for (std::size_t i = exponent + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Exponent) turnIntoLiteral(t[i], t[i].plus ? u"E+" : u"E-");
  int placeholders = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    Token& token = t[i];
    if (isPlaceholder(token.kind)) {
      if (++placeholders > kMaxPlaceholders) return false;
      if (i > point && i < exponent) ++section.decimals;
    } else if (token.kind == Kind::Point && i != point) {
      turnIntoLiteral(token, u".");
    } else if (token.kind == Kind::Percent) {
      ++section.percents;
    } else if (token.kind == Kind::Comma) {
      const bool placeholderBefore = i > 0 && (isPlaceholder(t[i - 1].kind) ||
                                               (t[i - 1].kind == Kind::Comma && t[i - 1].scaling));
      bool placeholderAfter = false;
      std::size_t j = i + 1;
      while (j < t.size() && t[j].kind == Kind::Comma) ++j;
      placeholderAfter = j < t.size() && isPlaceholder(t[j].kind) && i < point && j < exponent;
      if (placeholderBefore && placeholderAfter && i < point) {
        token.grouping = section.grouping = true;
      } else if (placeholderBefore && !placeholderAfter) {
        token.scaling = true;
        ++section.scaling;
      } else {
        turnIntoLiteral(token, u",");
      }
    }
  }
  section.decimals = std::min(section.decimals, kMaxPlaceholders);
  return true;
}

bool finishSection(Section& section) {
  bool date = false, text = false, general = false;
  for (const Token& token : section.tokens) {
    date = date || isDatePart(token.kind);
    text = text || token.kind == Kind::TextAt;
    general = general || token.kind == Kind::General;
  }
  if (date) {
    finishDateSection(section);
    return true;
  }
  if (text) {
    section.type = SectionType::Text;
    return true;
  }
  if (general) {
    section.type = SectionType::General;
    return true;
  }
  return finishNumberSection(section);
}

std::vector<QStringView> splitSections(QStringView code) {
  std::vector<QStringView> parts;
  qsizetype start = 0;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (ch == u'"') {
      const qsizetype end = code.indexOf(u'"', i + 1);
      i = end < 0 ? code.size() : end;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*' || ch == u'!') {
      ++i;
    } else if (ch == u';') {
      parts.push_back(code.mid(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(code.mid(start));
  return parts;
}

// ---- dates ----

struct CivilDate {
  int year = 1900;
  int month = 1;
  int day = 0;
  int weekday = 0;  // 0 Sunday
};

// Days from 1970-01-01 to a date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
  return date;
}

CivilDate serialDate(std::int64_t days, bool date1904) {
  CivilDate date;
  if (date1904) {
    date = civilFromDays(daysFromCivil(1904, 1, 1) + days);
    date.weekday = static_cast<int>((days + 5) % 7);
    return date;
  }
  date.weekday = static_cast<int>((days + 6) % 7);
  if (days == 0) return date;  // 1900-01-00, as the 1900 system shows day 0
  if (days == 60) {
    date.month = 2;
    date.day = 29;
    return date;
  }
  const int weekday = date.weekday;
  date = civilFromDays(daysFromCivil(1899, 12, days < 60 ? 31 : 30) + days);
  date.weekday = weekday;
  return date;
}

struct Era {
  int startYear, startMonth, startDay;
  const char16_t* letter;
  const char16_t* initial;
  const char16_t* name;
};

constexpr Era kEras[] = {
    {2019, 5, 1, u"R", u"令", u"令和"},   {1989, 1, 8, u"H", u"平", u"平成"},
    {1926, 12, 25, u"S", u"昭", u"昭和"}, {1912, 7, 30, u"T", u"大", u"大正"},
    {1868, 1, 1, u"M", u"明", u"明治"},
};

const Era& eraOf(const CivilDate& date) {
  for (const Era& era : kEras) {
    if (std::tie(date.year, date.month, date.day) >=
        std::tie(era.startYear, era.startMonth, era.startDay))
      return era;
  }
  return kEras[std::size(kEras) - 1];
}

const char16_t* const kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16_t* const kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kJapaneseDays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

void appendPadded(QString& out, std::int64_t n, int width) {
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

}  // namespace

struct NumberFormat::Compiled {
  std::vector<Section> sections;
  bool conditional = false;
};

namespace {

// ---- rendering ----

void appendInteger(QString& out, const Section& section, const std::vector<Token>& t,
                   std::size_t begin, std::size_t end, const std::string& digits) {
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
      if (k >= length && t[i].kind == Kind::Zero) ++zerosPadded;
    }
  }
  const int total = length + zerosPadded;
  int emitted = 0;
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
  for (std::size_t p = placeholderAt.size(); p-- > 0;) {
    const Kind kind = t[static_cast<std::size_t>(placeholderAt[p])].kind;
    if (shown[p] != '0' || kind == Kind::Zero) break;
    shown[p] = kind == Kind::Hash ? '\0' : ' ';
  }
  std::size_t p = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const Token& token = t[i];
    if (isPlaceholder(token.kind)) {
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

double scaled(const Section& section, double value) {
  for (int i = 0; i < section.percents; ++i) value *= 100;
  for (int i = 0; i < section.scaling; ++i) value /= 1000;
  return value;
}

void renderNumber(QString& out, const Section& section, double value) {
  const std::vector<Token>& t = section.tokens;
  Decimal d = Decimal::Of(scaled(section, value));
  d.roundTo(section.decimals);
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
  const std::size_t intEnd = std::min(point, exponentAt);
  int intPlaceholders = 0;
  bool intHash = false;
  for (std::size_t i = 0; i < intEnd; ++i)
    if (isPlaceholder(t[i].kind)) {
      ++intPlaceholders;
      intHash = intHash || t[i].kind == Kind::Hash;
    }
  const int step = std::max(intPlaceholders, 1);
  const Decimal whole = Decimal::Of(scaled(section, value));
  int exponent = 0;
  Decimal mantissa = whole;
  if (!whole.isZero()) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int e = (attempt == 0 ? whole.point : mantissa.point + exponent) - 1;
      if (intHash && step > 1) {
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
  out +=
      exponent < 0 ? QStringLiteral("-") : (t[exponentAt].plus ? QStringLiteral("+") : QString());
  int minDigits = 0;
  for (std::size_t i = exponentAt + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Zero) ++minDigits;
  bool written = false;
  for (std::size_t i = exponentAt + 1; i < t.size(); ++i) {
    if (isPlaceholder(t[i].kind)) {
      if (!written) appendPadded(out, std::abs(exponent), minDigits);
      written = true;
    } else if (t[i].kind == Kind::Literal) {
      out += t[i].text;
    } else if (t[i].kind == Kind::Percent) {
      out += u'%';
    }
  }
  if (!written) appendPadded(out, std::abs(exponent), minDigits);
}

// The fraction nearest to value with a denominator up to maxDenominator.
void nearestFraction(double value, std::int64_t maxDenominator, std::int64_t& numerator,
                     std::int64_t& denominator) {
  std::int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double x = value;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    if (a > 1e15) break;
    const auto ai = static_cast<std::int64_t>(a);
    const std::int64_t k2 = ai * k1 + k0;
    if (k2 > maxDenominator) {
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
  value = scaled(section, std::fabs(value));
  double whole = 0, part = value;
  if (section.fractionWhole) {
    whole = std::floor(value);
    part = value - whole;
  }
  std::int64_t numerator = 0, denominator = 1;
  if (section.fixedDenominator > 0) {
    denominator = section.fixedDenominator;
    numerator = std::llround(part * static_cast<double>(denominator));
  } else {
    std::int64_t maxDenominator = 1;
    for (int i = 0; i < section.denominatorDigits; ++i) maxDenominator *= 10;
    nearestFraction(part, maxDenominator - 1, numerator, denominator);
  }
  if (section.fractionWhole && numerator == denominator) {
    whole += 1;
    numerator = 0;
  }
  // The whole part: the placeholders before the numerator, and the literals among them.
  std::size_t wholeEnd = section.numeratorBegin;
  if (section.fractionWhole) {
    std::size_t lastPlaceholder = 0;
    for (std::size_t i = 0; i < section.numeratorBegin; ++i)
      if (isPlaceholder(t[i].kind)) lastPlaceholder = i;
    wholeEnd = lastPlaceholder + 1;
    const Decimal d = Decimal::Of(whole);
    std::string digits = d.integerDigits();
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
    fraction += t[section.slash + 1].text;
    denominatorEnd = section.slash + 2;
  } else {
    while (denominatorEnd < t.size() && isPlaceholder(t[denominatorEnd].kind)) ++denominatorEnd;
    appendPlaceholderRun(fraction, t, section.slash + 1, denominatorEnd,
                         QString::number(denominator), true);
  }
  if (section.fractionWhole && numerator == 0) fraction = QString(fraction.size(), u' ');
  out += fraction;
  for (std::size_t i = denominatorEnd; i < t.size(); ++i)
    if (t[i].kind == Kind::Literal) out += t[i].text;
}

bool renderDate(QString& out, const Section& section, double value, bool date1904) {
  if (!std::isfinite(value) || value < 0 || value >= kLastSerial + 1) return false;
  std::int64_t perSecond = 1;
  for (int i = 0; i < section.subSecondDigits; ++i) perSecond *= 10;
  const std::int64_t ticks = std::llround(value * 86400.0 * static_cast<double>(perSecond));
  const std::int64_t totalSeconds = ticks / perSecond;
  const std::int64_t fraction = ticks % perSecond;
  const std::int64_t days = totalSeconds / 86400;
  const std::int64_t secondOfDay = totalSeconds % 86400;
  const CivilDate date = serialDate(days, date1904);
  const std::int64_t hour = secondOfDay / 3600, minute = secondOfDay / 60 % 60,
                     second = secondOfDay % 60;
  for (const Token& token : section.tokens) {
    switch (token.kind) {
      case Kind::Literal:
        out += token.text;
        break;
      case Kind::Year:
        if (token.width <= 2)
          appendPadded(out, date.year % 100, 2);
        else
          appendPadded(out, date.year, 4);
        break;
      case Kind::Month:
        appendPadded(out, date.month, std::min(token.width, 2));
        break;
      case Kind::MonthName: {
        const QString name = QString::fromUtf16(kMonthNames[date.month - 1]);
        out += token.width == 3 ? name.left(3) : token.width == 4 ? name : name.left(1);
        break;
      }
      case Kind::Day:
        if (token.width <= 2) {
          appendPadded(out, date.day, token.width);
        } else {
          const QString name = QString::fromUtf16(kDayNames[date.weekday]);
          out += token.width == 3 ? name.left(3) : name;
        }
        break;
      case Kind::WeekdayJa:
        out += QString::fromUtf16(kJapaneseDays[date.weekday]);
        if (token.width >= 4) out += QStringLiteral("曜日");
        break;
      case Kind::Hour: {
        std::int64_t h = hour;
        if (section.twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        appendPadded(out, h, std::min(token.width, 2));
        break;
      }
      case Kind::Minute:
        appendPadded(out, minute, std::min(token.width, 2));
        break;
      case Kind::Second:
        appendPadded(out, second, std::min(token.width, 2));
        break;
      case Kind::SubSecond: {
        std::int64_t shown = fraction;
        for (int i = token.width; i < section.subSecondDigits; ++i) shown /= 10;
        out += u'.';
        appendPadded(out, shown, token.width);
        break;
      }
      case Kind::ElapsedHours:
        appendPadded(out, totalSeconds / 3600, token.width);
        break;
      case Kind::ElapsedMinutes:
        appendPadded(out, totalSeconds / 60, token.width);
        break;
      case Kind::ElapsedSeconds:
        appendPadded(out, totalSeconds, token.width);
        break;
      case Kind::AmPm: {
        const bool pm = hour >= 12;
        QString marker = token.plus ? (pm ? QStringLiteral("P") : QStringLiteral("A"))
                                    : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
        out += token.lowerCase ? marker.toLower() : marker;
        break;
      }
      case Kind::Era: {
        const Era& era = eraOf(date);
        out += QString::fromUtf16(token.width == 1   ? era.letter
                                  : token.width == 2 ? era.initial
                                                     : era.name);
        break;
      }
      case Kind::EraYear: {
        const Era& era = eraOf(date);
        appendPadded(out, date.year - era.startYear + 1, std::min(token.width, 2));
        break;
      }
      default:
        break;
    }
  }
  return true;
}

void renderLiterals(QString& out, const Section& section, double value, bool withGeneral) {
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
  if (code.isEmpty() || code.size() > kMaxCodeUnits) return format;
  if (code.compare(u"General", Qt::CaseInsensitive) == 0) return format;
  auto compiled = std::make_shared<Compiled>();
  const std::vector<QStringView> parts = splitSections(code);
  if (static_cast<int>(parts.size()) > kMaxSections) return format;
  for (const QStringView part : parts) {
    Section section;
    const QString text = systemSection(part);
    if (!tokenize(text, section) || !finishSection(section)) return format;
    if (section.condition.op != Condition::Op::None) compiled->conditional = true;
    compiled->sections.push_back(std::move(section));
  }
  // A single General section is General itself.
  if (compiled->sections.size() == 1 && compiled->sections[0].type == SectionType::General &&
      compiled->sections[0].tokens.size() == 1)
    return format;
  format.compiled_ = std::move(compiled);
  return format;
}

bool NumberFormat::formatsText() const {
  if (!compiled_) return false;
  const std::vector<Section>& s = compiled_->sections;
  return s.size() == 4 || (s.size() == 1 && s[0].type == SectionType::Text) ||
         (!s.empty() && s.back().type == SectionType::Text);
}

QString NumberFormat::formatText(QStringView text) const {
  if (!formatsText()) return text.toString();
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
  if (!compiled_ || !std::isfinite(value)) return generalText(value);
  const std::vector<Section>& sections = compiled_->sections;
  // The sections for numbers: a text section at the end takes none.
  std::size_t count = sections.size();
  if (count == 4 || (count > 1 && sections[count - 1].type == SectionType::Text)) --count;
  if (count == 0) return generalText(value);
  std::size_t chosen = 0;
  bool minus = false;
  if (compiled_->conditional) {
    chosen = count;
    for (std::size_t i = 0; i < count; ++i) {
      const Condition& condition = sections[i].condition;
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
      if (!renderDate(out, section, value, date1904)) return generalText(value);
      return out;
    case SectionType::Text:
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
    if (anyDigit || section.type == SectionType::General) out.prepend(u'-');
  }
  return out;
}

QString GeneralNumberText(double value) {
  return generalText(value);
}

}  // namespace tavlo
