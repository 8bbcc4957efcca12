#include "csvformat/csv_reader.h"

#include <QFile>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tavlo {
namespace {

// The characters that shape a file are ASCII. In CP932 every second byte is 0x40 or above and
// in UTF-8 every byte of a multibyte character is 0x80 or above, so these bytes always stand
// for themselves: lines can be found in the raw bytes before decoding.
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kSpace = u' ';

// A buffer that grows without clearing what it gets, unlike std::vector::resize.
template <typename T>
class RawBuffer {
 public:
  T* data() { return data_.get(); }
  // Keeps the first keep elements.
  void reserve(qint64 needed, qint64 keep) {
    if (needed <= capacity_) return;
    const qint64 capacity = std::max(needed, capacity_ * 2);
    std::unique_ptr<T[]> grown(new T[capacity]);
    if (keep > 0) std::memcpy(grown.get(), data_.get(), keep * sizeof(T));
    data_ = std::move(grown);
    capacity_ = capacity;
  }

 private:
  std::unique_ptr<T[]> data_;
  qint64 capacity_ = 0;
};

struct FileFacts {
  TextEncoding encoding = TextEncoding::Cp932;
  bool hasCr = false;
};

// First pass: the encoding and whether any CR occurs. Stops as soon as both are settled: the
// census can tell before the end when the bytes still to come could no longer change the
// answer, which for a Japanese CP932 file with CR LF line ends is within the first chunk.
int ScanFile(QIODevice& device, qint64 chunkBytes, FileFacts& facts) {
  RawBuffer<char> buffer;
  buffer.reserve(chunkBytes, 0);
  Utf8Census census;
  char head[3];
  int headSize = 0;
  bool hasCr = false;
  auto hasBom = [&] { return headSize == 3 && QByteArrayView(head, 3) == kUtf8Bom; };
  const qint64 size = device.size();
  qint64 done = 0;
  bool settled = false;
  for (;;) {
    const qint64 n = device.read(buffer.data(), chunkBytes);
    if (n < 0) return kCsvReadError;
    if (n == 0) break;
    done += n;
    const char* bytes = buffer.data();
    for (qint64 i = 0; headSize < 3 && i < n; ++i) head[headSize++] = bytes[i];
    if (!hasCr) hasCr = std::memchr(bytes, kCr, n) != nullptr;
    if (!settled) {
      census.feed(QByteArrayView(bytes, n));
      // Each byte still to come adds at most one invalid byte, or half a valid sequence.
      const qint64 left = std::max<qint64>(size - done, 0) + 3;
      settled = hasBom() || census.valid() + left / 2 < census.invalid() ||
                (census.valid() > census.invalid() + left && !census.onlyKanaLike());
    }
    if (hasCr && headSize == 3 && settled) break;
  }
  census.finish();
  facts.hasCr = hasCr;
  if (hasBom())
    facts.encoding = TextEncoding::Utf8Bom;
  else if (census.isUtf8())
    facts.encoding = TextEncoding::Utf8;
  else
    facts.encoding = TextEncoding::Cp932;
  return kCsvReadOk;
}

// Where a record stands, byte by byte, in deciding whether a line end ends it.
enum class QuoteScan { FieldStart, Unquoted, Quoted, QuoteInQuoted };

// Second pass: finds the lines, decodes each into one reused buffer, splits it into views.
class LineReader {
 public:
  LineReader(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options,
             const FileFacts& facts, CsvReadResult& result)
      : device_(device),
        sink_(sink),
        options_(options),
        lfEndsLines_(!facts.hasCr),
        decode_(facts.encoding == TextEncoding::Cp932 ? &DecodeCp932Bytes : &DecodeUtf8Bytes),
        result_(result) {}

  int run(qint64 total) {
    const qint64 chunk = options_.chunkBytes;
    qint64 done = device_.pos();
    bool atEnd = false;
    while (!atEnd) {
      compact();
      raw_.reserve(size_ + chunk, size_);
      const qint64 n = device_.read(raw_.data() + size_, chunk);
      if (n < 0) return kCsvReadError;
      atEnd = n == 0;
      size_ += n;
      done += n;
      total = std::max(total, done);
      if (options_.progress && !atEnd) options_.progress(done, total);
      if (const int failure = takeRecords(atEnd)) return failure;
      // The record still open must not outgrow the limit while it waits for more bytes.
      if (size_ - lineStart_ > options_.limits.maxLineBytes) return kCsvLineTooLong;
    }
    if (options_.progress) options_.progress(total, total);
    return kCsvReadOk;
  }

