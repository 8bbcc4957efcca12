// Reads a delimited text file (CSV, TSV...) line by line and hands each line's fields to a
// receiver, without ever holding the whole file in memory.
//
// Encoding: a file starting with a byte-order mark is UTF-8 or UTF-16 (little- or big-endian)
// as the mark says; the mark is dropped. Otherwise the file's valid multi-byte UTF-8 sequences
// (V) are counted against its bytes of 0x80 and above that are not part of one (I): UTF-8 when
// V > I, unless every valid sequence is two bytes in A1-DF (each may as well be two CP932
// half-width katakana). Else the first MiB decides between EUC-JP and CP932 (EucJpEvidence in
// euc_jp_codec.h): EUC-JP when all of it is valid EUC-JP and the CP932 reading is implausible.
// A file of ASCII alone is CP932. Bytes invalid in the chosen encoding read as escapes, which
// the writer turns back into the same bytes (see text_codec.h). The caller may name the
// encoding instead (CsvReadOptions::encoding); a mark of that encoding is still dropped.
//
// Delimiter: comma, TAB, semicolon or "|", told from the decoded first 64 KiB and the file's
// name (csv_delimiter.h). Everything below that says comma means that delimiter.
//
// Records: a line ends at CR LF or a CR alone, an LF alone being text, except in a file holding
// no CR at all, where an LF ends a line too. A line end inside an open quoted field belongs to
// the field: the field opens with a double quote at its start (after any spaces) and closes at
// the next double quote that is not doubled. A record is the line, or the lines joined by such
// fields. A quote that runs away, because the file ends while the field is open or the field
// has taken in CsvLimits::maxLineEndsInQuotes line ends, is taken for a stray quote: that
// record is read again line by line, its first line being a record of its own, and reading
// goes on after that first line. The last record needs no line end; a line end at the very end
// of the file adds no empty record.
//
// Shapes: beside its fields, each record is told with how it was written, so that it can be
// written back as it was: its line end (CR LF, LF, CR, or none for a last line without one),
// which of its fields began with a quote, and, when its fields so quoted do not give its bytes
// back, its bytes.
//
// Fields: a record holding no double quote, or an odd number of them, is cut at every comma
// (n commas give n + 1 fields) and its quotes are ordinary characters. A record with an even,
// non-zero number of quotes is read field by field: spaces before a field are skipped (tabs
// are kept); a field that begins with a quote runs to the next quote that is not doubled, a
// doubled quote reading as one quote and commas and line ends inside being text; characters
// between the closing quote and the next comma are appended to the field; any other field
// runs to the next comma, blanks before that comma kept. A record ending in a comma has a
// last, empty field. An empty record has no fields at all.
//
// The file is read twice: a first pass decides the encoding and whether the file holds a CR,
// then the second decodes and splits it. Both pass through a buffer of one chunk plus the
// record being read. With more than one thread, the second pass finds the records on the
// calling thread while worker threads decode and split batches of them; the receiver still
// gets every line on the calling thread, in file order, exactly as a single thread reads them.
// A UTF-16 file passes through its CESU-8 form (utf16_codec.h), whose line ends, quotes and
// delimiters are single ASCII bytes as in the other encodings.
#pragma once

