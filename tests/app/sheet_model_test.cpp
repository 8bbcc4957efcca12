/*
 * Checks the sheet a new main window starts with and the sheet_model helpers that relabel headers,
 * rescale for a font size, clear to a new sheet and find the last used cell. Each test builds its
 * own window through WindowFixture, whose sheet has the 27 x 57 size that the first test computes
 * for a 1920 x 1080 screen.
 */
#include "app/sheet_model.h"
#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

TEST(SheetModelTest, DefaultSizeFromTheScreen) {
  // The screen is passed in twips at 15 per pixel. The counts include the header column and row,
  // so 27 columns are the header plus A to Z, and 57 rows are the header plus rows 1 to 56.
  const DefaultSheetSize size = ComputeDefaultSheetSize(1920 * 15, 1080 * 15, 11, kGridTopTwips);
  EXPECT_EQ(size.cols, 27);
  EXPECT_EQ(size.rows, 57);
}

TEST(SheetModelTest, NewSheetHasLabelsDefaultSizesAndTitle) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - 無題"));
  EXPECT_EQ(grid.Cols(), 27);
  EXPECT_EQ(grid.Rows(), 57);
  // The header column is 605 twips against 1100 for data columns, and every row, header included,
  // is 275.
  EXPECT_EQ(grid.ColWidth(0), 605);
  EXPECT_EQ(grid.ColWidth(1), 1100);
  EXPECT_EQ(grid.RowHeight(0), 275);
  EXPECT_EQ(grid.RowHeight(56), 275);
  EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("A"));
  EXPECT_EQ(grid.TextMatrix(0, 26), QStringLiteral("Z"));
  EXPECT_EQ(grid.TextMatrix(56, 0), QStringLiteral("56"));
  EXPECT_EQ(grid.FixedAlignment(3), GridControl::kAlignCenter);
  EXPECT_EQ(grid.ColAlignment(0), GridControl::kAlignCenter);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(w.Label1().text(), QStringLiteral("A1"));
  // The edit item bound to Ctrl+Z starts disabled on a fresh sheet.
  EXPECT_FALSE(w.mEdit(0)->isEnabled());
  EXPECT_EQ(w.state().currentFilePath(), QString());
  EXPECT_TRUE(w.state().dialogFileName().endsWith(QStringLiteral("/無題.csv")));
  EXPECT_EQ(w.ComboFontName().currentText(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(w.ComboFontSize().count(), 17);
  EXPECT_EQ(w.ComboFontSize().currentText(), QStringLiteral("11"));
}

TEST(SheetModelTest, LabelHeadersRepeatsLettersAndTakesNoSnapshot) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  grid.setCols(31);
  grid.setColWidth(3, 2000);
  // Past Z the label doubles the letter instead of counting on, so column 27 is AA and 28 is BB.
  // With 9 the widened column keeps its 2000 twips, while the later call with 0 brings it back to
  // the 1100 default.
  LabelHeaders(w, 9);
  EXPECT_EQ(grid.TextMatrix(0, 27), QStringLiteral("AA"));
  EXPECT_EQ(grid.TextMatrix(0, 28), QStringLiteral("BB"));
  EXPECT_EQ(grid.TextMatrix(0, 30), QStringLiteral("DD"));
  EXPECT_EQ(grid.ColWidth(3), 2000);
  EXPECT_EQ(grid.Row(), 0);  // the cursor is left on the last header cell
  EXPECT_EQ(grid.Col(), 30);
  EXPECT_EQ(w.state().undoSuppressed, 0);
  LabelHeaders(w, 0);
  EXPECT_EQ(grid.ColWidth(3), 1100);
}

TEST(SheetModelTest, AddressOfColumn28Row5IsBB5) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  grid.setCols(30);
  LabelHeaders(w, 9);
  grid.setRow(5);
  // Moving the cursor updates the address box with the same doubled label followed by the row
  // number.
  grid.setCol(28);
  EXPECT_EQ(w.Label1().text(), QStringLiteral("BB5"));
}

TEST(SheetModelTest, FontSizeKeepsProportionsAndResetsTheHeaderColumn) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  grid.setColWidth(2, 2200);
  grid.setColWidth(0, 900);
  grid.setRowHeight(4, 550);
  w.ComboFontSize().setCurrentIndex(w.ComboFontSize().findText(QStringLiteral("16")));
  // Sizes scale by 16/11 from the starting size 11: 2200 becomes 3200, 1100 becomes 1600, 550
  // becomes 800 and 275 becomes 400. The header column is not scaled from its 900 but reset to 605
  // scaled, which is 880.
  ComboFontSizeClick(w);
  EXPECT_FLOAT_EQ(grid.FontSize(), 16.0f);
  EXPECT_EQ(grid.ColWidth(2), 3200);
  EXPECT_EQ(grid.ColWidth(1), 1600);
  EXPECT_EQ(grid.ColWidth(0), 880);
  EXPECT_EQ(grid.RowHeight(4), 800);
  EXPECT_EQ(grid.RowHeight(0), 400);
}

