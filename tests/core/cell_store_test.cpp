/*
 * Tests for the column labels and for CellStore, the sheet's text grid: setting and reading cells,
 * the last used row and column, resizing and clearing, and the bulk row and column inserts,
 * removals and permutations. Row 0 and column 0 act as header cells: they hold and move text like
 * any other cell, but they never count towards the last used row or column. The last test puts one
 * full row into a sheet of over a billion cells and checks that only that row's text takes memory.
 */
#include "core/cell_store.h"
#include "core/column_label.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>

namespace tavlo {
namespace {

TEST(ColumnLabelTest, RepeatsOneLetter) {
  // The letter is the column less one modulo 26 and the repeat count is the column less one
  // divided by 26, plus one. For 28, 27 % 26 is 1, giving B, and 27 / 26 + 1 is 2, giving "BB".
  const std::array<std::pair<int, const char*>, 7> cases = {{
      {1, "A"},
      {26, "Z"},
      {27, "AA"},
      {28, "BB"},
      {29, "CC"},
      {52, "ZZ"},
      {53, "AAA"},
  }};
  // For 16384: 16383 / 26 + 1 is 631 and 16383 % 26 is 3, which is D.
  for (const auto& [column, label] : cases)
    EXPECT_EQ(ColumnLabel(column), QString::fromLatin1(label)) << column;
  // The last column of the widest sheet: D written 631 times.
  EXPECT_EQ(ColumnLabel(16384), QString(631, u'D'));
}

TEST(CellStoreTest, TextsRoundTripAndTrailingEmptiesCostNothing) {
  CellStore store;
  store.resize(10, 8);
  store.setText(2, 3, u"こんにちは");
  store.setText(2, 1, u"a,b\n\"c\"");
  store.setText(2, 6, u"x");
  EXPECT_EQ(store.text(2, 3), QStringLiteral("こんにちは"));
  EXPECT_EQ(store.text(2, 1), QStringLiteral("a,b\n\"c\""));
  EXPECT_EQ(store.text(2, 2), QString());
  EXPECT_EQ(store.text(2, 7), QString());
  // Setting an empty text clears the cell, so the last used column falls back to the widest
  // remaining cell, column 3.
  store.setText(2, 6, u"");
  EXPECT_EQ(store.lastUsedCol(), 3);
  store.setText(2, 3, u"");
  store.setText(2, 1, u"");
  EXPECT_EQ(store.lastUsedRow(), -1);
  EXPECT_EQ(store.lastUsedCol(), -1);
}

TEST(CellStoreTest, LastUsedIgnoresHeadersAndCountsBlanks) {
  CellStore store;
  store.resize(20, 10);
  EXPECT_EQ(store.lastUsedRow(), -1);
  EXPECT_EQ(store.lastUsedCol(), -1);
  store.setText(0, 4, u"D");
  store.setText(7, 0, u"7");
  EXPECT_EQ(store.lastUsedRow(), -1);
  EXPECT_EQ(store.lastUsedCol(), -1);
  store.setText(5, 3, u"x");
  EXPECT_EQ(store.lastUsedRow(), 5);
  EXPECT_EQ(store.lastUsedCol(), 3);
  // A single space still counts as a used cell.
  store.setText(9, 8, u" ");
  EXPECT_EQ(store.lastUsedRow(), 9);
  EXPECT_EQ(store.lastUsedCol(), 8);
  store.removeRow(9);
  EXPECT_EQ(store.lastUsedRow(), 5);
  EXPECT_EQ(store.lastUsedCol(), 3);
}

TEST(CellStoreTest, ResizeKeepsAndDropsCells) {
  CellStore store;
  store.resize(5, 5);
  store.setText(4, 4, u"corner");
  store.setText(1, 1, u"keep");
  // Shrinking to 4 x 4 drops row 4 and column 4, so the corner text is gone and growing the store
  // again does not bring it back.
  store.resize(4, 4);
  EXPECT_EQ(store.lastUsedRow(), 1);
  EXPECT_EQ(store.lastUsedCol(), 1);
  store.resize(6, 6);
  EXPECT_EQ(store.text(4, 4), QString());
  EXPECT_EQ(store.text(1, 1), QStringLiteral("keep"));
  // Clearing empties every cell but keeps the size.
  store.clear();
  EXPECT_EQ(store.rows(), 6);
  EXPECT_EQ(store.text(1, 1), QString());
}

TEST(CellStoreTest, HeaderColumnKeepsAnyTextAndMovesWithRows) {
  CellStore store;
  store.resize(6, 3);
  for (int r = 1; r < 6; ++r) store.setText(r, 0, QString::number(r));
  store.setText(3, 0, u"007");
  store.setText(4, 0, u"見出し");
  EXPECT_EQ(store.text(3, 0), QStringLiteral("007"));
  EXPECT_EQ(store.text(4, 0), QStringLiteral("見出し"));
  store.setText(1, 1, u"one");
  store.insertRow(1);
  EXPECT_EQ(store.text(2, 1), QStringLiteral("one"));
  EXPECT_EQ(store.text(5, 0), QStringLiteral("見出し"));
  EXPECT_EQ(store.text(1, 0), QString());
  // After insertRow(1) the rows are: 1 blank, 2 "1"/"one", 3 "2". Each entry is an offset from row
  // 1, so new row 1 takes old row 3 ("2"), row 2 takes old row 1 and row 3 takes old row 2
  // ("one").
  const std::array<int, 3> order = {2, 0, 1};  // rows 3, 1, 2 come to 1, 2, 3
  store.permuteRows(1, order);
  EXPECT_EQ(store.text(1, 0), QStringLiteral("2"));
  EXPECT_EQ(store.text(3, 1), QStringLiteral("one"));
  store.removeRow(1);
  EXPECT_EQ(store.text(4, 0), QStringLiteral("見出し"));
}

TEST(CellStoreTest, BulkRowMovesKeepTextsHeadersAndTheLastUsedRow) {
  CellStore store;
  store.resize(8, 4);
  for (int r = 1; r < 8; ++r) store.setText(r, 1, QStringLiteral("r%1").arg(r));
  store.setText(5, 0, u"見出し");
  // Four blank rows go in at 3 to 6, so old row 3 moves to 7, old row 5 to 9, and r7 to row 11.
  store.insertRows(3, 4);
  EXPECT_EQ(store.rows(), 12);
  EXPECT_EQ(store.text(2, 1), QStringLiteral("r2"));
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(store.text(r, 1), QString()) << r;
  EXPECT_EQ(store.text(7, 1), QStringLiteral("r3"));
  EXPECT_EQ(store.text(9, 0), QStringLiteral("見出し"));
  EXPECT_EQ(store.lastUsedRow(), 11);
  store.removeRows(8, 4);  // r4 to r7 and the header text with them
  EXPECT_EQ(store.rows(), 8);
  EXPECT_EQ(store.text(7, 1), QStringLiteral("r3"));
  EXPECT_EQ(store.text(5, 0), QString());
  EXPECT_EQ(store.lastUsedRow(), 7);
  // This removes rows 1 to 7, every data row, and leaves only the header row.
  store.removeRows(1, 7);
  EXPECT_EQ(store.lastUsedRow(), -1);
  EXPECT_EQ(store.lastUsedCol(), -1);
}

TEST(CellStoreTest, BulkColumnMovesShiftCellsAndTheLastUsedColumn) {
  CellStore store;
  store.resize(4, 6);
  // Row 0 holds header text, so it never affects the last used column, but it shifts with the
  // columns.
  store.setRowCells(0, 1, std::array<QStringView, 5>{u"A", u"B", u"C", u"D", u"E"});
  store.setRowCells(1, 1, std::array<QStringView, 3>{u"a", u"b", u"c"});
  store.setText(2, 1, u"only A");
  store.setText(3, 5, u"e");
  // Two blank columns go in at 2 and 3, so b moves to 4, c to 5 and e from 5 to 7.
  store.insertCols(2, 2);
  EXPECT_EQ(store.cols(), 8);
  const auto row = [&](int r) {
    QStringList cells;
    for (int c = 1; c < store.cols(); ++c) cells << store.text(r, c);
    return cells.join(u'|');
  };
  EXPECT_EQ(row(0), QStringLiteral("A|||B|C|D|E"));
  EXPECT_EQ(row(1), QStringLiteral("a|||b|c||"));
  EXPECT_EQ(row(2), QStringLiteral("only A||||||"));
  EXPECT_EQ(row(3), QStringLiteral("||||||e"));
  EXPECT_EQ(store.lastUsedCol(), 7);
  store.removeCols(5, 3);  // c, and the e in the last column
  EXPECT_EQ(store.cols(), 5);
  EXPECT_EQ(row(1), QStringLiteral("a|||b"));
  EXPECT_EQ(row(3), QStringLiteral("|||"));
  EXPECT_EQ(store.lastUsedCol(), 4);
  store.removeCols(1, 4);
  EXPECT_EQ(store.lastUsedCol(), -1);
  EXPECT_EQ(store.lastUsedRow(), -1);
}

TEST(CellStoreTest, SetRowCellsKeepsCellsBeforeFirstColumn) {
  CellStore store;
  store.resize(3, 6);
  store.setText(1, 1, u"a");
  store.setText(1, 4, u"old");
  const std::array<QStringView, 2> fields = {u"b", u"c"};
  // setRowCells writes the fields from column 2 and empties the rest of the row, which clears
  // "old" in column 4.
  store.setRowCells(1, 2, fields);
  EXPECT_EQ(store.text(1, 1), QStringLiteral("a"));
  EXPECT_EQ(store.text(1, 2), QStringLiteral("b"));
  EXPECT_EQ(store.text(1, 3), QStringLiteral("c"));
  EXPECT_EQ(store.text(1, 4), QString());
  EXPECT_EQ(store.lastUsedCol(), 3);
}

TEST(CellStoreTest, HugeSheetGrowsWithItsTextOnly) {
  CellStore store;
  store.resize(100'002, 16'002);
  std::vector<QString> texts(16'000);
  std::vector<QStringView> fields(16'000);
  for (int i = 0; i < 16'000; ++i) {
    texts[static_cast<std::size_t>(i)] = QString::number(i);
    // Each view refers to the string kept in texts, so texts must outlive fields.
    fields[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)];
  }
  // Field i lands in column i + 1, so column 16,000 holds "15999".
  store.setRowCells(50'000, 1, fields);
  EXPECT_EQ(store.lastUsedCol(), 16'000);
  EXPECT_EQ(store.lastUsedRow(), 50'000);
  EXPECT_EQ(store.text(50'000, 16'000), QStringLiteral("15999"));
  // Far below one pointer-sized slot per cell of 100,002 x 16,002.
  EXPECT_LT(store.storedBytes(), std::size_t{8} << 20);
}

}  // namespace
}  // namespace tavlo
