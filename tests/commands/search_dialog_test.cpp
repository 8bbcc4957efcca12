/*
 * Drives the find and replace dialog against the fixture's main window and sheet. Each test fills
 * cells with `fill` and `select`, builds a dialog with `open`, and presses its buttons through
 * `Command1Click`: 0 finds, 1 replaces and 2 replaces all. It then checks the grid cursor, the
 * cell texts, the prompter's messages, the undo count and the unsaved flag `aFlag`. The walk runs
 * row by row from the cursor and wraps to the first scrollable row. It matches across case and
 * character width, so "abc" finds "ＡＢＣ", "KEY" finds "key", and "が" finds "ｶﾞ".
 */
#include "commands/search_dialog.h"
#include "commands/command_test_support.h"
#include "commands/undo.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;

// The message every finished walk without a hit must leave, compared by value with the prompter's
// log.
const QString kNotFound = QStringLiteral("見つかりませんでした");

// Fixture giving one main window with its grid, state, prompter and menus.
class SearchDialogTest : public CommandTest {
 protected:
  // The dialog as the Edit menu loads it, on the present cursor.
  std::unique_ptr<SearchDialog> open(bool replace, const QString& search,
                                     const QString& replacement = {}) {
    // The dialog is built on the fixture's window, so it starts with the texts remembered from
    // earlier dialogs, which the next two lines overwrite.
    auto dialog = std::make_unique<SearchDialog>(window());
    dialog->setReplaceMode(replace);
    // Set after construction so the test's texts replace any remembered ones.
    dialog->Text1().setText(search);
    dialog->Text2().setText(replacement);
    return dialog;
  }
  // x is the column and y the row, so QPoint(2, 2900) is column 2 of row 2900.
  QPoint cursor() { return {grid().Col(), grid().Row()}; }
};

TEST_F(SearchDialogTest, ControlsOfBothModes) {
  auto dialog = open(false, {});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("検索"));
  EXPECT_EQ(dialog->Label1().text(), QStringLiteral("検索する文字列"));
  EXPECT_EQ(dialog->Label2().text(), QStringLiteral("置換後の文字列"));
  EXPECT_EQ(dialog->Command1(0).text(), QStringLiteral("検索"));
  EXPECT_EQ(dialog->Command1(1).text(), QStringLiteral("置換"));
  EXPECT_EQ(dialog->Command1(2).text(), QStringLiteral("すべて置換"));
  EXPECT_TRUE(dialog->Command1(0).isDefault());
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  EXPECT_FALSE(dialog->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // In find mode the replacement label, box and replace-all button are hidden.
  EXPECT_TRUE(dialog->Label2().isHidden());
  EXPECT_TRUE(dialog->Text2().isHidden());
  EXPECT_TRUE(dialog->Command1(2).isHidden());
  // In find mode the replace button switches to replace mode and does nothing else.
  fill(3, 2, {u"abc"});
  dialog->Text1().setText(QStringLiteral("abc"));
  // "abc" sits at row 3 column 2, yet the cursor stays at 1,1 and no message appears, so this
  // press only switched modes.
  dialog->Command1Click(1);
  EXPECT_TRUE(dialog->replaceMode());
  EXPECT_FALSE(dialog->Command1(2).isHidden());
  EXPECT_EQ(cursor(), QPoint(1, 1));
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SearchDialogTest, EmptySearchTextAndLineBreaksAreCleaned) {
  fill(4, 3, {u"ab"});
  // Carriage return, line feed and tab alone clean down to an empty search text, which gets a
  // warning and empties the box.
  auto dialog = open(false, QStringLiteral("\r\n\t"));
  dialog->Command1Click(0);
  EXPECT_EQ(messages(), QStringList{QStringLiteral("検索する文字を入力して下さい")});
  EXPECT_EQ(f.prompter->messages.back().icon, PromptIcon::Warning);
  EXPECT_EQ(dialog->Text1().text(), QString());
  // The embedded line break is dropped, leaving "ab", which is found at row 4 column 3; the main
  // window's box then shows the hit cell's text.
  dialog->Text1().setText(QStringLiteral("a\r\nb"));
  dialog->Command1Click(0);
  EXPECT_EQ(dialog->Text1().text(), QStringLiteral("ab"));
  EXPECT_EQ(cursor(), QPoint(3, 4));
  EXPECT_EQ(window().Text1().text(), QStringLiteral("ab"));
}

