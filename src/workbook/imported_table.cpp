/*
 * Builds the table in two phases. While reading, keep() copies texts into bump-allocated blocks
 * and set() appends cell records, taking a fast path while cells arrive in row-major order.
 * finish() then sorts the records, drops superseded and emptied ones, and builds a per-row index
 * that row() and text() search. Text handles point into blocks_, which are freed only with the
 * table.
 */
#include "workbook/imported_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavlo {

namespace {

// Texts are copied into blocks of this many UTF-16 units; a long text gets a block of its own.
constexpr std::size_t kBlockUnits = std::size_t{4} << 20;
// The alignment for shared text blocks and the unit that adviseHugePages rounds to.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

bool before(const ImportedTable::Cell& a, const ImportedTable::Cell& b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// Large pages for a big block: one fault instead of hundreds as it fills.
void adviseHugePages(void* data, std::size_t bytes) {
  // Only whole 2 MiB pages inside the range are advised: the start is rounded up and the end down.
  // So a 3 MiB block that starts on a boundary gets one page, and any block under 2 MiB gets none.
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void ImportedTable::reserve(std::int64_t cells) {
  cells_.reserve(static_cast<std::size_t>(cells));
  // Advises over the whole capacity rather than the size, since that is the span the cells fill
  // without reallocating.
  adviseHugePages(cells_.data(), cells_.capacity() * sizeof(Cell));
}

void ImportedTable::FreeBlock::operator()(char16_t* block) const {
  std::free(block);
}

ImportedTable::Text ImportedTable::keep(QStringView text) {
  const auto size = static_cast<std::size_t>(text.size());
  // An empty text takes no storage; the default Text has a null pointer and size 0.
  if (size == 0) return {};
  const auto allocate = [this](std::size_t units, bool huge) {
    const std::size_t bytes = units * sizeof(char16_t);
    void* const block = huge ? std::aligned_alloc(kHugePage, bytes) : std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    if (huge) adviseHugePages(block, bytes);
    blocks_.emplace_back(static_cast<char16_t*>(block));
    return blocks_.back().get();
  };
  char16_t* at;
  // A text over a quarter of a block (1M units) gets an exact-sized block of its own, so it
  // neither wastes a shared block's tail nor forces a new one.
  if (size > kBlockUnits / 4) {
    at = allocate(size, false);
  } else {
    // When the text does not fit, the rest of the current block is abandoned and a fresh 4M-unit
    // (8 MiB) aligned block starts. For example, 100 units left and a 300-unit text leaves those
    // 100 unused.
    if (size > freeUnits_) {
      free_ = allocate(kBlockUnits, true);
      freeUnits_ = kBlockUnits;
    }
    at = free_;
    free_ += size;
    freeUnits_ -= size;
  }
  std::memcpy(at, text.utf16(), size * sizeof(char16_t));
  keptUnits_ += static_cast<std::int64_t>(size);
  return Text(at, text.size());
}

void ImportedTable::set(int row, int col, Text text) {
  const Cell cell{row, col, text};
  // The fast path needs the cell strictly after the last record. An empty text is dropped here
  // because no earlier record for that position can exist.
  if (ordered_ && (cells_.empty() || before(cells_.back(), cell))) {
    // A new cell after all the others: nothing there to empty.
    if (!text.isEmpty()) cells_.push_back(cell);
    return;
  }
  // Out of order, or a cell set again: finish() sorts it out, emptied cells included.
  ordered_ = false;
  // Empty texts are recorded on this path because they may override an earlier record, which
  // finish() must then drop.
  cells_.push_back(cell);
}

void ImportedTable::finish() {
  if (!ordered_) {
    // A stable sort keeps one cell's records in the order they were set, so a record followed by
    // an equal one is superseded. For example, (0,2,"a") then (0,2,"") stays in that order, and
    // both go: the first is superseded, the second is empty.
    std::stable_sort(cells_.begin(), cells_.end(), before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      const bool setAgain = i + 1 < cells_.size() && !before(cells_[i], cells_[i + 1]);
      if (!setAgain && !cells_[i].text.isEmpty()) cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    ordered_ = true;
  }
  rowStarts_.clear();
  cols_ = 0;
  if (cells_.empty()) return;
  // One start per row up to the last used row, plus an end sentinel. A last row of 4 gives 6
  // entries, and rows() returns 5; rows without cells get equal starts and an empty span.
  rowStarts_.assign(static_cast<std::size_t>(cells_.back().row) + 2, 0);
  std::size_t next = 0;
  for (std::size_t r = 0; r + 1 < rowStarts_.size(); ++r) {
    rowStarts_[r] = next;
    while (next < cells_.size() && cells_[next].row == static_cast<int>(r)) {
      cols_ = std::max(cols_, cells_[next].col + 1);
      ++next;
    }
  }
  rowStarts_.back() = next;
}

std::span<const ImportedTable::Cell> ImportedTable::row(int row) const {
  const auto r = static_cast<std::size_t>(row);
  // at() turns a row outside the index, including negative ones after the cast, into
  // std::out_of_range.
  return std::span<const Cell>(cells_.data() + rowStarts_.at(r),
                               cells_.data() + rowStarts_.at(r + 1));
}

QStringView ImportedTable::textSoFar(int row, int col) const {
  // A reverse scan finds the newest record, so a text set again wins as it will in finish(); the
  // cost grows with the cells set so far.
  for (auto at = cells_.rbegin(); at != cells_.rend(); ++at)
    if (at->row == row && at->col == col) return at->text.view();
  return {};
}

QString ImportedTable::text(int row, int col) const {
  if (row < 0 || row >= rows()) return {};
  const std::span<const Cell> cells = this->row(row);
  // After finish() the cells of a row are sorted by column, so a binary search finds the column.
  const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                   [](const Cell& cell, int c) { return cell.col < c; });
  if (at == cells.end() || at->col != col) return {};
  return at->text.view().toString();
}

}  // namespace tavlo
