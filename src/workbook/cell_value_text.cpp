/*
 * Turns values a workbook stores as text into what the sheet shows or computes with. Doubles
 * become their shortest decimal text, and stored decimals become doubles. ISO 8601 dates, times
 * and durations become display texts or 1900-system serial numbers. IsNumberText lets a stored
 * decimal that NumberText would write unchanged skip the round trip. durationSeconds serves both
 * duration functions, and both ParseStoredNumber overloads end in parseAsciiNumber.
 */
#include "workbook/cell_value_text.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tavlo {

namespace {

QString twoDigits(qint64 n) {
  return QString::number(n).rightJustified(2, u'0');
}

// Hours do not wrap at 24, so 93600 seconds give "26:00:00".
QString timeText(qint64 hours, qint64 minutes, qint64 seconds) {
  return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
}

}  // namespace

int NumberChars(double value, std::span<char, kNumberChars> out) {
  // Both 0 and -0 compare equal to 0 and give "0" with no sign.
  if (value == 0) {
    out[0] = '0';
    return 1;
  }
  const double magnitude = std::fabs(value);
  const bool plain = magnitude >= 1e-9 && magnitude < 1e21;
  // With no precision given, to_chars writes the shortest text that reads back to the same double:
  // 0.1 gives "0.1" and 1e300 gives "1e+300".
  const auto result =
      std::to_chars(out.data(), out.data() + out.size(), value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  if (result.ec != std::errc()) return 0;
  // The exponent letter goes to upper case, as the sheet shows it: "1E+300".
  if (!plain) std::replace(out.data(), result.ptr, 'e', 'E');
  return static_cast<int>(result.ptr - out.data());
}

// Worked cases: "0.000000001" passes with eight zeros and "0.0000000001" fails with nine. "-0",
// "007", "12.", "1.50" and "1e5" all fail. "123456789012345" passes with 15 digits, and a
// sixteenth digit fails.
bool IsNumberText(std::string_view stored) {
  if (stored == "0") return true;
  std::size_t i = stored.starts_with('-') ? 1 : 0;
  const auto digitAt = [&stored](std::size_t at) {
    return at < stored.size() && stored[at] >= '0' && stored[at] <= '9';
  };
  // Counts significant digits only; the zeros just after "0." are not counted.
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
  // Only a too-small buffer lands here; 17 significant digits still read back to the same double.
  if (length == 0) return QString::number(value, 'g', 17);
  return QString::fromLatin1(buffer.data(), length);
}

QString IsoDateTimeText(QStringView stored) {
  const QString text = stored.trimmed().toString();
  // Without a T the text is a date alone: "2024-03-01" becomes "2024/03/01". An unreadable one
  // comes back trimmed.
  if (!text.contains(u'T')) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : text;
  }
  QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!when.isValid()) return text;
  // Rounds to the nearest second, half up: 13:45:30.6 gains 400 ms and shows 13:45:31. The carry
  // can move the date, so 23:59:59.5 becomes the next day at midnight.
  const int ms = when.time().msec();
  when = when.addMSecs(ms >= 500 ? 1000 - ms : -ms);
  const QDate date = when.date();
  // A time on either starting day of the serial numbers shows as the time alone.
  if (date == QDate(1899, 12, 30) || date == QDate(1899, 12, 31))
    return when.toString(QStringLiteral("H:mm:ss"));
  // A date and time exactly at midnight shows as the date alone.
  if (when.time() == QTime(0, 0)) return date.toString(QStringLiteral("yyyy/MM/dd"));
  return when.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

std::optional<double> IsoSerialNumber(QStringView stored) {
  const QString text = stored.trimmed().toString();
  QDateTime when;
  if (text.contains(u'T')) {
    when = QDateTime::fromString(text, Qt::ISODateWithMs);
  } else {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) when = QDateTime(date, QTime(0, 0));
  }
  if (!when.isValid()) return std::nullopt;
  const QDate date = when.date();
  if (date.year() < 1900) return std::nullopt;
  // The 1900 system counts a 29 February 1900 that never was.
  const QDate base = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
  const QTime time = when.time();
  // The time adds as a fraction of a day, so 12:00 adds 0.5.
  return static_cast<double>(base.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

namespace {

// The seconds of an ISO 8601 duration, sign included.
std::optional<double> durationSeconds(QStringView stored) {
  const QStringView text = stored.trimmed();
  qsizetype i = 0;
  // Only a leading minus is taken, and it applies to the whole sum.
  const bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  if (i >= text.size() || text[i] != u'P') return std::nullopt;
  ++i;
  double seconds = 0;
  bool inTime = false, any = false;
  // Each part is a number (digits and points) followed by a unit letter. A T switches to the time
  // part, where M means minutes. Years, months and weeks are refused, so "P1M" gives nullopt.
  while (i < text.size()) {
    if (text[i] == u'T') {
      inTime = true;
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
    // A part with no number, or a number at the very end with no unit, fails.
    if (i == start || i >= text.size()) return std::nullopt;
    const std::optional<double> amount = ParseStoredNumber(text.mid(start, i - start));
    if (!amount) return std::nullopt;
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
      return std::nullopt;
    }
    any = true;
  }
  // A bare "P" or "PT" has no parts and fails. The upper bound keeps the later rounding to qint64
  // well in range.
  if (!any || seconds > 1e12) return std::nullopt;
  return negative ? -seconds : seconds;
}

}  // namespace

QString IsoDurationText(QStringView stored) {
  const std::optional<double> seconds = durationSeconds(stored);
  if (!seconds) return stored.trimmed().toString();
  // Rounds to whole seconds first: "PT13H45M30S" is 49530 s and shows 13:45:30. A negative value
  // that rounds to 0, such as -PT0.2S, shows 0:00:00 with no sign.
  const auto total = static_cast<qint64>(std::llround(std::fabs(*seconds)));
  return (*seconds < 0 && total > 0 ? QStringLiteral("-") : QString()) +
         timeText(total / 3600, total / 60 % 60, total % 60);
}

std::optional<double> IsoDurationDays(QStringView stored) {
  const std::optional<double> seconds = durationSeconds(stored);
  if (!seconds) return std::nullopt;
  // "P1DT2H" is 93600 s, which is 1.0833… days.
  return *seconds / 86400;
}

namespace {

// Requires: text holds ASCII only, without surrounding white space.
std::optional<double> parseAsciiNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* const last = text.data() + text.size();
  // from_chars takes no plus sign, so one is skipped. It does read inf and nan, which isfinite
  // then refuses. The whole text must be consumed, so "1.5x" fails.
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
  // Trims Unicode white space. An empty text, or one of 64 characters or more, gives nullopt,
  // which keeps the copy within the buffer.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].isSpace()) ++begin;
  while (end > begin && text[end - 1].isSpace()) --end;
  if (end - begin <= 0 || end - begin >= static_cast<qsizetype>(ascii.size())) return std::nullopt;
  qsizetype n = 0;
  for (qsizetype i = begin; i < end; ++i) {
    const char16_t ch = text[i].unicode();
    // No character beyond ASCII can be part of a number that from_chars reads.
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
  // The length is measured in bytes after the ASCII trim, so a long text is refused before any
  // UTF-8 decoding.
  if (text.size() >= 64) return std::nullopt;
  // White space beyond ASCII may surround the number too.
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80)
      return ParseStoredNumber(QString::fromUtf8(text.data(), std::ssize(text)));
  return parseAsciiNumber(text);
}

}  // namespace tavlo
