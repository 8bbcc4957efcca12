// How a workbook's stored values become cell texts: numbers as the shortest decimal that reads
// back as the same double, dates and times (serial day numbers under a date or time format) as
// yyyy/mm/dd, h:mm:ss or yyyy/mm/dd h:mm:ss rounded to the nearest second.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tavlo {

// What a number format shows of a serial day number.
struct DateTimeFormat {
  bool date = false;
  bool time = false;
  bool elapsed = false;  // hours counted past 24 ([h]:mm:ss)
  bool any() const { return date || time; }
};

// The built-in format ids that show dates or times, the Japanese ones (27-36, 50-58) included.
DateTimeFormat BuiltinDateTimeFormat(int id);
// A format code such as "yyyy/m/d", "[h]:mm:ss" or "0.00%"; quoted text, escaped characters,
// colours and locale tags do not count.
DateTimeFormat DateTimeFormatOfCode(QStringView code);

// Plain notation from 1E-9 up to below 1E+21 ("81022745596535296", "0.1"), else the exponent
// form ("1E+300"); "0" for either zero. Requires: value is finite.
QString NumberText(double value);
// The same characters into a buffer, without making a text; their count, 0 when they do not
// fit (never for a finite value).
inline constexpr std::size_t kNumberChars = 512;
int NumberChars(double value, std::span<char, kNumberChars> out);
// The text of a number under a format; a value no date can show (negative, past 9999) stays a
// number. The 1900 system counts its fictitious 29 February 1900 as day 60.
QString SerialNumberText(double value, DateTimeFormat format, bool date1904);
// An ISO 8601 date and time as stored ("2024-03-01", "2024-03-01T13:45:30.6"): the date, the
// date and time, or the time alone for the day the serial numbers start from; the text itself
// when it is none.
QString IsoDateTimeText(QStringView stored);
// An ISO 8601 duration ("PT13H45M30S", "P1DT2H") as h:mm:ss, hours past 24 kept; the text
// itself when it is none.
QString IsoDurationText(QStringView stored);
// Whether a stored decimal is already what NumberText writes for the number it reads as: plain
// notation, no surplus zeros or signs, at most 15 significant digits (which always read back),
// not below 1E-9. Lets most stored numbers pass without being read and written again.
bool IsNumberText(std::string_view stored);
// A decimal text as stored in a workbook, rewritten by NumberText; nullopt when it is none.
std::optional<double> ParseStoredNumber(QStringView text);
// The same for UTF-8 bytes.
std::optional<double> ParseStoredNumber(std::string_view utf8);

}  // namespace tavlo
