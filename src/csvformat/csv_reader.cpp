#include "csvformat/csv_reader.h"

#include "core/euc_jp_codec.h"
#include "core/outside_file.h"
#include "csvformat/csv_delimiter.h"
#include "csvformat/csv_direct_record.h"
#include "csvformat/csv_field_splitter.h"
#include "csvformat/csv_parallel_reader.h"
#include "csvformat/csv_record_scanner.h"
#include "csvformat/job_threads.h"
#include "csvformat/utf16_cesu8_device.h"

#include <QFile>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// Bytes of the file's start that tell EUC-JP from CP932.
constexpr qint64 kEucJpProbeBytes = qint64{1} << 20;

struct FileFacts {
  TextEncoding encoding = TextEncoding::Cp932;
  char16_t delimiter = u',';
  bool hasCr = false;
  std::optional<LineEnd> lineEnd;  // the first one, once found
};

// One piece of the first pass, counted on a thread of its own.
struct CensusJob : Job {
  QByteArrayView bytes;
  Utf8Census census;
  void run() override {
    census = Utf8Census();
    census.feed(bytes);
  }
};

// The line end at the first CR or LF of bytes, if any; a CR at their very end is taken with the
// byte that follows, which is read next.
std::optional<LineEnd> FirstLineEnd(const char* bytes, qint64 n, bool atEnd) {
  for (qint64 i = 0; i < n; ++i) {
    if (bytes[i] == kLf) return LineEnd::Lf;
    if (bytes[i] == kCr) {
      if (i + 1 < n) return bytes[i + 1] == kLf ? LineEnd::CrLf : LineEnd::Cr;
      return atEnd ? std::optional(LineEnd::Cr) : std::nullopt;
    }
  }
  return std::nullopt;
}

// First pass: whether any CR occurs, the first line end and, when needed, whether the file is
// UTF-8. Stops as soon as these are settled: the census can tell before the end when the bytes
// still to come could no longer change the answer, which for a Japanese CP932 file with CR LF
// line ends is within the first half. Reads a chunk per thread at a time and counts the chunks
// at once, merged in order.
int ScanFile(QIODevice& device, qint64 chunkBytes, int threads, bool needEncoding, FileFacts& facts,
             bool& utf8) {
  const qint64 size = device.size();
  const int pieces = needEncoding && size > chunkBytes ? std::max(threads, 1) : 1;
  const qint64 roundBytes = chunkBytes * pieces;
  RawBuffer<char> buffer;
  buffer.reserve(roundBytes + 1, 0);
  std::vector<CensusJob> jobs(static_cast<std::size_t>(pieces));
  std::unique_ptr<JobThreads> workers;
  if (pieces > 1) workers = std::make_unique<JobThreads>(pieces - 1);
  Utf8Census census;
  bool hasCr = false;
  bool lastWasCr = false;
  qint64 done = 0;
  bool settled = !needEncoding;
  for (;;) {
    qint64 n = 0;
    while (n < roundBytes) {
      const qint64 got = device.read(buffer.data() + n, roundBytes - n);
      if (got < 0) return kReadFailed;
      if (got == 0) break;
      n += got;
    }
    if (lastWasCr && !facts.lineEnd)
      facts.lineEnd = n > 0 && buffer.data()[0] == kLf ? LineEnd::CrLf : LineEnd::Cr;
    if (n == 0) break;
    done += n;
    const char* bytes = buffer.data();
    if (!hasCr) hasCr = std::memchr(bytes, kCr, n) != nullptr;
    if (!facts.lineEnd) {
      facts.lineEnd = FirstLineEnd(bytes, n, false);
      lastWasCr = !facts.lineEnd && bytes[n - 1] == kCr;
    }
    if (!settled) {
      // Pieces of at least four bytes, so that a sequence cut by a piece's end is completed by
      // the start of the next.
      const int used = n >= 4 * qint64{pieces} ? pieces : 1;
      const qint64 pieceBytes = (n + used - 1) / used;
      for (int i = 1; i < used; ++i) {
        const qint64 begin = i * pieceBytes;
        jobs[i].bytes = QByteArrayView(bytes + begin, std::min(n, begin + pieceBytes) - begin);
        workers->submit(jobs[i]);
      }
      census.feed(QByteArrayView(bytes, std::min(n, pieceBytes)));
      for (int i = 1; i < used; ++i) {
        workers->wait(jobs[i]);
        census.merge(jobs[i].census,
                     jobs[i].bytes.first(std::min<qsizetype>(3, jobs[i].bytes.size())));
      }
      // Each byte still to come adds at most one invalid byte, or half a valid sequence.
      const qint64 left = std::max<qint64>(size - done, 0) + 3;
      settled = census.valid() + left / 2 < census.invalid() ||
                (census.valid() > census.invalid() + left && !census.onlyKanaLike());
    }
    if (hasCr && facts.lineEnd && settled) break;
  }
  census.finish();
  facts.hasCr = hasCr;
  utf8 = census.isUtf8();
  return kNoFailure;
}

