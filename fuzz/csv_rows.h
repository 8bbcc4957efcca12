// Reads CSV bytes from memory into a list of rows, for the CSV fuzzers.
#pragma once

#include "csvformat/csv_reader.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <vector>

namespace tavlo::fuzz {

using CsvRows = std::vector<std::vector<QString>>;

// Pairs the reader's result with every row it handed on, including the rows delivered before a
// limit stopped the read.
struct CsvOutcome {
  CsvReadResult result;
  CsvRows rows;
};

// The bytes are taken by value because QBuffer needs a non-const QByteArray to point at.
inline CsvOutcome ReadCsvBytes(QByteArray bytes, const CsvReadOptions& options) {
  struct Sink : CsvRowSink {
    CsvRows rows;
    int fieldLimit = 0;
    bool addRow(int line, std::span<const QStringView> fields) override {
      // Rows arrive numbered 1, 2, 3 and so on, so a skipped or repeated line number aborts the
      // run.
      Check(line == static_cast<int>(rows.size()) + 1, "lines are numbered in order from 1");
      Check(static_cast<int>(fields.size()) <= fieldLimit, "no line beyond the field limit");
      auto& row = rows.emplace_back();
      row.reserve(fields.size());
      for (const QStringView field : fields) row.push_back(field.toString());
      // Returning true asks the reader to go on.
      return true;
    }
  } sink;
  // Must be set before reading, since addRow checks each line against it.
  sink.fieldLimit = options.limits.maxFieldsPerLine;
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  CsvOutcome outcome;
  outcome.result = ReadCsvDevice(device, sink, options);
  outcome.rows = std::move(sink.rows);
  return outcome;
}

}  // namespace tavlo::fuzz
