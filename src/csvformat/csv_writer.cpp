#include "csvformat/csv_writer.h"

#include "core/euc_jp_codec.h"
#include "core/sheet_limits.h"
#include "core/utf16_codec.h"
#include "csvformat/job_threads.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tavlo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kByteOrderMark = u'\uFEFF';

using EncodeFunction = char* (*)(QStringView, char*);

// A character the file's encoding lacks in one form is written in the other (OtherFormOf).
char* EncodeCp932Replacing(QStringView text, char* out) {
  return EncodeCp932To(text, out, '?', nullptr, true);
}
char* EncodeEucJpReplacing(QStringView text, char* out) {
  return EncodeEucJpTo(text, out, '?', nullptr, true);
}
char* EncodeUtf16Le(QStringView text, char* out) {
  return EncodeUtf16To(text, ByteOrder::LittleEndian, out);
}
char* EncodeUtf16Be(QStringView text, char* out) {
  return EncodeUtf16To(text, ByteOrder::BigEndian, out);
}

EncodeFunction EncoderFor(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return &EncodeCp932Replacing;
    case TextEncoding::EucJp:
      return &EncodeEucJpReplacing;
    case TextEncoding::Utf16Le:
      return &EncodeUtf16Le;
    case TextEncoding::Utf16Be:
      return &EncodeUtf16Be;
    default:
      return &EncodeUtf8To;
  }
}

// Whether the bytes of one encoding are those of the other: UTF-8 with or without the mark are.
bool SameBytes(TextEncoding a, TextEncoding b) {
  auto bytesOf = [](TextEncoding e) { return e == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : e; };
  return bytesOf(a) == bytesOf(b);
}

// Room one UTF-16 unit of a field may need, a doubled quote included.
qint64 BytesPerUnit(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return 2;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      return 4;
    default:
      return 3;
  }
}

// An ASCII character that shapes the file (delimiter, quote, line end) as the encoding writes
// it: one byte, or two in UTF-16. Written as four bytes at once, of which size count.
struct Mark {
  char bytes[4] = {};
  int size = 0;
};

Mark MarkOf(QStringView ascii, TextEncoding encoding) {
  Mark mark;
  mark.size = static_cast<int>(EncoderFor(encoding)(ascii, mark.bytes) - mark.bytes);
  return mark;
}

// Needs room for four bytes.
inline char* Put(char* out, const Mark& mark) {
  std::memcpy(out, mark.bytes, 4);
  return out + mark.size;
}

// Writes the field with its quotes, each inner quote doubled.
char* EncodeQuoted(QStringView text, char* out, EncodeFunction encode, const Mark& quote) {
  out = Put(out, quote);
  for (;;) {
    const qsizetype at = text.indexOf(QChar(kQuote));
    if (at < 0) break;
    out = encode(text.first(at), out);
    out = Put(out, quote);
    out = Put(out, quote);
    text = text.sliced(at + 1);
  }
  out = encode(text, out);
  return Put(out, quote);
}

// Escapes at the start of a text that are written as the bytes of a leading blank or mark: the
// ideographic space (CP932 81 40, EUC-JP A1 A1, UTF-8 E3 80 80) or U+FEFF (EF BB BF). Read back,
// they would be that character, and the field would need quotes it was written without.
bool EscapesJoinIntoABlank(QStringView text) {
  auto startsWith = [&text](std::initializer_list<char16_t> units) {
    if (text.size() < static_cast<qsizetype>(units.size())) return false;
    qsizetype i = 0;
    for (const char16_t unit : units)
      if (text[i++].unicode() != unit) return false;
    return true;
  };
  return startsWith({EscapeOfByte(0x81), u'@'}) ||
         startsWith({EscapeOfByte(0xA1), EscapeOfByte(0xA1)}) ||
         startsWith({EscapeOfByte(0xE3), EscapeOfByte(0x80), EscapeOfByte(0x80)}) ||
         startsWith({EscapeOfByte(0xEF), EscapeOfByte(0xBB), EscapeOfByte(0xBF)});
}

