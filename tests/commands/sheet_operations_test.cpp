/*
 * Exercises the Sheet menu's commands on the fixture's window: row and column insert and delete
 * through `SheetOperation`, heights and widths through `ColRowClick`, sheet counts through
 * `ApplySheetCounts` and its dialog, freezing through `ToggleFixedRowCol`, and the sort and import
 * hooks. Each test sets up cells, sizes and a selection, runs one command, then compares texts,
 * sizes, header labels, the cursor, the undo count and the unsaved flag `aFlag`. Table-driven
 * tests call `freshSheet` before each case so flags and prompter logs start empty. Undo goes
 * through `UndoCommand`, `RestoreUndo` or Edit item 0, and `SheetImage` diffs check that the sheet
 * came back exactly. Right-clicks on the headers reach the same commands through the Tools menu
 * actions.
 */
#include "commands/sheet_operations.h"
#include "app/sheet_model.h"
#include "commands/command_test_support.h"
#include "commands/edit_commands.h"
#include "commands/fixed_row_col.h"
#include "commands/form2.h"
#include "commands/row_col_size.h"
#include "commands/sheet_counts.h"
#include "commands/undo.h"
#include "core/sheet_limits.h"
#include "editing/mouse_gestures.h"
#include "main/sheet_menu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;
using namespace Qt::StringLiterals;

class SheetOperationsTest : public CommandTest {
 protected:
  // The sort and import hooks outlive a test, and tests install lambdas that capture their local
  // counters by reference, so both are cleared after every test.
  void TearDown() override {
    SetSortDialogHook({});
    SetImportDialogHook({});
  }

  // Row r's texts in columns 1..3, "r<row>" in column 1 so that moved rows can be told apart.
  void numberRows(int first, int last) {
    for (int r = first; r <= last; ++r) grid().setTextMatrix(r, 1, QStringLiteral("r%1").arg(r));
    settle();
  }

  // A fresh sheet for the next case of a table.
  void freshSheet() {
    // `keepUnsavedMark(0)` starts the case with the flag cleared, and clearing the prompter's logs
    // makes message and input counts per case.
    NewSheet(window());
    settle();
    state().keepUnsavedMark(0);
    f.prompter->messages.clear();
    f.prompter->inputs.clear();
  }

  // The default height and width are derived from the grid's font size, 25 and 100 times it,
  // rounded.
  int defaultHeight() { return qRound(grid().FontSize() * 25); }
  int defaultWidth() { return qRound(grid().FontSize() * 100); }

  // Runs the count dialog (operation 4); `act` gets the open dialog, and must close it.
  void withCountDialog(const std::function<void(Form2&)>& act) {
    bool seen = false;
    // The zero-delay timer fires inside the modal dialog's event loop, after `SheetOperation` has
    // opened the dialog and is blocking on it, so the dialog is found as the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Form2*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      act(*dialog);
      // Rejecting a dialog that `act` left open ends its event loop, so `SheetOperation` returns
      // and the test does not hang.
      if (dialog->isVisible()) dialog->reject();
    });
    SheetOperation(window(), kCountDialog);
    // Proves the dialog really opened; had no modal widget appeared, the timer's assertion would
    // have failed instead.
    EXPECT_TRUE(seen);
  }
};

// ----- inserting and deleting rows -----

TEST_F(SheetOperationsTest, InsertsAsManyRowsAsSelectedAsHighAsTheCurrentRow) {
  numberRows(1, 10);
  // Row 3 has its own height so the check can tell which row the new rows copy.
  grid().setRowHeight(3, 500);
  grid().setRowHeight(4, 600);
  const int rows = grid().Rows();
  // Rows 3 to 5 are selected downward from row 3: three new rows go in at row 3 and take row 3's
  // height of 500.
  select(3, 2, 5, 2);
  SheetOperation(window(), kInsertRows);
  EXPECT_EQ(grid().Rows(), rows + 3);
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(grid().TextMatrix(r, 1), QString()) << r;
    EXPECT_EQ(grid().RowHeight(r), 500) << r;
  }
  // The old rows 3 to 5 are rows 6 to 8 now, with their own heights.
  EXPECT_EQ(block(6, 1, 3, 1), (QStringList{u"r3"_s, u"r4"_s, u"r5"_s}));
  EXPECT_EQ(grid().RowHeight(6), 500);
  EXPECT_EQ(grid().RowHeight(7), 600);
  EXPECT_EQ(grid().TextMatrix(13, 1), QStringLiteral("r10"));
  // Column 0 holds the row numbers, rebuilt after the insert so each shows its own index.
  EXPECT_EQ(grid().TextMatrix(13, 0), QStringLiteral("13"));
  EXPECT_EQ(grid().TextMatrix(rows + 2, 0), QString::number(rows + 2));
  EXPECT_EQ(grid().Row(), 3);
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(state().undoCount, 1);
  EXPECT_TRUE(!grid().isHidden());
}

