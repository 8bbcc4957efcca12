// The order of the grid's sort settings, computed on the cell store without copying a row:
//   3 numeric ascending, 4 numeric descending: keys compare by LeadingNumber; a key that does
//     not begin with a number (an empty cell, a word) sorts after every number, in both
//     directions;
//   5 text ascending, 6 text descending: keys compare by their search forms (search_form.h),
//     code point by code point, so that case, width and katakana/hiragana make no difference
//     ("ＡＢＣ", "abc" and "Abc" are equal keys).
// Every order is stable: equal keys, and the keys that are no numbers, keep their order.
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

}  // namespace tavlo
