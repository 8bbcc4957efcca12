// How a workbook's stored values are read: numbers as stored, their shortest decimal text, and
// ISO 8601 dates, times and durations as texts or as serial day numbers.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tavlo {

// Plain notation from 1E-9 up to below 1E+21 ("81022745596535296", "0.1"), else the exponent
// form ("1E+300"); "0" for either zero. Requires: value is finite.
QString NumberText(double value);
// The same characters into a buffer, without making a text; their count, 0 when they do not
// fit (never for a finite value).
inline constexpr std::size_t kNumberChars = 512;
int NumberChars(double value, std::span<char, kNumberChars> out);
// An ISO 8601 date and time as stored ("2024-03-01", "2024-03-01T13:45:30.6"): the date, the
// date and time, or the time alone for the day the serial numbers start from; the text itself
// when it is none.
QString IsoDateTimeText(QStringView stored);
// An ISO 8601 duration ("PT13H45M30S", "P1DT2H") as h:mm:ss, hours past 24 kept; the text
// itself when it is none.
QString IsoDurationText(QStringView stored);
// The serial day number (1900 system) of an ISO 8601 date and time, nullopt when it is none
// or before 1900.
std::optional<double> IsoSerialNumber(QStringView stored);
// The days an ISO 8601 duration lasts; nullopt when it is none.
std::optional<double> IsoDurationDays(QStringView stored);
// Whether a stored decimal is already what NumberText writes for the number it reads as: plain
// notation, no surplus zeros or signs, at most 15 significant digits (which always read back),
// not below 1E-9. Lets most stored numbers pass without being read and written again.
bool IsNumberText(std::string_view stored);
// A decimal text as stored in a workbook, rewritten by NumberText; nullopt when it is none.
std::optional<double> ParseStoredNumber(QStringView text);
// The same for UTF-8 bytes.
std::optional<double> ParseStoredNumber(std::string_view utf8);

}  // namespace tavlo