// Rows encoded into a buffer of their own, on whichever thread runs it. Reads the cells only.
class RowRun : public Job {
 public:
  // Room for about a block is taken here, on the calling thread, and kept for every run.
  RowRun(const CsvCellSource& cells, int lastCol, TextEncoding encoding, char16_t delimiter,
         qint64 blockBytes, const CsvStyledSheet* styled, int lastRowOfFile)
      : cells_(cells),
        lastCol_(lastCol),
        delimiterChar_(delimiter),
        encode_(EncoderFor(encoding)),
        bytesPerUnit_(BytesPerUnit(encoding)),
        delimiter_(MarkOf(QStringView(&delimiter, 1), encoding)),
        quote_(MarkOf(u"\"", encoding)),
        lineEnd_(MarkOf(u"\r\n", encoding)),
        cr_(MarkOf(u"\r", encoding)),
        lf_(MarkOf(u"\n", encoding)),
        styled_(styled),
        lastRowOfFile_(lastRowOfFile),
        // Rows read are only as they were with the delimiter they were read with.
        sameDelimiter_(styled && styled->file.delimiter == delimiter),
        // Kept bytes are in the file's encoding; UTF-8 with or without the mark is one.
        keptUsable_(sameDelimiter_ && SameBytes(encoding, styled->file.encoding)),
        keptInCesu8_(IsUtf16(encoding)) {
    room(blockBytes + blockBytes / 4);
  }

  void setRows(int first, int last) {
    firstRow_ = first;
    lastRow_ = last;
  }
  int lastRow() const { return lastRow_; }
  int rowCount() const { return lastRow_ - firstRow_ + 1; }
  QByteArrayView bytes() const { return QByteArrayView(data_.get(), size_); }

  void run() override {
    size_ = 0;
    if (styled_) {
      neighbourFields_ = -1;
      for (int row = firstRow_; row <= lastRow_; ++row) writeStyledRow(row);
      return;
    }
    for (int row = firstRow_; row <= lastRow_; ++row) {
      for (int col = 1; col <= lastCol_; ++col) {
        const QStringView text = cells_.cell(row, col);
        // Delimiter and two quotes, each written as four bytes.
        char* out = room(text.size() * bytesPerUnit_ + 12);
        if (col > 1) out = Put(out, delimiter_);
        out = CsvFieldNeedsQuotes(text, delimiterChar_) ? EncodeQuoted(text, out, encode_, quote_)
                                                        : encode_(text, out);
        size_ = out - data_.get();
      }
      size_ = Put(room(4), lineEnd_) - data_.get();
    }
  }

 private:
  // The fields of the nearest row read from the file above row, else below it, else the most
  // the file's rows had. Columns inserted or removed since the file was read count, as they do
  // for that row.
  int neighbourFields(int row) {
    if (neighbourFields_ >= 0) return neighbourFields_;
    const RowStyles& styles = styled_->cells.styles();
    neighbourFields_ = styled_->file.fieldCount;
    for (int r = std::min(row, styles.rows()) - 1; r >= 1; --r) {
      if (styles.style(r).fromFile) return neighbourFields_ = styles.style(r).fieldCount;
    }
    for (int r = row + 1; r < styles.rows(); ++r) {
      if (styles.style(r).fromFile) return neighbourFields_ = styles.style(r).fieldCount;
    }
    return neighbourFields_;
  }