TEST(SheetModelTest, NewSheetKeepsAFrozenRowAndGoesBelowIt) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  grid.setTextMatrix(3, 3, u"old");
  grid.setFixedRows(2);
  // NewSheet empties the cells but keeps the frozen row count, and puts the cursor and the top
  // visible row on row 2, the first row that scrolls.
  NewSheet(w);
  EXPECT_EQ(grid.FixedRows(), 2);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.TopRow(), 2);
  EXPECT_EQ(grid.TextMatrix(3, 3), QString());
  EXPECT_EQ(LastUsedRow(w), -1);
}

TEST(SheetModelTest, LastUsedRowAndCol) {
  WindowFixture f;
  MainWindow& w = *f.window;
  EXPECT_EQ(LastUsedCol(w), -1);
  EXPECT_EQ(LastUsedRow(w), -1);
  w.MSFlexGrid1().setTextMatrix(5, 3, u"x");
  EXPECT_EQ(LastUsedCol(w), 3);
  EXPECT_EQ(LastUsedRow(w), 5);
}

TEST(MainWindowTest, LayoutStretchesTheEditLine) {
  WindowFixture f;
  MainWindow& w = *f.window;
  // 12000 twips of inner width: 800 pixels at 15 twips per pixel.
  if (w.logicalDpiX() != 96) GTEST_SKIP() << "layout figures assume 96 dpi";
  w.resize(800, 600);
  w.show();
  QApplication::processEvents();
  const int innerWidth = w.centralWidget()->width() * 15;
  ASSERT_EQ(innerWidth, 12000);
  EXPECT_EQ(w.Text1().x() * 15, 1515);
  EXPECT_EQ((w.Text1().x() + w.Text1().width()) * 15, 9000);
  EXPECT_EQ(w.ComboFontName().x() * 15, 9030);
  EXPECT_EQ(w.ComboFontSize().x() * 15, 11235);
  EXPECT_EQ(w.MSFlexGrid1().y() * 15, 405);
  // Below 9000 x 6000 twips nothing moves.
  const QRect before = w.Text1().geometry();
  // 500 x 350 pixels is 7500 x 5250 twips, under that floor, so the edit line keeps the geometry
  // it had at 800 pixels.
  w.resize(500, 350);
  QApplication::processEvents();
  EXPECT_EQ(w.Text1().geometry(), before);
}

TEST(MainWindowTest, MenusCarryTheirCaptionsAndShortcuts) {
  WindowFixture f;
  MainWindow& w = *f.window;
  EXPECT_EQ(w.mFile(0)->text(), QStringLiteral("新規作成(&N)"));
  EXPECT_EQ(w.mFile(8)->text(), QStringLiteral("終了(&X)"));
  EXPECT_TRUE(w.mFile(2)->isSeparator());
  EXPECT_EQ(w.mEdit(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(w.mEdit(5)->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(w.mEdit(10)->text(), QStringLiteral("全選択(&A)"));
  // Slots 7 and 8 of mWindow hold no item while 10, 13 and 18 do, so the indexes are fixed slots
  // rather than a packed list.
  EXPECT_EQ(w.mWindow(7), nullptr);
  EXPECT_EQ(w.mWindow(8), nullptr);
  EXPECT_TRUE(w.mWindow(10)->isCheckable());
  EXPECT_EQ(w.mWindow(13)->text(), QStringLiteral("xls,xlsxからインポート(&X)"));
  EXPECT_EQ(w.mWindow(18)->text(), QStringLiteral("テンプレート起動設定(&U)"));
  EXPECT_EQ(w.mWindow(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  EXPECT_EQ(w.mWindow(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
  EXPECT_EQ(w.mhelp(0)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(w.mhelp(1)->text(), QStringLiteral("morvi soft♪ホームページ(&W)"));
  EXPECT_FALSE(w.menuTools().menuAction()->isVisible());
  EXPECT_EQ(w.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(w.MSFlexGrid1().objectName(), QStringLiteral("MSFlexGrid1"));
}

}  // namespace
}  // namespace tavlo