TEST_F(SheetOperationsTest, SelectionRunningUpwardInsertsBelowTheCurrentRow) {
  numberRows(1, 10);
  // Upward from row 5 to row 3: the three new rows go in after row 5, at rows 6 to 8, and the
  // cursor moves to row 6.
  select(5, 1, 3, 1);
  SheetOperation(window(), kInsertRows);
  EXPECT_EQ(block(4, 1, 6, 1),
            (QStringList{u"r4"_s, u"r5"_s, QString(), QString(), QString(), u"r6"_s}));
  EXPECT_EQ(grid().Row(), 6);
}

TEST_F(SheetOperationsTest, DeletesTheSelectedRows) {
  numberRows(1, 10);
  grid().setRowHeight(6, 700);
  const int rows = grid().Rows();
  // Rows 3 to 5 go; r6 moves up to row 3 with its height of 700, and the last row's number is
  // rebuilt.
  select(5, 3, 3, 3);  // upward: the rows 3 to 5 all the same
  SheetOperation(window(), kDeleteRows);
  EXPECT_EQ(grid().Rows(), rows - 3);
  EXPECT_EQ(block(2, 1, 2, 1), (QStringList{u"r2"_s, u"r6"_s}));
  EXPECT_EQ(grid().RowHeight(3), 700);
  EXPECT_EQ(grid().TextMatrix(rows - 4, 0), QString::number(rows - 4));
  EXPECT_EQ(grid().Row(), 3);
  EXPECT_EQ(grid().Col(), 3);
  EXPECT_EQ(state().aFlag(), 1);
}

TEST_F(SheetOperationsTest, DeletingTheLastRowsLeavesTheCursorOnTheNewLastRow) {
  const int rows = grid().Rows();
  grid().setTextMatrix(rows - 3, 1, QStringLiteral("stays"));
  // Deleting the last two rows moves the cursor up to row rows - 3, now the last one, which holds
  // "stays".
  select(rows - 2, 1, rows - 1, 1);
  SheetOperation(window(), kDeleteRows);
  EXPECT_EQ(grid().Rows(), rows - 2);
  EXPECT_EQ(grid().Row(), rows - 3);
  EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), QStringLiteral("stays"));
}

TEST_F(SheetOperationsTest, ADeleteBelowTheSmallestSheetDoesNothingSilentlyButCanBeUndone) {
  // A sheet of 4 rows and 4 columns, header included.
  ASSERT_TRUE(ApplySheetCounts(window(), u"3"_s, u"3"_s));
  numberRows(1, 3);
  state().keepUnsavedMark(0);
  const int messageCount = static_cast<int>(messages().size());
  for (int code : {kDeleteRows, kDeleteCols}) {
    SCOPED_TRACE(code);
    // Rows 1 and 2 and columns 1 and 2 are selected, so either delete would leave two data rows or
    // columns, below the minimum of three including the header.
    select(1, 1, 2, 2);
    const SheetImage before = SheetImage::of(grid());
    const int undoCount = state().undoCount;
    SheetOperation(window(), code);
    EXPECT_EQ(grid().Rows(), 4);
    EXPECT_EQ(grid().Cols(), 4);
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
    // The snapshot was taken first and stays: Undo is enabled, and gives back the same sheet.
    EXPECT_EQ(state().undoCount, undoCount + 1);
    EXPECT_TRUE(window().mEdit(0)->isEnabled());
    EXPECT_EQ(static_cast<int>(messages().size()), messageCount);
    EXPECT_EQ(state().aFlag(), 0);
    EXPECT_TRUE(!grid().isHidden());
  }
  // The undo of the refused delete gives back the same 4 by 4 sheet.
  UndoCommand(window());
  EXPECT_EQ(grid().Rows(), 4);
  EXPECT_EQ(grid().Cols(), 4);
  // One row or column can go.
  select(3, 3);
  SheetOperation(window(), kDeleteRows);
  SheetOperation(window(), kDeleteCols);
  EXPECT_EQ(grid().Rows(), 3);
  EXPECT_EQ(grid().Cols(), 3);
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 2);
}

// ----- inserting and deleting columns -----

