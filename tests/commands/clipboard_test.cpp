/*
 * Drives the clipboard commands through EditMenuClick by item number: 0 undo, 2 cut, 3 copy, 4
 * paste, 5 delete and 10 select all, as the expectations show. Each test fills cells with the
 * CommandTest helpers, selects a block with the cursor corner given first, runs an item, and
 * compares texts, cursor, selection, undo count and prompted messages. Copy writes TAB-separated
 * rows ending in CR LF and quotes cells holding line breaks or TABs. Paste tiles the clip over a
 * selection that is a whole multiple of its shape, and otherwise pastes it once.
 */
#include "commands/clipboard_commands.h"
#include "commands/command_test_support.h"
#include "commands/edit_commands.h"
#include "commands/undo.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;

// Shown when the selection is not a whole multiple of the copied block; one copy is still pasted.
const QString kShapeMessage = QStringLiteral(
    "コピー領域と貼り付け領域の形が違います\r\n連貼りできません。1つのみ貼り付けます");

class ClipboardTest : public CommandTest {};

QStringList lines(const std::vector<const char16_t*>& texts) {
  QStringList list;
  for (const char16_t* text : texts) list << QString::fromUtf16(text);
  return list;
}

TEST_F(ClipboardTest, CopyEndsEveryRowWithCrLf) {
  fill(1, 1, {u"a|b", u"c|d"});
  select(1, 1, 2, 2);
  EditMenuClick(window(), 3);
  // Every row, the last included, ends in CR LF. Copy changes no cell, so aFlag and the undo count
  // stay at zero.
  EXPECT_EQ(clipboard().text(), QStringLiteral("a\tb\r\nc\td\r\n"));
  EXPECT_EQ(state().aFlag(), 0);
  EXPECT_EQ(state().undoCount, 0);
}

TEST_F(ClipboardTest, CopyWithTextSelectedInTheEditLineTakesJustThatText) {
  fill(1, 1, {u"hello|x"});
  select(1, 1, 1, 2);
  // Selects 3 characters from position 1 of the edit line; that text wins over the selected cells.
  window().Text1().setSelection(1, 3);
  EditMenuClick(window(), 3);
  EXPECT_EQ(clipboard().text(), QStringLiteral("ell"));
}

TEST_F(ClipboardTest, CopiedBlockPastesBackElsewhereUnchanged) {
  fill(1, 1, {u"  lead|\"q\"|a,b", u"x \u3000y|日本|"});
  select(1, 1, 2, 3);
  EditMenuClick(window(), 3);
  select(10, 5);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(10, 5, 2, 3), block(1, 1, 2, 3));
}

// Line breaks and TABs inside cells go through the clipboard quoted, and come back exactly.
TEST_F(ClipboardTest, CellsWithLineBreaksAndTabsCopyAndPasteBackExactly) {
  grid().setTextMatrix(1, 1, QStringLiteral("line one\r\nline two"));
  grid().setTextMatrix(1, 2, QStringLiteral("cr\ronly"));
  grid().setTextMatrix(2, 1, QStringLiteral("tab\there"));
  grid().setTextMatrix(2, 2, QStringLiteral("\"q\" \u3000 lf\n"));
  select(1, 1, 2, 2);
  EditMenuClick(window(), 3);
  // Only cells holding CR, LF or TAB are quoted, with inner quotes doubled; a lone LF is enough.
  EXPECT_EQ(clipboard().text(), QStringLiteral("\"line one\r\nline two\"\t\"cr\ronly\"\r\n"
                                               "\"tab\there\"\t\"\"\"q\"\" \u3000 lf\n\"\r\n"));
  select(10, 5);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(10, 5, 2, 2), block(1, 1, 2, 2));
  // Over a 4 x 2 selection the block repeats, each copy exact.
  select(20, 1, 23, 2);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(22, 1, 2, 2), block(1, 1, 2, 2));
  // The same text from another program is plain text: its line ends end rows.
  const QString copied = clipboard().text();
  clipboard().setText(copied);
  select(30, 1);
  EditMenuClick(window(), 4);
  // The CR LF inside the first cell now ends a row, so row 31 begins with the rest of that cell
  // and its closing quote.
  EXPECT_EQ(grid().TextMatrix(31, 1), QStringLiteral("line two\""));
}

