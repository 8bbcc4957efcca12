/*
 * Tests the sort dialog against the window fixture: its captions, option tags and fixed size, the
 * prompt when no order is chosen, and a numeric sort below a frozen row that one undo reverses. It
 * also covers text order that ignores case and width, the default of the title-row check box,
 * cancelling, and an empty sheet. Each test builds the dialog on window(), picks an option with
 * choose, and presses Command1(0) to run the sort. The column helper then reads the result back as
 * text.
 */
#include "commands/sort_dialog.h"
#include "commands/command_test_support.h"
#include "commands/sheet_operations.h"
#include "commands/undo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;

class SortDialogTest : public CommandTest {
 protected:
  // Ticks the radio button and then calls its click handler directly. The tests depend on the
  // handler having run, because that is what updates sortKind.
  void choose(SortDialog& dialog, int option) {
    dialog.Option1(option).setChecked(true);
    dialog.Option1Click(option);
  }
  // Reads rows first..last inclusive of one column. For example, column(1, 1, 2) gives the texts
  // of A1 and A2 in row order.
  QStringList column(int col, int first, int last) {
    QStringList texts;
    for (int r = first; r <= last; ++r) texts << grid().TextMatrix(r, col);
    return texts;
  }
};

// With row 4, column 3 selected, the label names column C. The options carry tags 3 to 6 and all
// start unticked, so sortKind stays 0 until an option is chosen.
TEST_F(SortDialogTest, CaptionsTagsAndButtons) {
  select(4, 3);
  SortDialog dialog(window());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("並べ替え"));
  EXPECT_EQ(dialog.Label1().text(), QStringLiteral("[C]列をキーに並べ替える"));
  EXPECT_NE(dialog.Label1().frameShape(), QFrame::NoFrame);
  const QString captions[] = {u"数値の昇順"_qs, u"数値の降順"_qs, u"文字列の昇順"_qs,
                              u"文字列の降順"_qs};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dialog.Option1(i).text(), captions[i]);
    EXPECT_EQ(dialog.Option1(i).property("Tag").toString(), QString::number(3 + i));
    EXPECT_FALSE(dialog.Option1(i).isChecked());
  }
  EXPECT_EQ(dialog.Command1(0).text(), QStringLiteral("並べ替え"));
  EXPECT_EQ(dialog.Command1(1).text(), QStringLiteral("キャンセル"));
  EXPECT_TRUE(dialog.Command1(0).isDefault());
  // Equal minimum and maximum sizes keep the dialog from being resized.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.sortKind(), 0);
  // Option 2 has tag 3 + 2 = 5, and sortKind reports that tag.
  choose(dialog, 2);
  EXPECT_EQ(dialog.sortKind(), 5);
}

// Pressing sort with nothing ticked shows a message without an icon, keeps the dialog open,
// focuses the first option and leaves the cells alone. Once an order is chosen, the same button
// sorts and closes the dialog.
TEST_F(SortDialogTest, NoOrderChosenKeepsTheDialogOpen) {
  fill(1, 1, {u"b", u"a"});
  SortDialog dialog(window());
  dialog.show();
  dialog.Command1Click(0);
  EXPECT_EQ(messages(), QStringList{QStringLiteral("並べ替えの種類を選択して下さい")});
  EXPECT_EQ(f.prompter->messages.back().icon, PromptIcon::None);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), &dialog.Option1(0));
  EXPECT_EQ(column(1, 1, 2), (QStringList{u"b"_qs, u"a"_qs}));
  choose(dialog, 2);
  dialog.Command1Click(0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(column(1, 1, 2), (QStringList{u"a"_qs, u"b"_qs}));
}

