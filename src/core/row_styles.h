// How each row of a sheet was written in the file it was read from: its line end, how many
// fields it had, which of them were quoted, and whether its cells changed since. Saving writes
// a row that did not change back as it was. Kept beside the cells, one entry per row, and
// moved with the rows.
//
// Cost: 8 bytes per row (8 MB per million rows), plus one 64-bit word per 64 fields for each
// row that quoted some of its fields but not all, plus the bytes of the rare rows whose text
// alone cannot give their bytes back (blanks before a quoted field, text after its closing
// quote, a code that has a twin in the encoding); those keep their bytes as read.
#pragma once

#include "core/line_end.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <span>
#include <vector>

namespace tavlo {

// The quoting of a row's fields as read.
enum class FieldQuoting : std::uint8_t { None = 0, All = 1, Some = 2 };

struct RowStyle {
  bool fromFile = false;  // read from the file; rows added since are not
  bool touched = false;   // its cells changed since it was read
  // Its bytes do not follow from its fields and quoting: they are kept as read.
  bool keptBytes = false;
  LineEnd lineEnd = LineEnd::CrLf;
  FieldQuoting quoting = FieldQuoting::None;
  int fieldCount = 0;  // fields as read (an empty line has none)
};

class RowStyles {
 public:
  // One row's entry as stored; what undo snapshots record.
  struct Packed {
    std::uint32_t word = 0;
    std::uint32_t extra = 0;  // the quoted fields or the kept bytes, by index
    bool operator==(const Packed&) const = default;
  };

  int rows() const { return static_cast<int>(rows_.size()); }
  // New rows are not from a file.
  void resize(int rows);
  void insert(int at, int count);
  void remove(int first, int count);
  // New row first+i takes the style of old row first+order[i].
  void permute(int first, std::span<const int> order);
  // Every row as if not read from a file; the memory of the kept bytes is given back.
  void reset();

  RowStyle style(int row) const { return unpack(rows_[static_cast<std::size_t>(row)].word); }
  // Whether field (from 0) of a row was quoted.
  bool quoted(int row, int field) const;
  // A row's bytes as read, line end excluded, when keptBytes.
  QByteArrayView keptBytes(int row) const;
  // The last row read from a file, 0 when none.
  int lastFromFile() const;

  // A row as read. quotedBits (bit k of word k / 64 for field k) is used for Some; kept, when
  // not empty, are the row's bytes (keptBytes then holds).
  void setFromFile(int row, LineEnd lineEnd, FieldQuoting quoting, int fieldCount,
                   std::span<const std::uint64_t> quotedBits, QByteArrayView kept);
  // The row's cells changed.
  void touch(int row) {
    ++changes_;
    if (static_cast<std::size_t>(row) < rows_.size())
      rows_[static_cast<std::size_t>(row)].word |= kTouched;
  }
  // Counts every change to the table, and so every change to the cells of the store that
  // holds it: equal counts mean nothing changed in between.
  std::uint64_t changes() const { return changes_; }
  // Columns inserted at column `at` (counted from 1), removed from `first` on, or every field
  // after the first `count` cut off: the fields of the rows they reach move with the cells.
  void insertFields(int at, int count);
  void removeFields(int first, int count);
  void limitFields(int count);

  Packed packed(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // Puts back an entry packed() gave. One that does not fit this table (a damaged snapshot)
  // makes the row one not from a file, and the result is false.
  bool setPacked(int row, Packed entry);

 private:
  static constexpr std::uint32_t kFieldMask = (1u << 20) - 1;
  static constexpr int kLineEndShift = 20;
  static constexpr int kQuotingShift = 22;
  static constexpr std::uint32_t kFromFile = 1u << 24;
  static constexpr std::uint32_t kTouched = 1u << 25;
  static constexpr std::uint32_t kKept = 1u << 26;
  static constexpr std::uint32_t kKnownBits = (1u << 27) - 1;

  struct Kept {
    QByteArray bytes;
    std::uint32_t quotes = 0;  // where its quoted bits start in quoteWords_, for Some
  };

  static RowStyle unpack(std::uint32_t word);
  static std::uint32_t pack(const RowStyle& style);
  static std::size_t wordsFor(int fields) { return (static_cast<std::size_t>(fields) + 63) / 64; }
  // Where a row's quoted bits start in quoteWords_.
  std::uint32_t quoteStart(Packed entry) const;
  std::uint32_t storeBits(std::span<const std::uint64_t> bits, int fields);
  std::vector<bool> bitsOf(int row, int fields) const;
  // Stores a row's new field count and quoted fields after a column change; touches it.
  void reshape(int row, int fields, const std::vector<bool>& quoted);

  std::vector<Packed> rows_;
  std::uint64_t changes_ = 0;
  // Only ever appended to while the sheet lives, so that an entry an undo snapshot recorded
  // still finds its bits and bytes.
  std::vector<std::uint64_t> quoteWords_;
  std::vector<Kept> kept_;
};

}  // namespace tavlo
