#include "editing/selection_sum.h"
#include "core/cell_store.h"
#include "editing_fixture.h"

#include <QAction>
#include <QFrame>
#include <QLabel>

namespace tavlo {
namespace {

using testing::EditingFixture;

struct SumCase {
  const char* name;
  std::vector<const char*> cells;  // the run, the end cell last
  QString caption;                 // empty: no badge
};

// Each run is laid down one column (from row 2 of column 10) and along one row (from column
// 2 of row 15): the answer is the same both ways.
TEST(SelectionSumTest, RunRules) {
  const QString none;
  const QString tooBig = QStringLiteral("数値が大き過ぎます");
  auto sum = [](const char* text) { return QStringLiteral("合計：") + QString::fromUtf8(text); };
  const std::vector<SumCase> cases = {
      {"10, 20 and an empty cell", {"10", "20", ""}, sum("30")},
      {"two cells are no run", {"10", ""}, none},
      {"the end cell holds a number", {"10", "20", "30"}, none},
      {"an end cell holding a blank is not empty", {"10", "20", " "}, none},
      {"abc is not a number", {"1", "abc", ""}, none},
      {"0.0 is not \"0\"", {"1", "0.0", ""}, none},
      {"a blank and 0 is not \"0\"", {"1", " 0", ""}, none},
      {"0 counts 0", {"0", "0", ""}, sum("0")},
      {"12kg counts 12", {"12kg", "1", ""}, sum("13")},
      {"1,000 counts 1", {"1,000", "1", ""}, sum("2")},
      {"1 000 counts 1000", {"1 000", "1", ""}, sum("1001")},
      {"-5 counts -5", {"-5", "2", ""}, sum("-3")},
      {"empty cells inside count 0", {"4", "", "", "5", ""}, sum("9")},
      {"0.1 and 0.2 give 0.3", {"0.1", "0.2", ""}, sum("0.3")},
      {"hexadecimal", {"&H10", "&O7", ""}, sum("23")},
      {"large sums take the exponent form", {"999999999999999", "1", ""}, sum("1E+15")},
      {"1E308 twice overflows", {"1E308", "1E308", ""}, tooBig},
      {"a number too large for a double", {"1E400", "1", ""}, tooBig},
      {"a non-number before an overflow", {"abc", "1E400", ""}, none},
      {"an overflow before a non-number", {"1E400", "abc", ""}, tooBig},
      {"an overflow coming back down still failed", {"1E308", "1E308", "-1E308", ""}, tooBig},
  };
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.name);
    CellStore cells;
    cells.resize(20, 12);
    const int n = static_cast<int>(c.cells.size());
    for (int i = 0; i < n; ++i) {
      const QString text = QString::fromUtf8(c.cells[static_cast<std::size_t>(i)]);
      cells.setText(2 + i, 10, text);
      cells.setText(15, 2 + i, text);
    }
    EXPECT_EQ(SumCaption(SumSelection(cells, 2, 10, 2 + n - 1, 10)), c.caption) << "down";
    EXPECT_EQ(SumCaption(SumSelection(cells, 15, 2, 15, 2 + n - 1)), c.caption) << "along";
  }
}

TEST(SelectionSumTest, OnlyOneColumnOrOneRowMakesARun) {
  CellStore cells;
  cells.resize(10, 10);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) cells.setText(r, c, u"1");
  cells.setText(4, 2, u"");
  cells.setText(4, 3, u"");
  EXPECT_EQ(SumSelection(cells, 1, 2, 4, 3).kind, SelectionSum::Kind::None);  // 2 columns
  EXPECT_EQ(SumSelection(cells, 4, 4, 4, 4).kind, SelectionSum::Kind::None);  // one cell
  EXPECT_EQ(SumSelection(cells, 1, 3, 4, 3).kind, SelectionSum::Kind::Sum);
  // Corners out of order or outside the sheet are no run either.
  EXPECT_EQ(SumSelection(cells, 4, 3, 1, 3).kind, SelectionSum::Kind::None);
  EXPECT_EQ(SumSelection(cells, 1, 3, 10, 3).kind, SelectionSum::Kind::None);
  EXPECT_EQ(SumSelection(cells, -1, 3, 4, 3).kind, SelectionSum::Kind::None);
  // The header column holds row numbers: they are numbers like any other.
  cells.setRowNumber(1, 1);
  cells.setRowNumber(2, 2);
  EXPECT_EQ(SumCaption(SumSelection(cells, 1, 0, 5, 0)), QStringLiteral("合計：3"));
}

