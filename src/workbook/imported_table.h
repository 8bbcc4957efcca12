// The first sheet of a workbook as read: cell texts by row and column, counted from 0. Cells
// are small records kept in reading order and sorted once at the end, so a few cells far apart
// cost no more than a few cells side by side; their texts live in large blocks owned by the
// table, and a text many cells show (a shared string, a repeated cell) is kept once.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavlo {

class ImportedTable {
 public:
  // A text held by the table, for as many of its cells as show it.
  class Text {
   public:
    Text() = default;
    QStringView view() const { return QStringView(data_, size_); }
    bool isEmpty() const { return size_ == 0; }

   private:
    friend class ImportedTable;
    Text(const char16_t* data, qsizetype size) : data_(data), size_(size) {}
    const char16_t* data_ = nullptr;
    qsizetype size_ = 0;
  };

  struct Cell {
    int row;
    int col;
    Text text;
  };

  ImportedTable() = default;
  ImportedTable(ImportedTable&&) noexcept = default;
  ImportedTable& operator=(ImportedTable&&) noexcept = default;
  ImportedTable(const ImportedTable&) = delete;
  ImportedTable& operator=(const ImportedTable&) = delete;

  // Room for this many cells, so that a big sheet's cells are not moved as they grow; memory
  // the cells do not fill is never touched.
  void reserve(std::int64_t cells);
  // Copies a text into the table.
  Text keep(QStringView text);
  // Sets a cell; an empty text empties it. Requires: row >= 0, col >= 0 (callers check them
  // against the limits before).
  void set(int row, int col, Text text);
  void set(int row, int col, QStringView text) {
    set(row, col, text.isEmpty() ? Text() : keep(text));
  }
  // The text last set for a cell so far, before finish(); the newest cells are looked at first.
  QStringView textSoFar(int row, int col) const;
  // Puts the cells in order, the last text set for a cell winning. Requires: called after the
  // last set() and before rows(), cols(), row() or text() are asked.
  void finish();

  // Rows and columns up to the last one holding text; 0 for an empty sheet.
  int rows() const { return rowStarts_.empty() ? 0 : static_cast<int>(rowStarts_.size() - 1); }
  int cols() const { return cols_; }
  // Cells holding text; before finish(), every set() so far counts (an upper bound).
  std::int64_t cellCount() const { return static_cast<std::int64_t>(cells_.size()); }
  // UTF-16 units kept so far.
  std::int64_t keptUnits() const { return keptUnits_; }
  // The cells of a row that hold text, in column order. Requires: 0 <= row < rows().
  std::span<const Cell> row(int row) const;
  QString text(int row, int col) const;

 private:
  std::vector<Cell> cells_;
  // After finish(): the cells of row r are cells_[rowStarts_[r]] up to cells_[rowStarts_[r + 1]].
  std::vector<std::size_t> rowStarts_;
  // Whether every cell set so far came after the one before, row by row, column by column.
  bool ordered_ = true;
  int cols_ = 0;
  struct FreeBlock {
    void operator()(char16_t* block) const;
  };
  std::vector<std::unique_ptr<char16_t[], FreeBlock>> blocks_;
  char16_t* free_ = nullptr;
  std::size_t freeUnits_ = 0;
  std::int64_t keptUnits_ = 0;
};

}  // namespace tavlo
