// The order of the grid's sort settings, computed on the cell store without copying a row:
//   3 numeric ascending, 4 numeric descending: keys compare by their numbers as
//     NumericSortKey reads them (digit grouping, full-width digits, a currency sign); a key
//     that does not begin with a number (a word) sorts after every number, in both directions;
//   5 text ascending, 6 text descending: keys compare in the Japanese collation of
//     collation_keys.h (digits, Latin letters, kana in reading order, kanji; case, width and
//     katakana/hiragana make no difference).
// In all four orders an empty key sorts last. Every order is stable: equal keys, the keys that
// are no numbers and the empty keys keep their order.
#pragma once

#include <QStringView>

#include <vector>

namespace tavlo {

class CellStore;

inline constexpr int kSortCodeNumericAscending = 3;
inline constexpr int kSortCodeNumericDescending = 4;
inline constexpr int kSortCodeTextAscending = 5;
inline constexpr int kSortCodeTextDescending = 6;

// True when LeadingNumber reads a number from the text rather than the 0 of a text without
// one: a sign may precede digits (with at most one point) or "&H"/"&O" is followed by a digit
// of its radix; blanks (space, tab, line feed) may come before and between.
bool HasLeadingNumber(QStringView text);

// Reorders `order` stably by the key column: order[i] is a row offset from firstRow, and the
// key of offset k is the cell (firstRow + k, col). Requires: 3 <= code <= 6, col < cells.cols()
// and every firstRow + order[i] a row of the store.
void SortRowOrder(const CellStore& cells, int firstRow, int col, int code, std::vector<int>& order);

// Whether the order leaves every row where it is.
bool IsIdentityOrder(const std::vector<int>& order);

}  // namespace tavlo
