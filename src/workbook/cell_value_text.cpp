#include "workbook/cell_value_text.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tavlo {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// 9999-12-31 in the 1900 system; later serials are no dates.
constexpr double kLastSerial = 2958465.0;

QString twoDigits(qint64 n) {
  return QString::number(n).rightJustified(2, u'0');
}

QString timeText(qint64 hours, qint64 minutes, qint64 seconds) {
  return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
}

// Removes what a format shows literally: "quoted text", \x escapes, _x spacing, *x fills, and
// [bracketed] colours and locale tags. Elapsed-time brackets are reported separately.
QString formatLetters(QStringView code, bool& elapsed) {
  QString letters;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (ch == u';') break;  // the first section decides
    if (ch == u'"') {
      while (++i < code.size() && code[i] != u'"') {
      }
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;
    } else if (ch == u'[') {
      const qsizetype end = code.indexOf(u']', i);
      const QStringView inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
      const QString lower = inside.toString().toLower();
      if (!lower.isEmpty() && (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's') &&
          lower.count(lower[0]) == lower.size()) {
        elapsed = true;
      }
      if (end < 0) break;
      i = end;
    } else {
      letters += ch.toLower();
    }
  }
  // "General" is a format of its own, not the letters e, n, r, a, l.
  letters.replace(QStringLiteral("general"), QString());
  // a/p and am/pm markers mean a time without adding date letters.
  letters.replace(QStringLiteral("am/pm"), QStringLiteral("h"));
  letters.replace(QStringLiteral("a/p"), QStringLiteral("h"));
  return letters;
}

}  // namespace

DateTimeFormat BuiltinDateTimeFormat(int id) {
  DateTimeFormat format;
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
      (id >= 50 && id <= 58)) {
    format.date = true;
  } else if ((id >= 18 && id <= 21) || id == 32 || id == 33 || id == 45 || id == 47) {
    format.time = true;
  } else if (id == 22) {
    format.date = format.time = true;
  } else if (id == 46) {
    format.time = format.elapsed = true;
  }
  return format;
}

DateTimeFormat DateTimeFormatOfCode(QStringView code) {
  DateTimeFormat format;
  bool elapsed = false;
  const QString letters = formatLetters(code, elapsed);
  bool hasMonthOrMinute = false;
  for (qsizetype i = 0; i < letters.size(); ++i) {
    const QChar ch = letters[i];
    if (ch == u'y' || ch == u'd' || ch == u'g') {
      format.date = true;
    } else if (ch == u'e') {
      // "E+" and "E-" are a scientific exponent; a lone e is the era year.
      const QChar next = i + 1 < letters.size() ? letters[i + 1] : QChar();
      if (next != u'+' && next != u'-') format.date = true;
    } else if (ch == u'h' || ch == u's') {
      format.time = true;
    } else if (ch == u'm') {
      hasMonthOrMinute = true;
    }
  }
  // m is a minute beside hours or seconds, else a month.
  if (hasMonthOrMinute && !format.time) format.date = true;
  if (elapsed) format.time = format.elapsed = true;
  return format;
}

