// The layout of a template file, line by line, as bytes and back. Display-free.
//
//   name, version, "[Option]", font name, font size, C (Cols), R (Rows), FixedCols, FixedRows,
//   "[ColWidth]", C widths, "[RowHeight]", R heights,
//   "[FixedRowText]" and the C - 1 texts of row 1 (only with the first row frozen),
//   "[FixedColText]" and the R - 1 texts of column 1 (only with column A frozen).
//
// Every line ends in CR LF. The file is CP932 unless one of its texts holds a character CP932
// cannot hold; then it is UTF-8 with the byte-order mark. Sections are found by position: the
// bracketed titles are skipped unread.
#pragma once

#include "templatefile/template_data.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlo {

// The largest width or height a template may set, in twips; larger sizes in a file are
// ignored, like sizes that are no number or negative. The Sheet menu accepts no more either.
inline constexpr int kMaxTemplateSizeTwips = 100'000;

// "2.5.1" gives "0205": major and minor number, two digits each.
QString TemplateVersionText(QStringView programVersion);

// A line break inside a text would shift every later line of the file: each CR LF, CR or LF
// becomes one space.
QString OneLineText(QStringView text);

// The whole file: the name and texts on one line each (OneLineText), sizes as given.
// Writes data.colWidths.size() widths and data.rowHeights.size() heights; the caller makes
// them C and R long.
QByteArray EncodeTemplate(const TemplateData& data);

// The file's text: UTF-8 after a byte-order mark or when the bytes read as UTF-8, otherwise
// CP932. Bytes that fit neither stay as escapes (see text_codec.h).
QString DecodeTemplateText(QByteArrayView bytes);

// Reads whatever the bytes hold, by position; never fails. A file shorter than its counts
// gives the lines it has. A count that is no number or negative reads 0; a fixed count above
// 1 reads 2 (frozen), any other 1. Lists keep at most what a sheet can hold.
TemplateData ParseTemplate(QByteArrayView bytes);

// Whether the bytes hold a whole template: a line for each section title where the counts
// before it put it (its text is not looked at), counts a sheet can hold, a size on every size
// line, no line missing. ParseTemplate reads anything; this tells a damaged file (random bytes,
// counts of 10^12) from a real one before it is laid over a sheet unasked, at start-up.
bool IsWholeTemplate(QByteArrayView bytes);

// Line 1 alone: the template's name.
QString ParseTemplateName(QByteArrayView bytes);

}  // namespace tavlo
