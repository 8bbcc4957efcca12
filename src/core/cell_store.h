// The texts of a sheet's cells. Memory grows with the cells that hold text, not with
// rows x columns: each row that holds text is one packed block of UTF-16 texts, and the header
// column (row numbers) is kept as numbers rather than texts.
#pragma once

#include "core/block_arena.h"
#include "core/row_styles.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavlo {

// An index outside the store throws std::out_of_range, in every build.
class CellStore {
 public:
  CellStore() = default;
  CellStore(CellStore&&) noexcept = default;
  CellStore& operator=(CellStore&&) noexcept = default;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;

  int rows() const { return static_cast<int>(rows_.size()); }
  int cols() const { return cols_; }

  // Growing adds empty cells at the end; shrinking drops the last ones.
  void resize(int rows, int cols);
  // Empties every cell, header cells included; the counts stay.
  void clear();

  // Requires: 0 <= row < rows(), 0 <= col < cols().
  QString text(int row, int col) const;
  // A view into the store, valid until the next change to the store. Requires: col >= 1
  // (the header column keeps numbers, not texts; use text() for it).
  QStringView view(int row, int col) const;
  void setText(int row, int col, QStringView text);
  // The header column's usual text, the row number, without making a text of it.
  void setRowNumber(int row, std::uint32_t number);

  // Replaces the cells of a row from firstCol on with the given texts (and empties the cells
  // after them). Cells before firstCol keep their texts. Requires: firstCol >= 1 and
  // firstCol + fields.size() <= cols().
  void setRowCells(int row, int firstCol, std::span<const QStringView> fields);
  // Replaces only the cells firstCol .. firstCol + fields.size() - 1 of a row; the cells
  // before and after them keep their texts. Requires: firstCol >= 1 and
  // firstCol + fields.size() <= cols().
  void replaceRowCells(int row, int firstCol, std::span<const QStringView> fields);
  // Empties the cells firstCol..lastCol of a row. Requires: 1 <= firstCol, lastCol < cols().
  void clearRowCells(int row, int firstCol, int lastCol);
  // The last column of a row up to which texts are kept (any cell after it is empty); 0 when
  // the row holds no text from column 1 on. Lets bulk readers skip a wide row's empty tail.
  int rowLength(int row) const { return rows_.at(static_cast<std::size_t>(row)).count(); }

  void insertRow(int at);  // an empty row
  void removeRow(int at);
  // Row handles move; no text is copied. Requires: 0 <= at <= rows(), count >= 0.
  void insertRows(int at, int count);
  // Requires: 0 <= first, count >= 0, first + count <= rows().
  void removeRows(int first, int count);
  // Every row moves its cells from column `at` on `count` places right; only rows that hold
  // text there are rebuilt. Requires: 1 <= at <= cols(), count >= 0.
  void insertCols(int at, int count);
  // The cells after the removed columns move left. Requires: 1 <= first, count >= 0,
  // first + count <= cols().
  void removeCols(int first, int count);
  // Reorders rows first..first+order.size()-1: new row first+i is the old row first+order[i].
  void permuteRows(int first, std::span<const int> order);

  // The last data row/column (index >= 1) holding any text, -1 when none. Header cells are
  // never counted.
  int lastUsedRow() const;
  int lastUsedCol() const;

  // Number of non-empty text characters stored, for memory estimates in benchmarks.
  std::size_t storedBytes() const;

  // One entry per row. Emptied (every row not from a file) by clear().
  const RowStyles& styles() const { return styles_; }
  RowStyles& styles() { return styles_; }

 private:
  // One row's cells from column 1 on: [count][offsets x (count + 1)] then the characters.
  // Trailing empty cells are not stored; a row without text has no block at all.
  class RowBlock {
   public:
    static RowBlock build(std::span<const QStringView> cells, BlockArena& arena);
    RowBlock() = default;
    RowBlock(RowBlock&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    RowBlock& operator=(RowBlock&& other) noexcept {
      if (this != &other) {
        BlockArena::release(data_, bytes());
        data_ = std::exchange(other.data_, nullptr);
      }
      return *this;
    }
    ~RowBlock() { BlockArena::release(data_, bytes()); }
    int count() const { return data_ ? static_cast<int>(word(0)) : 0; }
    QStringView cell(int index) const;  // index 0 is column 1
    bool empty() const { return !data_; }
    std::size_t bytes() const {
      if (!data_) return 0;
      const int n = count();
      return ((static_cast<std::size_t>(n) + 2) * kWordChars + word(n + 1)) * sizeof(char16_t);
    }

   private:
    // Header words are read with memcpy so the block stays one plain char16_t array. Inline:
    // snapshots and saves read it for every cell.
    static constexpr int kWordChars = 2;  // one header word takes two char16_t slots
    std::uint32_t word(int index) const {
      std::uint32_t value;
      std::memcpy(&value, data_ + index * kWordChars, sizeof value);
      return value;
    }
    char16_t* data_ = nullptr;
  };

  void checkCell(int row, int col) const;
  // row exists, firstCol >= 1 and count cells from firstCol on fit the sheet.
  void checkRowSpan(int row, int firstCol, std::size_t count) const;
  void trackRemoved(const RowBlock& block);
  void trackAdded(const RowBlock& block);
  std::vector<QStringView> cellsOf(int row) const;

  // Row-header texts: 0 empty, n > 0 the decimal number n, kHeaderTextTag a text kept aside.
  static constexpr std::uint32_t kHeaderTextTag = 0xFFFFFFFFu;
  std::uint32_t encodeHeader(int row, QStringView text);

  RowBlock build(std::span<const QStringView> cells) { return RowBlock::build(cells, arena_); }

  // Declared before the rows, so that it outlives them.
  BlockArena arena_;
  std::vector<RowBlock> rows_;
  std::vector<std::uint32_t> rowHeaders_;
  std::unordered_map<int, QString> rowHeaderTexts_;
  int cols_ = 0;
  // For each column, how many data rows hold text there; keeps lastUsedCol() cheap.
  std::vector<int> columnUse_;
  RowStyles styles_;
};

}  // namespace tavlo
