// Row styles kept beside the cells: which changes mark a row touched, how they move with rows
// and columns, and what an entry from a damaged snapshot becomes.
#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tavlo {
namespace {

// A store of `rows` rows read from a file, row r having r fields, the second of them quoted.
CellStore FileRows(int rows) {
  // Two extra rows beyond the filled ones, so that rows with no file style exist below them; eight
  // columns leave room past every row's last field.
  CellStore cells;
  cells.resize(rows + 2, 8);
  const std::array<std::uint64_t, 1> second = {2};
  for (int r = 1; r <= rows; ++r) {
    std::vector<QStringView> fields(static_cast<std::size_t>(r), u"x");
    cells.setRowCells(r, 1, fields);
    // Row 1 alone ends in LF and has no quoted field; only row 3 keeps its original bytes, so a
    // later test can see whether they survive or are dropped.
    cells.styles().setFromFile(r, r == 1 ? LineEnd::Lf : LineEnd::CrLf,
                               r >= 2 ? FieldQuoting::Some : FieldQuoting::None, r, second,
                               r == 3 ? QByteArrayView("x, \"x\",x") : QByteArrayView());
  }
  return cells;
}

TEST(RowStylesTest, ChangesToARowsCellsTouchItAndNothingElseDoes) {
  CellStore cells = FileRows(3);
  EXPECT_FALSE(cells.styles().style(2).touched);
  // Writing the same text, replacing with equal cells, and clearing columns 5 and 6 where row 2
  // has only two fields all leave the row as it was.
  cells.setText(2, 1, u"x");  // the same text
  cells.replaceRowCells(2, 1, std::vector<QStringView>{u"x"});
  cells.clearRowCells(2, 5, 6);
  EXPECT_FALSE(cells.styles().style(2).touched);
  cells.setText(2, 1, u"y");
  EXPECT_TRUE(cells.styles().style(2).touched);
  cells.clearRowCells(3, 1, 1);
  EXPECT_TRUE(cells.styles().style(3).touched);
  EXPECT_FALSE(cells.styles().style(1).touched);
  // The kept bytes stay after row 3 is touched by a cell change.
  EXPECT_EQ(cells.styles().keptBytes(3), QByteArrayView("x, \"x\",x"));
}

TEST(RowStylesTest, StylesMoveWithTheirRows) {
  CellStore cells = FileRows(3);
  const std::vector<int> order = {2, 0, 1};
  // The order {2, 0, 1} puts former row 3 at row 1, former row 1 at row 2 and former row 2 at row
  // 3; moving rows touches none of them.
  cells.permuteRows(1, order);
  EXPECT_EQ(cells.styles().style(1).fieldCount, 3);
  EXPECT_EQ(cells.styles().style(2).lineEnd, LineEnd::Lf);
  EXPECT_TRUE(cells.styles().quoted(3, 1));
  EXPECT_FALSE(cells.styles().style(1).touched);
  cells.insertRows(2, 2);
  EXPECT_FALSE(cells.styles().style(2).fromFile);
  EXPECT_EQ(cells.styles().style(4).lineEnd, LineEnd::Lf);
  // After inserting two blank rows at 2, the file rows sit at 1, 4 and 5, so the last one is 5.
  EXPECT_EQ(cells.styles().lastFromFile(), 5);
  // Removing three rows from row 1 leaves former row 4, the LF one, as row 1.
  cells.removeRows(1, 3);
  EXPECT_EQ(cells.styles().style(1).lineEnd, LineEnd::Lf);
  EXPECT_EQ(cells.styles().rows(), cells.rows());
  cells.clear();
  EXPECT_EQ(cells.styles().lastFromFile(), 0);
}

TEST(RowStylesTest, ColumnsMoveTheQuotedFieldsOfTheRowsTheyReach) {
  CellStore cells = FileRows(3);
  cells.insertCols(2, 1);
  const RowStyles& styles = cells.styles();
  EXPECT_EQ(styles.style(1).fieldCount, 1);  // the insert is after its only field
  EXPECT_FALSE(styles.style(1).touched);
  EXPECT_EQ(styles.style(3).fieldCount, 4);
  // A column inserted inside a row's fields touches it and drops its kept bytes, which no longer
  // match.
  EXPECT_TRUE(styles.style(3).touched);
  EXPECT_FALSE(styles.style(3).keptBytes);
  EXPECT_FALSE(styles.quoted(3, 1));
  EXPECT_TRUE(styles.quoted(3, 2));
  cells.removeCols(1, 3);
  EXPECT_EQ(styles.style(3).fieldCount, 1);
  // Removing the column holding the quoted field leaves nothing quoted.
  EXPECT_EQ(styles.style(3).quoting, FieldQuoting::None);
  EXPECT_EQ(styles.style(2).fieldCount, 0);
  cells.resize(cells.rows(), 1);
}

TEST(RowStylesTest, APackedEntryThatDoesNotFitIsNotTrusted) {
  CellStore cells = FileRows(3);
  RowStyles& styles = cells.styles();
  const RowStyles::Packed kept = styles.packed(3);
  EXPECT_TRUE(styles.setPacked(1, kept));
  EXPECT_EQ(styles.keptBytes(1), QByteArrayView("x, \"x\",x"));
  for (const RowStyles::Packed damaged :
       {RowStyles::Packed{kept.word, 99}, RowStyles::Packed{0xFFFFFFFFu, 0},
        RowStyles::Packed{styles.packed(2).word | 0xFFFFu, styles.packed(2).extra}}) {
    // A refused entry also clears the row's earlier file style, which the good entry had set.
    EXPECT_FALSE(styles.setPacked(1, damaged));
    EXPECT_FALSE(styles.style(1).fromFile);
  }
}

}  // namespace
}  // namespace tavlo