  void writeStyledRow(int row) {
    const CellStore& store = styled_->cells;
    const FileStyle& file = styled_->file;
    const RowStyles& styles = store.styles();
    const RowStyle style = row < styles.rows() ? styles.style(row) : RowStyle();
    const QByteArrayView kept = style.keptBytes ? styles.keptBytes(row) : QByteArrayView();
    if (style.fromFile) neighbourFields_ = style.fieldCount;
    if (style.fromFile && !style.touched && style.keptBytes && keptUsable_) {
      if (keptInCesu8_) {
        const QString units = DecodeCesu8(kept);
        size_ = encode_(units, room(units.size() * bytesPerUnit_)) - data_.get();
      } else {
        char* out = room(kept.size());
        std::memcpy(out, kept.data(), static_cast<std::size_t>(kept.size()));
        size_ += kept.size();
      }
    } else {
      // An unchanged row quotes exactly the fields it quoted; any other row also the fields
      // that need it.
      const bool asRead = style.fromFile && !style.touched && !style.keptBytes && sameDelimiter_;
      const int length = row < store.rows() ? store.rowLength(row) : 0;
      const int fields = std::max(length, style.fromFile ? style.fieldCount : neighbourFields(row));
      for (int col = 1; col <= fields; ++col) {
        const QStringView text = col <= length ? cells_.cell(row, col) : QStringView();
        // Delimiter and two quotes, each written as four bytes.
        char* out = room(text.size() * bytesPerUnit_ + 12);
        if (col > 1) out = Put(out, delimiter_);
        bool quoted = !style.fromFile                       ? file.allQuoted
                      : style.quoting == FieldQuoting::Some ? styles.quoted(row, col - 1)
                                                            : style.quoting == FieldQuoting::All;
        if (!quoted && !asRead) quoted = CsvFieldNeedsQuotes(text, delimiterChar_);
        out = quoted ? EncodeQuoted(text, out, encode_, quote_) : encode_(text, out);
        size_ = out - data_.get();
      }
    }
    LineEnd end = style.fromFile ? style.lineEnd : file.lineEnd;
    // A last line without a line end that has lines after it now takes the file's usual one.
    if (end == LineEnd::None) end = file.lineEnd;
    if (row == lastRowOfFile_ && !file.finalLineEnd) end = LineEnd::None;
    char* out = room(4);
    switch (end) {
      case LineEnd::CrLf:
        out = Put(out, lineEnd_);
        break;
      case LineEnd::Lf:
        out = Put(out, lf_);
        break;
      case LineEnd::Cr:
        out = Put(out, cr_);
        break;
      case LineEnd::None:
        break;
    }
    size_ = out - data_.get();
  }

  // Room for at least n more bytes; what is written so far stays.
  char* room(qint64 n) {
    if (size_ + n > capacity_) {
      const qint64 capacity = std::max(size_ + n, 2 * capacity_);
      std::unique_ptr<char[]> grown(new char[static_cast<std::size_t>(capacity)]);
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(size_));
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }

  const CsvCellSource& cells_;
  const int lastCol_;
  const char16_t delimiterChar_;
  const EncodeFunction encode_;
  const qint64 bytesPerUnit_;
  const Mark delimiter_;
  const Mark quote_;
  const Mark lineEnd_;
  const Mark cr_;
  const Mark lf_;
  const CsvStyledSheet* const styled_;
  const int lastRowOfFile_;
  const bool sameDelimiter_;
  const bool keptUsable_;
  // UTF-16 rows are kept in the CESU-8 form they were read in.
  const bool keptInCesu8_;
  int neighbourFields_ = -1;  // -1: not yet known in this run
  int firstRow_ = 1;
  int lastRow_ = 0;
  std::unique_ptr<char[]> data_;
  qint64 size_ = 0;
  qint64 capacity_ = 0;
};

}  // namespace

bool CsvFieldNeedsQuotes(QStringView text, char16_t delimiter) {
  if (text.isEmpty()) return false;
  const char16_t first = text.front().unicode();
  if (first == u' ' || first == u'\t' || first == kIdeographicSpace || first == kByteOrderMark ||
      (IsEscapeUnit(first) && EscapesJoinIntoABlank(text)))
    return true;
  const char16_t lastSpecial = std::max(delimiter, kQuote);
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c <= lastSpecial && (c == delimiter || c == kQuote || c == u'\r' || c == u'\n'))
      return true;
  }
  return false;
}