// Two fixed rows freeze row 1 as well as the header row, so only rows 2 to 6 are sorted. Their
// column B keys 10, ｂ, 9, empty and 9 come out as 9 (r4), 9 (r6), 10 (r2), then ｂ (r3), then the
// empty key (r5). The equal nines keep their input order.
TEST_F(SortDialogTest, SortsBelowTheFrozenRowAndOneUndoRestores) {
  // Row 1 frozen; rows 2..6 sorted numerically by column B, the empty rows below stay there.
  fill(1, 1, {u"head|key|z", u"r2|10|a", u"r3|ｂ|b", u"r4|9|c", u"r5||d", u"r6|9|e"});
  grid().setFixedRows(2);
  select(4, 2);
  // Row 3 holds r3, so its height of 700 has to turn up on row 5, where r3 ends up.
  grid().setRowHeight(3, 700);
  const SheetImage original = SheetImage::of(grid());
  SortDialog dialog(window());
  choose(dialog, 0);
  dialog.Command1Click(0);
  EXPECT_EQ(column(1, 1, 7),
            (QStringList{u"head"_qs, u"r4"_qs, u"r6"_qs, u"r2"_qs, u"r3"_qs, u"r5"_qs, u""_qs}));
  EXPECT_EQ(column(3, 1, 6), (QStringList{u"z"_qs, u"c"_qs, u"e"_qs, u"a"_qs, u"b"_qs, u"d"_qs}));
  EXPECT_EQ(grid().RowHeight(5), 700);  // the height travels with its row
  // The header column keeps numbering rows by position; it does not travel with the data.
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(grid().TextMatrix(r, 0), QString::number(r));
  // The selection spans the sorted rows 2 to 6 in the key column. The cursor sits on B2, whose 9
  // feeds both cellTextBefore and the edit box.
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(grid().RowSel(), 6);
  EXPECT_EQ(grid().ColSel(), 2);
  EXPECT_EQ(state().cellTextBefore, QStringLiteral("9"));
  EXPECT_EQ(window().Text1().text(), QStringLiteral("9"));
  // aFlag turns 1 after a sort that moved rows; in the tests where nothing moves it stays 0.
  EXPECT_EQ(state().aFlag(), 1);
  // One restore brings back the whole image, heights included, so the sort took a single snapshot.
  RestoreUndo(window());
  EXPECT_EQ(SheetImage::of(grid()).differenceFrom(original), QString());
}

// Descending text order treats abc and ＡＢＣ as equal, and b and B as equal. The b rows (2, 4)
// therefore come first, and each tie keeps its input order.
TEST_F(SortDialogTest, TextOrderDescendingIgnoresCaseAndWidth) {
  fill(1, 1, {u"abc|1", u"b|2", u"ＡＢＣ|3", u"B|4"});
  SortDialog dialog(window());
  choose(dialog, 3);
  dialog.Command1Click(0);
  EXPECT_EQ(column(2, 1, 4), (QStringList{u"2"_qs, u"4"_qs, u"1"_qs, u"3"_qs}));
}

// Only the frozen row holds text, so there are no data rows to order. The sheet stays as it was,
// the cursor stays on row 2, and no snapshot is pushed.
TEST_F(SortDialogTest, OnlyTheFrozenRowHoldingTextMovesNothing) {
  fill(1, 1, {u"b|a"});
  grid().setFixedRows(2);
  const SheetImage original = SheetImage::of(grid());
  SortDialog dialog(window());
  choose(dialog, 2);
  dialog.Command1Click(0);
  EXPECT_EQ(SheetImage::of(grid()).differenceFrom(original), QString());
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().RowSel(), 2);
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
}

// Numeric order puts 10 after 2, so these rows are already sorted and no snapshot is written.
TEST_F(SortDialogTest, RowsAlreadyInOrderTakeNoSnapshot) {
  fill(1, 1, {u"1|x", u"2|y", u"10|z"});
  SortDialog dialog(window());
  choose(dialog, 0);
  dialog.Command1Click(0);
  EXPECT_EQ(column(2, 1, 3), (QStringList{u"x"_qs, u"y"_qs, u"z"_qs}));
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
}

// One case for the title-row check box. The rows are filled from row 1 down, keyCol is the
// selected column, frozen sets two fixed rows, and checked is the expected default.
struct TitleCase {
  const char* name;
  std::vector<const char16_t*> rows;
  int keyCol;
  bool frozen;
  bool checked;
};

