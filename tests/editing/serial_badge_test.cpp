#include "editing/serial_badge.h"
#include "commands/undo.h"
#include "editing_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <vector>

namespace tavlo {
namespace {

using testing::EditingFixture;

struct Cell {
  int row, col;
  const char* text;
};

struct SerialFixture : EditingFixture {
  QFrame& picture = window->PictureRenBan();
  QLabel& label = window->LabelRenBan();
  SerialBadge& serial = *window->findChild<SerialBadge*>();

  // Tall enough for the rows the cases use to be on view.
  SerialFixture() {
    window->resize(900, 700);
    QApplication::processEvents();
  }

  QPoint at(int row, int col) { return grid.cellRect(row, col).center() - grid.viewport()->pos(); }
  // Cell texts laid down with the cursor out of the way, so that no cell change is detected;
  // then the cursor and the view go back to the top-left corner, where the mouse works.
  void put(const std::vector<Cell>& cells) {
    go(30, 10);
    for (const Cell& c : cells) grid.setTextMatrix(c.row, c.col, QString::fromUtf8(c.text));
    go(1, 1);
    grid.setTopRow(1);
    grid.setLeftCol(1);
  }
  // A left-button drag on the grid, as the user selects.
  void drag(int fromRow, int fromCol, int toRow, int toCol) {
    QWidget* viewport = grid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(fromRow, fromCol));
    QTest::mouseMove(viewport, at(toRow, toCol));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(toRow, toCol));
  }
  void pressBadge() {
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseRelease(&label, Qt::LeftButton);
  }
  // The pointer over a point of the grid's viewport with no button held. Sent straight to the
  // viewport: a buttonless QTest move only sets the cursor, and where that lands depends on
  // every window the tests have left behind.
  void hoverAt(QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, grid.viewport()->mapToGlobal(pos), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
  }
  void hover(int row, int col) { hoverAt(at(row, col)); }
  QPoint badgeCorner() { return grid.mapFrom(picture.parentWidget(), picture.pos()); }
  QPoint cellCorner(int row, int col) {
    const QRect cell = grid.cellRect(row, col);
    return cell.topLeft() + QPoint(cell.width(), cell.height());
  }
};

struct FillCase {
  const char* name;
  std::vector<Cell> cells;  // the pair, anchor first, and any neighbours
  int pointerRow, pointerCol;
  const char* caption;       // the badge just before the second press
  std::vector<Cell> expect;  // every cell that must read so afterwards
};

