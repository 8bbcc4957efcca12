#include "csvformat/csv_reader.h"

#include "csvformat/csv_direct_record.h"
#include "csvformat/csv_field_splitter.h"
#include "csvformat/csv_parallel_reader.h"
#include "csvformat/csv_record_scanner.h"
#include "csvformat/job_threads.h"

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

constexpr char kCr = '\r';

struct FileFacts {
  TextEncoding encoding = TextEncoding::Cp932;
  bool hasCr = false;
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

// First pass: the encoding and whether any CR occurs. Stops as soon as both are settled: the
// census can tell before the end when the bytes still to come could no longer change the
// answer, which for a Japanese CP932 file with CR LF line ends is within the first half. Reads
// a chunk per thread at a time and counts the chunks at once, merged in order.
int ScanFile(QIODevice& device, qint64 chunkBytes, int threads, FileFacts& facts) {
  const qint64 size = device.size();
  const int pieces = size > chunkBytes ? std::max(threads, 1) : 1;
  const qint64 roundBytes = chunkBytes * pieces;
  RawBuffer<char> buffer;
  buffer.reserve(roundBytes, 0);
  std::vector<CensusJob> jobs(static_cast<std::size_t>(pieces));
  std::unique_ptr<JobThreads> workers;
  if (pieces > 1) workers = std::make_unique<JobThreads>(pieces - 1);
  Utf8Census census;
  char head[3];
  int headSize = 0;
  bool hasCr = false;
  auto hasBom = [&] { return headSize == 3 && QByteArrayView(head, 3) == kUtf8Bom; };
  qint64 done = 0;
  bool settled = false;
  for (;;) {
    qint64 n = 0;
    while (n < roundBytes) {
      const qint64 got = device.read(buffer.data() + n, roundBytes - n);
      if (got < 0) return kCsvReadError;
      if (got == 0) break;
      n += got;
    }
    if (n == 0) break;
    done += n;
    const char* bytes = buffer.data();
    for (qint64 i = 0; headSize < 3 && i < n; ++i) head[headSize++] = bytes[i];
    if (!hasCr) hasCr = std::memchr(bytes, kCr, n) != nullptr;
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

// Decodes and splits each record as soon as it is found, into buffers reused for every line.
class SequentialReader : public CsvRecordScanner {
 public:
  SequentialReader(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options,
                   const FileFacts& facts, CsvReadResult& result)
      : CsvRecordScanner(device, options, !facts.hasCr),
        splitter_(facts.encoding, options.limits.maxFieldsPerLine),
        result_(result),
        direct_(splitter_, this->options(), sink, result) {}

 private:
  int record(qint64 begin, qint64 end) override {
    return direct_.read(QByteArrayView(buffer() + begin, end - begin), [this] { releaseRecord(); });
  }
  qint64 recordsFound() const override { return result_.lineCount; }

  const CsvFieldSplitter splitter_;
  const CsvReadResult& result_;
  CsvDirectRecord direct_;
};

CsvReadResult Fail(CsvReadResult result, int failure) {
  result.status = CsvReadStatus::Failed;
  result.failureCode = failure;
  return result;
}

}  // namespace

int CsvRowBatch::widest() const {
  quint32 widest = 0;
  for (int i = 0; i < size_; ++i) widest = std::max(widest, rowStarts_[i + 1] - rowStarts_[i]);
  return static_cast<int>(widest);
}

int CsvRowSink::addRows(const CsvRowBatch& rows) {
  for (int i = 0; i < rows.size(); ++i)
    if (!addRow(rows.firstLine() + i, rows.fields(i))) return i;
  return rows.size();
}

CsvReadResult ReadCsvDevice(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options) {
  CsvReadResult result;
  if (!device.isOpen() || !device.isReadable()) return Fail(result, kCsvCannotOpen);
  if (device.isSequential() || !device.seek(0)) return Fail(result, kCsvReadError);

  CsvReadOptions checked = options;
  checked.chunkBytes = std::max<qint64>(options.chunkBytes, 1);

  const int threads = JobThreads::countFor(checked.threads);
  FileFacts facts;
  if (const int failure = ScanFile(device, checked.chunkBytes, threads, facts))
    return Fail(result, failure);
  result.encoding = facts.encoding;
  const qint64 start = facts.encoding == TextEncoding::Utf8Bom ? kUtf8Bom.size() : 0;
  if (!device.seek(start)) return Fail(result, kCsvReadError);

  int failure = kCsvReadOk;
  if (threads > 1) {
    CsvParallelReader reader(device, sink, checked, facts.encoding, !facts.hasCr, threads, result);
    failure = reader.read(device.size());
  } else {
    SequentialReader reader(device, sink, checked, facts, result);
    failure = reader.run(device.size());
  }
  if (failure) return Fail(result, failure);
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
