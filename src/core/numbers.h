// Reading numbers out of texts and writing them back, the same way everywhere in the program:
// cell values, dialog entries and the numbers in the program's own files.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tavlo {

// The number a text begins with. Blanks (space, tab and line feed only) are skipped anywhere
// before the end of the number ("1 000" and "- 5" read 1000 and -5); an optional sign, digits
// with at most one ".", and an exponent "E"/"e" that counts only when digits follow it ("12E"
// reads 12). "&H"/"&O" prefixes read hexadecimal/octal digits as a non-negative integer of any
// length, without a sign. Reading stops at the first character that cannot continue the number;
// a text without a leading number reads 0, as does one too small for a double. Never depends on
// the system's number settings. Returns nullopt when the number is too large for a double.
std::optional<double> LeadingNumber(QStringView text);

// Rounds to the nearest integer, halves to the even neighbour. Returns nullopt when the result
// does not fit the target type.
std::optional<std::int64_t> RoundHalfEven(double value);
std::optional<std::int32_t> RoundHalfEvenToInt32(double value);

// The double-precision general format: rounded to 15 significant digits, no trailing zeros,
// "." as decimal point, "0.5" with its leading zero, "-" for negative values. Magnitudes from
// 1E+15 up and below 0.0001 take the exponent form, such as "1.23456789012346E+20" or "1E-05".
// What it writes always reads back with LeadingNumber: the largest doubles, which would round
// up past the largest double, are rounded down instead ("1.79769313486231E+308").
QString FormatGeneralDouble(double value);

// The single-precision general format: the same with 7 significant digits, the exponent form
// starting at 1E+07 ("1.234568E+07").
QString FormatGeneralSingle(float value);

}  // namespace tavlo