TEST(SerialBadgeTest, PressMovePressWritesTheSeries) {
  const std::vector<FillCase> cases = {
      {"1, 2 four rows down",
       {{2, 2, "1"}, {3, 2, "2"}, {7, 2, "keep"}, {4, 3, "other"}},
       6,
       2,
       "5",
       {{2, 2, "1"},
        {3, 2, "2"},
        {4, 2, "3"},
        {5, 2, "4"},
        {6, 2, "5"},
        {7, 2, "keep"},
        {4, 3, "other"}}},
      {"5, 10 three columns right",
       {{2, 2, "5"}, {2, 3, "10"}},
       2,
       5,
       "20",
       {{2, 2, "5"}, {2, 3, "10"}, {2, 4, "15"}, {2, 5, "20"}, {2, 6, ""}}},
      {"11月, 12月 wrap to 1月",
       {{2, 2, "11月"}, {3, 2, "12月"}},
       6,
       2,
       "15",
       {{2, 2, "11月"}, {3, 2, "12月"}, {4, 2, "1月"}, {5, 2, "2月"}, {6, 2, "3月"}}},
      {"2月, 1月 wrap to 12月",
       {{2, 2, "2月"}, {3, 2, "1月"}},
       5,
       2,
       "-1",
       {{2, 2, "2月"}, {3, 2, "1月"}, {4, 2, "12月"}, {5, 2, "11月"}}},
      {"3個, 4個 keep the unit",
       {{2, 2, "3個"}, {3, 2, "4個"}},
       5,
       2,
       "6",
       {{2, 2, "3個"}, {3, 2, "4個"}, {4, 2, "5個"}, {5, 2, "6個"}, {6, 2, ""}}},
      {"backwards above the anchor",
       {{10, 2, "1"}, {11, 2, "2"}},
       7,
       2,
       "-2",
       {{10, 2, "1"}, {9, 2, "0"}, {8, 2, "-1"}, {7, 2, "-2"}, {11, 2, "2"}, {6, 2, ""}}},
      {"0.5, 1 by halves, each number as short as it goes",
       {{2, 2, "0.5"}, {3, 2, "1"}},
       5,
       2,
       "2",
       {{2, 2, "0.5"}, {3, 2, "1"}, {4, 2, "1.5"}, {5, 2, "2"}}},
      {"1.50, 2 keep the anchor's two decimals; the pair stays as typed",
       {{2, 2, "1.50"}, {3, 2, "2"}},
       5,
       2,
       "3",
       {{2, 2, "1.50"}, {3, 2, "2"}, {4, 2, "2.50"}, {5, 2, "3.00"}}},
      {"3.0 and +4 are not rewritten as 3.0 and 4.0",
       {{2, 2, "3.0"}, {3, 2, "+4"}},
       4,
       2,
       "5",
       {{2, 2, "3.0"}, {3, 2, "+4"}, {4, 2, "5.0"}}},
      {"01月, 02月 keep their two digits",
       {{2, 2, "01月"}, {3, 2, "02月"}},
       5,
       2,
       "4",
       {{2, 2, "01月"}, {3, 2, "02月"}, {4, 2, "03月"}, {5, 2, "04月"}}},
      {"001, 002 keep their zeros",
       {{2, 2, "001"}, {2, 3, "002"}},
       2,
       5,
       "4",
       {{2, 2, "001"}, {2, 3, "002"}, {2, 4, "003"}, {2, 5, "004"}}},
      {"a date stays a date",
       {{2, 2, "20221015"}, {3, 2, "20221016"}},
       4,
       2,
       "20221017",
       {{2, 2, "20221015"}, {3, 2, "20221016"}, {4, 2, "20221017"}}},
      {"the pointer wanders sideways: only the anchor's column is written",
       {{2, 2, "1"}, {3, 2, "2"}},
       4,
       5,
       "3",
       {{2, 2, "1"}, {3, 2, "2"}, {4, 2, "3"}, {4, 5, ""}, {4, 3, ""}}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    SerialFixture f;
    f.put(c.cells);
    const Cell& anchor = c.cells[0];
    const Cell& second = c.cells[1];
    f.drag(anchor.row, anchor.col, second.row, second.col);
    ASSERT_TRUE(f.serial.isShown());
    EXPECT_EQ(f.label.text(), QStringLiteral("連番"));
    EXPECT_EQ(f.serial.Tag(), anchor.row == second.row ? u"2" : u"1");
    EXPECT_EQ(f.badgeCorner(), f.cellCorner(second.row, second.col));
    EXPECT_EQ(f.picture.size(), f.label.size());

    f.pressBadge();
    EXPECT_EQ(f.serial.Tag(), anchor.row == second.row ? u"20" : u"10");
    EXPECT_EQ(f.label.text(), QStringLiteral("連番"));
    f.pressBadge();  // still "連番": stays armed, writes nothing
    EXPECT_TRUE(f.serial.isArmed());
    EXPECT_EQ(f.grid.TextMatrix(anchor.row + 2, anchor.col), QString());

    f.hover(c.pointerRow, c.pointerCol);
    EXPECT_EQ(f.label.text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(f.picture.size(), f.label.size());
    // The badge hangs below the row (or right of the column) under the pointer, beside the
    // anchor's column (or row); the selection stretches from the anchor.
    const bool vertical = anchor.row != second.row;
    const QPoint end =
        vertical ? f.cellCorner(c.pointerRow, anchor.col) : f.cellCorner(anchor.row, c.pointerCol);
    EXPECT_EQ(f.badgeCorner(), end);
    EXPECT_EQ(f.grid.Row(), anchor.row);
    EXPECT_EQ(f.grid.RowSel(), vertical ? c.pointerRow : anchor.row);
    EXPECT_EQ(f.grid.ColSel(), vertical ? anchor.col : c.pointerCol);

    f.pressBadge();
    EXPECT_FALSE(f.serial.isShown());
    for (const Cell& e : c.expect)
      EXPECT_EQ(f.grid.TextMatrix(e.row, e.col), QString::fromUtf8(e.text))
          << e.row << "," << e.col;
    // The cursor lands on the pointer's cell, with nothing to detect there.
    EXPECT_EQ(f.grid.Row(), c.pointerRow);
    EXPECT_EQ(f.grid.Col(), c.pointerCol);
    EXPECT_EQ(f.grid.RowSel(), c.pointerRow);
    EXPECT_EQ(f.grid.ColSel(), c.pointerCol);
    const QString here = f.grid.TextMatrix(c.pointerRow, c.pointerCol);
    EXPECT_EQ(f.text1.text(), here);
    EXPECT_EQ(f.window->state().cellTextBefore, here);
  }
}

TEST(SerialBadgeTest, PairsThatOfferNoSeries) {
  struct NoBadge {
    const char* name;
    const char* first;
    const char* second;
  };
  const std::vector<NoBadge> cases = {
      {"equal numbers", "7", "7"},
      {"no numbers", "abc", "def"},
      {"a number too large for a double", "1E400", "1"},
      {"a step too large for a double", "-1E308", "1E308"},
  };
  for (const NoBadge& c : cases) {
    SCOPED_TRACE(c.name);
    SerialFixture f;
    f.put({{4, 3, c.first}, {5, 3, c.second}, {4, 4, c.second}});
    f.drag(4, 3, 5, 3);
    EXPECT_FALSE(f.serial.isShown());
    f.drag(4, 3, 4, 4);
    EXPECT_FALSE(f.serial.isShown());
  }
}

TEST(SerialBadgeTest, KeyboardPairsFromTheFirstCellOnly) {
  SerialFixture f;
  f.put({{4, 3, "1"}, {5, 3, "2"}, {4, 4, "3"}});
  f.grid.setFocus();
  f.go(4, 3);
  QTest::keyClick(&f.grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(f.serial.isShown());
  EXPECT_EQ(f.serial.Tag(), u"1");
  QTest::keyClick(&f.grid, Qt::Key_Down, Qt::ShiftModifier);  // three cells: no pair
  EXPECT_FALSE(f.serial.isShown());
  EXPECT_EQ(f.serial.Tag(), u"0");
  f.go(4, 3);
  QTest::keyClick(&f.grid, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(f.serial.isShown());
  EXPECT_EQ(f.serial.Tag(), u"2");

  // From the lower cell up: the pair is the wrong way round.
  f.go(5, 3);
  QTest::keyClick(&f.grid, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(f.grid.RowSel(), 4);
  EXPECT_FALSE(f.serial.isShown());

  // A program's own selection of a pair offers nothing.
  f.go(4, 3);
  f.grid.setRowSel(5);
  EXPECT_FALSE(f.serial.isShown());
}

TEST(SerialBadgeTest, APairDraggedUpwardsIsOfferedOnceTheReleaseOrdersIt) {
  SerialFixture f;
  f.put({{4, 3, "1"}, {5, 3, "2"}});
  f.drag(5, 3, 4, 3);
  ASSERT_TRUE(f.serial.isShown());
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(5, 3));
  f.pressBadge();
  f.hover(7, 3);
  f.pressBadge();
  EXPECT_EQ(f.grid.TextMatrix(7, 3), QStringLiteral("4"));
}

TEST(SerialBadgeTest, AClickOnTheGridWhileArmedDisarms) {
  SerialFixture f;
  f.put({{4, 3, "1"}, {5, 3, "2"}});
  f.drag(4, 3, 5, 3);
  f.pressBadge();
  f.hover(6, 3);
  ASSERT_TRUE(f.serial.isArmed());
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.at(8, 5));
  EXPECT_FALSE(f.serial.isShown());
  EXPECT_FALSE(f.serial.isArmed());
  f.hover(9, 3);
  EXPECT_EQ(f.grid.RowSel(), 8);  // the pointer no longer stretches anything
  EXPECT_EQ(f.grid.TextMatrix(6, 3), QString());

  // A click on the anchor itself, where the drag had shrunk the selection to: disarmed too.
  f.drag(4, 3, 5, 3);
  f.pressBadge();
  f.hover(4, 3);
  ASSERT_EQ(f.grid.RowSel(), 4);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.at(4, 3));
  EXPECT_FALSE(f.serial.isShown());
  EXPECT_EQ(f.serial.Tag(), u"0");
}

TEST(SerialBadgeTest, TheDragStopsAtTheSheetsDataCells) {
  SerialFixture f;
  f.put({{3, 3, "1"}, {4, 3, "2"}});
  f.drag(3, 3, 4, 3);
  f.pressBadge();
  // Over the header row: the first data row.
  f.hover(0, 3);
  EXPECT_EQ(f.grid.RowSel(), 1);
  EXPECT_EQ(f.label.text(), QStringLiteral("-1"));
  // Over the header column: the row under the pointer, never column 0.
  f.hover(5, 0);
  EXPECT_EQ(f.grid.RowSel(), 5);
  f.pressBadge();
  EXPECT_EQ(f.grid.TextMatrix(5, 3), QStringLiteral("3"));
  EXPECT_EQ(f.grid.TextMatrix(5, 0), QStringLiteral("5"));
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(f.grid.Col(), 1);  // the cursor never lands on a header cell
}

// Frozen titles are never part of a series: over the header or the frozen row or column the
// drag stops at the first free one.
TEST(SerialBadgeTest, TheDragStopsShortOfFrozenRowsAndColumns) {
  struct Case {
    const char* name;
    Cell anchor, second;
    int hoverRow, hoverCol;
    int endRow, endCol;  // the selection's corner there
    const char* caption;
  };
  const std::vector<Case> cases = {
      {"down the rows, over the frozen row", {4, 3, "1"}, {5, 3, "2"}, 1, 3, 2, 3, "-1"},
      {"down the rows, over the header", {4, 3, "1"}, {5, 3, "2"}, 0, 3, 2, 3, "-1"},
      {"along a row, over the frozen column", {4, 3, "1"}, {4, 4, "2"}, 4, 1, 4, 2, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialFixture f;
    f.put({c.anchor, c.second, {1, 3, "見出し"}, {4, 1, "項目"}});
    f.grid.setFixedRows(2);
    f.grid.setFixedCols(2);
    f.drag(c.anchor.row, c.anchor.col, c.second.row, c.second.col);
    ASSERT_TRUE(f.serial.isShown());
    f.pressBadge();
    f.hover(c.hoverRow, c.hoverCol);
    EXPECT_EQ(f.grid.RowSel(), c.endRow);
    EXPECT_EQ(f.grid.ColSel(), c.endCol);
    EXPECT_EQ(f.label.text(), QString::fromUtf8(c.caption));
    f.pressBadge();
    EXPECT_EQ(f.grid.TextMatrix(1, 3), QStringLiteral("見出し"));
    EXPECT_EQ(f.grid.TextMatrix(4, 1), QStringLiteral("項目"));
    EXPECT_EQ(f.grid.TextMatrix(c.endRow, c.endCol), QString::fromUtf8(c.caption));
  }
}

// The badge stands at its cell's corner as the grid scrolls, and goes when rows or columns
// are inserted or removed under it.
TEST(SerialBadgeTest, TheBadgeFollowsScrollingAndGoesWithTheShape) {
  SerialFixture f;
  f.grid.setRows(300);
  f.grid.setCols(80);
  f.put({{4, 6, "1"}, {5, 6, "2"}});
  f.drag(4, 6, 5, 6);
  ASSERT_TRUE(f.serial.isShown());
  f.grid.setLeftCol(3);
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(5, 6));
  f.grid.setTopRow(2);
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(5, 6));
  QApplication::processEvents();
  ASSERT_TRUE(f.serial.isShown());
  f.grid.insertRows(2, 1, f.grid.RowHeight(2));
  f.grid.refresh();
  QApplication::processEvents();
  EXPECT_FALSE(f.serial.isShown());

  f.grid.setLeftCol(1);
  f.grid.setTopRow(1);
  f.put({{4, 6, "1"}, {4, 7, "2"}});
  f.drag(4, 6, 4, 7);
  ASSERT_TRUE(f.serial.isShown());
  f.grid.removeCols(2, 1);
  f.grid.refresh();
  QApplication::processEvents();
  EXPECT_FALSE(f.serial.isShown());
}

TEST(SerialBadgeTest, PastTheSheetsLastRowTheDragStopsAtTheLastRow) {
  SerialFixture g;
  g.grid.setRows(8);
  g.grid.setTextMatrix(3, 3, u"1");
  g.grid.setTextMatrix(4, 3, u"2");
  g.drag(3, 3, 4, 3);
  g.pressBadge();
  const QRect last = g.grid.cellRect(7, 3).translated(-g.grid.viewport()->pos());
  g.hoverAt(last.center() + QPoint(0, last.height() * 3));
  EXPECT_EQ(g.grid.RowSel(), 7);
  EXPECT_EQ(g.label.text(), QStringLiteral("5"));
  g.pressBadge();
  EXPECT_EQ(g.grid.TextMatrix(7, 3), QStringLiteral("5"));
  EXPECT_EQ(g.grid.Row(), 7);
}

TEST(SerialBadgeTest, OneUndoRestoresTheSheetAndAFillMarksTheSheetChanged) {
  SerialFixture f;
  f.put({{2, 2, "1"}, {3, 2, "2"}, {5, 2, "old"}});
  f.window->state().keepUnsavedMark(0);
  const int undoCount = f.window->state().undoCount;
  f.drag(2, 2, 3, 2);
  f.pressBadge();
  f.hover(5, 2);
  f.pressBadge();
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QStringLiteral("4"));
  EXPECT_EQ(f.window->state().undoCount, undoCount + 1);
  // The anchor kept its text: no cell snapshot; the written cells mark the sheet.
  EXPECT_TRUE(f.snapshots.empty());
  EXPECT_EQ(f.window->state().aFlag(), 1);
  UndoCommand(*f.window);
  EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral("1"));
  EXPECT_EQ(f.grid.TextMatrix(3, 2), QStringLiteral("2"));
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QString());
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QStringLiteral("old"));
  EXPECT_EQ(f.window->state().undoCount, undoCount);

  // ".5" stays ".5": the written cells mark the sheet, and one undo still gives back the
  // sheet before the fill.
  f.put({{2, 2, ".5"}, {3, 2, "1"}});
  f.snapshots.clear();
  f.window->state().keepUnsavedMark(0);
  f.drag(2, 2, 3, 2);
  f.pressBadge();
  f.hover(4, 2);
  f.pressBadge();
  EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral(".5"));
  EXPECT_EQ(f.grid.TextMatrix(3, 2), QStringLiteral("1"));
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QStringLiteral("1.5"));
  EXPECT_EQ(f.window->state().aFlag(), 1);
  EXPECT_TRUE(f.snapshots.empty());
  UndoCommand(*f.window);
  EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral(".5"));
  EXPECT_EQ(f.grid.TextMatrix(3, 2), QStringLiteral("1"));
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QString());

  // Ending on the second cell or the anchor itself writes nothing: the sheet stays unmarked.
  for (int end : {3, 2}) {
    SCOPED_TRACE(end);
    f.window->state().keepUnsavedMark(0);
    f.put({{2, 4, ".5"}, {3, 4, "1"}});
    f.snapshots.clear();
    f.drag(2, 4, 3, 4);
    f.pressBadge();
    f.hover(end, 4);
    f.pressBadge();
    EXPECT_EQ(f.grid.TextMatrix(2, 4), QStringLiteral(".5"));
    EXPECT_EQ(f.grid.TextMatrix(3, 4), QStringLiteral("1"));
    EXPECT_EQ(f.window->state().aFlag(), 0);
    EXPECT_TRUE(f.snapshots.empty());
    EXPECT_EQ(f.text1.text(), f.grid.TextMatrix(end, 4));
  }
}