TEST_F(SheetOperationsTest, InsertsTwoColumnsAtBAsWideAsB) {
  // Row 1 holds a to d and row 2 e to h; columns 2 and 3 get their own widths.
  fill(1, 1, {u"a|b|c|d", u"e|f|g|h"});
  grid().setColWidth(2, 1700);
  grid().setColWidth(3, 1800);
  const int cols = grid().Cols();
  // Columns 2 and 3 selected rightward: two new columns go in at column 2, both as wide as column
  // 2's 1700.
  select(4, 2, 4, 3);
  SheetOperation(window(), kInsertCols);
  EXPECT_EQ(grid().Cols(), cols + 2);
  EXPECT_EQ(block(1, 1, 2, 6), (QStringList{u"a|||b|c|d"_s, u"e|||f|g|h"_s}));
  EXPECT_EQ(grid().ColWidth(2), 1700);
  EXPECT_EQ(grid().ColWidth(3), 1700);
  EXPECT_EQ(grid().ColWidth(4), 1700);
  EXPECT_EQ(grid().ColWidth(5), 1800);
  // The header letters of columns 1 to 6 are rebuilt in order after the shift.
  QStringList letters;
  for (int c = 1; c <= 6; ++c) letters << grid().TextMatrix(0, c);
  EXPECT_EQ(letters, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
  EXPECT_EQ(grid().TextMatrix(0, cols + 1), QStringLiteral("BB"));  // 27 columns + 2
  EXPECT_EQ(grid().Row(), 4);
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(state().aFlag(), 1);
}

TEST_F(SheetOperationsTest, ColumnSelectionRunningLeftInsertsRightOfTheCursor) {
  fill(1, 1, {u"a|b|c|d"});
  // Leftward from column 3 to column 2: two new columns go in after column 3, and the cursor moves
  // to the first of them, column 4.
  select(1, 3, 1, 2);
  SheetOperation(window(), kInsertCols);
  EXPECT_EQ(block(1, 1, 1, 6), (QStringList{u"a|b|c|||d"_s}));
  EXPECT_EQ(grid().Col(), 4);
  // From the last column leftward: new columns after it, of the default width.
  const int last = grid().Cols() - 1;
  grid().setColWidth(last, 2000);
  select(1, last, 1, last - 1);
  SheetOperation(window(), kInsertCols);
  EXPECT_EQ(grid().Cols(), last + 3);
  EXPECT_EQ(grid().ColWidth(last + 1), defaultWidth());
  EXPECT_EQ(grid().Col(), last + 1);
}

TEST_F(SheetOperationsTest, DeletesTheSelectedColumns) {
  fill(1, 1, {u"a|b|c|d|e"});
  grid().setColWidth(5, 2100);
  const int cols = grid().Cols();
  // Columns 2 to 4 go; e moves to column 2 with its width of 2100.
  select(2, 4, 2, 2);
  SheetOperation(window(), kDeleteCols);
  EXPECT_EQ(grid().Cols(), cols - 3);
  EXPECT_EQ(block(1, 1, 1, 3), (QStringList{u"a|e|"_s}));
  EXPECT_EQ(grid().ColWidth(2), 2100);
  EXPECT_EQ(grid().TextMatrix(0, cols - 4), QStringLiteral("W"));
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(state().aFlag(), 1);
  // The last columns: the cursor goes to the new last one.
  const int last = grid().Cols() - 1;
  select(1, last - 1, 1, last);
  SheetOperation(window(), kDeleteCols);
  EXPECT_EQ(grid().Col(), grid().Cols() - 1);
}

// An insert changes the file only when it moves text: then it must ask before closing.
TEST_F(SheetOperationsTest, InsertSetsTheFlagOnlyWhenItMovesText) {
  // Each case gives an insert position and the cell holding the only text; an insert at or before
  // the text moves it and sets the flag, one beyond it does not, and every insert still adds an
  // undo step.
  struct Case {
    const char* name;
    int code;
    int row, col;
    int textRow, textCol;
    int expectedFlag;
  };
  const std::vector<Case> cases = {
      {"row above the text", kInsertRows, 5, 1, 5, 3, 1},
      {"row below the last text", kInsertRows, 6, 1, 5, 3, 0},
      {"column left of the text", kInsertCols, 1, 3, 5, 3, 1},
      {"column right of the last text", kInsertCols, 1, 4, 5, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    freshSheet();
    fill(k.textRow, k.textCol, {u"x"});
    select(k.row, k.col);
    SheetOperation(window(), k.code);
    EXPECT_EQ(state().aFlag(), k.expectedFlag);
    EXPECT_EQ(state().undoCount, 1);
  }
}

TEST_F(SheetOperationsTest, InsertBeyondTheGridsCapacityIsRefused) {
  // One column short of the grid's capacity, a two-column insert would pass it, so nothing
  // changes, no undo step is taken, and the message names the 16384 limit.
  grid().setCols(kMaxGridCols - 1);
  select(1, 2, 1, 3);
  SheetOperation(window(), kInsertCols);
  EXPECT_EQ(grid().Cols(), kMaxGridCols - 1);
  EXPECT_EQ(state().undoCount, 0);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(u"16384")) << messages()[0].toStdString();
  // One more still fits.
  select(1, 2);
  SheetOperation(window(), kInsertCols);
  EXPECT_EQ(grid().Cols(), kMaxGridCols);

  // The same holds for rows, whose message names 1048576.
  grid().setRows(kMaxGridRows - 1);
  select(1, 1, 2, 1);
  SheetOperation(window(), kInsertRows);
  EXPECT_EQ(grid().Rows(), kMaxGridRows - 1);
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].contains(u"1048576")) << messages()[1].toStdString();
}

