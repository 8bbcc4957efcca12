/*
 * Drives GridControl through its setters, keyboard and mouse input, signals and clip text, and
 * checks where the current cell, selection, texts, sizes and scroll positions end up. The GridTest
 * fixture builds a shown 100 x 10 grid of 1100-twip columns and 275-twip rows with the cursor at
 * (1,1). From that fixed geometry cellCentre can turn any cell into a viewport point for the mouse
 * tests. record() hooks the four cell signals into one ordered log, so a test can compare the
 * exact event sequence a call produced. The last two tests build their own grids to check that the
 * header column and header row grow for the row numbers and font they must show.
 */
#include "grid/grid_control.h"

#include "core/sheet_limits.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace tavlo {
namespace {

// Every column, the header column included, gets the same width and every row the same height, so
// cellCentre can find any cell's middle from ColPos and RowPos alone; the cursor is set last, so
// each test starts at (1,1).
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(800, 600);
    grid.setFontSize(11);
    grid.setRows(100);
    grid.setCols(10);
    for (int c = 0; c < grid.Cols(); ++c) grid.setColWidth(c, 1100);
    for (int r = 0; r < grid.Rows(); ++r) grid.setRowHeight(r, 275);
    grid.show();
    grid.refresh();
    grid.setRow(1);
    grid.setCol(1);
  }

  // Records the grid's events in order, with the current cell each saw.
  QStringList record() {
    // Each lambda appends through log to the events member, and at reads Row and Col when the
    // signal fires, so Leave still sees the old cell while Enter and Change see the new one.
    QStringList* log = &events;
    auto at = [this] { return QStringLiteral("(%1,%2)").arg(grid.Row()).arg(grid.Col()); };
    QObject::connect(&grid, &GridControl::LeaveCell,
                     [log, at] { *log << QStringLiteral("Leave") + at(); });
    QObject::connect(&grid, &GridControl::EnterCell,
                     [log, at] { *log << QStringLiteral("Enter") + at(); });
    QObject::connect(&grid, &GridControl::RowColChange,
                     [log, at] { *log << QStringLiteral("Change") + at(); });
    QObject::connect(&grid, &GridControl::SelChange, [log] { *log << QStringLiteral("Sel"); });
    // The returned list is a copy taken before any signal has arrived; the tests read the events
    // member itself.
    return events;
  }

  // Adds half a cell (550 of 1100 twips across, 137 of 275 down) to the cell's twip position and
  // divides by twips per pixel, giving a point in viewport pixels for the current scroll.
  QPoint cellCentre(int row, int col) {
    // Default test geometry: every column 1100 twips, every row 275 twips.
    const double tx = grid.twipsPerPixelX(), ty = grid.twipsPerPixelY();
    const int x = static_cast<int>((grid.ColPos(col) + 550) / tx);
    const int y = static_cast<int>((grid.RowPos(row) + 137) / ty);
    return {x, y};
  }

  GridControl grid;
  QStringList events;
};

TEST_F(GridTest, SettingRowAndColRaisesCellEventsInOrderButNoSelChange) {
  record();
  grid.setTextMatrix(3, 2, u"x");
  grid.setRow(3);
  grid.setCol(2);
  grid.setRowSel(5);
  grid.setColSel(4);
  // The two selection setters add nothing to the log: setting Row or Col raises Leave, Enter and
  // RowColChange in that order, and no setter here raises SelChange.
  EXPECT_EQ(events, (QStringList{QStringLiteral("Leave(1,1)"), QStringLiteral("Enter(3,1)"),
                                 QStringLiteral("Change(3,1)"), QStringLiteral("Leave(3,1)"),
                                 QStringLiteral("Enter(3,2)"), QStringLiteral("Change(3,2)")}));
  // Moving the current cell makes the selection that one cell again.
  grid.setRow(4);
  // Moving to row 4 while column 2 is current leaves a one-cell selection at (4,2), dropping the
  // block that ran to (5,4).
  EXPECT_EQ(grid.RowSel(), 4);
  EXPECT_EQ(grid.ColSel(), 2);
}

