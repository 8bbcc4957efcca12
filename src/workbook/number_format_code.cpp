/*
 * Turns a number format code into a FormatCode that the rendering only reads. The code is split at
 * semicolons outside quotes and escapes into at most four sections. Each section's text, after the
 * two system placeholders are swapped for fixed codes, is tokenized character by character, and
 * finishSection then decides what the section shows: a date part anywhere makes it a date,
 * otherwise @ makes it text, otherwise General, otherwise a number, scientific or fraction layout.
 * Tokens a section type has no use for become literals, so they are only copied. Any step that
 * fails makes the whole code General, which is nullopt.
 */
#include "workbook/number_format_code.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

namespace tavlo::number_format {

namespace {

// Codes longer than this are no real format: they are shown as General.
constexpr qsizetype kMaxCodeUnits = 1024;
// A code that splits into more parts than this cannot be read and is shown as General.
constexpr int kMaxSections = 4;
// Digits one placeholder run may ask for; more would only make very long texts.
constexpr int kMaxPlaceholders = 60;

// Near the end of the text, mid gives fewer characters than word, so the comparison fails instead
// of reading past the end.
bool startsWithNoCase(QStringView text, qsizetype at, QStringView word) {
  return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Counts how many characters from at repeat text[at], ignoring case: in "YYyy/mm" at 0 it gives 4.
// at must lie inside text.
qsizetype runLength(QStringView text, qsizetype at) {
  const QChar first = text[at].toLower();
  qsizetype end = at;
  while (end < text.size() && text[end].toLower() == first) ++end;
  return end - at;
}

// Adjacent literals merge into one token, so in "?/16 kg" the characters after the slash become
// the single literal "16 kg". finishNumberSection relies on this when it reads a fixed
// denominator.
void addLiteral(Section& section, QStringView text) {
  if (!section.tokens.empty() && section.tokens.back().kind == Kind::Literal) {
    section.tokens.back().text += text;
    return;
  }
  Token token;
  token.text = text.toString();
  section.tokens.push_back(std::move(token));
}

// width carries the length of a letter run, such as 4 for "yyyy", or the bracket length for
// elapsed times.
void addToken(Section& section, Kind kind, int width = 1) {
  Token token;
  token.kind = kind;
  token.width = width;
  section.tokens.push_back(std::move(token));
}

// Two-character operators come first in the table so that "<=5" is not read as "<" with the
// operand "=5". "[>=100]" gives GreaterEqual with operand 100. An operand that is no number, or no
// known operator, returns false, and that makes the whole code unreadable.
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
  // The lower-cased copy is only for the tests; the currency symbol is cut from inside so it keeps
  // its case. "[]" is unreadable.
  const QString lower = inside.toString().toLower();
  if (lower.isEmpty()) return false;
  if (lower[0] == u'$') {
    // [$symbol-locale]: the symbol shows, the locale does not matter here.
    const qsizetype dash = inside.indexOf(u'-');
    const QStringView symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
    if (!symbol.isEmpty()) addLiteral(section, symbol);
    return true;
  }
  // A second condition in the same section overwrites the first.
  if (lower[0] == u'<' || lower[0] == u'>' || lower[0] == u'=')
    return parseCondition(inside, section.condition);
  // Only brackets made of one repeated letter count: "[hh]" becomes ElapsedHours of width 2, while
  // "[hm]" falls through and is ignored.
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
  // A section holding one of these tags is replaced whole, so anything else written in it is
  // dropped.
  if (code.contains(u"[$-F800]", Qt::CaseInsensitive))
    return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  if (code.contains(u"[$-F400]", Qt::CaseInsensitive)) return QStringLiteral("h:mm:ss");
  return code.toString();
}

// The switch works on the lower-cased character so that letters match in either case, while ch
// keeps the case that AM/PM needs. The loop fails on an unclosed quote or bracket, an unreadable
// bracket or more than 512 tokens.
bool tokenize(QStringView code, Section& section) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    const char16_t lower = ch.toLower().unicode();
    switch (lower) {
      case u'"': {
        // "" adds nothing.
        const qsizetype end = code.indexOf(u'"', i + 1);
        if (end < 0) return false;
        if (end > i + 1) addLiteral(section, code.mid(i + 1, end - i - 1));
        i = end;
        break;
      }
      case u'\\':
      case u'!':
        // A backslash or ! at the very end of the section is dropped.
        if (i + 1 < code.size()) addLiteral(section, code.mid(++i, 1));
        break;
      case u'_':
        // Skips the character after the underscore and shows one space in its place.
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
      // E is an exponent only when + or - follows; otherwise a run of e's is an era year.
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
        // Consumes all seven letters of "general", in any case.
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
        // The case comes from the first letter only: "am/pm" renders lower case, "AM/PM" upper
        // case. plus marks the one-letter A/P form.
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
        // A run of three or more m's is a month name; one or two m's stay Month here and may
        // become Minute in finishDateSection. d of any width is Day, and the renderer picks digits
        // or a name by width.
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

// Besides marking the section a date, it decides minutes against months, folds "ss.000" into
// sub-second tokens and turns leftover number tokens into their own characters.
void finishDateSection(Section& section) {
  section.type = SectionType::Date;
  std::vector<Token>& t = section.tokens;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::AmPm) section.twelveHour = true;
    // m beside an hour or a second is a minute.
    if (t[i].kind == Kind::Month && t[i].width <= 2) {
      // Only the nearest date part on each side is checked, because literals lie below Year and
      // are skipped. In "h:mm" the hour before makes a minute; in "mm:ss" the second after does;
      // in "yyyy-mm-dd" m stays a month.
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
      // "ss.0000" erases all four zeros but keeps a width of 3. After the erase the loop continues
      // at the token that followed the zeros.
      int digits = 0;
      std::size_t j = i + 1;
      while (j < t.size() && t[j].kind == Kind::Zero) ++digits, ++j;
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i + 1),
              t.begin() + static_cast<std::ptrdiff_t>(j));
      t[i].kind = Kind::SubSecond;
      t[i].width = std::min(digits, 3);
      // The section keeps its finest width, because RenderDate rounds the value only once, to that
      // many digits.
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

// Locates the first exponent, the first slash and the first point before the exponent, then lays
// the section out either as a fraction or as a plain or scientific number. It fails only when the
// section has more than 60 placeholders.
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
    // A fraction needs a slash, no exponent and a placeholder right before the slash.
    std::size_t after = slash + 1;
    int denominatorDigits = 0;
    while (after < t.size() && isPlaceholder(t[after].kind)) ++denominatorDigits, ++after;
    int fixed = 0;
    // Without denominator placeholders, up to six ASCII digits in the literal after the slash give
    // a fixed denominator. "16 kg" is split so that the token after the slash holds only "16" and
    // " kg" follows it. "?/0" gives 0 and is no fraction.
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
    // A decimal point anywhere rules out a fraction; the slash then shows as a literal.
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
      // In fraction sections commas and points show as they are, with no grouping or scaling.
      for (Token& token : t)
        if (token.kind == Kind::Comma || token.kind == Kind::Point)
          turnIntoLiteral(token, token.kind == Kind::Comma ? u"," : u".");
      return true;
    }
  }
  // Every slash, when the section is no fraction, and every slash after the first in any case, is
  // shown literally.
  if (slash < t.size()) turnIntoLiteral(t[slash], u"/");
  for (std::size_t i = slash + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Slash) turnIntoLiteral(t[i], u"/");
  if (exponent < t.size()) section.type = SectionType::Scientific;
  for (std::size_t i = exponent + 1; i < t.size(); ++i)
    if (t[i].kind == Kind::Exponent) turnIntoLiteral(t[i], t[i].plus ? u"E+" : u"E-");
  // Placeholders are counted over the whole section, exponent digits included. decimals counts
  // only those after the point and before any exponent, so with no point it stays 0.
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
      // A scaling comma counts as a digit before the next comma, so in "0.0,," both commas scale.
      const bool placeholderBefore = i > 0 && (isPlaceholder(t[i - 1].kind) ||
                                               (t[i - 1].kind == Kind::Comma && t[i - 1].scaling));
      bool placeholderAfter = false;
      std::size_t j = i + 1;
      while (j < t.size() && t[j].kind == Kind::Comma) ++j;
      // Commas directly after this one are skipped to find the next real token, which must be a
      // placeholder before the exponent, with this comma left of the point.
      placeholderAfter = j < t.size() && isPlaceholder(t[j].kind) && i < point && j < exponent;
      // "#,##0" groups thousands.
      if (placeholderBefore && placeholderAfter && i < point) {
        token.grouping = section.grouping = true;
      } else if (placeholderBefore && !placeholderAfter) {
        token.scaling = true;
        ++section.scaling;
      } else {
        // A comma with no placeholder before it, such as the first character of ",0", shows as it
        // is.
        turnIntoLiteral(token, u",");
      }
    }
  }
  section.decimals = std::min(section.decimals, kMaxPlaceholders);
  return true;
}