// Its speed is measured by bench/undo_clipboard_bench; here only that a long run is right.
TEST(SelectionSumTest, AHundredThousandCellRunSums) {
  CellStore cells;
  const int n = 100'000;
  cells.resize(n + 2, 3);
  for (int r = 1; r <= n; ++r)
    cells.setText(r, 2, QString::number(r % 1000) + QStringLiteral(".25"));
  const SelectionSum sum = SumSelection(cells, 1, 2, n + 1, 2);
  ASSERT_EQ(sum.kind, SelectionSum::Kind::Sum);
  EXPECT_DOUBLE_EQ(sum.sum, 100.0 * 499500 + n * 0.25);
}

// ----- the badge on the window -----

struct BadgeFixture : EditingFixture {
  QFrame& picture = window->PictureSum();
  QLabel& label = window->LabelSum();

  void drag(int fromRow, int fromCol, int toRow, int toCol) {
    QWidget* viewport = grid.viewport();
    auto at = [this](int r, int c) {
      return grid.cellRect(r, c).center() - grid.viewport()->pos();
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(fromRow, fromCol));
    QTest::mouseMove(viewport, at(toRow, toCol));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(toRow, toCol));
  }
  // The badge's top-left corner in grid pixels.
  QPoint badgeCorner() { return grid.mapFrom(picture.parentWidget(), picture.pos()); }
  QPoint cellCorner(int row, int col) {
    const QRect cell = grid.cellRect(row, col);
    return cell.topLeft() + QPoint(cell.width(), cell.height());
  }
};

TEST(SumBadgeTest, RunSelectedWithTheMouseShowsTheSumAndAClickWritesIt) {
  BadgeFixture f;
  f.grid.setTextMatrix(3, 2, u"10");
  f.grid.setTextMatrix(4, 2, u"20");
  EXPECT_FALSE(f.badge.isShown());
  f.drag(3, 2, 5, 2);
  ASSERT_TRUE(f.badge.isShown());
  EXPECT_EQ(f.label.text(), QStringLiteral("合計：30"));
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(5, 2));
  EXPECT_EQ(f.picture.size(), f.label.size());
  EXPECT_EQ(f.label.pos(), QPoint(0, 0));
  EXPECT_EQ(f.picture.palette().color(QPalette::Window), QColor(64, 64, 64));
  EXPECT_EQ(f.label.palette().color(QPalette::WindowText), QColor(255, 255, 128));
  EXPECT_FALSE(f.label.autoFillBackground());
  EXPECT_GT(f.label.width(), f.label.fontMetrics().horizontalAdvance(f.label.text()));

  const int undoCount = f.window->state().undoCount;
  ASSERT_EQ(f.window->state().aFlag(), 0);
  QTest::mouseClick(&f.label, Qt::LeftButton);
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QStringLiteral("30"));
  EXPECT_FALSE(f.badge.isShown());
  // The written sum is a change: saved for on closing, and undone like any other.
  EXPECT_EQ(f.window->state().aFlag(), 1);
  EXPECT_EQ(f.window->state().undoCount, undoCount + 1);
  EXPECT_TRUE(f.window->mEdit(0)->isEnabled());
  EXPECT_EQ(f.grid.Row(), 3);  // the cursor stays on the run's first cell
  EXPECT_EQ(f.text1.text(), QStringLiteral("10"));
  f.window->mEdit(0)->trigger();
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QString());
  EXPECT_EQ(f.grid.TextMatrix(3, 2), QStringLiteral("10"));
  EXPECT_EQ(f.window->state().undoCount, undoCount);
}