TEST_F(GridTest, UserMovesRaiseSelChange) {
  record();
  grid.setFocus();
  // Down moves the cursor and so raises the three cell events and a Sel; Shift+Right only moves
  // the selection end to column 2, adding one more Sel and leaving Col at 1.
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.RowSel(), 2);
  EXPECT_EQ(grid.ColSel(), 2);
  EXPECT_EQ(events, (QStringList{QStringLiteral("Leave(1,1)"), QStringLiteral("Enter(2,1)"),
                                 QStringLiteral("Change(2,1)"), QStringLiteral("Sel"),
                                 QStringLiteral("Sel")}));
  // Keys stop at the edges of the editable area.
  QTest::keyClick(&grid, Qt::Key_Up);
  // From row 2 the first Up reaches row 1 and the second stays there, since row 0 is the header;
  // End and Home go to the last column, 9, and to the first data column, 1, not to the header
  // column.
  QTest::keyClick(&grid, Qt::Key_Up);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Col(), 1);
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(grid.Col(), 9);
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridTest, MouseSelectsCellsDragsAndWholeColumnsAndRows) {
  QWidget* view = grid.viewport();
  // The press fixes the current cell at (9,4); the drag that follows moves only the selection end.
  QTest::mousePress(view, Qt::LeftButton, {}, cellCentre(9, 4));
  QTest::mouseMove(view, cellCentre(4, 2));
  // QTest::mouseMove sends no held button, so a move with the left button down is sent by hand to
  // drag the selection end to (4,2).
  QMouseEvent move(QEvent::MouseMove, cellCentre(4, 2), view->mapToGlobal(cellCentre(4, 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, {}, cellCentre(4, 2));
  EXPECT_EQ(grid.Row(), 9);
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_EQ(grid.RowSel(), 4);
  EXPECT_EQ(grid.ColSel(), 2);

  // A click with Shift moves only the selection end, to (6,6), keeping the current row 9.
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, cellCentre(6, 6));
  EXPECT_EQ(grid.Row(), 9);
  EXPECT_EQ(grid.RowSel(), 6);
  EXPECT_EQ(grid.ColSel(), 6);

  // A click in the header row selects the whole column: the cursor goes to row 1 of column 3 and
  // the selection end to the last row.
  QTest::mouseClick(view, Qt::LeftButton, {}, cellCentre(0, 3));
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.RowSel(), grid.Rows() - 1);
  EXPECT_EQ(grid.ColSel(), 3);

  // A click in the header column selects row 5 to the last column, while MouseRow and MouseCol
  // still report the header cell that was clicked.
  QTest::mouseClick(view, Qt::LeftButton, {}, cellCentre(5, 0));
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.RowSel(), 5);
  EXPECT_EQ(grid.ColSel(), grid.Cols() - 1);
  EXPECT_EQ(grid.MouseRow(), 5);
  EXPECT_EQ(grid.MouseCol(), 0);
}

TEST_F(GridTest, RightButtonLeavesTheSelectionAlone) {
  grid.setRow(3);
  grid.setCol(3);
  QSignalSpy down(&grid, &GridControl::MouseDown);
  // A right click raises MouseDown with the button as its first argument but leaves the cursor at
  // (3,3).
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cellCentre(7, 5));
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 3);
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
}

TEST_F(GridTest, ClipReadsAndFillsTheSelection) {
  grid.setTextMatrix(2, 2, u"a");
  grid.setTextMatrix(2, 3, u"b");
  grid.setTextMatrix(3, 2, u"c");
  grid.setRow(3);
  grid.setCol(3);
  grid.setRowSel(2);
  grid.setColSel(2);
  // The block (2,2) to (3,3) is read from its top left even though it was set from the far corner:
  // cells are joined by tabs and rows by carriage returns, with nothing after the last row, and
  // the empty (3,3) leaves a trailing tab.
  EXPECT_EQ(grid.Clip(), QStringLiteral("a\tb\rc\t"));

  grid.setRow(5);
  grid.setCol(5);
  grid.setRowSel(6);
  grid.setColSel(6);
  // The pasted text is cut to the 2 x 2 selection at (5,5): the third field of the first line and
  // the whole third line are dropped, and row 6 gets only its one field, so (6,6) stays empty.
  grid.setClip(u"1\t2\t3\r4\r5\t6");
  EXPECT_EQ(grid.TextMatrix(5, 5), QStringLiteral("1"));
  EXPECT_EQ(grid.TextMatrix(5, 6), QStringLiteral("2"));
  EXPECT_EQ(grid.TextMatrix(5, 7), QString());  // beyond the selection
  EXPECT_EQ(grid.TextMatrix(6, 5), QStringLiteral("4"));
  EXPECT_EQ(grid.TextMatrix(6, 6), QString());
  EXPECT_EQ(grid.TextMatrix(7, 5), QString());
}

