#include "csvformat/csv_writer.h"

#include "core/sheet_limits.h"
#include "csvformat/job_threads.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>

namespace tavlo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kByteOrderMark = u'\uFEFF';

using EncodeFunction = char* (*)(QStringView, char*);

char* EncodeCp932Replacing(QStringView text, char* out) {
  return EncodeCp932To(text, out, '?');
}

// Writes the field with its quotes, each inner quote doubled.
char* EncodeQuoted(QStringView text, char* out, EncodeFunction encode) {
  *out++ = '"';
  for (;;) {
    const qsizetype quote = text.indexOf(QChar(kQuote));
    if (quote < 0) break;
    out = encode(text.first(quote), out);
    *out++ = '"';
    *out++ = '"';
    text = text.sliced(quote + 1);
  }
  out = encode(text, out);
  *out++ = '"';
  return out;
}

// Escapes at the start of a text that are written as the bytes of a leading blank or mark: the
// ideographic space (CP932 81 40, UTF-8 E3 80 80) or U+FEFF (EF BB BF). Read back, they would
// be that character, and the field would need quotes it was written without.
bool EscapesJoinIntoABlank(QStringView text) {
  auto startsWith = [&text](std::initializer_list<char16_t> units) {
    if (text.size() < static_cast<qsizetype>(units.size())) return false;
    qsizetype i = 0;
    for (const char16_t unit : units)
      if (text[i++].unicode() != unit) return false;
    return true;
  };
  return startsWith({EscapeOfByte(0x81), u'@'}) ||
         startsWith({EscapeOfByte(0xE3), EscapeOfByte(0x80), EscapeOfByte(0x80)}) ||
         startsWith({EscapeOfByte(0xEF), EscapeOfByte(0xBB), EscapeOfByte(0xBF)});
}

// Rows encoded into a buffer of their own, on whichever thread runs it. Reads the cells only.
class RowRun : public Job {
 public:
  // Room for about a block is taken here, on the calling thread, and kept for every run.
  RowRun(const CsvCellSource& cells, int lastCol, TextEncoding encoding, qint64 blockBytes)
      : cells_(cells),
        lastCol_(lastCol),
        encode_(encoding == TextEncoding::Cp932 ? &EncodeCp932Replacing : &EncodeUtf8To),
        // Bytes one UTF-16 unit may need; a doubled quote (two bytes) stays within it.
        bytesPerUnit_(encoding == TextEncoding::Cp932 ? 2 : 3) {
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
    for (int row = firstRow_; row <= lastRow_; ++row) {
      for (int col = 1; col <= lastCol_; ++col) {
        const QStringView text = cells_.cell(row, col);
        // Comma, two quotes, CR LF.
        char* out = room(text.size() * bytesPerUnit_ + 5);
        if (col > 1) *out++ = ',';
        out = CsvFieldNeedsQuotes(text) ? EncodeQuoted(text, out, encode_) : encode_(text, out);
        size_ = out - data_.get();
      }
      char* out = room(2);
      *out++ = '\r';
      *out++ = '\n';
      size_ = out - data_.get();
    }
  }

 private:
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
  const EncodeFunction encode_;
  const qint64 bytesPerUnit_;
  int firstRow_ = 1;
  int lastRow_ = 0;
  std::unique_ptr<char[]> data_;
  qint64 size_ = 0;
  qint64 capacity_ = 0;
};

}  // namespace

bool CsvFieldNeedsQuotes(QStringView text) {
  if (text.isEmpty()) return false;
  const char16_t first = text.front().unicode();
  if (first == u' ' || first == u'\t' || first == kIdeographicSpace || first == kByteOrderMark ||
      (IsEscapeUnit(first) && EscapesJoinIntoABlank(text)))
    return true;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c <= kComma && (c == kComma || c == kQuote || c == u'\r' || c == u'\n')) return true;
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
                    int maxExamples)
      : cells_(cells),
        firstRow_(firstRow),
        lastRow_(lastRow),
        lastCol_(lastCol),
        maxExamples_(maxExamples) {}

  const CsvUnencodable& found() const { return found_; }

  void run() override {
    for (int row = firstRow_; row <= lastRow_; ++row)
      for (int col = 1; col <= lastCol_; ++col) {
        const QStringView text = cells_.cell(row, col);
        if (!IsCp932Encodable(text)) count(text, row, col);
      }
  }

 private:
  void count(QStringView text, int row, int col) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i].unicode();
      if (IsCp932Encodable(unit)) continue;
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
  const int firstRow_;
  const int lastRow_;
  const int lastCol_;
  const int maxExamples_;
  CsvUnencodable found_;
};

}  // namespace

CsvUnencodable FindCp932Unencodable(const CsvCellSource& cells, int lastRow, int lastCol,
                                    int maxExamples, int threads) {
  threads = JobThreads::countFor(threads);
  // A few runs per thread, so that one whose rows hold more text does not hold the rest up.
  const int runCount = threads > 1 ? std::clamp(lastRow / 1024, 1, 4 * threads) : 1;
  std::vector<std::unique_ptr<UnencodableSearch>> runs;
  for (int i = 0; i < runCount; ++i) {
    const int first = 1 + static_cast<int>(qint64{lastRow} * i / runCount);
    const int last = static_cast<int>(qint64{lastRow} * (i + 1) / runCount);
    runs.push_back(std::make_unique<UnencodableSearch>(cells, first, last, lastCol, maxExamples));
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
  if (encoding == TextEncoding::Utf8Bom && !sink(kUtf8Bom)) return false;
  if (lastRow < 1 || lastCol < 1) return sink("\r\n");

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
        run = std::make_unique<RowRun>(cells, lastCol, encoding, blockBytes);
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
    if (!sink(run->bytes())) return false;
    if (options.progress) options.progress(run->lastRow(), lastRow);
    const qint64 bytesPerRow = std::max<qint64>(run->bytes().size() / run->rowCount(), 1);
    rowsPerRun = std::clamp<qint64>(blockBytes / bytesPerRow, 1, kMaxGridRows);
    spare.push_back(std::move(run));
  }
  return true;
}

QByteArray EncodeCsv(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding) {
  QByteArray bytes;
  WriteCsvBlocks(cells, lastRow, lastCol, encoding, [&bytes](QByteArrayView block) {
    bytes.append(block);
    return true;
  });
  return bytes;
}

SafeWriteResult WriteCsvFile(const QString& path, const CsvCellSource& cells, int lastRow,
                             int lastCol, TextEncoding encoding, const CsvWriteOptions& options) {
  SafeFileWriter file(path,
                      SafeWriteOptions{.sync = options.sync, .backupFolder = options.backupFolder});
  if (file.open() && WriteCsvBlocks(
                         cells, lastRow, lastCol, encoding,
                         [&file](QByteArrayView block) { return file.write(block); }, options))
    file.commit();
  return file.result();
}

}  // namespace tavlo
