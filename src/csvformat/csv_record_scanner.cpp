#include "csvformat/csv_record_scanner.h"

#include <string.h>

#include <algorithm>

namespace tavlo {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

CsvRecordScanner::CsvRecordScanner(QIODevice& device, const CsvReadOptions& options,
                                   bool lfEndsLines, char delimiter)
    : device_(device), options_(options), lfEndsLines_(lfEndsLines), delimiter_(delimiter) {}

int CsvRecordScanner::run(qint64 total) {
  const qint64 chunk = options_.chunkBytes;
  qint64 done = device_.pos();
  bool atEnd = false;
  while (!atEnd) {
    compact();
    raw_.reserve(size_ + chunk, size_);
    const qint64 n = device_.read(raw_.data() + size_, chunk);
    if (n < 0) return kReadFailed;
    atEnd = n == 0;
    size_ += n;
    done += n;
    total = std::max(total, done);
    if (options_.progress && !atEnd) options_.progress(done, total);
    if (const int failure = takeRecords(atEnd)) return failure;
    // The record still open must not outgrow the limit while it waits for more bytes; a CR
    // at the end waiting for its follower is its line end, not part of it.
    const bool crWaits = !lfEndsLines_ && size_ > lineStart_ && raw_.data()[size_ - 1] == kCr;
    if (size_ - lineStart_ - (crWaits ? 1 : 0) > options_.limits.maxLineBytes)
      return recordsFound() >= options_.limits.maxLines ? kReadTooManyLines : kReadLineTooLong;
  }
  if (options_.progress) options_.progress(total, total);
  return kNoFailure;
}

// Moves the record in progress to the front of the buffer.
void CsvRecordScanner::compact() {
  if (lineStart_ == 0) return;
  std::memmove(raw_.data(), raw_.data() + lineStart_, size_ - lineStart_);
  size_ -= lineStart_;
  scanPos_ -= lineStart_;
  if (firstLineEnd_ >= 0) firstLineEnd_ -= lineStart_;
  lineStart_ = 0;
}

int CsvRecordScanner::handOver(qint64 begin, qint64 end, LineEnd lineEnd) {
  recordEnd_ = end;
  released_ = 0;
  recordLineEnd_ = lineEnd;
  return record(begin, end);
}

LineEnd CsvRecordScanner::lineEndAt(qint64 pos) const {
  if (lfEndsLines_) return LineEnd::Lf;
  return pos + 1 < size_ && raw_.data()[pos + 1] == kLf ? LineEnd::CrLf : LineEnd::Cr;
}

void CsvRecordScanner::releaseRecord() {
  // The byte at the record's end (its line end, if any) stays: the next record starts after it.
  const qint64 drop = recordEnd_ - released_;
  if (drop <= 0) return;
  RawBuffer<char> rest;
  const qint64 kept = size_ - drop;
  rest.reserve(std::max(kept, options_.chunkBytes), 0);
  std::memcpy(rest.data(), raw_.data() + drop, static_cast<size_t>(kept));
  raw_ = std::move(rest);
  size_ = kept;
  lineStart_ = 0;
  scanPos_ = std::max<qint64>(scanPos_ - drop, 0);
  if (firstLineEnd_ >= 0) firstLineEnd_ -= drop;
  released_ += drop;
}

// The next record starts after the line end at pos.
void CsvRecordScanner::startAfter(qint64 pos) {
  lineStart_ = scanPos_ = pos + 1;
  skipLf_ = !lfEndsLines_;
  state_ = QuoteScan::FieldStart;
  lineEndsTaken_ = 0;
  firstLineEnd_ = -1;
}

int CsvRecordScanner::takeRecords(bool atEnd) {
  for (;;) {
    if (skipLf_) {
      if (lineStart_ == size_) return kNoFailure;  // the byte after the CR is still to come
      if (raw_.data()[lineStart_] == kLf) scanPos_ = ++lineStart_;
      skipLf_ = false;
    }
    if (lineStart_ == size_) return kNoFailure;
    qint64 end = 0;
    RecordScan scan = scanRecord(end, atEnd);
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
        if (const int failure = handOver(lineStart_, end, lineEndAt(end))) return failure;
        startAfter(end - released_);
        break;
      case RecordScan::Runaway:
        // Read again line by line: its first line now, the rest as the records they make.
        if (const int failure = handOver(lineStart_, firstLineEnd_, lineEndAt(firstLineEnd_)))
          return failure;
        startAfter(firstLineEnd_);
        break;
      case RecordScan::NeedMore: {
        if (!atEnd) return kNoFailure;
        const int failure = handOver(lineStart_, size_, LineEnd::None);
        lineStart_ = scanPos_ = size_;
        return failure;
      }
    }
  }
}

// Finds where the record starting at lineStart_ ends, going on from scanPos_ and state_.
// A CR is taken as a line end only once the byte after it is in the buffer (or the file ends
// there): whether an LF follows tells how the line ended.
CsvRecordScanner::RecordScan CsvRecordScanner::scanRecord(qint64& end, bool atEnd) {
  const char* raw = raw_.data();
  const char lineEnd = lfEndsLines_ ? kLf : kCr;
  // Scanning stops before this byte: the last one when it may be a CR whose follower is yet to
  // come.
  const qint64 limit =
      lfEndsLines_ || atEnd || size_ == 0 || raw[size_ - 1] != kCr ? size_ : size_ - 1;
  if (state_ == QuoteScan::FieldStart || state_ == QuoteScan::Unquoted) {
    // Most records hold no quote: two fast searches settle them.
    const char* from = raw + scanPos_;
    const void* found = std::memchr(from, lineEnd, std::max<qint64>(limit - scanPos_, 0));
    const qint64 stop = found ? static_cast<const char*>(found) - raw : limit;
    if (!std::memchr(from, '"', std::max<qint64>(stop - scanPos_, 0))) {
      if (found) {
        end = stop;
        return RecordScan::Ended;
      }
      if (stop > scanPos_) state_ = stateAfterPlainRun(from, raw + stop, state_);
      scanPos_ = std::max(scanPos_, limit);
      return RecordScan::NeedMore;
    }
  }
  QuoteScan state = state_;
  const char delimiter = delimiter_;
  for (qint64 i = scanPos_; i < limit; ++i) {
    const char c = raw[i];
    switch (state) {
      case QuoteScan::FieldStart:
        if (c == ' ' || c == delimiter) break;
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
        if (c == delimiter) {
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
        } else if (c == delimiter) {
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
  scanPos_ = std::max(scanPos_, limit);
  return RecordScan::NeedMore;
}

// The state after a run of bytes without quotes and line ends.
CsvRecordScanner::QuoteScan CsvRecordScanner::stateAfterPlainRun(const char* from, const char* to,
                                                                 QuoteScan state) const {
  if (const void* delimiter = ::memrchr(from, delimiter_, to - from)) {
    state = QuoteScan::FieldStart;
    from = static_cast<const char*>(delimiter) + 1;
  }
  if (state == QuoteScan::FieldStart && std::any_of(from, to, [](char c) { return c != ' '; }))
    state = QuoteScan::Unquoted;
  return state;
}

}  // namespace tavlo
