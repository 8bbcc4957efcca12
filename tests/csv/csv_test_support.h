// Small helpers shared by the CSV tests: readable failure output for Qt strings, a receiver
// that keeps the rows it reads, and a sheet of cells to write.
#pragma once

#include "csv/csv_reader.h"
#include "csv/csv_writer.h"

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

namespace tavlo::test {

using Rows = std::vector<std::vector<QString>>;
using Cells = std::map<std::pair<int, int>, QString>;

// Names parameterised tests after their case's name field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.name;
  }
};

// Bytes of a literal, embedded NULs included.
template <size_t N>
QByteArray Bytes(const char (&literal)[N]) {
  return QByteArray(literal, N - 1);
}

// The escape a byte that begins no character reads as.
inline QString Esc(unsigned char byte) {
  return QString(QChar(EscapeOfByte(byte)));
}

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