// ----- undo of every change of shape or size -----

TEST_F(SheetOperationsTest, UndoRestoresTextsHeightsAndWidthsExactly) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // Every change of shape or size starts from the same sheet and must be undone by one step to the
  // exact image.
  const std::vector<Case> cases = {
      {"insert rows", [&] { SheetOperation(window(), kInsertRows); }},
      {"delete rows", [&] { SheetOperation(window(), kDeleteRows); }},
      {"insert columns", [&] { SheetOperation(window(), kInsertCols); }},
      {"delete columns", [&] { SheetOperation(window(), kDeleteCols); }},
      {"row heights",
       [&] {
         f.prompter->inputAnswers.push_back(u"1234"_s);
         ColRowClick(window(), kRowHeightItem);
       }},
      {"column widths",
       [&] {
         f.prompter->inputAnswers.push_back(u"4321"_s);
         ColRowClick(window(), kColWidthItem);
       }},
      {"a smaller sheet", [&] { ApplySheetCounts(window(), u"2"_s, u"3"_s); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    freshSheet();
    // The texts include a comma and double quotes, which the undo must bring back unchanged.
    fill(1, 1, {u"a|b,c|\"d\"|e", u"f|g|h|i", u"j|k|l|m", u"n|o|p|q", u"r|s|t|u"});
    grid().setRowHeight(3, 510);
    grid().setRowHeight(4, 620);
    grid().setColWidth(2, 1730);
    grid().setColWidth(3, 1840);
    // The selection spans rows 2 to 4 and columns 2 and 3, with the cursor at row 4 column 3.
    select(4, 3, 2, 2);
    const SheetImage before = SheetImage::of(grid());
    const int rows = grid().Rows(), cols = grid().Cols();
    k.run();
    ASSERT_EQ(state().undoCount, 1);
    ASSERT_NE(before.differenceFrom(SheetImage::of(grid())), QString());
    // Edit item 0 is Undo.
    EditMenuClick(window(), 0);
    // Rows and columns inserted after a sheet snapshot stay, empty: the grid only grows back.
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
    EXPECT_GE(grid().Rows(), rows);
    EXPECT_GE(grid().Cols(), cols);
    // The last row's number in column 0 matches its index after the undo.
    EXPECT_EQ(grid().TextMatrix(grid().Rows() - 1, 0), QString::number(grid().Rows() - 1));
    EXPECT_EQ(state().undoCount, 0);
  }
}

// ----- heights and widths -----

TEST_F(SheetOperationsTest, HeightAnswerBelowTheMinimumSetsOneHundred) {
  grid().setRowHeight(2, 444);
  select(2, 1, 4, 3);
  // 50 is below the minimum height, so every selected row gets 100.
  f.prompter->inputAnswers.push_back(u"50"_s);
  ColRowClick(window(), kRowHeightItem);
  ASSERT_EQ(f.prompter->inputs.size(), 1u);
  EXPECT_EQ(f.prompter->inputs[0].prompt, QStringLiteral("行の高さ"));
  EXPECT_EQ(f.prompter->inputs[0].title, state().applicationTitle);
  // The prompt is prefilled with the current height of row 2, 444.
  EXPECT_EQ(f.prompter->inputs[0].defaultText, QStringLiteral("444"));
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid().RowHeight(r), 100) << r;
  EXPECT_EQ(grid().RowHeight(5), defaultHeight());
  EXPECT_EQ(state().undoCount, 1);
  // A size change takes an undo step but does not set the unsaved flag.
  EXPECT_EQ(state().aFlag(), 0);
}

TEST_F(SheetOperationsTest, EmptyOrCancelledAnswerChangesNothing) {
  const SheetImage before = SheetImage::of(grid());
  // An empty answer and a cancelled prompt, the empty optional, are each asked for and each change
  // nothing.
  for (const std::optional<QString>& answer :
       {std::optional<QString>(QString()), std::optional<QString>(std::nullopt)}) {
    f.prompter->inputAnswers.push_back(answer);
    ColRowClick(window(), kColWidthItem);
  }
  EXPECT_EQ(f.prompter->inputs.size(), 2u);
  EXPECT_EQ(f.prompter->inputs[0].prompt, QStringLiteral("列の幅"));
  EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
  EXPECT_EQ(state().undoCount, 0);
}

