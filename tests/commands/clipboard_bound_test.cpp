// Paste is bounded by the text it would write, not only by its cells: a short clipboard text
// tiled over a huge selection, or a long one over a large selection, is refused as out of
// memory before anything is built, and a tiled paste writes its copies straight into the cells.
#include "commands/clipboard_commands.h"
#include "commands/command_test_support.h"

#include <stdexcept>

namespace tavlo {
namespace {

using testing::CommandTest;

class ClipboardBoundTest : public CommandTest {};

TEST_F(ClipboardBoundTest, TextsOfGigabytesAreRefusedBeforeAnythingIsBuilt) {
  struct Case {
    const char* name;
    QString clip;
    int rows, cols;  // the selection from B2
  };
  const Case cases[] = {
      // 76 million cells, under the cell bound, but a tiled text of 1.4 billion characters.
      {"a short text over a huge selection", QStringLiteral("0123456789abcdefgh\r\n"), 34'953,
       2'181},
      // 101 million characters of text in 101,101 cells.
      {"a long cell over a large selection", QString(1000, u'x') + QStringLiteral("\r\n"), 1'001,
       101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.prompter->messages.clear();
    grid().setRows(c.rows + 3);
    grid().setCols(c.cols + 3);
    fill(2, 2, {u"keep"});
    clipboard().setText(c.clip);
    select(2, 2, c.rows + 1, c.cols + 1);
    PasteCells(window());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("クリップボードのエラーです：エラーNo7")});
    EXPECT_EQ(state().undoCount, 0);
    // No cell but the one that held text before holds any now.
    EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("keep"));
    EXPECT_EQ(grid().cells().lastUsedRow(), 2);
    EXPECT_EQ(grid().cells().lastUsedCol(), 2);
    EXPECT_EQ(grid().Rows(), c.rows + 3);
    EXPECT_EQ(grid().Cols(), c.cols + 3);
  }
  QString text = QStringLiteral("x\r");
  EXPECT_THROW(TileClipText(text, 16'384, 1'048'576), std::length_error);
  EXPECT_EQ(text, QStringLiteral("x\r"));
  EXPECT_EQ(TiledClipLength(u"ab\tc\rd\r", 3, 2), 2 * 3 * 7 - 1);
  EXPECT_EQ(TiledClipLength(u"x\r", 1'000'000'000, 1'000'000'000),
            1'000'000'000LL * 1'000'000'000 * 2 - 1);
}

// A short text pasted in the last column on many rows would make each row hold a word for
// every empty cell before it: refused with the figure before the snapshot and the growth. The
// same text in column A pastes.
TEST_F(ClipboardBoundTest, TextsFarToTheRightOnManyRowsAreRefusedWithTheFigure) {
  QString clip;
  for (int i = 0; i < 40'000; ++i) clip += QStringLiteral("x\r\n");
  fill(2, 2, {u"keep"});
  const int rows = grid().Rows(), cols = grid().Cols();
  grid().setCols(16'385);
  clipboard().setText(clip);
  select(1, 16'384, 1, 16'384);
  PasteCells(window());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("シートが大きすぎます\r\n必要なメモリ：約 ")))
      << messages()[0].toStdString();
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(grid().Rows(), rows);
  EXPECT_EQ(grid().cells().lastUsedRow(), 2);
  grid().setCols(cols);

  f.prompter->messages.clear();
  select(1, 1, 1, 1);
  PasteCells(window());
  EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
  EXPECT_EQ(grid().TextMatrix(40'000, 1), QStringLiteral("x"));
}

// Tiled straight into the cells, a paste gives what the tiled text would have given: a line
// with fewer cells than the first one repeats its own cells and leaves the rest of its row.
TEST_F(ClipboardBoundTest, TiledPasteWritesWhatTheTiledTextWould) {
  struct Case {
    const char* name;
    QString clip;
    int rows, cols;
    QStringList expected;  // the block from B2, 5 x 5
  };
  const Case cases[] = {
      {"short second line",
       QStringLiteral("a\tb\r\nc\r\n"),
       4,
       4,
       {QStringLiteral("a|b|a|b|o"), QStringLiteral("c|c|o|o|o"), QStringLiteral("a|b|a|b|o"),
        QStringLiteral("c|c|o|o|o"), QStringLiteral("o|o|o|o|o")}},
      {"long second line",
       QStringLiteral("a\rb\tc\r"),
       4,
       3,
       {QStringLiteral("a|a|a|o|o"), QStringLiteral("b|c|b|o|o"), QStringLiteral("a|a|a|o|o"),
        QStringLiteral("b|c|b|o|o"), QStringLiteral("o|o|o|o|o")}},
      {"empty cells",
       QStringLiteral("\t\r\n"),
       2,
       4,
       {QStringLiteral("||||o"), QStringLiteral("||||o"), QStringLiteral("o|o|o|o|o"),
        QStringLiteral("o|o|o|o|o"), QStringLiteral("o|o|o|o|o")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 2; r <= 6; ++r) fill(r, 2, {u"o|o|o|o|o"});
    clipboard().setText(c.clip);
    select(2, 2, 1 + c.rows, 1 + c.cols);
    PasteCells(window());
    EXPECT_EQ(block(2, 2, 5, 5), c.expected);
  }
  EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
}  // namespace tavlo