int NumberChars(double value, std::span<char, kNumberChars> out) {
  if (value == 0) {
    out[0] = '0';
    return 1;
  }
  const double magnitude = std::fabs(value);
  const bool plain = magnitude >= 1e-9 && magnitude < 1e21;
  const auto result =
      std::to_chars(out.data(), out.data() + out.size(), value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  if (result.ec != std::errc()) return 0;
  if (!plain) std::replace(out.data(), result.ptr, 'e', 'E');
  return static_cast<int>(result.ptr - out.data());
}

bool IsNumberText(std::string_view stored) {
  if (stored == "0") return true;
  std::size_t i = stored.starts_with('-') ? 1 : 0;
  const auto digitAt = [&stored](std::size_t at) {
    return at < stored.size() && stored[at] >= '0' && stored[at] <= '9';
  };
  std::size_t digits = 0;
  if (stored.substr(i).starts_with("0.")) {
    // Below 1: at most eight zeros after the point keep it at or above 1E-9.
    i += 2;
    std::size_t zeros = 0;
    while (i < stored.size() && stored[i] == '0') ++zeros, ++i;
    if (zeros > 8) return false;
  } else {
    if (!digitAt(i) || stored[i] == '0') return false;
    while (digitAt(i)) ++digits, ++i;
    if (i == stored.size()) return digits <= 15;
    if (stored[i++] != '.') return false;
  }
  // The fraction: digits to the end, the last of them not a zero.
  if (!digitAt(i)) return false;
  while (digitAt(i)) ++digits, ++i;
  return i == stored.size() && stored.back() != '0' && digits <= 15;
}

QString NumberText(double value) {
  std::array<char, kNumberChars> buffer{};
  const int length = NumberChars(value, buffer);
  if (length == 0) return QString::number(value, 'g', 17);
  return QString::fromLatin1(buffer.data(), length);
}

QString SerialNumberText(double value, DateTimeFormat format, bool date1904) {
  if (!format.any() || !std::isfinite(value) || value < 0 || value > kLastSerial + 1)
    return NumberText(value);
  const auto seconds = static_cast<qint64>(std::llround(value * kSecondsPerDay));
  const qint64 days = seconds / 86400;
  const qint64 secondOfDay = seconds % 86400;
  const qint64 h = secondOfDay / 3600, m = secondOfDay / 60 % 60, s = secondOfDay % 60;
  if (!format.date) {
    if (format.elapsed) return timeText(seconds / 3600, m, s);
    return timeText(h, m, s);
  }
  QString dateText;
  if (date1904) {
    dateText = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy/MM/dd"));
  } else if (days == 0) {
    dateText = QStringLiteral("1900/01/00");  // how the 1900 system shows day 0
  } else if (days == 60) {
    dateText = QStringLiteral("1900/02/29");
  } else {
    const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    dateText = base.addDays(days).toString(QStringLiteral("yyyy/MM/dd"));
  }
  if (!format.time) return dateText;
  return dateText + u' ' + timeText(h, m, s);
}

QString IsoDateTimeText(QStringView stored) {
  const QString text = stored.trimmed().toString();
  if (!text.contains(u'T')) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : text;
  }
  QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!when.isValid()) return text;
  const int ms = when.time().msec();
  when = when.addMSecs(ms >= 500 ? 1000 - ms : -ms);
  const QDate date = when.date();
  if (date == QDate(1899, 12, 30) || date == QDate(1899, 12, 31))
    return when.toString(QStringLiteral("H:mm:ss"));
  if (when.time() == QTime(0, 0)) return date.toString(QStringLiteral("yyyy/MM/dd"));
  return when.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

QString IsoDurationText(QStringView stored) {
  const QStringView text = stored.trimmed();
  qsizetype i = 0;
  const bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  if (i >= text.size() || text[i] != u'P') return text.toString();
  ++i;
  double seconds = 0;
  bool inTime = false, any = false;
  while (i < text.size()) {
    if (text[i] == u'T') {
      inTime = true;
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
    if (i == start || i >= text.size()) return text.toString();
    const std::optional<double> amount = ParseStoredNumber(text.mid(start, i - start));
    if (!amount) return text.toString();
    const QChar unit = text[i++];
    if (unit == u'D' && !inTime) {
      seconds += *amount * 86400;
    } else if (unit == u'H' && inTime) {
      seconds += *amount * 3600;
    } else if (unit == u'M' && inTime) {
      seconds += *amount * 60;
    } else if (unit == u'S' && inTime) {
      seconds += *amount;
    } else {
      return text.toString();
    }
    any = true;
  }
  if (!any || seconds > 1e12) return text.toString();
  const auto total = static_cast<qint64>(std::llround(seconds));
  return (negative && total > 0 ? QStringLiteral("-") : QString()) +
         timeText(total / 3600, total / 60 % 60, total % 60);
}

namespace {

// Requires: text holds ASCII only, without surrounding white space.
std::optional<double> parseAsciiNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* const last = text.data() + text.size();
  if (*first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool isAsciiSpace(char ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

}  // namespace

std::optional<double> ParseStoredNumber(QStringView text) {
  std::array<char, 64> ascii{};
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].isSpace()) ++begin;
  while (end > begin && text[end - 1].isSpace()) --end;
  if (end - begin <= 0 || end - begin >= static_cast<qsizetype>(ascii.size())) return std::nullopt;
  qsizetype n = 0;
  for (qsizetype i = begin; i < end; ++i) {
    const char16_t ch = text[i].unicode();
    if (ch > 0x7F) return std::nullopt;
    ascii[static_cast<std::size_t>(n++)] = static_cast<char>(ch);
  }
  return parseAsciiNumber(std::string_view(ascii.data(), static_cast<std::size_t>(n)));
}

std::optional<double> ParseStoredNumber(std::string_view utf8) {
  std::size_t begin = 0, end = utf8.size();
  while (begin < end && isAsciiSpace(utf8[begin])) ++begin;
  while (end > begin && isAsciiSpace(utf8[end - 1])) --end;
  const std::string_view text = utf8.substr(begin, end - begin);
  if (text.size() >= 64) return std::nullopt;
  // White space beyond ASCII may surround the number too.
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80)
      return ParseStoredNumber(QString::fromUtf8(text.data(), std::ssize(text)));
  return parseAsciiNumber(text);
}

}  // namespace tavlo