TEST_F(SheetOperationsTest, SizesGoToTheWholeSelectionWhicheverWayItRuns) {
  struct Case {
    int item;
    QString answer;
    int expected;  // 0: nothing changes and a message is shown
  };
  // Answers are read as their leading number, so "3501.5 twips" gives 3502; halves round to the
  // even neighbour, and "2500.5" gives 2500. "abc" reads as nothing and is raised to the minimum
  // 100, 100000 is the largest accepted, and 100001 or an overflowing 1e400 is refused with one
  // message.
  const std::vector<Case> cases = {
      {kColWidthItem, u"2500.5"_s, 2500},  // halves to the even neighbour
      {kColWidthItem, u"3501.5 twips"_s, 3502}, {kRowHeightItem, u"abc"_s, 100},
      {kRowHeightItem, u"100000"_s, 100000},    {kRowHeightItem, u"100001"_s, 0},
      {kColWidthItem, u"1e400"_s, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.toStdString());
    freshSheet();
    GridControl& g = grid();
    // A keyboard selection from E6 up and left to B3.
    select(6, 5, 3, 2);
    const SheetImage before = SheetImage::of(g);
    f.prompter->inputAnswers.push_back(k.answer);
    ColRowClick(window(), k.item);
    if (k.expected == 0) {
      EXPECT_EQ(before.differenceFrom(SheetImage::of(g)), QString());
      EXPECT_EQ(state().undoCount, 0);
      EXPECT_EQ(f.prompter->messages.size(), 1u);
      continue;
    }
    // Heights are checked on rows 3 to 6 and widths on columns 2 to 5, the span of the selection.
    for (int i = 2; i <= 6; ++i) {
      if (k.item == kRowHeightItem && i >= 3) {
        EXPECT_EQ(g.RowHeight(i), k.expected) << i;
      }
      if (k.item == kColWidthItem && i <= 5) {
        EXPECT_EQ(g.ColWidth(i), k.expected) << i;
      }
    }
    // The row or column just past each end of the selection keeps its size.
    EXPECT_NE(k.item == kRowHeightItem ? g.RowHeight(7) : g.ColWidth(6), k.expected);
    EXPECT_NE(k.item == kRowHeightItem ? g.RowHeight(2) : g.ColWidth(1), k.expected);
  }
}

// ----- the count dialog -----