class SortTitleRow : public SortDialogTest, public ::testing::WithParamInterface<TitleCase> {};

// Check1 opens ticked and disabled only when row 1 is frozen already. Every unfrozen case opens it
// unticked and enabled.
TEST_P(SortTitleRow, CheckBoxDefault) {
  const TitleCase& c = GetParam();
  for (std::size_t r = 0; r < c.rows.size(); ++r) fill(static_cast<int>(r) + 1, 1, {c.rows[r]});
  if (c.frozen) grid().setFixedRows(2);
  select(c.frozen ? 2 : 1, c.keyCol);
  SortDialog dialog(window());
  EXPECT_EQ(dialog.Check1().text(), QStringLiteral("1行目を見出しとして固定する"));
  EXPECT_EQ(dialog.Check1().isChecked(), c.checked);
  EXPECT_EQ(dialog.Check1().isEnabled(), !c.frozen);
}

// Each case's name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Defaults, SortTitleRow,
    ::testing::Values(
        // Row 1 is not guessed to hold titles: a plain list keeps its first row in the sort.
        TitleCase{"PlainListMixingNumbersAndText", {u"Apple", u"10", u"Banana"}, 1, false, false},
        TitleCase{
            "TitlesOverAmounts", {u"品名|金額", u"りんご|1,200", u"みかん|300"}, 2, false, false},
        TitleCase{
            "TitlesOverWords", {u"品名|産地", u"りんご|青森", u"みかん|愛媛"}, 2, false, false},
        TitleCase{
            "NumberInRowOne", {u"品名|2024", u"りんご|1,200", u"みかん|300"}, 2, false, false},
        TitleCase{"KeyColumnWithoutNumbers", {u"品名|金額", u"りんご|1,200"}, 1, false, false},
        TitleCase{"FrozenRowOne", {u"1|2", u"3|4"}, 1, true, true}),
    [](const ::testing::TestParamInfo<TitleCase>& param) { return std::string(param.param.name); });

// With the box ticked, row 1 keeps its place and the cursor lands on row 2. Left unticked, row 1
// sorts with the other rows and the cursor goes to row 1.
TEST_F(SortDialogTest, TitleRowStaysOnTopOnlyWhileTicked) {
  // Ticked by the user, row 1 stays.
  fill(1, 1, {u"なまえ|読み", u"林檎|りんご", u"Apple|あっぷる", u"10|じゅう"});
  {
    // The braces destroy this dialog before the second one is built.
    SortDialog dialog(window());
    dialog.Check1().setChecked(true);
    choose(dialog, 2);
    dialog.Command1Click(0);
  }
  EXPECT_EQ(column(1, 1, 4), (QStringList{u"なまえ"_qs, u"10"_qs, u"Apple"_qs, u"林檎"_qs}));
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(state().aFlag(), 1);
  // Left as it opens, row 1 is data like the others.
  select(1, 1);
  SortDialog dialog(window());
  choose(dialog, 2);
  dialog.Command1Click(0);
  EXPECT_EQ(column(1, 1, 4), (QStringList{u"10"_qs, u"Apple"_qs, u"なまえ"_qs, u"林檎"_qs}));
  EXPECT_EQ(grid().Row(), 1);
}

// Cancel leaves the result Rejected, the cells unchanged and the stack empty. After the grid is
// cleared, operation 6 ends in a warning instead of a sort.
TEST_F(SortDialogTest, CancelAndAnEmptySheet) {
  fill(1, 1, {u"b", u"a"});
  SortDialog dialog(window());
  choose(dialog, 2);
  dialog.Command1Click(1);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(column(1, 1, 2), (QStringList{u"b"_qs, u"a"_qs}));
  EXPECT_EQ(state().undoCount, 0);
  grid().Clear();
  SetSortDialogHook(ShowSortDialog);
  SheetOperation(window(), 6);
  EXPECT_EQ(messages(), QStringList{QStringLiteral("このファイルの並べ替えはできません")});
  EXPECT_EQ(f.prompter->messages.back().icon, PromptIcon::Warning);
}

}  // namespace
}  // namespace tavlo