// Reads up to limit bytes from the device's position; *atEnd tells whether the device ended.
std::optional<QByteArray> ReadHead(QIODevice& device, qint64 limit, bool& atEnd) {
  QByteArray head(limit, Qt::Uninitialized);
  qint64 n = 0;
  atEnd = false;
  while (n < limit) {
    const qint64 got = device.read(head.data() + n, limit - n);
    if (got < 0) return std::nullopt;
    if (got == 0) {
      atEnd = true;
      break;
    }
    n += got;
  }
  head.truncate(n);
  // A full head may have been the whole file.
  if (!atEnd) {
    char probe;
    const qint64 got = device.read(&probe, 1);
    if (got < 0) return std::nullopt;
    atEnd = got == 0;
  }
  return head;
}

// The encoding a byte-order mark at the start of head announces, and the mark's size.
std::optional<TextEncoding> EncodingOfMark(QByteArrayView head, qint64& markSize) {
  for (const TextEncoding encoding :
       {TextEncoding::Utf8Bom, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
    if (head.startsWith(ByteOrderMarkOf(encoding))) {
      markSize = ByteOrderMarkOf(encoding).size();
      return encoding;
    }
  }
  return std::nullopt;
}

// Decodes and splits each record as soon as it is found, into buffers reused for every line.
class SequentialReader : public CsvRecordScanner {
 public:
  SequentialReader(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options,
                   const FileFacts& facts, CsvReadResult& result)
      : CsvRecordScanner(device, options, !facts.hasCr, static_cast<char>(facts.delimiter)),
        splitter_(facts.encoding, facts.delimiter, options.limits.maxFieldsPerLine),
        result_(result),
        direct_(splitter_, this->options(), sink, result) {}

 private:
  int record(qint64 begin, qint64 end) override {
    return direct_.read(QByteArrayView(buffer() + begin, end - begin), recordLineEnd(),
                        [this] { releaseRecord(); });
  }
  qint64 recordsFound() const override { return result_.lineCount; }

  const CsvFieldSplitter splitter_;
  const CsvReadResult& result_;
  CsvDirectRecord direct_;
};

CsvReadResult Fail(CsvReadResult result, int failure) {
  result.status = CsvReadStatus::Failed;
  result.failureCode = static_cast<Failure>(failure);
  return result;
}

}  // namespace

int CsvRowBatch::widest() const {
  quint32 widest = 0;
  for (int i = 0; i < size_; ++i) widest = std::max(widest, rowStarts_[i + 1] - rowStarts_[i]);
  return static_cast<int>(widest);
}

CsvRecordShape CsvRowBatch::shape(int i) const {
  CsvRecordShape shape;
  if (!infos_) return shape;
  const CsvRecordInfo& info = infos_[i];
  shape.lineEnd = info.lineEnd;
  shape.quoting = info.quoting;
  shape.inexact = info.inexact;
  if (info.quoting == FieldQuoting::Some) {
    const auto words = (static_cast<std::size_t>(rowStarts_[i + 1] - rowStarts_[i]) + 63) / 64;
    shape.quotedBits = std::span(quotedBits_ + info.bitsStart, words);
  }
  if (info.inexact)
    shape.bytes = QByteArrayView(raw_ + records_[2 * i], records_[2 * i + 1] - records_[2 * i]);
  return shape;
}

bool CsvRowSink::addShapedRow(int line, std::span<const QStringView> fields,
                              const CsvRecordShape&) {
  return addRow(line, fields);
}

int CsvRowSink::addRows(const CsvRowBatch& rows) {
  for (int i = 0; i < rows.size(); ++i)
    if (!addShapedRow(rows.firstLine() + i, rows.fields(i), rows.shape(i))) return i;
  return rows.size();
}

