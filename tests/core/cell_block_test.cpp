#include "core/cell_block.h"

#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavlo {
namespace {

// A 4 x 4 store whose cell (r, c) holds "rc" (column 0 keeps the row numbers).
CellStore numberedStore() {
  CellStore cells;
  cells.resize(4, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 1; c < 4; ++c) cells.setText(r, c, QString::number(r * 10 + c));
  return cells;
}

TEST(CellBlockTest, TextJoinsCellsByTabAndRowsByCr) {
  const CellStore cells = numberedStore();
  struct Case {
    CellBlock block;
    QString expected;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, u"11"_qs},
      {{1, 2, 2, 3}, u"12\t13\r22\t23"_qs},
      {{2, 0, 3, 1}, cells.text(2, 0) + u"\t21\r"_qs + cells.text(3, 0) + u"\t31"_qs},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellBlockText(cells, c.block), c.expected) << c.expected.toStdString();
  EXPECT_THROW(CellBlockText(cells, {3, 1, 4, 1}), std::out_of_range);
}

TEST(CellBlockTest, FillStopsAtTheBlockAndLeavesCellsTheTextMisses) {
  CellStore cells = numberedStore();
  // Row 1 gets three fields for a block two wide, row 2 one field, row 3 lies outside.
  FillCellBlock(cells, {1, 1, 2, 2}, u"a\tb\tc\rd\re"_qs);
  EXPECT_EQ(cells.text(1, 1), u"a"_qs);
  EXPECT_EQ(cells.text(1, 2), u"b"_qs);
  EXPECT_EQ(cells.text(1, 3), u"13"_qs);
  EXPECT_EQ(cells.text(2, 1), u"d"_qs);
  EXPECT_EQ(cells.text(2, 2), u"22"_qs);
  EXPECT_EQ(cells.text(3, 1), u"31"_qs);
  // A block from column 0 writes the label cell too.
  FillCellBlock(cells, {3, 0, 3, 1}, u"label\tx"_qs);
  EXPECT_EQ(cells.text(3, 0), u"label"_qs);
  EXPECT_EQ(cells.text(3, 1), u"x"_qs);
}

TEST(CellBlockTest, RowTextFillsFromColumnZeroAndDropsTheExcess) {
  CellStore cells = numberedStore();
  FillRowFromText(cells, 2, u"h\ta\tb\tc\td"_qs);
  EXPECT_EQ(cells.text(2, 0), u"h"_qs);
  EXPECT_EQ(cells.text(2, 3), u"c"_qs);
  FillRowFromText(cells, 3, QString());  // no text leaves the row alone
  EXPECT_EQ(cells.text(3, 1), u"31"_qs);
}

}  // namespace
}  // namespace tavlo