TEST(SumBadgeTest, AClickWritesOnlyIntoTheCellTheSumWasShownFor) {
  BadgeFixture f;
  f.grid.setTextMatrix(3, 2, u"10");
  f.grid.setTextMatrix(4, 2, u"20");
  f.drag(3, 2, 5, 2);
  ASSERT_TRUE(f.badge.isShown());
  // A keyboard move leaves the badge up but takes the selection to a filled cell.
  f.grid.setFocus();
  QTest::keyClick(&f.grid, Qt::Key_Down);
  ASSERT_EQ(f.grid.RowSel(), 4);
  QTest::mouseClick(&f.label, Qt::LeftButton);
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QStringLiteral("20"));
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QString());
  EXPECT_FALSE(f.badge.isShown());

  // Moved onto the end cell itself, the click writes there and the edit line follows.
  f.drag(3, 2, 5, 2);
  f.grid.setRow(5);
  QTest::mouseClick(&f.label, Qt::LeftButton);
  EXPECT_EQ(f.grid.TextMatrix(5, 2), QStringLiteral("30"));
  EXPECT_EQ(f.text1.text(), QStringLiteral("30"));
  EXPECT_EQ(f.window->state().cellTextBefore, QStringLiteral("30"));
}

TEST(SumBadgeTest, SelectedFromTheBottomUpTheSameBadgeShows) {
  BadgeFixture f;
  f.grid.setTextMatrix(3, 2, u"10");
  f.grid.setTextMatrix(4, 2, u"20");
  f.drag(5, 2, 3, 2);
  ASSERT_TRUE(f.badge.isShown());
  EXPECT_EQ(f.label.text(), QStringLiteral("合計：30"));
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(5, 2));
  EXPECT_EQ(f.grid.Row(), 3);
  EXPECT_EQ(f.grid.RowSel(), 5);
}

TEST(SumBadgeTest, TooLargeNumbersShowTheMessageAndAClickWritesNothing) {
  BadgeFixture f;
  for (int c = 2; c <= 3; ++c) f.grid.setTextMatrix(7, c, u"1E308");
  f.drag(7, 2, 7, 4);
  ASSERT_TRUE(f.badge.isShown());
  EXPECT_EQ(f.label.text(), QStringLiteral("数値が大き過ぎます"));
  EXPECT_EQ(f.badgeCorner(), f.cellCorner(7, 4));
  QTest::mouseClick(&f.label, Qt::LeftButton);
  EXPECT_EQ(f.grid.TextMatrix(7, 4), QString());
  EXPECT_FALSE(f.badge.isShown());
}

TEST(SumBadgeTest, OnlyMousePressesAndReleasesOnTheGridShowOrHideTheBadge) {
  BadgeFixture f;
  f.grid.setTextMatrix(3, 2, u"1");
  f.grid.setTextMatrix(4, 2, u"2");
  f.grid.setTextMatrix(3, 3, u"x");
  f.drag(3, 2, 5, 2);
  ASSERT_TRUE(f.badge.isShown());
  // Shift and the arrow keys change the selection without touching the badge.
  f.grid.setFocus();
  QTest::keyClick(&f.grid, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&f.grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(f.badge.isShown());
  // A click on a cell hides it; its release checks a one-cell selection: no badge.
  f.drag(8, 3, 8, 3);
  EXPECT_FALSE(f.badge.isShown());
  // Scrolling leaves a shown badge where it was.
  f.drag(3, 2, 5, 2);
  const QPoint at = f.picture.pos();
  f.grid.setTopRow(10);
  EXPECT_TRUE(f.badge.isShown());
  EXPECT_EQ(f.picture.pos(), at);
}

}  // namespace
}  // namespace tavlo
