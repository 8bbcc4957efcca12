#include "csvformat/csv_parallel_reader.h"

#include <algorithm>

namespace tavlo {

// Records copied out of the scanner's buffer, and what a worker made of them.
struct CsvParallelReader::Batch : Job {
  std::vector<char> raw;
  std::vector<qint64> records;       // begin, end, ... into raw
  std::vector<CsvRecordInfo> infos;  // one per record; the line end known when it was copied

  // The worker's part.
  RawBuffer<char16_t> text;
  std::vector<QStringView> views;  // only the first rowStarts.back() are fields
  std::vector<quint32> rowStarts{0};
  std::vector<qsizetype> escapes;  // per record decoded, and per failing record it decoded
  std::vector<std::uint64_t> quotedBits;
  size_t decoded = 0;
  int failure = kNoFailure;  // of the record after the decoded ones, when there is one
  const CsvFieldSplitter& splitter;
  const qint64 maxLineBytes;

  // Room for a batch of about the given size, taken on this thread: memory that worker
  // threads take and give back lingers in their own malloc arenas.
  Batch(qint64 bytes, const CsvFieldSplitter& fieldSplitter, qint64 lineLimit)
      : splitter(fieldSplitter), maxLineBytes(lineLimit) {
    const auto room = static_cast<size_t>(std::max<qint64>(bytes, 1) * 2);
    raw.reserve(room);
    text.reserve(static_cast<qint64>(room), 0);
    views.resize(room / 4);
  }

  size_t recordCount() const { return records.size() / 2; }

  // Empties the batch for the next records; its buffers keep their room, so that a read
  // allocates and touches its memory once rather than once per batch.
  void reset() {
    raw.clear();
    records.clear();
    infos.clear();
    quotedBits.clear();
    rowStarts.assign(1, 0);
    escapes.clear();
    decoded = 0;
    failure = kNoFailure;
  }

