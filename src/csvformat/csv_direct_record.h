// One record decoded and handed to the receiver on the calling thread, with the checks a read
// line by line makes. Used for every record when reading on one thread, and for records too
// big to be worth copying into a batch when reading on several.
#pragma once

#include "csvformat/csv_field_splitter.h"
#include "csvformat/csv_reader.h"
#include "csvformat/csv_record_scanner.h"

#include <QByteArrayView>

#include <vector>

namespace tavlo {

class CsvDirectRecord {
 public:
  CsvDirectRecord(const CsvFieldSplitter& splitter, const CsvReadOptions& options, CsvRowSink& sink,
                  CsvReadResult& result)
      : splitter_(splitter),
        limits_(options.limits),
        bigRecordBytes_(options.bigRecordBytes),
        sink_(sink),
        result_(result) {}

  bool isBig(qint64 bytes) const { return bytes >= bigRecordBytes_; }

  // bytes are the record's; a big record's are released by releaseBytes once decoded.
  template <typename Release>
  int read(QByteArrayView bytes, LineEnd lineEnd, Release&& releaseBytes) {
    if (result_.lineCount >= limits_.maxLines) return kReadTooManyLines;
    if (bytes.size() > limits_.maxLineBytes) return kReadLineTooLong;
    const bool big = isBig(bytes.size());
    RawBuffer<char16_t> own;
    RawBuffer<char16_t>& text = big ? own : text_;
    text.reserve(bytes.size(), 0);
    size_t count = 0;
    CsvFieldShape fieldShape;
    quotedBits_.clear();
    if (const int failure = splitter_.split(bytes, text.data(), &result_.escapeCount, fields_,
                                            count, fieldShape, quotedBits_))
      return failure;
    CsvRecordShape shape;
    shape.lineEnd = lineEnd;
    shape.quoting = fieldShape.quoting;
    shape.inexact = fieldShape.inexact;
    shape.quotedBits = quotedBits_;
    // A big record's bytes go before the receiver stores it; the rare one that must keep
    // them keeps a copy.
    QByteArray kept;
    if (shape.inexact) {
      if (big) kept = bytes.toByteArray();
      shape.bytes = big ? QByteArrayView(kept) : bytes;
    }
    if (big) releaseBytes();
    ++result_.lineCount;
    result_.maxFieldCount = std::max(result_.maxFieldCount, static_cast<int>(count));
    if (!sink_.addShapedRow(result_.lineCount, std::span(fields_.data(), count), shape))
      return kReadStoppedByReceiver;
    return kNoFailure;
  }

 private:
  const CsvFieldSplitter& splitter_;
  const CsvLimits& limits_;
  const qint64 bigRecordBytes_;
  CsvRowSink& sink_;
  CsvReadResult& result_;
  RawBuffer<char16_t> text_;         // reused for every ordinary record
  std::vector<QStringView> fields_;  // only grows
  std::vector<std::uint64_t> quotedBits_;
};

}  // namespace tavlo