 private:
  enum class RecordScan { Ended, NeedMore, Runaway };

  static qsizetype DecodeCp932Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
    return DecodeCp932(bytes, out, escapes);
  }
  static qsizetype DecodeUtf8Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
    return DecodeUtf8(bytes, out, escapes);
  }

  // Moves the record in progress to the front of the buffer.
  void compact() {
    if (lineStart_ == 0) return;
    std::memmove(raw_.data(), raw_.data() + lineStart_, size_ - lineStart_);
    size_ -= lineStart_;
    scanPos_ -= lineStart_;
    if (firstLineEnd_ >= 0) firstLineEnd_ -= lineStart_;
    lineStart_ = 0;
  }

  // The next record starts after the line end at pos.
  void startAfter(qint64 pos) {
    lineStart_ = scanPos_ = pos + 1;
    skipLf_ = !lfEndsLines_;
    state_ = QuoteScan::FieldStart;
    lineEndsTaken_ = 0;
    firstLineEnd_ = -1;
  }

  int takeRecords(bool atEnd) {
    for (;;) {
      if (skipLf_) {
        if (lineStart_ == size_) return kCsvReadOk;  // the byte after the CR is still to come
        if (raw_.data()[lineStart_] == kLf) scanPos_ = ++lineStart_;
        skipLf_ = false;
      }
      if (lineStart_ == size_) return kCsvReadOk;
      qint64 end = 0;
      RecordScan scan = scanRecord(end);
      // A quote left open must not swallow the rest of the file; nor may a record of several
      // lines fail for its size where its lines one by one would not.
      if (firstLineEnd_ >= 0) {
        const qint64 reach = scan == RecordScan::Ended ? end : size_;
        if (reach - lineStart_ > options_.limits.maxLineBytes ||
            (scan == RecordScan::NeedMore && atEnd && state_ == QuoteScan::Quoted))
          scan = RecordScan::Runaway;
      }
      switch (scan) {
        case RecordScan::Ended:
          if (const int failure = emitLine(lineStart_, end)) return failure;
          startAfter(end);
          break;
        case RecordScan::Runaway:
          // Read again line by line: its first line now, the rest as the records they make.
          if (const int failure = emitLine(lineStart_, firstLineEnd_)) return failure;
          startAfter(firstLineEnd_);
          break;
        case RecordScan::NeedMore: {
          if (!atEnd) return kCsvReadOk;
          const int failure = emitLine(lineStart_, size_);
          lineStart_ = scanPos_ = size_;
          return failure;
        }
      }
    }
  }

  // Finds where the record starting at lineStart_ ends, going on from scanPos_ and state_.
  RecordScan scanRecord(qint64& end) {
    const char* raw = raw_.data();
    const char lineEnd = lfEndsLines_ ? kLf : kCr;
    if (state_ == QuoteScan::FieldStart || state_ == QuoteScan::Unquoted) {
      // Most records hold no quote: two fast searches settle them.
      const char* from = raw + scanPos_;
      const void* found = std::memchr(from, lineEnd, size_ - scanPos_);
      const qint64 stop = found ? static_cast<const char*>(found) - raw : size_;
      if (!std::memchr(from, '"', stop - scanPos_)) {
        if (found) {
          end = stop;
          return RecordScan::Ended;
        }
        state_ = StateAfterPlainRun(from, raw + stop, state_);
        scanPos_ = size_;
        return RecordScan::NeedMore;
      }
    }
    QuoteScan state = state_;
    for (qint64 i = scanPos_; i < size_; ++i) {
      const char c = raw[i];
      switch (state) {
        case QuoteScan::FieldStart:
          if (c == ' ' || c == ',') break;
          if (c == '"') {
            state = QuoteScan::Quoted;
            break;
          }
          if (c == lineEnd) {
            end = i;
            return RecordScan::Ended;
          }
          state = QuoteScan::Unquoted;
          break;
        case QuoteScan::Unquoted:
          if (c == ',') {
            state = QuoteScan::FieldStart;
          } else if (c == lineEnd) {
            end = i;
            return RecordScan::Ended;
          }
          break;
        case QuoteScan::Quoted:
          if (c == '"') {
            state = QuoteScan::QuoteInQuoted;
          } else if (c == lineEnd) {
            if (firstLineEnd_ < 0) firstLineEnd_ = i;
            if (++lineEndsTaken_ >= options_.limits.maxLineEndsInQuotes) {
              state_ = state;
              scanPos_ = i + 1;
              return RecordScan::Runaway;
            }
          }
          break;
        case QuoteScan::QuoteInQuoted:
          if (c == '"') {
            state = QuoteScan::Quoted;
          } else if (c == ',') {
            state = QuoteScan::FieldStart;
          } else if (c == lineEnd) {
            end = i;
            return RecordScan::Ended;
          } else {
            state = QuoteScan::Unquoted;
          }
          break;
      }
    }
    state_ = state;
    scanPos_ = size_;
    return RecordScan::NeedMore;
  }

  // The state after a run of bytes without quotes and line ends.
  static QuoteScan StateAfterPlainRun(const char* from, const char* to, QuoteScan state) {
    if (const void* comma = ::memrchr(from, ',', to - from)) {
      state = QuoteScan::FieldStart;
      from = static_cast<const char*>(comma) + 1;
    }
    if (state == QuoteScan::FieldStart && std::any_of(from, to, [](char c) { return c != ' '; }))
      state = QuoteScan::Unquoted;
    return state;
  }

  int emitLine(qint64 begin, qint64 end) {
    if (result_.lineCount >= options_.limits.maxLines) return kCsvTooManyLines;
    const qint64 size = end - begin;
    if (size > options_.limits.maxLineBytes) return kCsvLineTooLong;
    text_.reserve(size, 0);
    const qsizetype length =
        decode_(QByteArrayView(raw_.data() + begin, size), text_.data(), &result_.escapeCount);
    if (const int failure = split(text_.data(), length)) return failure;
    ++result_.lineCount;
    result_.maxFieldCount = std::max(result_.maxFieldCount, static_cast<int>(fieldCount_));
    if (!sink_.addRow(result_.lineCount, std::span(fields_.data(), fieldCount_)))
      return kCsvStoppedByReceiver;
    return kCsvReadOk;
  }

  // Cuts at every comma while counting quotes; a line whose quotes call for the quote-aware
  // split (rare) is then split again.
  int split(char16_t* text, qsizetype length) {
    fieldCount_ = 0;
    if (length == 0) return kCsvReadOk;
    const size_t maxFields = options_.limits.maxFieldsPerLine;
    // The count and the array live in locals so that storing a view does not make the compiler
    // reload the vector's members for every character.
    size_t count = 0;
    QStringView* views = fields_.data();
    bool tooMany = false;
    qsizetype quotes = 0;
    const char16_t* start = text;
    const char16_t* const end = text + length;
    for (const char16_t* p = text; p < end; ++p) {
      const char16_t c = *p;
      if (c > kComma) continue;  // most characters: letters, digits, all of Japanese
      if (c == kComma) {
        if (count == maxFields) {
          tooMany = true;
        } else {
          if (count == fields_.size()) views = growFields();
          views[count++] = QStringView(start, p - start);
        }
        start = p + 1;
      } else if (c == kQuote) {
        ++quotes;
      }
    }
    if (quotes > 0 && quotes % 2 == 0) return splitQuoted(text, length);
    if (tooMany || count == maxFields) return kCsvTooManyFields;
    if (count == fields_.size()) views = growFields();
    views[count++] = QStringView(start, end - start);
    fieldCount_ = count;
    return kCsvReadOk;
  }

  // Unquoting never makes a field longer, so each field is written back over the line itself,
  // behind the read position, and the views point there.
  int splitQuoted(char16_t* text, qsizetype length) {
    const size_t maxFields = options_.limits.maxFieldsPerLine;
    size_t count = 0;
    qsizetype r = 0;
    qsizetype w = 0;
    for (;;) {
      while (r < length && text[r] == kSpace) ++r;
      const qsizetype fieldStart = w;
      if (r < length && text[r] == kQuote) {
        ++r;
        while (r < length) {
          if (text[r] == kQuote) {
            if (r + 1 < length && text[r + 1] == kQuote) {
              text[w++] = kQuote;
              r += 2;
              continue;
            }
            ++r;
            break;
          }
          text[w++] = text[r++];
        }
      }
      while (r < length && text[r] != kComma) text[w++] = text[r++];
      if (count == maxFields) return kCsvTooManyFields;
      if (count == fields_.size()) growFields();
      fields_[count++] = QStringView(text + fieldStart, w - fieldStart);
      if (r == length) break;
      ++r;  // the comma; a comma at the end leaves one more, empty field
    }
    fieldCount_ = count;
    return kCsvReadOk;
  }

  QStringView* growFields() {
    fields_.resize(std::max<size_t>(64, fields_.size() * 2));
    return fields_.data();
  }

  QIODevice& device_;
  CsvRowSink& sink_;
  const CsvReadOptions& options_;
  const bool lfEndsLines_;
  qsizetype (*const decode_)(QByteArrayView, char16_t*, qsizetype*);
  CsvReadResult& result_;

  RawBuffer<char> raw_;
  qint64 size_ = 0;       // bytes in raw_
  qint64 lineStart_ = 0;  // first byte of the record not yet handed over
  qint64 scanPos_ = 0;    // the record's bytes before this position are scanned
  bool skipLf_ = false;   // a CR ended the last record; an LF right after it belongs to it
  QuoteScan state_ = QuoteScan::FieldStart;  // where the scan stands at scanPos_
  int lineEndsTaken_ = 0;                    // by the record's open quoted field
  qint64 firstLineEnd_ = -1;                 // the record's first line end, -1 before one

  RawBuffer<char16_t> text_;
  std::vector<QStringView> fields_;  // only grows; the first fieldCount_ are the line's
  size_t fieldCount_ = 0;
};