TEST_F(SheetOperationsTest, CountDialogOpensWithTheCountsAndSetsTheNewOnes) {
  grid().setColWidth(1, 3000);
  grid().setRowHeight(1, 900);
  const int rows = grid().Rows(), cols = grid().Cols();
  withCountDialog([&](Form2& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("列・行数設定"));
    EXPECT_EQ(dialog.Label1(0).text(), QStringLiteral("列数（A,B,C...）"));
    EXPECT_EQ(dialog.Label1(1).text(), QStringLiteral("行数（1,2,3...）"));
    // The boxes show the counts without the header row and column.
    EXPECT_EQ(dialog.Text1(0).text(), QString::number(cols - 1));
    EXPECT_EQ(dialog.Text1(1).text(), QString::number(rows - 1));
    EXPECT_TRUE(dialog.Command1(0).isDefault());
    EXPECT_EQ(dialog.Command1(1).text(), QStringLiteral("キャンセル"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // The dialog carries the main window's icon.
    EXPECT_EQ(dialog.windowIcon().cacheKey(), window().windowIcon().cacheKey());
    // 1 and 1 are raised to the minimum, which gives 3 rows and 3 columns including the headers.
    dialog.Text1(0).setText(u"1"_s);
    dialog.Text1(1).setText(u"1"_s);
    dialog.Command1(0).click();
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(grid().Rows(), 3);
  EXPECT_EQ(grid().Cols(), 3);
  // The first column's width and the first row's height are back to the defaults after the shrink.
  EXPECT_EQ(grid().ColWidth(1), defaultWidth());
  EXPECT_EQ(grid().RowHeight(1), defaultHeight());
  EXPECT_EQ(grid().TextMatrix(2, 0), QStringLiteral("2"));
  EXPECT_EQ(grid().TextMatrix(0, 2), QStringLiteral("B"));
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);
  // No text was lost, so the shrink took no snapshot and left the flag clear.
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
  EXPECT_TRUE(!grid().isHidden());
}

TEST_F(SheetOperationsTest, CountDialogCancelAndEscapeChangeNothing) {
  const SheetImage before = SheetImage::of(grid());
  const int rows = grid().Rows();
  withCountDialog([&](Form2& dialog) {
    dialog.Text1(1).setText(u"5"_s);
    dialog.Command1(1).click();
  });
  withCountDialog([&](Form2& dialog) {
    dialog.Text1(1).setText(u"5"_s);
    // Escape in a box closes the dialog like the cancel button.
    QTest::keyClick(&dialog.Text1(1), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(grid().Rows(), rows);
  EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
}

TEST_F(SheetOperationsTest, CountDialogEnterIsOkAndABoxSelectsItsTextOnEntry) {
  withCountDialog([&](Form2& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Entering a box selects all its text.
    dialog.Text1(1).setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.Text1(1).selectedText(), dialog.Text1(1).text());
    dialog.Text1(0).setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.Text1(0).selectedText(), dialog.Text1(0).text());
    dialog.Text1(0).setText(u"4"_s);
    // Return in a box acts as OK: 4 data columns give 5 with the header.
    QTest::keyClick(&dialog.Text1(0), Qt::Key_Return);
  });
  EXPECT_EQ(grid().Cols(), 5);
}

TEST_F(SheetOperationsTest, CountsAreReadAsLeadingNumbersWithinTheirLimits) {
  struct Case {
    QString cols, rows;
    int eCols, eRows;  // 0: refused with a message
  };
  // Each count is read as its leading number, the header is added, halves round to even, and the
  // result is raised to a minimum of 3. Examples: "2.5" rows gives 3.5, rounded to 4; "1.5" gives
  // 2.5, rounded to 2 and raised to 3; "10列" gives 11; " 1 000" gives 1001. Counts past 16384
  // columns or 1048576 rows, or an overflowing 1e400, are refused with a message.
  const std::vector<Case> cases = {
      {u"abc"_s, u""_s, 3, 3},
      {u"-5"_s, u"2.5"_s, 3, 4},          // 3.5 rounds to the even 4
      {u"1.5"_s, u"-100000000"_s, 3, 3},  // 2.5 rounds to 2, raised to the minimum
      {u"10列"_s, u" 1 000"_s, 11, 1001},
      {u"16384"_s, u"1048576"_s, 16385, 1048577},
      {u"16385"_s, u"5"_s, 0, 0},
      {u"5"_s, u"1048577"_s, 0, 0},
      {u"5"_s, u"1e400"_s, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((k.cols + u" / "_s + k.rows).toStdString());
    freshSheet();
    const int rows = grid().Rows(), cols = grid().Cols();
    const bool done = ApplySheetCounts(window(), k.cols, k.rows);
    // Refused cases are marked by `eRows` of 0 and leave both counts as they were.
    EXPECT_EQ(done, k.eRows != 0);
    EXPECT_EQ(grid().Rows(), k.eRows ? k.eRows : rows);
    EXPECT_EQ(grid().Cols(), k.eCols ? k.eCols : cols);
    EXPECT_EQ(f.prompter->messages.size(), k.eRows ? 0u : 1u);
  }
}

TEST_F(SheetOperationsTest, ShrinkingAwayTextTakesASnapshotAndSetsTheFlag) {
  // "far" at row 10 column 6 and "near" at row 2 column 2.
  fill(10, 6, {u"far"});
  fill(2, 2, {u"near"});
  state().keepUnsavedMark(0);
  // Dropping empty rows and columns is no change to the file.
  ASSERT_TRUE(ApplySheetCounts(window(), u"8"_s, u"12"_s));
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
  // Four data columns drop column 6 with "far" in it, so a snapshot is taken and the flag is set.
  ASSERT_TRUE(ApplySheetCounts(window(), u"4"_s, u"12"_s));
  EXPECT_EQ(state().undoCount, 1);
  EXPECT_EQ(state().aFlag(), 1);
  EXPECT_EQ(grid().Cols(), 5);
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(10, 6), QStringLiteral("far"));
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("near"));
}

// ----- freezing -----

TEST_F(SheetOperationsTest, FreezingTheFirstRowAndColumnA) {
  fill(1, 1, {u"a|b", u"c|d"});
  select(5, 4);
  state().keepUnsavedMark(0);
  // Freezing the first row makes two fixed rows and puts the cursor on row 2 column 1, the first
  // free cell, whose text "c" the main window's box then shows.
  ToggleFixedRowCol(window(), kFreezeRowItem);
  EXPECT_TRUE(window().mWindow(kFreezeRowItem)->isChecked());
  EXPECT_EQ(grid().FixedRows(), 2);
  EXPECT_EQ(grid().FixedCols(), 1);
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 1);
  EXPECT_EQ(window().Text1().text(), QStringLiteral("c"));
  // Freezing column A moves the cursor on to column 2, "d".
  ToggleFixedRowCol(window(), kFreezeColItem);
  EXPECT_TRUE(window().mWindow(kFreezeColItem)->isChecked());
  EXPECT_EQ(grid().FixedCols(), 2);
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(window().Text1().text(), QStringLiteral("d"));
  // Unfreezing brings the cursor back to the first row or column that is free again.
  ToggleFixedRowCol(window(), kFreezeRowItem);
  EXPECT_FALSE(window().mWindow(kFreezeRowItem)->isChecked());
  EXPECT_EQ(grid().FixedRows(), 1);
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 2);
  ToggleFixedRowCol(window(), kFreezeColItem);
  EXPECT_EQ(grid().FixedCols(), 1);
  EXPECT_EQ(grid().Col(), 1);
  // Freezing and unfreezing take no undo step and do not set the flag.
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
}