#include "core/failure.h"
#include "core/row_styles.h"
#include "core/text_codec.h"
#include "csvformat/csv_limits.h"

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tavlo {

// How a record was written (see Shapes above).
struct CsvRecordShape {
  LineEnd lineEnd = LineEnd::CrLf;
  FieldQuoting quoting = FieldQuoting::None;
  // Its fields, quoted as quoting says, do not give its bytes back.
  bool inexact = false;
  // For FieldQuoting::Some: bit k % 64 of word k / 64 tells whether field k was quoted.
  std::span<const std::uint64_t> quotedBits;
  // The record's bytes, line end excluded; given when inexact.
  QByteArrayView bytes;
};

// A record's shape as a batch keeps it.
struct CsvRecordInfo {
  LineEnd lineEnd = LineEnd::CrLf;
  FieldQuoting quoting = FieldQuoting::None;
  bool inexact = false;
  quint32 bitsStart = 0;  // its first word in the batch's quoted bits
};

// Consecutive lines handed over together: line firstLine() + i has the fields fields(i).
class CsvRowBatch {
 public:
  CsvRowBatch(int firstLine, int size, const QStringView* views, const quint32* rowStarts)
      : firstLine_(firstLine), size_(size), views_(views), rowStarts_(rowStarts) {}
  int firstLine() const { return firstLine_; }
  int size() const { return size_; }
  // The most fields any of the lines has.
  int widest() const;
  // Requires: 0 <= i < size().
  std::span<const QStringView> fields(int i) const {
    return {views_ + rowStarts_[i], views_ + rowStarts_[i + 1]};
  }
  // Requires: 0 <= i < size(). A batch made without shapes gives the default one.
  CsvRecordShape shape(int i) const;
  // infos: one per line; records: the begin and end of each line's bytes in raw.
  void setShapes(const CsvRecordInfo* infos, const std::uint64_t* quotedBits, const char* raw,
                 const qint64* records) {
    infos_ = infos;
    quotedBits_ = quotedBits;
    raw_ = raw;
    records_ = records;
  }

 private:
  int firstLine_;
  int size_;
  const QStringView* views_;
  const quint32* rowStarts_;  // size_ + 1 entries
  const CsvRecordInfo* infos_ = nullptr;
  const std::uint64_t* quotedBits_ = nullptr;
  const char* raw_ = nullptr;
  const qint64* records_ = nullptr;
};

// Receives the lines in file order.
class CsvRowSink {
 public:
  virtual ~CsvRowSink() = default;
  // line counts from 1. The views point into the reader's buffer and are valid only during
  // the call. Returning false stops the read (failure kReadStoppedByReceiver).
  virtual bool addRow(int line, std::span<const QStringView> fields) = 0;
  // The same with the line's shape, which is valid only during the call. By default the
  // shape is not used.
  virtual bool addShapedRow(int line, std::span<const QStringView> fields,
                            const CsvRecordShape& shape);
  // Several lines at once, for a receiver that can do part of its work once per batch.
  // Returns how many it took; fewer than all stops the read, the line after the ones taken
  // being the one that stopped it. By default hands the lines to addShapedRow one by one.
  virtual int addRows(const CsvRowBatch& rows);
};

enum class CsvReadStatus { Ok, Failed };

struct CsvReadResult {
  CsvReadStatus status = CsvReadStatus::Ok;
  Failure failureCode = kNoFailure;
  TextEncoding encoding = TextEncoding::Cp932;
  char16_t delimiter = u',';
  // The file's first line end; CR LF when it has none.
  LineEnd lineEnd = LineEnd::CrLf;
  // Lines handed to the receiver (on failure, those before the failing one).
  int lineCount = 0;
  // The most fields any of those lines had.
  int maxFieldCount = 0;
  // Bytes that read as escapes (see text_codec.h).
  qsizetype escapeCount = 0;
  // The errno behind kReadCannotOpen or kReadFailed, 0 when there is none.
  int systemError = 0;
  // A UTF-16 file of an odd number of bytes: its last byte, which read as a unit of its own.
  std::optional<unsigned char> oddLastByte;

  bool ok() const { return status == CsvReadStatus::Ok; }
};

struct CsvReadOptions {
  CsvLimits limits;
  // The encoding to read the file in, instead of the one detected.
  std::optional<TextEncoding> encoding;
  // The delimiter to cut fields at, instead of the one detected.
  std::optional<char16_t> delimiter;
  // The file's name or path, whose extension breaks a tie between delimiters. ReadCsvFile
  // takes the path when this is empty.
  QString fileName;
  // Bytes asked of the device at a time.
  qint64 chunkBytes = qint64{1} << 20;
  // Threads that decode and split; 0: one per processor. With 1 everything happens on the
  // calling thread.
  int threads = 0;
  // Bytes of records a worker thread decodes at a time (at least one record).
  qint64 batchBytes = qint64{1} << 15;
  // Records of this many bytes or more are decoded on the calling thread into a buffer of their
  // own, their bytes released before the receiver gets them: a 10 MB cell then costs its text
  // once in the reader and once in the receiver, nothing more.
  qint64 bigRecordBytes = qint64{1} << 22;
  // Called after every chunk of the second pass with the bytes read so far and the file's
  // size, and once more at the end with both equal to the size.
  std::function<void(qint64 bytesDone, qint64 bytesTotal)> progress;
};

CsvReadResult ReadCsvFile(const QString& path, CsvRowSink& sink,
                          const CsvReadOptions& options = {});

// Reads from an open, readable device that can seek back to its start (a file or a buffer).
// Reading starts at position 0.
CsvReadResult ReadCsvDevice(QIODevice& device, CsvRowSink& sink,
                            const CsvReadOptions& options = {});

}  // namespace tavlo
