// Writes cells as delimited text in the form the reader (csv_reader.h) reads back unchanged.
//
// Rows 1 to lastRow become lines, each of exactly lastCol fields separated by the delimiter
// (comma unless told otherwise), and every line, the last one included, ends with CR LF. With
// nothing to write (lastRow or lastCol below 1) the file is a single line with one empty field:
// CR LF alone. A UTF-8 file with the mark and every UTF-16 file start with their byte-order mark.
//
// A field is enclosed in double quotes when its text holds the delimiter, a double quote, a CR or
// an LF, or begins with a blank (space, tab or U+3000 ideographic space), with U+FEFF (which would
// otherwise read as a byte-order mark at the start of a UTF-8 file) or with escapes whose bytes
// make such a character; each double quote inside it is doubled. Everything else is written as it
// is, escapes as the bytes they stand for (in UTF-16, as the units they are). Every text therefore
// reads back exactly, in this reader and in any that follows RFC 4180. This is the standard form.
//
// A sheet read from a file is written back in the file's own style instead (CsvStyledSheet):
// - a row read from the file whose cells did not change gives the bytes it was read from: its
//   fields as many as they were, quoted as they were, its line end (rows kept as bytes give
//   those bytes, unless the encoding or the delimiter is another than the file's);
// - a changed row keeps its fields' number (more when cells beyond them hold text) and its line
//   end; a field is quoted when it was quoted in the file or when it needs quotes;
// - a row added since has at least as many fields as the nearest row read from the file above
//   it (below it, when there is none above), quoted only where needed, or every one when the
//   file quoted every field, and the line end most of the file's lines had;
// - written with another delimiter than the file's, every row is as a changed one;
// - rows are written up to the last that holds text or was read from the file, so that blank
//   lines stay; the last one has a line end only when the file's last line had one; an empty
//   file with nothing typed stays empty;
// - a UTF-16 file of an odd number of bytes ends in its odd last byte again, as long as the text
//   still ends in the unit that byte read as.
#pragma once

#include "core/cell_store.h"
#include "core/file_style.h"
#include "core/text_codec.h"
#include "csvformat/safe_file_writer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavlo {

// The cells to write, counted from 1. Several threads may read them at once while a file is
// written, and nothing may change them meanwhile.
class CsvCellSource {
 public:
  virtual ~CsvCellSource() = default;
  // The view must stay valid until the same thread calls again.
  virtual QStringView cell(int row, int col) const = 0;
  // The columns of a row, up to lastCol, that may hold text: those after it are empty. A
  // source that knows where its rows end keeps a check of every cell from costing the width
  // of the sheet on every empty row.
  virtual int rowLength(int /*row*/, int lastCol) const { return lastCol; }
};

// Characters a file of the encoding cannot hold in any form (see IsSavable), so that the user can
// be asked before any is replaced.
struct CsvUnencodable {
  qint64 count = 0;                // every occurrence, a surrogate pair counting as one character
  std::vector<char32_t> examples;  // distinct characters in order of first appearance
  int firstRow = 0;                // the cell holding the first one; 0 when there is none
  int firstCol = 0;

  bool any() const { return count > 0; }
};

// Threads as in CsvWriteOptions.
CsvUnencodable FindUnencodable(const CsvCellSource& cells, int lastRow, int lastCol,
                               TextEncoding encoding, int maxExamples = 8, int threads = 0);
inline CsvUnencodable FindCp932Unencodable(const CsvCellSource& cells, int lastRow, int lastCol,
                                           int maxExamples = 8, int threads = 0) {
  return FindUnencodable(cells, lastRow, lastCol, TextEncoding::Cp932, maxExamples, threads);
}

bool CsvFieldNeedsQuotes(QStringView text, char16_t delimiter = u',');

// A sheet read from a file, written back in the file's style (see above): the rows' styles and
// lengths come from cells, the texts still from the CsvCellSource.
struct CsvStyledSheet {
  const CellStore& cells;
  const FileStyle& file;
  // The last row to write: the last that holds text or was read from the file.
  int lastRow() const { return std::max(cells.lastUsedRow(), cells.styles().lastFromFile()); }
};

struct CsvWriteOptions {
  // Only WriteCsvFile uses these (see SafeWriteOptions).
  bool sync = true;
  QString backupFolder;
  FileIdentity expected;
  QString keptCopy;
  bool replaceLink = false;
  // Between the fields: comma, TAB, semicolon or "|".
  char16_t delimiter = u',';
  // Bytes handed on at a time, about: runs of whole rows.
  qint64 blockBytes = qint64{1} << 18;
  // Threads that encode runs of rows while the calling thread hands the bytes on, in order; 0
  // for one per processor, 1 to do it all on the calling thread.
  int threads = 0;
  // Called on the calling thread after each block with the rows written so far.
  std::function<void(int rowsDone, int rowsTotal)> progress;
  // When given, the rows up to lastRow are written in the sheet's style and lastCol is not
  // used; nothing to write (lastRow below 1) gives an empty file.
  const CsvStyledSheet* styled = nullptr;
};

// Receives the file's bytes in order; returning false stops the writing.
using CsvByteSink = std::function<bool(QByteArrayView bytes)>;

// Produces the file's bytes, the same whatever the threads and block size. In CP932 and EUC-JP
// every character that is not encodable becomes "?", one for each character; escapes are
// encodable in every encoding. Returns false when the sink stopped it.
bool WriteCsvBlocks(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding,
                    const CsvByteSink& sink, const CsvWriteOptions& options = {});

QByteArray EncodeCsv(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding,
                     char16_t delimiter = u',');

// Replaces the file at path atomically (see safe_file_writer.h); on failure the file that was
// there is untouched.
SafeWriteResult WriteCsvFile(const QString& path, const CsvCellSource& cells, int lastRow,
                             int lastCol, TextEncoding encoding,
                             const CsvWriteOptions& options = {});

}  // namespace tavlo