namespace {

void AddExample(CsvUnencodable& found, char32_t ch, int maxExamples) {
  if (static_cast<int>(found.examples.size()) < maxExamples &&
      std::find(found.examples.begin(), found.examples.end(), ch) == found.examples.end())
    found.examples.push_back(ch);
}

// The unencodable characters of a run of rows.
class UnencodableSearch : public Job {
 public:
  UnencodableSearch(const CsvCellSource& cells, int firstRow, int lastRow, int lastCol,
                    TextEncoding encoding, int maxExamples)
      : cells_(cells),
        encoding_(encoding),
        firstRow_(firstRow),
        lastRow_(lastRow),
        lastCol_(lastCol),
        maxExamples_(maxExamples) {}

  const CsvUnencodable& found() const { return found_; }

  void run() override {
    for (int row = firstRow_; row <= lastRow_; ++row)
      for (int col = 1, end = cells_.rowLength(row, lastCol_); col <= end; ++col) {
        const QStringView text = cells_.cell(row, col);
        if (!IsSavable(encoding_, text)) count(text, row, col);
      }
  }

 private:
  void count(QStringView text, int row, int col) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i].unicode();
      if (IsSavable(encoding_, unit)) continue;
      char32_t ch = unit;
      if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        ch = QChar::surrogateToUcs4(unit, text[++i].unicode());
      if (found_.count++ == 0) {
        found_.firstRow = row;
        found_.firstCol = col;
      }
      AddExample(found_, ch, maxExamples_);
    }
  }

  const CsvCellSource& cells_;
  const TextEncoding encoding_;
  const int firstRow_;
  const int lastRow_;
  const int lastCol_;
  const int maxExamples_;
  CsvUnencodable found_;
};

}  // namespace

CsvUnencodable FindUnencodable(const CsvCellSource& cells, int lastRow, int lastCol,
                               TextEncoding encoding, int maxExamples, int threads) {
  if (encoding != TextEncoding::Cp932 && encoding != TextEncoding::EucJp) return {};
  threads = JobThreads::countFor(threads);
  // A few runs per thread, so that one whose rows hold more text does not hold the rest up.
  const int runCount = threads > 1 ? std::clamp(lastRow / 1024, 1, 4 * threads) : 1;
  std::vector<std::unique_ptr<UnencodableSearch>> runs;
  for (int i = 0; i < runCount; ++i) {
    const int first = 1 + static_cast<int>(qint64{lastRow} * i / runCount);
    const int last = static_cast<int>(qint64{lastRow} * (i + 1) / runCount);
    runs.push_back(
        std::make_unique<UnencodableSearch>(cells, first, last, lastCol, encoding, maxExamples));
  }
  if (runCount == 1) {
    runs.front()->run();
    return runs.front()->found();
  }
  JobThreads workers(threads);
  for (auto& run : runs) workers.submit(*run);
  CsvUnencodable found;
  for (auto& run : runs) {
    workers.wait(*run);
    const CsvUnencodable& part = run->found();
    if (part.count == 0) continue;
    if (found.count == 0) {
      found.firstRow = part.firstRow;
      found.firstCol = part.firstCol;
    }
    found.count += part.count;
    for (const char32_t ch : part.examples) AddExample(found, ch, maxExamples);
  }
  return found;
}