TEST_F(SearchDialogTest, FindWalksRowsWrapsAndCentresFarDown) {
  // Enough rows that row 2900 lies far below the first view, so centring can be checked.
  grid().setRows(3000);
  fill(2, 3, {u"ＡＢＣ"});
  fill(2900, 2, {u"xabcx"});
  // Starting at row 5 column 1, the walk meets row 2900 before it wraps to the full-width text in
  // row 2.
  select(5, 1);
  auto dialog = open(false, QStringLiteral("abc"));
  dialog->Command1Click(0);
  EXPECT_EQ(cursor(), QPoint(2, 2900));
  EXPECT_GT(grid().TopRow(), 2800);  // centred: the hit is in the middle of the view
  EXPECT_LT(grid().TopRow(), 2900);
  // The state keeps the hit cell's text as it stood when it was found.
  EXPECT_EQ(state().cellTextBefore, QStringLiteral("xabcx"));
  dialog->Command1Click(0);
  EXPECT_EQ(cursor(), QPoint(3, 2));  // wrapped
  // The only hit is where the search stands: a circuit without hit, the cursor stays.
  grid().setTextMatrix(2900, 2, QString());
  dialog->Command1Click(0);
  EXPECT_EQ(messages(), QStringList{kNotFound});
  // Unlike the empty-text warning, the not-found message carries no icon.
  EXPECT_EQ(f.prompter->messages.back().icon, PromptIcon::None);
  EXPECT_EQ(cursor(), QPoint(3, 2));
  EXPECT_EQ(dialog->searchRow(), 2);
  EXPECT_EQ(state().aFlag(), 0);
}

TEST_F(SearchDialogTest, WrapStartsBelowAFrozenFirstRow) {
  // Rows 1 and 3 of column 1 hold "key" and row 2 is empty; two fixed rows are the header and row
  // 1.
  fill(1, 1, {u"key", u"", u"key"});
  grid().setFixedRows(2);
  select(3, 1);
  auto dialog = open(false, QStringLiteral("KEY"));
  // From row 3 the circuit wraps to row 2 and skips frozen row 1, so the only candidate is the
  // start cell itself.
  dialog->Command1Click(0);
  EXPECT_EQ(messages(), QStringList{kNotFound});  // row 1 is frozen, not searched
  fill(2, 1, {u"key"});
  dialog->Command1Click(0);
  // Once row 2 holds the text, the wrap finds it at column 1 of row 2.
  EXPECT_EQ(cursor(), QPoint(1, 2));
}

TEST_F(SearchDialogTest, EmptySheetAndCursorOutsideTheUsedArea) {
  // A sheet without any text ends at once with the not-found message.
  auto empty = open(false, QStringLiteral("x"));
  empty->Command1Click(0);
  EXPECT_EQ(messages(), QStringList{kNotFound});
  // "x" lands at row 2 column 2 and row 3 column 3, "y" in the other two cells.
  fill(2, 2, {u"x|y", u"y|x"});
  select(40, 20);  // beyond the last used row and column
  auto dialog = open(false, QStringLiteral("x"));
  dialog->Command1Click(0);
  // From beyond the used area the walk wraps and stops on the first "x" in row order, row 2 column
  // 2.
  EXPECT_EQ(cursor(), QPoint(2, 2));
}

