/*
 * Tests GridSheet on its own, with no widget. A selection set from either corner comes back as an
 * ordered block, and both the selection text and the sort work on that block. Row changes keep the
 * cursor on its row and the row heights in step, and refusals change nothing. Row positions count
 * the header at the shown height passed in and follow scrolling.
 */
#include "grid/grid_sheet.h"

#include "search/sort_order.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(GridSheetTest, SelectionIsOrderedAndClipAndSortUseIt) {
  GridSheet sheet;
  sheet.setRows(5);
  sheet.setCols(3);
  for (int r = 1; r < 5; ++r) {
    sheet.setText(r, 1, QString::number(5 - r));
    sheet.setRowHeight(r, 100 * r);
  }
  sheet.setCurrent(4, 2);
  sheet.setSelectionEnd(2, 1);
  const CellBlock block = sheet.selection();
  EXPECT_EQ(block.top, 2);
  EXPECT_EQ(block.left, 1);
  EXPECT_EQ(block.bottom, 4);
  EXPECT_EQ(block.right, 2);
  EXPECT_EQ(sheet.selectionText(), u"3\t\r2\t\r1\t"_qs);
  // Rows 2..4 are sorted by column 1 then 2; their heights go with them, row 1 stays.
  sheet.sortSelection(kSortCodeNumericAscending);
  EXPECT_EQ(sheet.selectionText(), u"1\t\r2\t\r3\t"_qs);
  EXPECT_EQ(sheet.rowHeight(1), 100);
  // Rows 2..4 held 3, 2, 1 at heights 200, 300, 400, so the ascending sort moves the 400 row to
  // row 2 and the 200 row to row 4.
  EXPECT_EQ(sheet.rowHeight(2), 400);
  EXPECT_EQ(sheet.rowHeight(4), 200);
  EXPECT_THROW(sheet.sortSelection(7), GridError);
}

TEST(GridSheetTest, RowChangesKeepTheCursorOnItsRowAndTheSizesInStep) {
  GridSheet sheet;
  sheet.setRows(4);
  sheet.setCurrent(2, 1);
  sheet.addItem(u"h\tx"_qs, 1);
  EXPECT_EQ(sheet.row(), 3);
  EXPECT_EQ(sheet.text(1, 1), u"x"_qs);
  EXPECT_EQ(sheet.rowHeight(1), sheet.defaultRowHeight());
  // addItem at row 1 moved the cursor to row 3; removing rows 2..4 of the 5 leaves 2 rows, so the
  // cursor ends on row 1.
  sheet.removeRows(2, 3);
  EXPECT_EQ(sheet.rows(), 2);
  EXPECT_EQ(sheet.row(), 1);
  // At least one row beyond the fixed one stays; a refusal changes nothing.
  EXPECT_THROW(sheet.removeItem(1), GridError);
  EXPECT_EQ(sheet.rows(), 2);
  EXPECT_THROW(sheet.setFixedRows(2), GridError);
  EXPECT_THROW(sheet.text(2, 0), GridError);
}

TEST(GridSheetTest, PositionsCountTheHeaderAtItsShownSizeAndFollowScrolling) {
  GridSheet sheet;
  sheet.setRows(10);
  for (int r = 0; r < 10; ++r) sheet.setRowHeight(r, 100);
  // rowPos counts the header at the shown height passed in, 250: row 3 is at 250 + 100 + 100 =
  // 450; with row 4 on top, row 5 is at 250 + 100 and row 2 at 250 − 200.
  EXPECT_EQ(sheet.rowPos(3, 250), 450);
  sheet.scrollTo(4, 1);
  EXPECT_EQ(sheet.rowPos(5, 250), 350);
  EXPECT_EQ(sheet.rowPos(2, 250), 50);  // scrolled out above
  sheet.scrollTo(50, 50);               // pulled back inside the grid
  EXPECT_EQ(sheet.topRow(), 9);
  EXPECT_EQ(sheet.leftCol(), 1);
}

}  // namespace
}  // namespace tavlo