TEST_F(GridTest, SortIsStableForEveryCode) {
  // Column 2 holds each text's index in texts, so after the sort it shows both that whole rows
  // moved and, among ties, whether the input order was kept.
  const QStringList texts = {QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("A"),
                             QStringLiteral("9"), QStringLiteral("a"),  QStringLiteral("B")};
  struct Case {
    int code;
    QStringList expected;
  };
  // Text order ignores case, so A and a tie and keep their input order, as do b and B, and the
  // string 10 sorts before 9; numeric order puts 9 before 10 and leaves b, A, a, B after the
  // numbers in their input order.
  const std::vector<Case> cases = {
      {GridControl::kSortTextAscending,
       {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("a"),
        QStringLiteral("b"), QStringLiteral("B")}},
      {GridControl::kSortTextDescending,
       {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("a"),
        QStringLiteral("9"), QStringLiteral("10")}},
      // Keys that are no numbers follow the numbers in both directions.
      {GridControl::kSortNumericAscending,
       {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("b"), QStringLiteral("A"),
        QStringLiteral("a"), QStringLiteral("B")}},
      {GridControl::kSortNumericDescending,
       {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("b"), QStringLiteral("A"),
        QStringLiteral("a"), QStringLiteral("B")}},
  };
  // Each case rewrites rows 1..6 so every sort starts from the same order, then selects rows 1..6
  // of column 1 before calling setSort.
  for (const Case& c : cases) {
    for (int i = 0; i < texts.size(); ++i) {
      grid.setTextMatrix(i + 1, 1, texts[i]);
      grid.setTextMatrix(i + 1, 2, QString::number(i));  // moves with its row
    }
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(6);
    grid.setColSel(1);
    grid.setSort(c.code);
    QStringList got;
    for (int i = 1; i <= 6; ++i) {
      got << grid.TextMatrix(i, 1);
      EXPECT_EQ(grid.TextMatrix(i, 2), QString::number(texts.indexOf(grid.TextMatrix(i, 1))))
          << "code " << c.code;
    }
    EXPECT_EQ(got, c.expected) << "code " << c.code;
  }
}

TEST_F(GridTest, AddItemRemoveItemAndClear) {
  grid.setTextMatrix(0, 1, u"A");
  grid.setTextMatrix(2, 1, u"two");
  // AddItem with index 2 inserts a row there and spreads the tab-separated fields from column 0
  // onward, pushing the old row 2 down to row 3; without an index it adds one row to the count.
  grid.AddItem(u"h\tx\ty", 2);
  EXPECT_EQ(grid.Rows(), 101);
  EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("h"));
  EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("y"));
  EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("two"));
  grid.AddItem(u"");
  EXPECT_EQ(grid.Rows(), 102);
  grid.RemoveItem(2);
  EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("two"));
  EXPECT_EQ(grid.Rows(), 101);
  const int width = grid.ColWidth(3);
  // Clear empties every text, the header row included, but keeps the row count and the column
  // widths.
  grid.Clear();
  EXPECT_EQ(grid.TextMatrix(0, 1), QString());
  EXPECT_EQ(grid.TextMatrix(2, 1), QString());
  EXPECT_EQ(grid.Rows(), 101);
  EXPECT_EQ(grid.ColWidth(3), width);
}

TEST_F(GridTest, AdoptedCellsBringTheirCountsKeepingSizesThatRemain) {
  // A size is set on row 5 and column 5 and the cursor is moved to (90,8) before adopting, to see
  // which of them survive.
  grid.setRowHeight(5, 500);
  grid.setColWidth(5, 2000);
  grid.setRow(90);
  grid.setCol(8);
  CellStore read;
  read.resize(200, 7);
  read.setText(150, 6, u"x");
  // The grid takes the store's 200 x 7 shape: rows and columns that still exist keep their sizes,
  // new rows get the default height, and cursor column 8 no longer exists, so it becomes the last
  // column, 6.
  grid.adoptCells(std::move(read));
  EXPECT_EQ(grid.Rows(), 200);
  EXPECT_EQ(grid.Cols(), 7);
  EXPECT_EQ(grid.TextMatrix(150, 6), QStringLiteral("x"));
  EXPECT_EQ(grid.RowHeight(5), 500);
  EXPECT_EQ(grid.ColWidth(5), 2000);
  EXPECT_EQ(grid.RowHeight(150), grid.RowHeight(101));  // new rows: the default height
  EXPECT_EQ(grid.Col(), 6);                             // pulled inside the narrower grid
  EXPECT_EQ(grid.Row(), 90);

  // An empty store still leaves the header and one cell to edit.
  grid.adoptCells(CellStore());
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.Cols(), 2);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Col(), 1);
  CellStore tooWide;
  tooWide.resize(2, kMaxGridCols + 1);
  // A store wider than kMaxGridCols is refused with GridError.
  EXPECT_THROW(grid.adoptCells(std::move(tooWide)), GridError);
}