// After any change of the frozen rows or columns the cursor's cell is in view, scrolled far
// away or not: the view starts at the first free row and column, where the cursor is.
TEST_F(SheetOperationsTest, FreezeChangesKeepTheCursorInView) {
  // 300 data columns and 400 data rows leave room to scroll far from the frozen area.
  ASSERT_TRUE(ApplySheetCounts(window(), u"300"_s, u"400"_s));
  struct Step {
    int item;
    int row, col;  // the cursor and the view's first scrollable row and column after it
  };
  const Step steps[] = {{kFreezeRowItem, 2, 1},
                        {kFreezeColItem, 2, 2},
                        {kFreezeRowItem, 1, 2},
                        {kFreezeColItem, 1, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.item);
    // Each step starts with the cursor at row 250 column 200 and the view scrolled near it.
    select(250, 200);
    grid().setTopRow(240);
    grid().setLeftCol(190);
    ToggleFixedRowCol(window(), step.item);
    EXPECT_EQ(grid().Row(), step.row);
    EXPECT_EQ(grid().Col(), step.col);
    EXPECT_EQ(grid().TopRow(), step.row);
    EXPECT_EQ(grid().LeftCol(), step.col);
  }
}

TEST_F(SheetOperationsTest, MenuClickOnAFreezeItemTicksItOnce) {
  // One menu trigger must flip the tick and the frozen row exactly once each.
  window().mWindow(kFreezeRowItem)->trigger();
  EXPECT_TRUE(window().mWindow(kFreezeRowItem)->isChecked());
  EXPECT_EQ(grid().FixedRows(), 2);
  window().mWindow(kFreezeRowItem)->trigger();
  EXPECT_FALSE(window().mWindow(kFreezeRowItem)->isChecked());
  EXPECT_EQ(grid().FixedRows(), 1);
}

TEST_F(SheetOperationsTest, FrozenRowStaysOutOfTheWayOfInsertsAndTheCountDialog) {
  ToggleFixedRowCol(window(), kFreezeRowItem);
  ToggleFixedRowCol(window(), kFreezeColItem);
  // Counts of 1 are raised to the minimum, so the grid is 3 by 3 with the frozen row and column at
  // 1 and the cursor on the first free cell, 2,2.
  ASSERT_TRUE(ApplySheetCounts(window(), u"1"_s, u"1"_s));
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 2);
  SheetOperation(window(), kDeleteRows);  // refused: 3 rows is the minimum
  SheetOperation(window(), kInsertRows);
  SheetOperation(window(), kInsertCols);
  // Each insert added one row or column, and the freeze of the first row survived them.
  EXPECT_EQ(grid().Rows(), 4);
  EXPECT_EQ(grid().Cols(), 4);
  EXPECT_EQ(grid().FixedRows(), 2);
}

// ----- sort and import -----

TEST_F(SheetOperationsTest, SortRefusesASheetWithoutText) {
  int opened = 0;
  SetSortDialogHook([&](MainWindow&) { ++opened; });
  // Text only in the header row counts as a sheet without text.
  grid().setTextMatrix(0, 3, QStringLiteral("header only"));
  SheetOperation(window(), kSortDialog);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("このファイルの並べ替えはできません"));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Warning);
  EXPECT_EQ(f.prompter->messages[0].title, state().applicationTitle);
  fill(4, 2, {u"x"});
  // Once a data cell holds text the sort hook runs, and opening it takes no undo step.
  SheetOperation(window(), kSortDialog);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(state().undoCount, 0);
}

