// Which character separates the fields of a delimited text file: comma, TAB, semicolon or "|".
//
// Told from the start of the file: each candidate splits the first lines into fields, lines
// and quotes taken as the reader takes them (an LF alone ends a line only where no CR does) (a
// field opening with a double quote runs to the quote that closes it; delimiters and line ends
// inside are text). A candidate qualifies when one field count above one is shared by most (more
// than half) of those lines, empty lines left out; the one whose count is shared by the most lines
// wins. Between candidates equally good, the file's extension decides (.tsv and .tab for TAB, .csv
// for comma), then the order comma, TAB, semicolon, "|". When none qualifies the file is
// comma-separated, a single column.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace tavlo {

inline constexpr std::array<char16_t, 4> kCsvDelimiters = {u',', u'\t', u';', u'|'};
// Bytes of the file's start the detection looks at.
inline constexpr qsizetype kDelimiterProbeBytes = 64 * 1024;
// Lines of it, at most.
inline constexpr int kDelimiterProbeLines = 500;

// head is the decoded start of the file; with cutShort the file goes on after it, so that its
// last line may be cut and does not count (unless it is the only one). fileName (or a path)
// gives the extension. lfEndsLines: the file holds no CR.
char16_t DetectCsvDelimiter(QStringView head, bool cutShort, QStringView fileName,
                            bool lfEndsLines = true);

}  // namespace tavlo