// Cut and delete work on the block as selected, also when the keyboard selection runs above
// and left of the cursor; undo brings the texts back.
TEST_F(ClipboardTest, CutAndDeleteEmptyTheBlockAndUndoBringsItBack) {
  struct Case {
    int item;
    const char* clipboardAfter;
  };
  for (const Case c : {Case{2, "a\tb\r\nc\td\r\n"}, Case{5, "untouched"}}) {
    SCOPED_TRACE(c.item);
    fill(2, 2, {u"a|b|side", u"c|d|side"});
    clipboard().setText(QStringLiteral("untouched"));
    // The cursor is on C3 and the other corner on B2, so the block B2:C3 is selected from its
    // lower right corner.
    select(3, 3, 2, 2);
    state().keepUnsavedMark(0);
    EditMenuClick(window(), c.item);
    EXPECT_EQ(block(2, 2, 2, 3), QStringList({QStringLiteral("||side"), QStringLiteral("||side")}));
    EXPECT_EQ(clipboard().text(), QString::fromUtf8(c.clipboardAfter));
    // Both items leave aFlag at 1 and one undo step; the cursor cell is now empty, and so are the
    // edit line and cellTextBefore.
    EXPECT_EQ(state().aFlag(), 1);
    EXPECT_EQ(window().Text1().text(), QString());
    EXPECT_EQ(state().cellTextBefore, QString());
    EXPECT_EQ(state().undoCount, 1);

    // Undo restores the texts and the cursor on C3, whose text d returns to the edit line; the
    // undo count drops to 0 while aFlag stays 1.
    EditMenuClick(window(), 0);
    EXPECT_EQ(block(2, 2, 2, 3),
              QStringList({QStringLiteral("a|b|side"), QStringLiteral("c|d|side")}));
    EXPECT_EQ(grid().Row(), 3);
    EXPECT_EQ(grid().Col(), 3);
    EXPECT_EQ(window().Text1().text(), QStringLiteral("d"));
    EXPECT_EQ(state().aFlag(), 1);
    EXPECT_EQ(state().undoCount, 0);
  }
}

TEST_F(ClipboardTest, PasteRepeatsTheCopyOverASelectionOfItsShape) {
  struct Case {
    const char* name;
    const char* clip;
    int rows, cols;                      // selected from B2
    std::vector<const char16_t*> sheet;  // B2:D5 afterwards
    int areaRows, areaCols;
    bool message;
  };
  // 3 x 3 is no multiple of 2 x 2, so one copy goes in with the message; a single selected cell
  // takes one copy silently. Afterwards the selection covers exactly the area written.
  const Case cases[] = {
      {"one cell over 3 x 2", "x\r\n", 3, 2, {u"x|x|o", u"x|x|o", u"x|x|o", u"o|o|o"}, 3, 2, false},
      {"2 x 1 over 4 x 1",
       "a\r\nb\r\n",
       4,
       1,
       {u"a|o|o", u"b|o|o", u"a|o|o", u"b|o|o"},
       4,
       1,
       false},
      {"2 x 2 over 3 x 3",
       "a\tb\r\nc\td\r\n",
       3,
       3,
       {u"a|b|o", u"c|d|o", u"o|o|o", u"o|o|o"},
       2,
       2,
       true},
      {"2 x 2 into one cell",
       "a\tb\r\nc\td\r\n",
       1,
       1,
       {u"a|b|o", u"c|d|o", u"o|o|o", u"o|o|o"},
       2,
       2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(2, 2, {u"o|o|o", u"o|o|o", u"o|o|o", u"o|o|o"});
    // Undo is later checked against this image of every text, height and width.
    const SheetImage before = SheetImage::of(grid());
    f.prompter->messages.clear();
    clipboard().setText(QString::fromUtf8(c.clip));
    select(2, 2, 1 + c.rows, 1 + c.cols);
    EditMenuClick(window(), 4);
    EXPECT_EQ(block(2, 2, 4, 3), lines(c.sheet));
    EXPECT_EQ(grid().Row(), 2);
    EXPECT_EQ(grid().Col(), 2);
    EXPECT_EQ(grid().RowSel(), 1 + c.areaRows);
    EXPECT_EQ(grid().ColSel(), 1 + c.areaCols);
    // The edit line and cellTextBefore follow the new text of B2, so no edit counts as pending.
    EXPECT_EQ(window().Text1().text(), grid().TextMatrix(2, 2));
    EXPECT_EQ(state().cellTextBefore, grid().TextMatrix(2, 2));
    if (c.message) {
      ASSERT_EQ(f.prompter->messages.size(), 1u);
      EXPECT_EQ(f.prompter->messages[0].text, kShapeMessage);
      EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::None);
      EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor"));
    } else {
      EXPECT_TRUE(messages().isEmpty());
    }
    EditMenuClick(window(), 0);
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
  }
}