CsvReadResult Fail(CsvReadResult result, int failure) {
  result.status = CsvReadStatus::Failed;
  result.failureCode = failure;
  return result;
}

}  // namespace

CsvReadResult ReadCsvDevice(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options) {
  CsvReadResult result;
  if (!device.isOpen() || !device.isReadable()) return Fail(result, kCsvCannotOpen);
  if (device.isSequential() || !device.seek(0)) return Fail(result, kCsvReadError);

  CsvReadOptions checked = options;
  checked.chunkBytes = std::max<qint64>(options.chunkBytes, 1);

  FileFacts facts;
  if (const int failure = ScanFile(device, checked.chunkBytes, facts)) return Fail(result, failure);
  result.encoding = facts.encoding;
  const qint64 start = facts.encoding == TextEncoding::Utf8Bom ? kUtf8Bom.size() : 0;
  if (!device.seek(start)) return Fail(result, kCsvReadError);

  LineReader reader(device, sink, checked, facts, result);
  if (const int failure = reader.run(device.size())) return Fail(result, failure);
  return result;
}

CsvReadResult ReadCsvFile(const QString& path, CsvRowSink& sink, const CsvReadOptions& options) {
  CsvReadResult failed;
  // Opened here rather than by QFile, which keeps no errno for the message.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failed.systemError = errno;
    return Fail(failed, kCsvCannotOpen);
  }
  struct stat st;
  const int statError = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (statError != 0) {
    failed.systemError = statError;
    ::close(fd);
    return Fail(failed, kCsvCannotOpen);
  }
  QFile file;
  // Unbuffered: the reader asks for big chunks itself, a second copy through Qt's buffer
  // would only cost time.
  if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Fail(failed, kCsvCannotOpen);
  }
  errno = 0;
  CsvReadResult result = ReadCsvDevice(file, sink, options);
  if (result.failureCode == kCsvReadError) result.systemError = errno;
  return result;
}

}  // namespace tavlo
