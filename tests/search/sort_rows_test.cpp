/*
 * Tests SortRows, which sorts a band of rows by their key columns and moves each whole row, and
 * PermuteBand, which applies the order it returns to a per-row vector. Column 3 holds each row's
 * original index, so the text left in a row shows which row it came from. A row below the band
 * checks that only the band moves.
 */
#include "search/sort_rows.h"

#include "core/cell_store.h"
#include "search/sort_order.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tavlo {
namespace {

// Rows of three columns: two keys and a tag that must travel with its row.
TEST(SortRowsTest, LaterKeysBreakTiesAndWholeRowsMove) {
  const QStringList first = {u"b"_qs, u"a"_qs, u"b"_qs, u"a"_qs, u"c"_qs};
  const QStringList second = {u"2"_qs, u"2"_qs, u"1"_qs, u"1"_qs, u"0"_qs};
  CellStore cells;
  cells.resize(7, 4);
  for (int i = 0; i < first.size(); ++i) {
    cells.setText(i + 1, 1, first[i]);
    cells.setText(i + 1, 2, second[i]);
    cells.setText(i + 1, 3, QString::number(i));
  }
  cells.setText(6, 1, u"0"_qs);  // below the band: stays
  const std::vector<int> order = SortRows(cells, 1, 5, 1, 2, kSortCodeTextAscending);
  // Each entry is the offset a sorted row came from: offset 3 ("a","1") comes first, and the tie
  // on "a" is broken by column 2.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0, 4}));
  QStringList got;
  for (int r = 1; r <= 5; ++r)
    got << cells.text(r, 1) + cells.text(r, 2) + u":"_qs + cells.text(r, 3);
  EXPECT_EQ(got, (QStringList{u"a1:3"_qs, u"a2:1"_qs, u"b1:2"_qs, u"b2:0"_qs, u"c0:4"_qs}));
  EXPECT_EQ(cells.text(6, 1), u"0"_qs);

  // The heights are indexed from row 0. With the band starting at index 1, index i + 1 takes the
  // old value at order[i] + 1: index 1 gets 13 and index 4 gets 10. Indices 0 and 6 lie outside
  // the band and keep 9 and 15.
  std::vector<int> heights = {9, 10, 11, 12, 13, 14, 15};
  PermuteBand(heights, 1, order);
  EXPECT_EQ(heights, (std::vector<int>{9, 13, 11, 12, 10, 14, 15}));
}

}  // namespace
}  // namespace tavlo