TEST(SerialBadgeTest, TheTwoBadgesNeverStandTogether) {
  SerialFixture f;
  f.put({{2, 2, "10"}, {3, 2, "20"}, {2, 5, "1"}, {3, 5, "2"}});
  f.drag(2, 2, 4, 2);  // a run ending in an empty cell: the sum
  EXPECT_TRUE(f.badge.isShown());
  EXPECT_FALSE(f.serial.isShown());
  f.drag(2, 5, 3, 5);  // a pair: the series
  EXPECT_FALSE(f.badge.isShown());
  EXPECT_TRUE(f.serial.isShown());
  // Offered by the keyboard while a sum stands, arming the fill takes the sum away.
  f.drag(2, 2, 4, 2);
  ASSERT_TRUE(f.badge.isShown());
  f.grid.setFocus();
  f.go(2, 5);
  QTest::keyClick(&f.grid, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_TRUE(f.serial.isShown());
  f.pressBadge();
  EXPECT_FALSE(f.badge.isShown());
  // Stretched to three cells by the drag, the selection shows no sum: no release happened.
  f.hover(5, 5);
  EXPECT_FALSE(f.badge.isShown());
}

TEST(SerialBadgeTest, ABadgeLeftBehindByTheEditLineDoesNothing) {
  SerialFixture f;
  f.put({{2, 2, "1"}, {3, 2, "2"}});
  f.drag(2, 2, 3, 2);
  ASSERT_TRUE(f.serial.isShown());
  f.go(6, 6);  // the program moves the cursor; the badge stays where it was
  f.pressBadge();
  EXPECT_FALSE(f.serial.isShown());
  EXPECT_FALSE(f.serial.isArmed());
  f.hover(5, 2);
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QString());

  // Armed, then the sheet shrinks under the drag's end: nothing is written.
  f.drag(2, 2, 3, 2);
  f.pressBadge();
  f.hover(9, 2);
  f.grid.setRows(6);
  f.pressBadge();
  EXPECT_FALSE(f.serial.isShown());
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QString());
}

}  // namespace
}  // namespace tavlo