  void run() override {
    text.reserve(static_cast<qint64>(raw.size()), 0);
    rowStarts.reserve(recordCount() + 1);
    escapes.reserve(recordCount());
    size_t count = 0;
    qint64 at = 0;
    for (size_t i = 0; i < recordCount(); ++i) {
      const qint64 begin = records[2 * i];
      const qint64 size = records[2 * i + 1] - begin;
      if (size > maxLineBytes) {
        failure = kReadLineTooLong;
        return;
      }
      qsizetype found = 0;
      CsvFieldShape shape;
      CsvRecordInfo& info = infos[i];
      info.bitsStart = static_cast<quint32>(quotedBits.size());
      failure = splitter.split(QByteArrayView(raw.data() + begin, size), text.data() + at, &found,
                               views, count, shape, quotedBits);
      escapes.push_back(found);
      if (failure) return;
      info.quoting = shape.quoting;
      info.inexact = shape.inexact;
      // A record never decodes to more units than it has bytes.
      at += size;
      rowStarts.push_back(static_cast<quint32>(count));
      ++decoded;
    }
  }
};

CsvParallelReader::CsvParallelReader(QIODevice& device, CsvRowSink& sink,
                                     const CsvReadOptions& options, TextEncoding encoding,
                                     char16_t delimiter, bool lfEndsLines, int threads,
                                     CsvReadResult& result)
    : CsvRecordScanner(device, options, lfEndsLines, static_cast<char>(delimiter)),
      sink_(sink),
      splitter_(encoding, delimiter, options.limits.maxFieldsPerLine),
      // Enough batches ahead to keep every worker busy while this thread hands lines over.
      maxInFlight_(2 * static_cast<size_t>(std::max(threads, 1))),
      result_(result),
      direct_(splitter_, this->options(), sink, result),
      workers_(std::make_unique<JobThreads>(std::max(threads, 1))) {}

CsvParallelReader::~CsvParallelReader() {
  workers_.reset();
}

int CsvParallelReader::read(qint64 total) {
  const int failure = run(total);
  if (handOverFailed_) return failure;
  // The scan's own failure, if any, comes after every record found before it.
  dispatch();
  while (!inFlight_.empty())
    if (const int handOverFailure = handOverOldest()) return handOverFailure;
  return failure;
}

int CsvParallelReader::record(qint64 begin, qint64 end) {
  if (direct_.isBig(end - begin)) return readDirectly(begin, end);
  if (!filling_) {
    if (spare_.empty()) {
      filling_ =
          std::make_unique<Batch>(options().batchBytes, splitter_, options().limits.maxLineBytes);
    } else {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  std::vector<char>& raw = filling_->raw;
  filling_->records.push_back(static_cast<qint64>(raw.size()));
  raw.insert(raw.end(), buffer() + begin, buffer() + end);
  filling_->records.push_back(static_cast<qint64>(raw.size()));
  filling_->infos.push_back(CsvRecordInfo{.lineEnd = recordLineEnd()});
  // Past the limit the read fails at the first record too many; no need to look further.
  if (++recordsFound_ > options().limits.maxLines) return kReadTooManyLines;
  if (static_cast<qint64>(raw.size()) >= options().batchBytes) {
    dispatch();
    while (inFlight_.size() > maxInFlight_)
      if (const int failure = handOverOldest()) return failure;
  }
  return kNoFailure;
}

// A record this big is not worth copying into a batch: once every line before it is handed
// over, it is decoded here, its bytes released before the receiver stores it.
int CsvParallelReader::readDirectly(qint64 begin, qint64 end) {
  ++recordsFound_;
  dispatch();
  while (!inFlight_.empty())
    if (const int failure = handOverOldest()) return failure;
  const int failure = direct_.read(QByteArrayView(buffer() + begin, end - begin), recordLineEnd(),
                                   [this] { releaseRecord(); });
  if (failure) handOverFailed_ = true;
  return failure;
}

void CsvParallelReader::dispatch() {
  if (!filling_) return;
  workers_->submit(*filling_);
  inFlight_.push_back(std::move(filling_));
}

int CsvParallelReader::handOverOldest() {
  std::unique_ptr<Batch> batch = std::move(inFlight_.front());
  inFlight_.pop_front();
  workers_->wait(*batch);
  const int failure = handOver(*batch);
  if (failure) handOverFailed_ = true;
  batch->reset();
  spare_.push_back(std::move(batch));
  return failure;
}

// Hands the batch's lines to the receiver with the same checks, in the same order, as a
// single thread makes them line by line.
int CsvParallelReader::handOver(Batch& batch) {
  const CsvLimits& limits = options().limits;
  const size_t room = static_cast<size_t>(std::max(limits.maxLines - result_.lineCount, 0));
  const size_t usable = std::min(batch.decoded, room);
  if (usable > 0) {
    CsvRowBatch rows(result_.lineCount + 1, static_cast<int>(usable), batch.views.data(),
                     batch.rowStarts.data());
    rows.setShapes(batch.infos.data(), batch.quotedBits.data(), batch.raw.data(),
                   batch.records.data());
    const size_t taken = static_cast<size_t>(std::max(sink_.addRows(rows), 0));
    // The line that stopped the read counts as read, as it does line by line.
    const size_t counted = taken < usable ? taken + 1 : usable;
    for (size_t i = 0; i < counted; ++i) {
      result_.escapeCount += batch.escapes[i];
      result_.maxFieldCount = std::max(
          result_.maxFieldCount, static_cast<int>(batch.rowStarts[i + 1] - batch.rowStarts[i]));
    }
    result_.lineCount += static_cast<int>(counted);
    if (taken < usable) return kReadStoppedByReceiver;
  }
  if (usable == batch.recordCount()) return kNoFailure;
  if (result_.lineCount >= limits.maxLines) return kReadTooManyLines;
  if (batch.escapes.size() > batch.decoded) result_.escapeCount += batch.escapes[batch.decoded];
  return batch.failure;
}

}  // namespace tavlo
