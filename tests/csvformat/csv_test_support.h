// Small helpers shared by the CSV tests: readable failure output for Qt strings, a receiver
// that keeps the rows it reads, and a sheet of cells to write.
#pragma once

#include "csvformat/csv_reader.h"
#include "csvformat/csv_writer.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/qt_printers.h"
#include "support/test_cases.h"

namespace tavlo::test {

using Rows = std::vector<std::vector<QString>>;
using Cells = std::map<std::pair<int, int>, QString>;

class CollectingSink : public CsvRowSink {
 public:
  bool addRow(int line, std::span<const QStringView> fields) override {
    linesInOrder = linesInOrder && line == static_cast<int>(rows.size()) + 1;
    auto& row = rows.emplace_back();
    for (const QStringView field : fields) row.push_back(field.toString());
    return line != stopAfterLine;
  }

  Rows rows;
  bool linesInOrder = true;
  int stopAfterLine = -1;
};

struct ReadOutcome {
  CsvReadResult result;
  Rows rows;
};

inline ReadOutcome ReadBytes(QByteArray bytes, const CsvReadOptions& options = {}) {
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  CollectingSink sink;
  ReadOutcome outcome{ReadCsvDevice(device, sink, options), std::move(sink.rows)};
  EXPECT_TRUE(sink.linesInOrder);
  return outcome;
}

// Cells by (row, column), counted from 1; cells not set are empty.
class SheetSource : public CsvCellSource {
 public:
  SheetSource() = default;
  explicit SheetSource(Cells cells) : cells_(std::move(cells)) {}
  QStringView cell(int row, int col) const override {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? QStringView() : QStringView(it->second);
  }
  void set(int row, int col, QString text) { cells_[{row, col}] = std::move(text); }

 private:
  Cells cells_;
};

}  // namespace tavlo::test