// A date part takes precedence over @, and @ over General, whatever order they are written in.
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

}  // namespace

// Empty codes, codes over kMaxCodeUnits and the exact word General, in any case, are General
// without tokenizing.
std::optional<FormatCode> ReadFormatCode(QStringView code) {
  if (code.isEmpty() || code.size() > kMaxCodeUnits) return std::nullopt;
  if (code.compare(u"General", Qt::CaseInsensitive) == 0) return std::nullopt;
  FormatCode compiled;
  const std::vector<QStringView> parts = splitSections(code);
  if (static_cast<int>(parts.size()) > kMaxSections) return std::nullopt;
  for (const QStringView part : parts) {
    Section section;
    const QString text = systemSection(part);
    if (!tokenize(text, section) || !finishSection(section)) return std::nullopt;
    // One conditioned section is enough to mark the whole code conditional.
    if (section.condition.op != Condition::Op::None) compiled.conditional = true;
    compiled.sections.push_back(std::move(section));
  }
  // A single General section is General itself.
  if (compiled.sections.size() == 1 && compiled.sections[0].type == SectionType::General &&
      compiled.sections[0].tokens.size() == 1)
    return std::nullopt;
  // General sections that carry more tokens, such as General with a quoted unit, or several
  // sections, stay compiled; "[Red]General" does not, because the colour leaves no token.
  return compiled;
}

}  // namespace tavlo::number_format
