/*
 * Keeps one Packed entry per row: a 32-bit word holding the field count (low 20 bits), the line
 * end (bits 20–21), the quoting (bits 22–23) and three flags, plus an extra index. For a row with
 * kept bytes, extra indexes kept_, and that Kept entry holds where its quote bits start;
 * otherwise, for Some quoting, extra is that start in quoteWords_. Row operations move entries
 * without touching those two vectors, while column operations rebuild each affected row through
 * bitsOf and reshape, appending new bits. Every mutator bumps changes_, even when it then does
 * nothing.
 */
#include "core/row_styles.h"

#include <algorithm>

namespace tavlo {

RowStyle RowStyles::unpack(std::uint32_t word) {
  RowStyle style;
  style.fieldCount = static_cast<int>(word & kFieldMask);
  style.lineEnd = static_cast<LineEnd>((word >> kLineEndShift) & 3u);
  const auto quoting = (word >> kQuotingShift) & 3u;
  // The value 3 is no quoting and is read as None.
  style.quoting = quoting <= 2 ? static_cast<FieldQuoting>(quoting) : FieldQuoting::None;
  style.fromFile = word & kFromFile;
  style.touched = word & kTouched;
  style.keptBytes = word & kKept;
  return style;
}

std::uint32_t RowStyles::pack(const RowStyle& style) {
  // Clamped so that a count above 1,048,575 cannot spill into the line-end bits; such a row is
  // stored as having 1,048,575 fields.
  std::uint32_t word = static_cast<std::uint32_t>(std::clamp(style.fieldCount, 0, int{kFieldMask}));
  word |= static_cast<std::uint32_t>(style.lineEnd) << kLineEndShift;
  word |= static_cast<std::uint32_t>(style.quoting) << kQuotingShift;
  if (style.fromFile) word |= kFromFile;
  if (style.touched) word |= kTouched;
  if (style.keptBytes) word |= kKept;
  return word;
}

void RowStyles::resize(int rows) {
  ++changes_;
  rows_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

void RowStyles::insert(int at, int count) {
  ++changes_;
  if (count <= 0) return;
  rows_.insert(rows_.begin() + at, static_cast<std::size_t>(count), Packed());
}

void RowStyles::remove(int first, int count) {
  ++changes_;
  if (count <= 0) return;
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
}

void RowStyles::permute(int first, std::span<const int> order) {
  ++changes_;
  // The rows are gathered first because order reads from the range being overwritten; with first 5
  // and order {2,0,1}, new row 5 takes old row 7.
  std::vector<Packed> moved(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    moved[i] = rows_[static_cast<std::size_t>(first + order[i])];
  std::copy(moved.begin(), moved.end(), rows_.begin() + first);
}

void RowStyles::reset() {
  ++changes_;
  std::fill(rows_.begin(), rows_.end(), Packed());
  // Swapping with empty vectors gives their memory back, which clear would not; no entry refers to
  // them once every row is Packed().
  std::vector<std::uint64_t>().swap(quoteWords_);
  std::vector<Kept>().swap(kept_);
}

std::uint32_t RowStyles::quoteStart(Packed entry) const {
  return entry.word & kKept ? kept_[entry.extra].quotes : entry.extra;
}

bool RowStyles::quoted(int row, int field) const {
  const Packed entry = rows_[static_cast<std::size_t>(row)];
  const RowStyle style = unpack(entry.word);
  // A field past the row's count reads as unquoted, even under All.
  if (field < 0 || field >= style.fieldCount) return false;
  switch (style.quoting) {
    case FieldQuoting::None:
      return false;
    case FieldQuoting::All:
      return true;
    case FieldQuoting::Some:
      break;
  }
  // Field 70, for example, is bit 6 of the row's second word.
  const std::uint64_t word = quoteWords_[quoteStart(entry) + static_cast<std::size_t>(field) / 64];
  return (word >> (field % 64)) & 1u;
}

QByteArrayView RowStyles::keptBytes(int row) const {
  const Packed entry = rows_[static_cast<std::size_t>(row)];
  if (!(entry.word & kKept)) return {};
  return kept_[entry.extra].bytes;
}

int RowStyles::lastFromFile() const {
  // Row 0 is never looked at, as in the field operations, which start at row 1.
  for (std::size_t r = rows_.size(); r-- > 1;)
    if (rows_[r].word & kFromFile) return static_cast<int>(r);
  return 0;
}

std::uint32_t RowStyles::storeBits(std::span<const std::uint64_t> bits, int fields) {
  const auto start = static_cast<std::uint32_t>(quoteWords_.size());
  const std::size_t words = wordsFor(fields);
  // Words missing from bits are stored as 0, and words beyond the fields' need are dropped.
  for (std::size_t i = 0; i < words; ++i) quoteWords_.push_back(i < bits.size() ? bits[i] : 0);
  return start;
}

void RowStyles::setFromFile(int row, LineEnd lineEnd, FieldQuoting quoting, int fieldCount,
                            std::span<const std::uint64_t> quotedBits, QByteArrayView kept) {
  ++changes_;
  RowStyle style;
  style.fromFile = true;
  style.lineEnd = lineEnd;
  style.quoting = quoting;
  style.fieldCount = fieldCount;
  style.keptBytes = !kept.isEmpty();
  Packed entry;
  entry.word = pack(style);
  const std::uint32_t quotes =
      quoting == FieldQuoting::Some ? storeBits(quotedBits, fieldCount) : 0;
  if (style.keptBytes) {
    entry.extra = static_cast<std::uint32_t>(kept_.size());
    kept_.push_back(Kept{kept.toByteArray(), quotes});
  } else {
    entry.extra = quotes;
  }
  rows_[static_cast<std::size_t>(row)] = entry;
}

std::vector<bool> RowStyles::bitsOf(int row, int fields) const {
  std::vector<bool> bits(static_cast<std::size_t>(fields));
  for (int k = 0; k < fields; ++k) bits[static_cast<std::size_t>(k)] = quoted(row, k);
  return bits;
}

void RowStyles::reshape(int row, int fields, const std::vector<bool>& quoted) {
  ++changes_;
  RowStyle style = unpack(rows_[static_cast<std::size_t>(row)].word);
  style.fieldCount = fields;
  style.touched = true;
  // The kept bytes are those of the old fields; the row is written from its cells from now on.
  style.keptBytes = false;
  const bool any = std::find(quoted.begin(), quoted.end(), true) != quoted.end();
  const bool all =
      !quoted.empty() && std::find(quoted.begin(), quoted.end(), false) == quoted.end();
  // An empty list is None, all true is All, anything mixed is Some; for None and All no bits are
  // stored and extra stays 0.
  style.quoting = all ? FieldQuoting::All : any ? FieldQuoting::Some : FieldQuoting::None;
  Packed entry;
  entry.word = pack(style);
  if (style.quoting == FieldQuoting::Some) {
    std::vector<std::uint64_t> words(wordsFor(fields));
    for (int k = 0; k < fields; ++k)
      if (quoted[static_cast<std::size_t>(k)])
        words[static_cast<std::size_t>(k) / 64] |= std::uint64_t{1} << (k % 64);
    // Fresh bits are appended; the row's old ones stay in quoteWords_ for any snapshot that still
    // points at them.
    entry.extra = storeBits(words, fields);
  }
  rows_[static_cast<std::size_t>(row)] = entry;
}

void RowStyles::insertFields(int at, int count) {
  ++changes_;
  if (count <= 0) return;
  for (int r = 1; r < rows(); ++r) {
    const RowStyle style = unpack(rows_[static_cast<std::size_t>(r)].word);
    // Rows that end before column `at` keep their fields; inserting 2 at column 3 into a row
    // quoted {1,1,0,1} gives {1,1,0,0,0,1}, 6 fields, Some.
    if (!style.fromFile || style.fieldCount < at) continue;
    std::vector<bool> bits = bitsOf(r, style.fieldCount);
    bits.insert(bits.begin() + (at - 1), static_cast<std::size_t>(count), false);
    reshape(r, style.fieldCount + count, bits);
  }
}

void RowStyles::removeFields(int first, int count) {
  ++changes_;
  if (count <= 0) return;
  for (int r = 1; r < rows(); ++r) {
    const RowStyle style = unpack(rows_[static_cast<std::size_t>(r)].word);
    if (!style.fromFile || style.fieldCount < first) continue;
    std::vector<bool> bits = bitsOf(r, style.fieldCount);
    // Only fields the row has are removed: first 3 and count 5 on a 4-field row remove 2 fields,
    // leaving 2.
    const int removed = std::min(count, style.fieldCount - first + 1);
    bits.erase(bits.begin() + (first - 1), bits.begin() + (first - 1 + removed));
    reshape(r, style.fieldCount - removed, bits);
  }
}

void RowStyles::limitFields(int count) {
  ++changes_;
  count = std::max(count, 0);
  for (int r = 1; r < rows(); ++r) {
    const RowStyle style = unpack(rows_[static_cast<std::size_t>(r)].word);
    if (!style.fromFile || style.fieldCount <= count) continue;
    std::vector<bool> bits = bitsOf(r, count);
    reshape(r, count, bits);
  }
}

bool RowStyles::setPacked(int row, Packed entry) {
  ++changes_;
  auto& slot = rows_[static_cast<std::size_t>(row)];
  const RowStyle style = unpack(entry.word);
  // An entry fits only with no unknown bits, a real quoting value, a kept index in range and quote
  // bits inside quoteWords_.
  bool fits = (entry.word & ~kKnownBits) == 0 && ((entry.word >> kQuotingShift) & 3u) <= 2;
  if (fits && style.keptBytes) fits = entry.extra < kept_.size();
  if (fits && style.quoting == FieldQuoting::Some) {
    // The start is widened to 64 bits so that adding the word count cannot wrap.
    const std::uint64_t start = style.keptBytes ? kept_[entry.extra].quotes : entry.extra;
    fits = start + wordsFor(style.fieldCount) <= quoteWords_.size();
  }
  // An unused extra is zeroed, so that equal styles compare equal as Packed.
  if (fits && !style.keptBytes && style.quoting != FieldQuoting::Some) entry.extra = 0;
  slot = fits ? entry : Packed();
  return fits;
}

}  // namespace tavlo