TEST_F(GridTest, BulkRowsAndColumnsKeepSizesAndRefuseWhatTheGridCannotTake) {
  grid.setTextMatrix(5, 5, u"x");
  grid.setRowHeight(5, 500);
  grid.setColWidth(5, 2000);
  grid.setColAlignment(5, GridControl::kAlignCenter);
  // Two rows of 700 twips go in at row 3 and three columns of 1500 twips at column 2, so the text,
  // height, width and alignment set at (5,5) all move together to row 7, column 8.
  grid.insertRows(3, 2, 700);
  grid.insertCols(2, 3, 1500);
  EXPECT_EQ(grid.Rows(), 102);
  EXPECT_EQ(grid.Cols(), 13);
  EXPECT_EQ(grid.TextMatrix(7, 8), QStringLiteral("x"));
  EXPECT_EQ(grid.RowHeight(3), 700);
  EXPECT_EQ(grid.RowHeight(7), 500);
  EXPECT_EQ(grid.ColWidth(4), 1500);
  EXPECT_EQ(grid.ColWidth(8), 2000);
  EXPECT_EQ(grid.ColAlignment(8), GridControl::kAlignCenter);
  // Removing the same ranges brings that cell and its sizes back to (5,5).
  grid.removeRows(3, 2);
  grid.removeCols(2, 3);
  EXPECT_EQ(grid.TextMatrix(5, 5), QStringLiteral("x"));
  EXPECT_EQ(grid.RowHeight(5), 500);
  EXPECT_EQ(grid.ColWidth(5), 2000);
  // The cursor is pulled inside a grid that shrank under it.
  grid.setRow(99);
  grid.setCol(9);
  // Rows 50..99 and columns 5..9 go, leaving 50 rows and 5 columns, so the cursor is pulled from
  // (99,9) to (49,4).
  grid.removeRows(50, 50);
  grid.removeCols(5, 5);
  EXPECT_EQ(grid.Row(), 49);
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_THROW(grid.insertRows(0, 1, 100), GridError);  // the header row stays first
  // Each refusal throws GridError and, as the counts below show, changes nothing: row 51 lies past
  // the 50 rows, the width is negative, removing rows 1..49 would leave only the header, columns
  // 3..5 run past the last column 4, and 20000 more columns are more than the grid takes.
  EXPECT_THROW(grid.insertRows(51, 1, 100), GridError);
  EXPECT_THROW(grid.insertCols(1, 1, -1), GridError);
  EXPECT_THROW(grid.removeRows(1, 49), GridError);  // no row would be left to edit
  EXPECT_THROW(grid.removeCols(3, 3), GridError);
  EXPECT_THROW(grid.insertCols(1, 20'000, 100), GridError);
  EXPECT_EQ(grid.Rows(), 50);
  EXPECT_EQ(grid.Cols(), 5);
}

TEST_F(GridTest, ScrollingPositionsAndRefusals) {
  grid.setTopRow(10);
  EXPECT_EQ(grid.TopRow(), 10);
  // With row 10 on top, rows 1..9 are skipped, so row 10 starts right below the 275-twip header
  // and row 12 two rows further on, at 3 x 275.
  EXPECT_EQ(grid.RowPos(10), 275);
  EXPECT_EQ(grid.RowPos(12), 275 * 3);
  EXPECT_EQ(grid.RowPos(0), 0);
  // Scrolling to the fixed row 0 or to a column past the last throws and leaves TopRow at 10;
  // reading a row past the last and asking for more rows than the limit throw as well.
  EXPECT_THROW(grid.setTopRow(0), GridError);
  EXPECT_THROW(grid.setLeftCol(grid.Cols()), GridError);
  EXPECT_EQ(grid.TopRow(), 10);
  EXPECT_THROW(grid.TextMatrix(grid.Rows(), 0), GridError);
  EXPECT_THROW(grid.setRows(2'000'000), GridError);
  // Twips follow the screen's resolution.
  EXPECT_DOUBLE_EQ(grid.twipsPerPixelX(), 1440.0 / grid.logicalDpiX());
}

TEST_F(GridTest, FixedRowsStayAndDropDeliversFiles) {
  // Two fixed rows push the cursor to row 2, the first row that can be edited; with row 2 on top
  // it starts below both 275-twip fixed rows, at 550.
  grid.setFixedRows(2);
  EXPECT_EQ(grid.Row(), 2);
  grid.setTopRow(2);
  EXPECT_EQ(grid.RowPos(2), 550);

  QSignalSpy dropped(&grid, &GridControl::OLEDragDrop);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.csv")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/b.csv"))});
  // A drag that carries file URLs is accepted on entry, and the drop raises OLEDragDrop once, with
  // the local paths as a string list whose first entry is a.csv.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &drop);
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.at(0).at(0).toStringList().first(), QStringLiteral("/tmp/a.csv"));

  QMimeData textOnly;
  textOnly.setText(QStringLiteral("just text"));
  // A drop that carries only text raises no OLEDragDrop, so the count stays at 1.
  QDropEvent textDrop(QPointF(50, 50), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &textDrop);
  EXPECT_EQ(dropped.count(), 1);
}

}  // namespace
}  // namespace tavlo

