// Finds where the records of a CSV file begin and end (the rules are in csv_reader.h), byte
// by byte and without decoding: the line ends, quotes, delimiters and spaces that shape a
// record are ASCII bytes that stand for themselves in CP932, UTF-8, EUC-JP and the CESU-8 form
// of UTF-16 alike. ("|" may be the second byte of a CP932 character; it then only makes a
// quote right after that character count as opening a field, and the fields are still cut on
// the decoded text.) What becomes of each
// record is the subclass's business.
#pragma once

#include "csvformat/csv_reader.h"

#include <QIODevice>

#include <cstring>
#include <memory>

namespace tavlo {

// A buffer that grows without clearing what it gets, unlike std::vector::resize.
template <typename T>
class RawBuffer {
 public:
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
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

class CsvRecordScanner {
 public:
  CsvRecordScanner(QIODevice& device, const CsvReadOptions& options, bool lfEndsLines,
                   char delimiter);
  virtual ~CsvRecordScanner() = default;
  CsvRecordScanner(const CsvRecordScanner&) = delete;
  CsvRecordScanner& operator=(const CsvRecordScanner&) = delete;

  // Reads from the device's position to its end, handing over every record in file order.
  // Returns the first failure, of the scan or of record().
  int run(qint64 total);

 protected:
  // The record held in bytes begin..end of buffer(), its line end excluded, valid until
  // record() returns. Returning a failure stops the scan.
  virtual int record(qint64 begin, qint64 end) = 0;
  // Records handed to record() so far: a record still open once the limit is reached fails as
  // one line too many, as it would once complete, rather than as too long.
  virtual qint64 recordsFound() const = 0;

  const char* buffer() const { return raw_.data(); }
  // Inside record(): how the record ended.
  LineEnd recordLineEnd() const { return recordLineEnd_; }
  const CsvReadOptions& options() const { return options_; }
  // Inside record(): its bytes are no longer needed. They are dropped, and the buffer shrinks
  // to what follows them, so that a record of many megabytes is not held twice (as bytes and
  // as text) while the receiver stores it. buffer() is not to be used after this.
  void releaseRecord();

 private:
  enum class RecordScan { Ended, NeedMore, Runaway };
  // Where a record stands, byte by byte, in deciding whether a line end ends it.
  enum class QuoteScan { FieldStart, Unquoted, Quoted, QuoteInQuoted };

  void compact();
  int handOver(qint64 begin, qint64 end, LineEnd lineEnd);
  // The kind of the line end at pos. Requires: the byte after a CR there is in the buffer,
  // or the file ends with that CR.
  LineEnd lineEndAt(qint64 pos) const;
  void startAfter(qint64 pos);
  int takeRecords(bool atEnd);
  RecordScan scanRecord(qint64& end, bool atEnd);
  QuoteScan stateAfterPlainRun(const char* from, const char* to, QuoteScan state) const;

  QIODevice& device_;
  const CsvReadOptions& options_;
  const bool lfEndsLines_;
  const char delimiter_;

  RawBuffer<char> raw_;
  qint64 size_ = 0;       // bytes in raw_
  qint64 lineStart_ = 0;  // first byte of the record not yet handed over
  qint64 scanPos_ = 0;    // the record's bytes before this position are scanned
  bool skipLf_ = false;   // a CR ended the last record; an LF right after it belongs to it
  QuoteScan state_ = QuoteScan::FieldStart;  // where the scan stands at scanPos_
  int lineEndsTaken_ = 0;                    // by the record's open quoted field
  qint64 firstLineEnd_ = -1;                 // the record's first line end, -1 before one
  qint64 recordEnd_ = 0;                     // of the record being handed over
  qint64 released_ = 0;                      // bytes releaseRecord() dropped from the front
  LineEnd recordLineEnd_ = LineEnd::None;    // of the record being handed over
};

}  // namespace tavlo
