#include "csvformat/csv_parallel_reader.h"

#include <algorithm>
#include <cstring>
#include <future>

namespace tavlo {

// Records copied out of the scanner's buffer, and what a worker made of them.
struct CsvParallelReader::Batch {
  std::vector<char> raw;
  std::vector<qint64> records;  // begin, end, ... into raw

  // The worker's part.
  std::unique_ptr<char16_t[]> text;
  std::vector<QStringView> views;  // only the first rowStarts.back() are fields
  std::vector<quint32> rowStarts{0};
  std::vector<qsizetype> escapes;  // per record decoded, and per failing record it decoded
  size_t decoded = 0;
  int failure = kCsvReadOk;  // of the record after the decoded ones, when there is one
  // Destroyed first: waits for the worker before the rest goes away.
  std::future<void> done;

  size_t recordCount() const { return records.size() / 2; }

  void decode(const CsvFieldSplitter& splitter, qint64 maxLineBytes) {
    text.reset(new char16_t[std::max<size_t>(raw.size(), 1)]);
    rowStarts.reserve(recordCount() + 1);
    escapes.reserve(recordCount());
    size_t count = 0;
    qint64 at = 0;
    for (size_t i = 0; i < recordCount(); ++i) {
      const qint64 begin = records[2 * i];
      const qint64 size = records[2 * i + 1] - begin;
      if (size > maxLineBytes) {
        failure = kCsvLineTooLong;
        return;
      }
      qsizetype found = 0;
      failure = splitter.split(QByteArrayView(raw.data() + begin, size), text.get() + at, &found,
                               views, count);
      escapes.push_back(found);
      if (failure) return;
      // A record never decodes to more units than it has bytes.
      at += size;
      rowStarts.push_back(static_cast<quint32>(count));
      ++decoded;
    }
  }
};

CsvParallelReader::CsvParallelReader(QIODevice& device, CsvRowSink& sink,
                                     const CsvReadOptions& options, TextEncoding encoding,
                                     bool lfEndsLines, int threads, CsvReadResult& result)
    : CsvRecordScanner(device, options, lfEndsLines),
      sink_(sink),
      splitter_(encoding, options.limits.maxFieldsPerLine),
      maxInFlight_(static_cast<size_t>(std::max(threads, 1))),
      result_(result) {}

CsvParallelReader::~CsvParallelReader() = default;

int CsvParallelReader::read(qint64 total) {
  const int failure = run(total);
  if (handOverFailed_) return failure;
  // The scan's own failure, if any, comes after every record found before it.
  if (const int handOverFailure = chunkScanned()) return handOverFailure;
  dispatch();
  while (!inFlight_.empty())
    if (const int handOverFailure = handOverOldest()) return handOverFailure;
  return failure;
}

int CsvParallelReader::record(qint64 begin, qint64 end) {
  pending_.push_back(begin);
  pending_.push_back(end);
  // Past the limit the read fails at the first record too many; no need to look further.
  if (++recordsFound_ > options().limits.maxLines) return kCsvTooManyLines;
  return kCsvReadOk;
}

int CsvParallelReader::chunkScanned() {
  if (!pending_.empty()) {
    if (!filling_) filling_ = std::make_unique<Batch>();
    std::vector<char>& raw = filling_->raw;
    const qint64 first = pending_.front();
    const qint64 shift = static_cast<qint64>(raw.size()) - first;
    raw.insert(raw.end(), buffer() + first, buffer() + pending_.back());
    for (const qint64 offset : pending_) filling_->records.push_back(offset + shift);
    pending_.clear();
  }
  if (filling_ && static_cast<qint64>(filling_->raw.size()) >= options().batchBytes) dispatch();
  while (inFlight_.size() > maxInFlight_)
    if (const int failure = handOverOldest()) return failure;
  return kCsvReadOk;
}

void CsvParallelReader::dispatch() {
  if (!filling_) return;
  Batch* batch = filling_.get();
  const qint64 maxLineBytes = options().limits.maxLineBytes;
  batch->done = std::async(std::launch::async,
                           [this, batch, maxLineBytes] { batch->decode(splitter_, maxLineBytes); });
  inFlight_.push_back(std::move(filling_));
}

int CsvParallelReader::handOverOldest() {
  std::unique_ptr<Batch> batch = std::move(inFlight_.front());
  inFlight_.pop_front();
  const int failure = handOver(*batch);
  if (failure) handOverFailed_ = true;
  return failure;
}

// Hands the batch's lines to the receiver with the same checks, in the same order, as a
// single thread makes them line by line.
int CsvParallelReader::handOver(Batch& batch) {
  batch.done.get();
  const CsvLimits& limits = options().limits;
  const size_t room = static_cast<size_t>(std::max(limits.maxLines - result_.lineCount, 0));
  const size_t usable = std::min(batch.decoded, room);
  if (usable > 0) {
    const CsvRowBatch rows(result_.lineCount + 1, static_cast<int>(usable), batch.views.data(),
                           batch.rowStarts.data());
    const size_t taken = static_cast<size_t>(std::max(sink_.addRows(rows), 0));
    // The line that stopped the read counts as read, as it does line by line.
    const size_t counted = taken < usable ? taken + 1 : usable;
    for (size_t i = 0; i < counted; ++i) {
      result_.escapeCount += batch.escapes[i];
      result_.maxFieldCount = std::max(
          result_.maxFieldCount, static_cast<int>(batch.rowStarts[i + 1] - batch.rowStarts[i]));
    }
    result_.lineCount += static_cast<int>(counted);
    if (taken < usable) return kCsvStoppedByReceiver;
  }
  if (usable == batch.recordCount()) return kCsvReadOk;
  if (result_.lineCount >= limits.maxLines) return kCsvTooManyLines;
  if (batch.escapes.size() > batch.decoded) result_.escapeCount += batch.escapes[batch.decoded];
  return batch.failure;
}

}  // namespace tavlo