bool WriteCsvBlocks(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding,
                    const CsvByteSink& sink, const CsvWriteOptions& options) {
  const QByteArrayView mark = ByteOrderMarkOf(encoding);
  if (!mark.isEmpty() && !sink(mark)) return false;
  if (options.styled) {
    if (lastRow < 1) return true;
    lastCol = std::max(lastCol, 1);
  } else if (lastRow < 1 || lastCol < 1) {
    const QByteArray lineEnd =
        IsUtf16(encoding)
            ? EncodeUtf16(u"\r\n", encoding == TextEncoding::Utf16Le ? ByteOrder::LittleEndian
                                                                     : ByteOrder::BigEndian)
            : QByteArray("\r\n");
    return sink(lineEnd);
  }

  // A UTF-16 file that ended in half a unit ends so again while its text ends in the unit
  // that byte read as: its own bytes back, and the same text when read again.
  std::optional<unsigned char> oddLastByte;
  if (options.styled && options.styled->file.encoding == encoding && IsUtf16(encoding))
    oddLastByte = options.styled->file.oddLastByte;
  const char16_t oddLastUnit = oddLastByte ? OddLastByteUnit(*oddLastByte) : u'\0';
  const ByteOrder oddLastOrder =
      encoding == TextEncoding::Utf16Le ? ByteOrder::LittleEndian : ByteOrder::BigEndian;

  const int threads = JobThreads::countFor(options.threads);
  // Declared before the threads, so that a run still being encoded outlives them.
  std::deque<std::unique_ptr<RowRun>> inFlight;
  std::vector<std::unique_ptr<RowRun>> spare;
  std::unique_ptr<JobThreads> workers;
  if (threads > 1) workers = std::make_unique<JobThreads>(threads);
  // Enough runs ahead to keep every thread busy while this one writes.
  const std::size_t maxInFlight = workers ? static_cast<std::size_t>(threads) + 1 : 1;
  const qint64 blockBytes = std::max<qint64>(options.blockBytes, 1);
  // Rows per run, so that a run makes about a block; guessed at first, then learnt.
  qint64 rowsPerRun = std::max<qint64>(blockBytes / (8 * qint64{lastCol}), 1);
  int nextRow = 1;
  while (nextRow <= lastRow || !inFlight.empty()) {
    while (nextRow <= lastRow && inFlight.size() < maxInFlight) {
      std::unique_ptr<RowRun> run;
      if (spare.empty()) {
        run = std::make_unique<RowRun>(cells, lastCol, encoding, options.delimiter, blockBytes,
                                       options.styled, lastRow);
      } else {
        run = std::move(spare.back());
        spare.pop_back();
      }
      const int last = static_cast<int>(std::min<qint64>(lastRow, nextRow + rowsPerRun - 1));
      run->setRows(nextRow, last);
      nextRow = last + 1;
      if (workers)
        workers->submit(*run);
      else
        run->run();
      inFlight.push_back(std::move(run));
    }
    std::unique_ptr<RowRun> run = std::move(inFlight.front());
    inFlight.pop_front();
    if (workers) workers->wait(*run);
    const QByteArrayView bytes = run->bytes();
    if (run->lastRow() == lastRow && oddLastByte &&
        bytes.endsWith(EncodeUtf16(QStringView(&oddLastUnit, 1), oddLastOrder))) {
      const char byte = static_cast<char>(*oddLastByte);
      if (!sink(bytes.chopped(2)) || !sink(QByteArrayView(&byte, 1))) return false;
    } else if (!sink(bytes)) {
      return false;
    }
    if (options.progress) options.progress(run->lastRow(), lastRow);
    const qint64 bytesPerRow = std::max<qint64>(run->bytes().size() / run->rowCount(), 1);
    rowsPerRun = std::clamp<qint64>(blockBytes / bytesPerRow, 1, kMaxGridRows);
    spare.push_back(std::move(run));
  }
  return true;
}

QByteArray EncodeCsv(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding,
                     char16_t delimiter) {
  QByteArray bytes;
  CsvWriteOptions options;
  options.delimiter = delimiter;
  WriteCsvBlocks(
      cells, lastRow, lastCol, encoding,
      [&bytes](QByteArrayView block) {
        bytes.append(block);
        return true;
      },
      options);
  return bytes;
}

SafeWriteResult WriteCsvFile(const QString& path, const CsvCellSource& cells, int lastRow,
                             int lastCol, TextEncoding encoding, const CsvWriteOptions& options) {
  SafeFileWriter file(path, SafeWriteOptions{.sync = options.sync,
                                             .backupFolder = options.backupFolder,
                                             .expected = options.expected,
                                             .keptCopy = options.keptCopy,
                                             .replaceLink = options.replaceLink});
  if (file.open() && WriteCsvBlocks(
                         cells, lastRow, lastCol, encoding,
                         [&file](QByteArrayView block) { return file.write(block); }, options))
    file.commit();
  return file.result();
}

}  // namespace tavlo