namespace tavlo {
namespace {

// The header column as tall sheets need it: at the top of the sheet it keeps its designed
// width; scrolled down to rows whose numbers are wider, it widens so they fit whole.
TEST(GridHeaderTest, HeaderColumnWidensForTheRowNumbersInView) {
  // The last rows 9999, 10000 and 1048576 have row numbers of four, five and seven digits.
  for (const int lastRow : {9'999, 10'000, 1'048'576}) {
    SCOPED_TRACE(lastRow);
    GridControl grid;
    grid.resize(800, 600);
    grid.setFontSize(11);
    grid.setRows(lastRow + 1);
    grid.setCols(5);
    grid.setColWidth(0, 605);  // 11 x 55, as a new sheet has it
    for (int r = 1; r < grid.Rows(); ++r)
      grid.cells().setRowNumber(r, static_cast<std::uint32_t>(r));
    grid.show();
    grid.refresh();
    QFont font = grid.font();
    font.setPointSizeF(11);
    const QFontMetrics metrics(font);
    // designed is the set width of 605 twips converted to pixels and rounded; with the top of the
    // sheet in view the shown width must equal it.
    const int designed = static_cast<int>(std::lround(605 / grid.twipsPerPixelX()));

    EXPECT_EQ(grid.cellRect(1, 0).width(), designed);
    EXPECT_EQ(grid.ShownColWidth(0), 605);

    grid.setTopRow(lastRow);
    const int width = grid.cellRect(lastRow, 0).width();
    // needed is the pixel width of the last row's number plus 6; once that row is in view the
    // column must be at least this wide and never narrower than designed, while ColWidth still
    // reports the 605 that was set.
    const int needed = metrics.horizontalAdvance(QString::number(lastRow)) + 6;
    EXPECT_GE(width, needed);
    EXPECT_GE(width, designed);
    EXPECT_EQ(grid.ColWidth(0), 605);  // the size set is not changed
    // Everything that places cells agrees with the painting.
    EXPECT_EQ(grid.cellRect(lastRow, 1).left() - grid.viewport()->x(), width);
    EXPECT_NEAR(grid.ColPos(1), width * grid.twipsPerPixelX(), grid.twipsPerPixelX());
    // A press in the header column, also in its widened part, selects the whole row.
    const QPoint inHeader(width - 2, grid.cellRect(lastRow, 0).center().y() - grid.viewport()->y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, inHeader);
    EXPECT_EQ(grid.MouseCol(), 0);
    EXPECT_EQ(grid.Row(), lastRow);
    EXPECT_EQ(grid.ColSel(), grid.Cols() - 1);
  }
}

// A header height set below the font's line height is shown raised to fit while RowHeight keeps
// 150; a taller set height is shown as set, and 0 keeps the row hidden.
TEST(GridHeaderTest, HeaderRowIsTallEnoughForTheFont) {
  GridControl grid;
  grid.resize(400, 300);
  grid.setFontSize(20);
  grid.setRowHeight(0, 150);  // far too low for 20 points
  QFont font = grid.font();
  font.setPointSizeF(20);
  EXPECT_GE(grid.cellRect(0, 1).height(), QFontMetrics(font).height());
  EXPECT_GT(grid.ShownRowHeight(0), 150);
  EXPECT_EQ(grid.RowHeight(0), 150);
  grid.setRowHeight(0, 2000);  // a taller designed height stays
  EXPECT_EQ(grid.ShownRowHeight(0), 2000);
  grid.setRowHeight(0, 0);  // and a hidden header row stays hidden
  EXPECT_EQ(grid.cellRect(0, 1).height(), 0);
}

}  // namespace
}  // namespace tavlo
