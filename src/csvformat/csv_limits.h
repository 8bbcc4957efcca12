// How much one CSV file may hold: the grid's capacity, and a bound on a single line so that a
// file without line ends cannot make the reader buffer all of it.
#pragma once

#include <QtGlobal>

namespace tavlo {

inline constexpr int kMaxCsvLines = 1'048'576;
inline constexpr int kMaxCsvFieldsPerLine = 16'384;
inline constexpr int kMaxCsvLineEndsInQuotes = 1'000;
// Counted in the file's bytes, line end excluded.
inline constexpr qint64 kMaxCsvLineBytes = qint64{64} * 1024 * 1024;

struct CsvLimits {
  int maxLines = kMaxCsvLines;
  int maxFieldsPerLine = kMaxCsvFieldsPerLine;
  qint64 maxLineBytes = kMaxCsvLineBytes;
  // A quoted field still open after taking in this many line ends is taken for a stray quote.
  int maxLineEndsInQuotes = kMaxCsvLineEndsInQuotes;
};

}  // namespace tavlo