TEST_F(ClipboardTest, PasteBeyondTheEdgeGrowsTheSheet) {
  grid().setColWidth(26, 1800);
  grid().setRowHeight(56, 500);
  grid().setTopRow(40);
  grid().setLeftCol(20);
  const int top = grid().TopRow(), left = grid().LeftCol();
  clipboard().setText(QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n"));
  // A 2 x 3 block at Z56 of the 27 x 57 sheet needs row 57 and columns up to 28; one spare of each
  // makes 59 rows and 30 columns.
  select(56, 26);
  EditMenuClick(window(), 4);
  // One empty column and row remain after the pasted cells.
  EXPECT_EQ(grid().Cols(), 30);
  EXPECT_EQ(grid().Rows(), 59);
  EXPECT_EQ(block(56, 26, 2, 3), QStringList({QStringLiteral("1|2|3"), QStringLiteral("4|5|6")}));
  // The new columns and rows take the sizes set on the last ones before the growth, 1800 and 500
  // twips.
  for (int c = 27; c < 30; ++c) EXPECT_EQ(grid().ColWidth(c), 1800);
  for (int r = 57; r < 59; ++r) EXPECT_EQ(grid().RowHeight(r), 500);
  EXPECT_EQ(grid().TextMatrix(0, 29), QStringLiteral("CC"));
  EXPECT_EQ(grid().TextMatrix(58, 0), QStringLiteral("58"));
  EXPECT_EQ(grid().Row(), 56);
  EXPECT_EQ(grid().Col(), 26);
  EXPECT_EQ(grid().RowSel(), 57);
  EXPECT_EQ(grid().ColSel(), 28);
  EXPECT_EQ(grid().TopRow(), top);
  EXPECT_EQ(grid().LeftCol(), left);
  EXPECT_FALSE(grid().isHidden());

  EditMenuClick(window(), 0);
  EXPECT_EQ(block(56, 26, 2, 3), QStringList({QStringLiteral("||"), QStringLiteral("||")}));
}

TEST_F(ClipboardTest, PastedTextIsNormalisedInOrder) {
  struct Case {
    const char* name;
    QString clip;
    std::vector<const char16_t*> sheet;  // B2:D4 afterwards
  };
  // CR LF turned into CR first leaves p CR CR q CR: three rows with an empty one between. A lone
  // LF stays in its cell when the text has CR LF ends, but ends rows in the Unix cases.
  const Case cases[] = {
      {"space, ideographic space, space is a TAB",
       QStringLiteral("x \u3000 y"),
       {u"x|y|", u"||", u"||"}},
      {"a text without line end is one row", QStringLiteral("no end"), {u"no end||", u"||", u"||"}},
      {"a last line without line end is a row too",
       QStringLiteral("a\tb\r\nc\td"),
       {u"a|b|", u"c|d|", u"||"}},
      {"a lone LF stays in its cell", QStringLiteral("a\nb\tc\r\n"), {u"a\nb|c|", u"||", u"||"}},
      {"Unix line ends", QStringLiteral("a\tb\nc\td\n"), {u"a|b|", u"c|d|", u"||"}},
      {"Unix line ends without a last one",
       QStringLiteral("a\tb\nc\td"),
       {u"a|b|", u"c|d|", u"||"}},
      {"CR LF becomes CR before rows are counted",
       QStringLiteral("p\r\r\nq\r\n"),
       {u"p||", u"||", u"q||"}},
      {"nothing empties the one selected cell", QString(), {u"||", u"||", u"||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 2; r <= 4; ++r)
      for (int col = 2; col <= 4; ++col) grid().setTextMatrix(r, col, QString());
    fill(2, 2, {u"old"});
    // An empty case stands for an empty clipboard, which empties the single selected cell without
    // a message.
    if (c.clip.isEmpty())
      clipboard().clear();
    else
      clipboard().setText(c.clip);
    select(2, 2);
    EditMenuClick(window(), 4);
    EXPECT_EQ(block(2, 2, 3, 3), lines(c.sheet));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
  }
}

TEST_F(ClipboardTest, NothingToPasteOverSeveralCellsIsAnErrorThatChangesNothing) {
  fill(2, 2, {u"a|b"});
  clipboard().clear();
  select(2, 2, 2, 3);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(2, 2, 1, 2), QStringList({QStringLiteral("a|b")}));
  EXPECT_EQ(state().undoCount, 0);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  // Error 5 comes with a critical icon and the window title as caption, unlike the shape message.
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("クリップボードのエラーです：エラーNo5"));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor - 無題"));
}

TEST_F(ClipboardTest, BlocksOfGigabytesAreRefusedBeforeAnythingIsBuilt) {
  grid().setRows(20'002);
  grid().setCols(6'002);
  fill(2, 2, {u"keep"});
  clipboard().setText(QStringLiteral("before"));
  EditMenuClick(window(), 10);  // select all: 120 million cells
  // Cut over all 20,001 x 6,001 data cells is refused as error 7 before any cell changes or an
  // undo step is taken.
  EditMenuClick(window(), 2);   // cut
  EXPECT_EQ(block(2, 2, 1, 1), QStringList({QStringLiteral("keep")}));
  EXPECT_EQ(state().undoCount, 0);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("クリップボードのエラーです：エラーNo7"));

  // Tiling one cell over such a selection is refused the same way.
  clipboard().setText(QStringLiteral("x"));
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(2, 2, 1, 1), QStringList({QStringLiteral("keep")}));
  EXPECT_EQ(f.prompter->messages.size(), 2u);
}

TEST_F(ClipboardTest, PasteIntoAKeyboardSelectionStartsAtItsTopLeftCorner) {
  clipboard().setText(QStringLiteral("x\r\n"));
  // The cursor is on D4 and the other corner on C2; the 3 x 2 block C2:D4 is filled, then the
  // cursor moves to C2 with the selection running to D4.
  select(4, 4, 2, 3);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(1, 2, 5, 4),
            QStringList({QStringLiteral("|||"), QStringLiteral("|x|x|"), QStringLiteral("|x|x|"),
                         QStringLiteral("|x|x|"), QStringLiteral("|||")}));
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 3);
  EXPECT_EQ(grid().RowSel(), 4);
  EXPECT_EQ(grid().ColSel(), 4);
  EditMenuClick(window(), 0);
  EXPECT_EQ(block(2, 3, 3, 2),
            QStringList({QStringLiteral("|"), QStringLiteral("|"), QStringLiteral("|")}));
}