TEST_F(SearchDialogTest, ReplaceTheHitThenFindTheNext) {
  // Row 2 holds "ｶﾞｷﾞ" and "a", row 3 holds "x" and "が"; the cursor starts on the half-width cell.
  fill(2, 1, {u"ｶﾞｷﾞ|a", u"x|が"});
  select(2, 1);
  auto dialog = open(true, QStringLiteral("が"), QStringLiteral("X"));
  const int before = state().undoCount;
  // Replace swaps the first match in the cursor's cell, "ｶﾞ" becoming "X", then moves on to the
  // next hit at row 3 column 2.
  dialog->Command1Click(1);
  EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("Xｷﾞ"));
  EXPECT_EQ(cursor(), QPoint(2, 3));  // on the next hit
  EXPECT_EQ(window().Text1().text(), QStringLiteral("が"));
  EXPECT_EQ(state().aFlag(), 1);
  EXPECT_EQ(state().undoCount, before + 1);
  // The cursor is on the only hit left: replaced, then no further hit.
  dialog->Command1Click(1);
  EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("X"));
  EXPECT_EQ(window().Text1().text(), QStringLiteral("X"));
  EXPECT_EQ(messages(), QStringList{kNotFound});
  EXPECT_EQ(state().undoCount, before + 2);
  // One undo takes back only the latest replacement; the first stays.
  RestoreUndo(window());
  EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("が"));
  EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("Xｷﾞ"));
}

TEST_F(SearchDialogTest, ReplaceAllIsOneStepAndEndsOnTheLastReplaced) {
  // Row 1 holds "aa", "b", "Ａ"; row 2 holds no "a"; row 3 holds "xa" in column 1.
  fill(1, 1, {u"aa|b|Ａ", u"c|d|e", u"xa|f|g"});
  select(2, 2);
  const SheetImage original = SheetImage::of(grid());
  auto dialog = open(true, QStringLiteral("a"), QStringLiteral("aa"));
  // Replacing "a" with "aa" runs once over each cell: the new text is not searched again, so the
  // walk ends.
  dialog->Command1Click(2);
  EXPECT_EQ(block(1, 1, 3, 3),
            (QStringList{u"aaaa|b|aa"_qs, u"c|d|e"_qs, u"xaa|f|g"_qs}));  // each cell once
  EXPECT_EQ(cursor(), QPoint(3, 1));  // the walk went 3,1 then 1,1 and 1,3 last
  EXPECT_EQ(window().Text1().text(), QStringLiteral("aa"));
  EXPECT_EQ(state().cellTextBefore, QStringLiteral("aa"));
  EXPECT_EQ(state().aFlag(), 1);
  // The count message names three cells, not the four matches made in them.
  EXPECT_EQ(messages(), QStringList{QStringLiteral("3 件置換しました")});
  // A single undo brings back the whole sheet and leaves no undo step, so replace all is one step.
  RestoreUndo(window());
  EXPECT_EQ(SheetImage::of(grid()).differenceFrom(original), QString());
  EXPECT_EQ(state().undoCount, 0);
}

TEST_F(SearchDialogTest, ReplaceAllWithOnlyTheStartCellHoldingTheText) {
  // Column 2 holds "abc" at row 2 and "x" at row 3; the search starts on the only cell containing
  // "b".
  fill(2, 2, {u"abc", u"x"});
  select(2, 2);
  auto dialog = open(true, QStringLiteral("b"), QStringLiteral("Z"));
  dialog->Command1Click(2);
  // The start cell alone is not replaced: the sheet, undo count and flag all stay as they were.
  EXPECT_EQ(messages(), QStringList{kNotFound});
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("abc"));
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
}

TEST_F(SearchDialogTest, ReplaceAllIncludesTheStartCellAfterOtherHits) {
  fill(2, 2, {u"abc", u"b"});
  select(2, 2);
  auto dialog = open(true, QStringLiteral("b"), QStringLiteral("Z"));
  dialog->Command1Click(2);
  // With another hit found first, the start cell is replaced too, at the end of the circuit, and
  // the cursor ends there.
  EXPECT_EQ(block(2, 2, 2, 1), (QStringList{u"aZc"_qs, u"Z"_qs}));
  EXPECT_EQ(cursor(), QPoint(2, 2));
}