CsvReadResult ReadCsvDevice(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options) {
  CsvReadResult result;
  if (!device.isOpen() || !device.isReadable()) return Fail(result, kReadCannotOpen);
  if (device.isSequential() || !device.seek(0)) return Fail(result, kReadFailed);

  CsvReadOptions checked = options;
  checked.chunkBytes = std::max<qint64>(options.chunkBytes, 1);

  const int threads = JobThreads::countFor(checked.threads);
  FileFacts facts;
  bool atEnd = false;
  const std::optional<QByteArray> mark = ReadHead(device, 3, atEnd);
  if (!mark) return Fail(result, kReadFailed);
  qint64 start = 0;
  const std::optional<TextEncoding> marked = EncodingOfMark(*mark, start);
  if (checked.encoding) {
    facts.encoding = *checked.encoding;
    // A mark of the encoding asked for is still a mark, not text.
    if (facts.encoding == TextEncoding::Utf8 || facts.encoding == TextEncoding::Utf8Bom)
      facts.encoding = marked == TextEncoding::Utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
    if (marked != facts.encoding) start = 0;
  } else {
    facts.encoding = marked.value_or(TextEncoding::Cp932);
  }
  const bool needEncoding = !checked.encoding && !marked;

  // A UTF-16 file is read through its CESU-8 form, whose records end at ASCII bytes.
  std::optional<Utf16Cesu8Device> utf16;
  if (IsUtf16(facts.encoding)) {
    utf16.emplace(
        device,
        facts.encoding == TextEncoding::Utf16Le ? ByteOrder::LittleEndian : ByteOrder::BigEndian,
        start);
    if (!utf16->open(QIODevice::ReadOnly)) return Fail(result, kReadFailed);
    start = 0;
  }
  QIODevice& text = utf16 ? static_cast<QIODevice&>(*utf16) : device;
  if (!text.seek(0)) return Fail(result, kReadFailed);

  bool utf8 = false;
  if (const int failure = ScanFile(text, checked.chunkBytes, threads, needEncoding, facts, utf8))
    return Fail(result, failure);
  if (needEncoding) {
    if (utf8) {
      facts.encoding = TextEncoding::Utf8;
    } else {
      if (!device.seek(0)) return Fail(result, kReadFailed);
      const std::optional<QByteArray> probe = ReadHead(device, kEucJpProbeBytes, atEnd);
      if (!probe) return Fail(result, kReadFailed);
      if (WeighEucJp(*probe, !atEnd).isEucJp()) facts.encoding = TextEncoding::EucJp;
    }
  }

  // The delimiter, from the decoded start of the text.
  if (checked.delimiter) {
    facts.delimiter = *checked.delimiter;
  } else {
    if (!text.seek(utf16 ? 0 : start)) return Fail(result, kReadFailed);
    const std::optional<QByteArray> head = ReadHead(text, kDelimiterProbeBytes, atEnd);
    if (!head) return Fail(result, kReadFailed);
    const CsvFieldSplitter decoder(facts.encoding, u',', 1);
    QString decoded(head->size(), Qt::Uninitialized);
    decoded.truncate(decoder.decode(*head, reinterpret_cast<char16_t*>(decoded.data())));
    facts.delimiter = DetectCsvDelimiter(decoded, !atEnd, checked.fileName, !facts.hasCr);
  }

  result.encoding = facts.encoding;
  result.delimiter = facts.delimiter;
  result.lineEnd = facts.lineEnd.value_or(LineEnd::CrLf);
  if (!text.seek(utf16 ? 0 : start)) return Fail(result, kReadFailed);
  const qint64 total = text.size();

  int failure = kNoFailure;
  if (threads > 1) {
    CsvParallelReader reader(text, sink, checked, facts.encoding, facts.delimiter, !facts.hasCr,
                             threads, result);
    failure = reader.read(total);
  } else {
    SequentialReader reader(text, sink, checked, facts, result);
    failure = reader.run(total);
  }
  if (failure) return Fail(result, failure);
  if (utf16) result.oddLastByte = utf16->oddLastByte();
  return result;
}

CsvReadResult ReadCsvFile(const QString& path, CsvRowSink& sink, const CsvReadOptions& options) {
  CsvReadResult failed;
  const OutsideFile opened = OpenOutsideFile(path);
  if (!opened.ok()) {
    failed.systemError = opened.systemError;
    return Fail(failed, opened.failure == OutsideFileFailure::NotRegularFile ? kReadNotRegular
                                                                             : kReadCannotOpen);
  }
  QFile& file = *opened.file;
  errno = 0;
  CsvReadOptions named = options;
  if (named.fileName.isEmpty()) named.fileName = path;
  CsvReadResult result = ReadCsvDevice(file, sink, named);
  if (result.failureCode == kReadFailed) result.systemError = errno;
  return result;
}

}  // namespace tavlo
