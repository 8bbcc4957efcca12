// Receives the lines of a CSV file into a cell store laid out as the sheet holds them (line n
// is row n, its fields columns 1, 2, ...; row 0 and column 0 stay empty), growing it once per
// batch to two rows and two columns more than the lines and the widest line. Each line's style
// goes with it, and the file's style as a whole is gathered on the way.
#pragma once

#include "core/cell_store.h"
#include "core/file_style.h"
#include "core/sheet_cost.h"
#include "csvformat/csv_reader.h"

#include <array>
#include <atomic>
#include <vector>

namespace tavlo {

class CsvStoreSink : public CsvRowSink {
 public:
  // stop, when given, ends the read as soon as it is set; cost, when given, as soon as the
  // cells would cost more than it allows (the lines are costed before the store grows for
  // them).
  explicit CsvStoreSink(CellStore& cells, const std::atomic<bool>* stop = nullptr,
                        SheetCost* cost = nullptr)
      : cells_(cells), stop_(stop), cost_(cost) {}

  bool addRow(int line, std::span<const QStringView> fields) override;
  bool addShapedRow(int line, std::span<const QStringView> fields,
                    const CsvRecordShape& shape) override;
  int addRows(const CsvRowBatch& rows) override;

  // The file's style, from the lines read, for a file read in the given encoding.
  FileStyle style(TextEncoding encoding, char16_t delimiter) const;
  // The same, with what the read found of the file as a whole.
  FileStyle style(const CsvReadResult& result) const;
  // The read was stopped by the cost.
  bool tooBig() const { return tooBig_; }

 private:
  bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }
  bool affordable(std::span<const QStringView> fields);
  void grow(int lastLine, int widest);
  void store(int line, std::span<const QStringView> fields, const CsvRecordShape& shape);

  CellStore& cells_;
  const std::atomic<bool>* stop_;
  SheetCost* cost_;
  bool tooBig_ = false;
  std::array<int, 4> lineEnds_{};        // lines by their line end
  LineEnd lastLineEnd_ = LineEnd::CrLf;  // a file without lines ends as if it had one
  std::vector<int> fieldCounts_;         // lines by their number of fields
  int quotedLines_ = 0;                  // with every field quoted
  bool unquotedLines_ = false;           // with a field not quoted
};

}  // namespace tavlo