TEST_F(ClipboardTest, SelectAllLeavesFrozenRowAndColumnOut) {
  struct Case {
    int fixedRows, fixedCols;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{1, 2}}) {
    grid().setFixedRows(c.fixedRows);
    grid().setFixedCols(c.fixedCols);
    select(5, 5);
    // The cursor goes to the first row and column that are not frozen, and the other corner to the
    // last cell, row 56 and column 26.
    EditMenuClick(window(), 10);
    EXPECT_EQ(grid().Row(), c.fixedRows);
    EXPECT_EQ(grid().Col(), c.fixedCols);
    EXPECT_EQ(grid().RowSel(), 56);
    EXPECT_EQ(grid().ColSel(), 26);
  }
}

TEST_F(ClipboardTest, MeasureAndTileFollowTheFirstLine) {
  int rows = 0, cols = 0;
  // The counts are last indexes, not sizes: two lines give rows 1 and three cells on the first
  // line give cols 2, while the shorter second line does not count.
  MeasureClipText(u"a\tb\tc\rd\r", rows, cols);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 2);
  rows = cols = 0;
  MeasureClipText(u"a\tb", rows, cols);
  EXPECT_EQ(rows, -1);
  EXPECT_EQ(cols, 0);

  QString text = QStringLiteral("a\tb\rc\r");
  // Each line repeats across, then the block repeats down, each line keeping its own cell count,
  // so c becomes c TAB c; the final CR is dropped.
  TileClipText(text, 2, 2);
  EXPECT_EQ(text, QStringLiteral("a\tb\ta\tb\rc\tc\ra\tb\ta\tb\rc\tc"));
}

// The menu's keys reach the commands while the edit line has the focus, instead of the edit
// line's own undo, cut, copy, paste, select all and delete.
TEST_F(ClipboardTest, MenuKeysWinOverTheEditLine) {
  window().show();
  QApplication::setActiveWindow(&window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  CellLineEdit& text1 = window().Text1();
  fill(1, 1, {u"abc|def"});
  select(1, 1, 1, 2);
  text1.setFocus();
  ASSERT_TRUE(text1.hasFocus());

  // With nothing to undo the key does nothing at all.
  text1.end(false);
  // With nothing to undo, Ctrl+Z leaves even the typed q that the edit line's own undo would
  // remove.
  QTest::keyClick(&text1, Qt::Key_Q);
  QTest::keyClick(&text1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text1.text(), QStringLiteral("abcq"));
  text1.setText(QStringLiteral("abc"));

  text1.setSelection(0, 2);
  QTest::keyClick(&text1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard().text(), QStringLiteral("ab"));

  // Delete empties both selected cells rather than one character of the edit line.
  QTest::keyClick(&text1, Qt::Key_Delete);
  EXPECT_EQ(block(1, 1, 1, 2), QStringList({QStringLiteral("|")}));
  EXPECT_EQ(state().aFlag(), 1);

  QTest::keyClick(&text1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(block(1, 1, 1, 2), QStringList({QStringLiteral("abc|def")}));

  select(1, 1, 1, 2);
  // Ctrl+X cuts the reselected cells as a TAB and CR LF block, and Ctrl+V pastes it back at A3.
  QTest::keyClick(&text1, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard().text(), QStringLiteral("abc\tdef\r\n"));
  select(3, 1);
  QTest::keyClick(&text1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(block(3, 1, 1, 2), QStringList({QStringLiteral("abc|def")}));

  QTest::keyClick(&text1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(grid().RowSel(), grid().Rows() - 1);
  EXPECT_EQ(grid().ColSel(), grid().Cols() - 1);
}

}  // namespace
}  // namespace tavlo