TEST_F(SheetOperationsTest, OtherCodesDoNothingAndImportOpensItsDialog) {
  const SheetImage before = SheetImage::of(grid());
  // Codes that are not handled change nothing, and an import with no hook installed does nothing.
  for (int code : {-1, 5, 7, 8, 9, 10, 12, 14, 15, 99}) SheetOperation(window(), code);
  SetImportDialogHook({});
  SheetOperation(window(), kImportDialog);  // nothing installed
  EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
  EXPECT_EQ(state().undoCount, 0);
  int opened = 0;
  SetImportDialogHook([&](MainWindow&) { ++opened; });
  SheetOperation(window(), kImportDialog);
  EXPECT_EQ(opened, 1);
}

// ----- the menu and the context menu -----

TEST_F(SheetOperationsTest, SheetMenuEnablesTheItemsThatWork) {
  for (int i : {0, 1}) EXPECT_TRUE(window().mColRow(i)->isEnabled()) << i;
  for (int i : {0, 1, 2, 3, 4, 6, 10, 11, 13, 15, 16, 17, 18})
    EXPECT_TRUE(window().mWindow(i)->isEnabled()) << i;
  int sorted = 0;
  // The hooks can also be set through the controller's Sheet menu; item 6 triggers the sort hook.
  f.controller->sheetMenu().setSortDialog([&](MainWindow&) { ++sorted; });
  f.controller->sheetMenu().setImportDialog([](MainWindow&) {});
  EXPECT_TRUE(window().mWindow(6)->isEnabled());
  EXPECT_TRUE(window().mWindow(13)->isEnabled());
  fill(1, 1, {u"x"});
  window().mWindow(6)->trigger();
  EXPECT_EQ(sorted, 1);
}

TEST_F(SheetOperationsTest, MenuItemsRunTheirCommands) {
  numberRows(1, 5);
  select(2, 1);
  // Each menu action runs its command on row 2 column 1, where r2 moves right or down and back.
  window().mWindow(kInsertRows)->trigger();
  EXPECT_EQ(grid().TextMatrix(3, 1), QStringLiteral("r2"));
  window().mWindow(kDeleteRows)->trigger();
  EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("r2"));
  window().mWindow(kInsertCols)->trigger();
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("r2"));
  window().mWindow(kDeleteCols)->trigger();
  EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("r2"));
  f.prompter->inputAnswers.push_back(u"777"_s);
  window().mColRow(kRowHeightItem)->trigger();
  EXPECT_EQ(grid().RowHeight(2), 777);
  // Five commands gave five undo steps.
  EXPECT_EQ(state().undoCount, 5);
}

TEST_F(SheetOperationsTest, ContextMenuReachesTheRowAndColumnCommands) {
  auto& gestures = *window().findChild<MouseGestures*>();
  window().show();
  numberRows(1, 5);
  int choose = -1;
  // The popup is replaced by a function that triggers the chosen Tools action directly instead of
  // showing the menu: 4 inserts, 5 deletes and 7 sets the size.
  gestures.setPopupFunction([&](QMenu&) { window().mTools(choose)->trigger(); });
  auto rightClick = [&](QPoint at) {
    QTest::mousePress(grid().viewport(), Qt::RightButton, {}, at);
  };
  // Points in viewport coordinates: one in the row-number column on row 3's height, one in the
  // letter row over column 2.
  const QPoint headerColumn(3, grid().cellRect(3, 1).center().y() - grid().viewport()->y());
  const QPoint headerRow(grid().cellRect(1, 2).center().x() - grid().viewport()->x(), 3);

  // Row menu on row 3: insert, then the height.
  select(3, 2);
  choose = 4;
  rightClick(headerColumn);
  // Inserting at row 3 pushes r3 down to row 4.
  EXPECT_EQ(grid().TextMatrix(4, 1), QStringLiteral("r3"));
  EXPECT_EQ(grid().TextMatrix(3, 1), QString());
  choose = 7;
  f.prompter->inputAnswers.push_back(u"800"_s);
  rightClick(headerColumn);
  EXPECT_EQ(f.prompter->inputs.back().prompt, QStringLiteral("行の高さ"));
  EXPECT_EQ(grid().RowHeight(3), 800);
  choose = 5;
  rightClick(headerColumn);
  // Deleting the new empty row 3 brings r3 back.
  EXPECT_EQ(grid().TextMatrix(3, 1), QStringLiteral("r3"));

  // Column menu on column A: delete it, then set a width.
  select(2, 1);
  choose = 5;
  rightClick(headerRow);
  // Deleting column A leaves row 2's first cell empty.
  EXPECT_EQ(grid().TextMatrix(2, 1), QString());
  choose = 7;
  f.prompter->inputAnswers.push_back(u"2222"_s);
  rightClick(headerRow);
  EXPECT_EQ(f.prompter->inputs.back().prompt, QStringLiteral("列の幅"));
  EXPECT_EQ(grid().ColWidth(1), 2222);
}

}  // namespace
}  // namespace tavlo
