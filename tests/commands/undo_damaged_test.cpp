// Undo of snapshot files that a crash or a disk has damaged: every value is checked before it
// is used, in every build. A header that cannot be trusted changes nothing and is answered
// "戻せません"; damage further on restores what can be read.
#include "commands/command_test_support.h"
#include "commands/undo.h"

#include <QAction>
#include <QFile>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;

class UndoDamagedTest : public CommandTest {
 protected:
  void writeSnapshot(const QByteArray& bytes) {
    QFile file(UndoFilePath(state(), 0));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    state().undoCount = 1;
    window().mEdit(0)->setEnabled(true);
  }
};

// The font lines as the program writes them.
const QByteArray kFont = QByteArrayLiteral(
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7"
    "\xE3\x83\x83\xE3\x82\xAF\r\n11\r\n");

TEST_F(UndoDamagedTest, UntrustworthyHeaderChangesNothing) {
  struct Case {
    const char* name;
    QByteArray file;
  };
  const Case cases[] = {
      {"negative first column", "0\r\n" + kFont + "2\r\n-1\r\n3\r\n2\r\nx,y,z\r\nx,y,z\r\n"},
      {"negative row", "0\r\n" + kFont + "-7\r\n1\r\n2\r\n1\r\nx\r\n"},
      {"column beyond any sheet", "0\r\n" + kFont + "1\r\n1\r\n1\r\n16384000\r\nx\r\n"},
      {"row beyond any sheet", "9\r\n" + kFont + "1\r\n1\r\n2000000\r\n3\r\nx\r\n"},
      {"corner too large for a number", "0\r\n" + kFont + "1\r\n1\r\n1e40\r\n3\r\nx\r\n"},
      {"kind too large", "1e300\r\n" + kFont + "1\r\n1\r\n1\r\n1\r\nx\r\n"},
      {"sheet corner in the header row", "9\r\n" + kFont + "1\r\n1\r\n0\r\n3\r\n"},
      {"file cut inside the header", "0\r\n" + kFont + "1\r\n1\r\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.prompter->messages.clear();
    fill(1, 1, {u"a|b|c", u"d|e|f"});
    select(4, 5);
    const SheetImage before = SheetImage::of(grid());
    writeSnapshot(c.file);
    RestoreUndo(window());
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
    EXPECT_EQ(grid().Rows(), static_cast<int>(before.rows.size()) + 1);
    EXPECT_EQ(grid().Row(), 4);
    EXPECT_EQ(grid().Col(), 5);
    EXPECT_FALSE(grid().isHidden());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("戻せません")});
    // The damaged snapshot is gone from the stack: the next undo does not meet it again.
    EXPECT_EQ(state().undoCount, 0);
    EXPECT_FALSE(window().mEdit(0)->isEnabled());
  }
}

TEST_F(UndoDamagedTest, DamageAfterTheHeaderRestoresWhatCanBeRead) {
  struct Case {
    const char* name;
    QByteArray tail;  // after the cell lines
    int row1Height;
  };
  const Case cases[] = {
      {"more sizes promised than written", "2147483647\r\n300\r\n", 300},
      {"a run longer than any sheet", "3\r\n300*2147483647\r\n", 300},
      {"negative sizes are skipped", "2\r\n-5\r\n-5\r\n", -1},
      {"counts too large for a number", "1e40\r\n300\r\n", -1},
      {"nothing after the cells", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.prompter->messages.clear();
    fill(2, 2, {u"now|now", u"now|now"});
    const int height = grid().RowHeight(1);
    // A block B2:C3 whose lines hold too many values and too few.
    writeSnapshot("0\r\n" + kFont + "2\r\n2\r\n3\r\n3\r\np,q,extra,extra\r\nr\r\n" + c.tail);
    RestoreUndo(window());
    EXPECT_EQ(block(2, 2, 2, 2), QStringList({QStringLiteral("p|q"), QStringLiteral("r|")}));
    EXPECT_EQ(grid().RowHeight(1), c.row1Height < 0 ? height : c.row1Height);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(grid().isHidden());
  }
}

// A block may start in the header column: it comes back, nothing before it is touched.
TEST_F(UndoDamagedTest, BlockAtTheSheetsEdgeStaysInside) {
  writeSnapshot("0\r\n" + kFont + "1\r\n0\r\n1\r\n1\r\nrow,cell\r\n");
  RestoreUndo(window());
  EXPECT_EQ(grid().TextMatrix(1, 0), QStringLiteral("row"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("cell"));
  EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
}  // namespace tavlo