// On the largest sheet the walk passes over the empty cells: it finds the far cell, wraps to
// the near one, and answers once the two have been tested.
TEST_F(SearchDialogTest, HugeSparseSheetFindsAndWraps) {
  // One header row plus 1,048,576 data rows, and one header column plus 16,384 data columns.
  grid().setRows(1'048'577);
  grid().setCols(16'385);
  grid().setTextMatrix(3, 2, QStringLiteral("近い"));
  grid().setTextMatrix(1'048'576, 16'384, QStringLiteral("遠い"));
  select(3, 2);
  auto dialog = open(false, QStringLiteral("い"));
  // FindNext answers 1 when it finds a hit and moves the cursor to it.
  ASSERT_EQ(dialog->FindNext(), 1);
  EXPECT_EQ(cursor(), QPoint(16'384, 1'048'576));
  ASSERT_EQ(dialog->FindNext(), 1);
  EXPECT_EQ(cursor(), QPoint(2, 3));
  // A text in neither cell sends the walk full circle with no hit, so the cursor stays.
  dialog->Text1().setText(QStringLiteral("ない"));
  dialog->Command1Click(0);
  EXPECT_EQ(messages(), QStringList{kNotFound});
  EXPECT_EQ(cursor(), QPoint(2, 3));
}

TEST_F(SearchDialogTest, CancelledReplaceAllLeavesTheSheetAsItWas) {
  // Four rows of "a" in both columns except row 2 column 2; the unsaved flag starts at 0.
  fill(1, 1, {u"a|a", u"a|x", u"a|a", u"a|a"});
  select(1, 1);
  state().keepUnsavedMark(0);
  const SheetImage original = SheetImage::of(grid());
  auto dialog = open(true, QStringLiteral("a"), QStringLiteral("b"));
  int rows = 0;
  // The stop request is asked as the walk goes, and this one answers true from its third call on.
  dialog->setStopRequest([&] { return ++rows > 2; });  // キャンセル during the third row
  dialog->Command1Click(2);
  // A cancelled replace all leaves no replaced cell, no undo step, no flag, no cursor move and no
  // message.
  EXPECT_TRUE(dialog->lastWalkCancelled());
  EXPECT_EQ(SheetImage::of(grid()).differenceFrom(original), QString());
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(state().aFlag(), 0);
  EXPECT_EQ(cursor(), QPoint(1, 1));
  EXPECT_TRUE(messages().isEmpty());
  // A cancelled find says nothing either and leaves the cursor.
  dialog->setStopRequest([] { return true; });
  dialog->Command1Click(0);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(cursor(), QPoint(1, 1));
}

TEST_F(SearchDialogTest, TextsAreRememberedForTheSession) {
  fill(2, 2, {u"abc"});
  {
    // Stored as cleaned: the line break pasted with the text is gone.
    auto dialog = open(true, QStringLiteral("b\n"), QStringLiteral("Z"));
    dialog->Command1Click(0);
  }
  // A new dialog on the same window opens with the cleaned search text and the replacement.
  SearchDialog again(window());
  EXPECT_EQ(again.Text1().text(), QStringLiteral("b"));
  EXPECT_EQ(again.Text2().text(), QStringLiteral("Z"));
}

TEST_F(SearchDialogTest, KeysInTheBoxesAreTheDialogs) {
  fill(2, 2, {u"abc"});
  auto dialog = open(false, QStringLiteral("abc"));
  dialog->show();
  // No menu shortcut may claim a key typed in a box.
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_H),
        QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Z)}) {
    // An accepted ShortcutOverride means the line edit keeps the key for itself rather than
    // letting a window shortcut fire.
    QKeyEvent override(QEvent::ShortcutOverride, key[0].key(), key[0].keyboardModifiers());
    QCoreApplication::sendEvent(&dialog->Text1(), &override);
    EXPECT_TRUE(override.isAccepted()) << key.toString().toStdString();
  }
  // Return triggers the default find button, landing on "abc" at row 2 column 2.
  QTest::keyClick(&dialog->Text1(), Qt::Key_Return);
  EXPECT_EQ(cursor(), QPoint(2, 2));
  // Escape closes the dialog as rejected.
  QTest::keyClick(&dialog->Text1(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SearchDialogTest, EditMenuItemsAreEnabled) {
  // Edit items 7 and 8 open the dialog in find and replace mode, on Ctrl+F and Ctrl+H.
  EXPECT_TRUE(window().mEdit(7)->isEnabled());
  EXPECT_TRUE(window().mEdit(8)->isEnabled());
  EXPECT_EQ(window().mEdit(7)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(window().mEdit(8)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
}

}  // namespace
}  // namespace tavlo
