/*
 * Tests the undo stack end to end. SaveUndo writes numbered snapshot files, and RestoreUndo or the
 * first Edit menu item reads back the newest one. state().undoCount and the enabled state of
 * mEdit(0) follow the stack. Cell, block and sheet snapshots are checked for cursor and view
 * restoration, exact round trips of awkward texts, file layout and mode, grid growth, font and
 * size order, damaged or missing files, and write failures. A seeded random run of forty commands
 * is then undone step by step against saved sheet images.
 */
#include "commands/undo.h"
#include "app/sheet_model.h"
#include "commands/clipboard_commands.h"
#include "commands/command_test_support.h"
#include "commands/edit_commands.h"
#include "support/file_size_limit.h"
#include "support/test_seed.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::SheetImage;

// Yields an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
unsigned fileMode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// ASSERT_TRUE returns from this helper on failure, and the test then fails.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

using testing::FileSizeLimit;

// Texts that a naive comma-joined line would break.
const QStringList kAwkwardTexts = {
    QStringLiteral("a,b"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("\"open"),
    QStringLiteral("  two blanks"),
    QStringLiteral("trailing  "),
    QStringLiteral("line\nfeed"),
    QStringLiteral("carriage\rreturn"),
    QStringLiteral("both\r\n"),
    QStringLiteral("100%"),
    QStringLiteral("%2C%0A"),
    QStringLiteral("%u0041"),
    QStringLiteral("日本語，全角"),
    QStringLiteral("tab\there"),
    QString(),
    QStringLiteral(",") + QStringLiteral("\U0001F600"),
    QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00),
    QStringLiteral(" "),
};

class UndoTest : public CommandTest {
 protected:
  // n counts from the bottom of the stack, so after three saves the newest snapshot is file 2.
  QString undoFile(int n) { return UndoFilePath(state(), n); }
};

// With undoSuppressed set, SaveUndo still reports Done, but it writes no file, pushes nothing and
// leaves undo disabled.
TEST_F(UndoTest, SuppressedSnapshotWritesNothing) {
  state().undoSuppressed = 1;
  EXPECT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_FALSE(QFile::exists(undoFile(0)));
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
}

// Leaving an edited cell pushes a cell snapshot. Typing that has not been committed yet is taken
// back first, in place, without touching the stack.
TEST_F(UndoTest, TypingIsTakenBackInPlaceBeforeTheNewestSnapshot) {
  // Edit A1 and leave it: a cell snapshot.
  fill(1, 1, {u"old A1"});
  window().Text1().setText(QStringLiteral("new A1"));
  grid().setCol(2);
  ASSERT_EQ(state().undoCount, 1);
  ASSERT_TRUE(window().mEdit(0)->isEnabled());
  fill(1, 2, {u"old B1"});
  window().Text1().setText(QStringLiteral("typed"));

  // The first undo only discards the typing in B1, so the count stays 1 and A1 keeps its new text.
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("old B1"));
  EXPECT_EQ(window().Text1().text(), QStringLiteral("old B1"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("new A1"));
  EXPECT_EQ(state().undoCount, 1);

  // The second undo pops the A1 snapshot, moves the cursor back to A1 and empties the stack, which
  // disables the menu item.
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("old A1"));
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);
  EXPECT_EQ(window().Text1().text(), QStringLiteral("old A1"));
  EXPECT_EQ(state().cellTextBefore, QStringLiteral("old A1"));
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
  EXPECT_EQ(state().undoSuppressed, 0);
  EXPECT_TRUE(messages().isEmpty());
}

// After an undo lowers the count to 2, the next save reuses file 2 rather than adding a file 3.
TEST_F(UndoTest, NextSnapshotAfterAnUndoOverwritesTheTopFile) {
  for (const char16_t* text : {u"0", u"1", u"2"}) {
    fill(1, 1, {text});
    SaveUndo(window(), kUndoBlock);
  }
  ASSERT_EQ(state().undoCount, 3);
  RestoreUndo(window());
  ASSERT_EQ(state().undoCount, 2);
  fill(1, 1, {u"replacement"});
  SaveUndo(window(), kUndoBlock);
  EXPECT_EQ(state().undoCount, 3);
  EXPECT_TRUE(readFile(undoFile(2)).contains("replacement"));
  EXPECT_FALSE(QFile::exists(undoFile(3)));
}

// Restoring an empty stack shows an Information box titled with the program name and leaves the
// cells alone.
TEST_F(UndoTest, EmptyStackAnswersCannotUndoAndChangesNothing) {
  fill(1, 1, {u"kept"});
  SaveUndo(window(), kUndoBlock);
  RestoreUndo(window());
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
  EXPECT_TRUE(messages().isEmpty());
  fill(1, 1, {u"still"});
  RestoreUndo(window());
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("戻せません"));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Information);
  EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("still"));
  EXPECT_EQ(state().undoCount, 0);
}

// Each kind puts the cursor back where the snapshot was taken and leaves the view where it
// was before the undo.
TEST_F(UndoTest, RestoreBringsBackCursorAndKeepsTheView) {
  // row and col are the cursor cell and rowSel and colSel the other corner of the selection. The
  // third case selects from the bottom right upward.
  struct Case {
    int kind;
    int row, col, rowSel, colSel;
  };
  for (const Case c : {Case{kUndoCell, 7, 5, 7, 5}, Case{kUndoBlock, 9, 3, 11, 6},
                       Case{kUndoBlock, 11, 6, 9, 3}, Case{kUndoSheet, 20, 10, 20, 10}}) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.row << "," << c.col);
    grid().setRows(57);
    fill(c.row, c.col, {u"before"});
    select(c.row, c.col, c.rowSel, c.colSel);
    state().cellTextBefore = QStringLiteral("before");
    ASSERT_EQ(SaveUndo(window(), c.kind), Status::Done);
    select(30, 15);
    grid().setTextMatrix(c.row, c.col, QStringLiteral("after"));
    grid().setTopRow(25);
    grid().setLeftCol(12);
    // The view is scrolled after the save, and the undo must keep these positions rather than move
    // them.
    const int top = grid().TopRow(), left = grid().LeftCol();
    EditMenuClick(window(), 0);
    EXPECT_EQ(grid().TextMatrix(c.row, c.col), QStringLiteral("before"));
    EXPECT_EQ(grid().Row(), c.row);
    EXPECT_EQ(grid().Col(), c.col);
    EXPECT_EQ(grid().TopRow(), top);
    EXPECT_EQ(grid().LeftCol(), left);
    EXPECT_EQ(window().Text1().text(), QStringLiteral("before"));
    EXPECT_EQ(state().cellTextBefore, QStringLiteral("before"));
    EXPECT_FALSE(grid().isHidden());
    // Label1 shows the cursor column's header followed by its row number.
    EXPECT_EQ(window().Label1().text(), grid().TextMatrix(0, c.col) + QString::number(c.row));
  }
}

// Counts the grid's hide and show events, and tells whether it was painted while hidden.
class VisibilityWatch : public QObject {
 public:
  int hides = 0, shows = 0;
  bool paintedHidden = false;
  // Returning false lets every event still reach the grid.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    if (event->type() == QEvent::Show) ++shows;
    if (event->type() == QEvent::Paint && !static_cast<QWidget*>(watched)->isVisible())
      paintedHidden = true;
    return false;
  }
};

// A sheet restore hides the grid exactly once, shows it once, never paints it while hidden, and
// hands focus back to it. The extra row makes the restore change the row count.
TEST_F(UndoTest, GridIsHiddenOnceWhileASheetComesBack) {
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  grid().setFocus();
  fill(1, 1, {u"a|b"});
  ASSERT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  grid().AddItem(u"", 1);
  VisibilityWatch watch;
  grid().installEventFilter(&watch);
  EditMenuClick(window(), 0);
  QCoreApplication::processEvents();
  grid().removeEventFilter(&watch);
  EXPECT_EQ(watch.hides, 1);
  EXPECT_EQ(watch.shows, 1);
  EXPECT_FALSE(watch.paintedHidden);
  EXPECT_TRUE(grid().isVisible());
  EXPECT_TRUE(grid().hasFocus());
  EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("b"));
}

// The snapshot is taken with one fixed row and one fixed column. When more are frozen before the
// restore, a cursor that falls on a frozen line moves to the first free one; with two fixed rows,
// row 1 becomes row 2.
TEST_F(UndoTest, FrozenFirstRowAndColumnAreNoPlaceForTheCursor) {
  struct Case {
    int fixedRows, fixedCols, row, col, expectRow, expectCol;
  };
  for (const Case c : {Case{2, 1, 1, 4, 2, 4}, Case{1, 2, 4, 1, 4, 2}, Case{2, 2, 1, 1, 2, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.fixedRows << "/" << c.fixedCols);
    grid().setFixedRows(1);
    grid().setFixedCols(1);
    select(c.row, c.col);
    ASSERT_EQ(SaveUndo(window(), kUndoBlock), Status::Done);
    grid().setFixedRows(c.fixedRows);
    grid().setFixedCols(c.fixedCols);
    RestoreUndo(window());
    EXPECT_EQ(grid().Row(), c.expectRow);
    EXPECT_EQ(grid().Col(), c.expectCol);
  }
}

TEST_F(UndoTest, AwkwardTextsComeBackExactlyThroughEveryKind) {
  // A block snapshot and a sheet snapshot of the texts side by side, then the cell snapshot
  // of each text.
  for (int i = 0; i < kAwkwardTexts.size(); ++i) grid().setTextMatrix(2 + i, 3, kAwkwardTexts[i]);
  // E2 holds every text joined by commas, so one cell mixes all the escapes.
  grid().setTextMatrix(2, 5, kAwkwardTexts.join(u','));
  const SheetImage before = SheetImage::of(grid());
  // Each block or sheet snapshot covers C2 through column E of the last text row. Overwriting with
  // x and restoring must give back the exact image.
  for (const int kind : {kUndoBlock, kUndoSheet}) {
    SCOPED_TRACE(kind);
    select(2, 3, 2 + static_cast<int>(kAwkwardTexts.size()), 5);
    ASSERT_EQ(SaveUndo(window(), kind), Status::Done);
    for (int r = 2; r < 2 + kAwkwardTexts.size(); ++r)
      for (int c = 3; c <= 5; ++c) grid().setTextMatrix(r, c, QStringLiteral("x"));
    RestoreUndo(window());
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
  }
  // A cell snapshot saves cellTextBefore, so setting it to each text tests that text alone.
  for (const QString& text : kAwkwardTexts) {
    select(4, 4);
    state().cellTextBefore = text;
    ASSERT_EQ(SaveUndo(window(), kUndoCell), Status::Done);
    RestoreUndo(window());
    EXPECT_EQ(grid().TextMatrix(4, 4), text);
  }
}

// The file is UTF-8 with CRLF lines: a kind line, the font lines, the block corners, and one line
// per block row with trailing empty values dropped. Then come counts and runs for row heights over
// rows 1 to 56 and column widths over columns 1 to 26, with the header row and column left out,
// followed by one style line per block row. For example, 275*2 covers rows 1 and 2, 400 is row 3,
// and 275*53 covers rows 4 to 56.
TEST_F(UndoTest, FileLayoutIsPrivateUtf8WithRunsOfSizes) {
  fill(2, 2, {u"a,b|\"c\"", u"", u" 日本|"});
  grid().setRowHeight(3, 400);
  grid().setColWidth(26, 2000);
  select(2, 2, 4, 4);
  ASSERT_EQ(SaveUndo(window(), kUndoBlock), Status::Done);
  const QByteArray expected =
      "0\r\n"
      "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\r\n"  // ＭＳ
                                                                                       // ゴシック
      "11\r\n2\r\n2\r\n4\r\n4\r\n"
      "a%2Cb,\"c\"\r\n"
      "\r\n"
      " \xE6\x97\xA5\xE6\x9C\xAC\r\n"
      "56\r\n275*2\r\n400\r\n275*53\r\n"
      "26\r\n1100*25\r\n2000\r\n"
      // The block's rows' styles: rows 2 and 4 changed since the sheet was made.
      "2000000 0\r\n0 0\r\n2000000 0\r\n";
  EXPECT_EQ(readFile(undoFile(0)), expected);
  EXPECT_EQ(fileMode(undoFile(0)), 0600u);
}

// A cell snapshot does not grow with the sheet: a million rows still give a file under 1024 bytes.
TEST_F(UndoTest, CellSnapshotOfAMillionRowSheetIsSmall) {
  grid().setRows(1'000'001);
  select(999'999, 3);
  state().cellTextBefore = QStringLiteral("x");
  ASSERT_EQ(SaveUndo(window(), kUndoCell), Status::Done);
  EXPECT_LT(QFileInfo(undoFile(0)).size(), 1024);
}

// A leftover file readable by group and others is rewritten with mode 0600 and new content.
TEST_F(UndoTest, StaleSnapshotOfAnotherRunBecomesPrivate) {
  writeFile(undoFile(0), "stale");
  QFile::setPermissions(undoFile(0), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadOther | QFileDevice::ReadGroup);
  ASSERT_EQ(SaveUndo(window(), kUndoBlock), Status::Done);
  EXPECT_EQ(fileMode(undoFile(0)), 0600u);
  EXPECT_TRUE(readFile(undoFile(0)).startsWith("0\r\n"));
}

// Blank rows are inserted and every cell shifted one column right, as an insert would do. The
// restore must give back the exact image, while columns beyond the snapshot may remain and the
// last one still gets a header.
TEST_F(UndoTest, SheetSnapshotUndoesInsertedRowsAndColumnsExactly) {
  fill(1, 1, {u"a|b|c", u"d|e|f", u"g|h|i"});
  grid().setRowHeight(2, 500);
  grid().setColWidth(2, 1700);
  const SheetImage before = SheetImage::of(grid());
  const int rows = grid().Rows(), cols = grid().Cols();
  ASSERT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  // Two rows and a column inserted, as the row and column commands would.
  grid().AddItem(u"", 2);
  grid().AddItem(u"", 1);
  grid().setCols(cols + 1);
  for (int r = grid().Rows() - 1; r >= 1; --r)
    for (int c = grid().Cols() - 1; c >= 2; --c)
      grid().setTextMatrix(r, c, grid().TextMatrix(r, c - 1));
  grid().setTextMatrix(1, 1, QStringLiteral("inserted"));
  grid().setTextMatrix(grid().Rows() - 1, grid().Cols() - 1, QStringLiteral("far"));
  RestoreUndo(window());
  EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
  EXPECT_GE(grid().Rows(), rows);
  EXPECT_GE(grid().Cols(), cols);
  EXPECT_EQ(grid().TextMatrix(0, grid().Cols() - 1), QStringLiteral("AA"));
}

// After shrinking to 10 rows and 5 columns, the restore grows the grid back to 57 by 27 and
// renumbers the header column, so row 56 reads 56.
TEST_F(UndoTest, SheetSnapshotGrowsBackDeletedRows) {
  fill(55, 26, {u"bottom right"});
  ASSERT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  grid().setRows(10);
  grid().setCols(5);
  RestoreUndo(window());
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().TextMatrix(55, 26), QStringLiteral("bottom right"));
  EXPECT_EQ(grid().TextMatrix(56, 0), QStringLiteral("56"));
}

TEST_F(UndoTest, BlockBeyondTheGridGrowsItOnRestore) {
  // The block's far corner, row 60 and column 29, lies beyond the default grid. Restoring grows
  // the grid to 61 rows and 30 columns and puts the cursor on the near corner.
  ASSERT_EQ(WriteUndoSnapshot(window(), UndoBlock{55, 25, 60, 29}), kNoFailure);
  RestoreUndo(window());
  EXPECT_EQ(grid().Rows(), 61);
  EXPECT_EQ(grid().Cols(), 30);
  EXPECT_EQ(grid().TextMatrix(0, 29), QStringLiteral("CC"));
  EXPECT_EQ(grid().Row(), 55);
  EXPECT_EQ(grid().Col(), 25);
}

// Changing the font rescales column 3 from 2200 to 3200. After the restore the width must be back
// at 2200, with the font size and name back as well.
TEST_F(UndoTest, FontComesBackBeforeTheSizes) {
  grid().setColWidth(3, 2200);
  const SheetImage before = SheetImage::of(grid());
  ASSERT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  window().ComboFontSize().setCurrentText(QStringLiteral("16"));
  ComboFontSizeClick(window());
  window().ComboFontName().setCurrentIndex(1);
  ComboFontNameClick(window());
  ASSERT_EQ(grid().ColWidth(3), 3200);
  RestoreUndo(window());
  EXPECT_EQ(window().ComboFontSize().currentText(), QStringLiteral("11"));
  EXPECT_EQ(window().ComboFontName().currentIndex(), 0);
  EXPECT_EQ(grid().FontName(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
}

// Damaged files: each value that cannot be used is skipped, the rest still comes back.
TEST_F(UndoTest, RestoreSkipsWhatItCannotRead) {
  grid().setRowHeight(1, 300);
  fill(3, 3, {u"three"});
  select(3, 3);
  ASSERT_EQ(SaveUndo(window(), kUndoSheet), Status::Done);
  struct Case {
    const char* name;
    QByteArray from, to;  // replaced in the file
    int row1Height;
  };
  // An empty height line reads as 0. An unknown font size of 7 is skipped while the heights still
  // apply. A height of 1e30 is skipped, leaving the 275 set just before the restore.
  const Case cases[] = {
      {"an empty height counts 0", "\r\n300\r\n", "\r\n\r\n", 0},
      {"an unknown font is skipped", "11\r\n", "7\r\n", 300},
      {"a height too large is skipped", "\r\n300\r\n", "\r\n1e30\r\n", 275},
  };
  // The good file is read once, and each case patches the first match in a copy. undoCount is
  // reset to 1 because every restore pops the snapshot.
  const QByteArray good = readFile(undoFile(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray damaged = good;
    ASSERT_TRUE(damaged.contains(c.from));
    damaged.replace(damaged.indexOf(c.from), c.from.size(), c.to);
    writeFile(undoFile(0), damaged);
    state().undoCount = 1;
    grid().setRowHeight(1, 275);
    grid().setTextMatrix(3, 3, QStringLiteral("changed"));
    RestoreUndo(window());
    EXPECT_EQ(grid().RowHeight(1), c.row1Height);
    EXPECT_EQ(grid().TextMatrix(3, 3), QStringLiteral("three"));
    EXPECT_EQ(window().ComboFontSize().currentText(), QStringLiteral("11"));
  }
}

// When the file is gone, the restore pops the entry silently and moves neither the cells nor the
// cursor.
TEST_F(UndoTest, MissingFileLeavesSheetAndCursorAlone) {
  fill(2, 2, {u"kept"});
  select(2, 2);
  ASSERT_EQ(SaveUndo(window(), kUndoBlock), Status::Done);
  select(5, 6);
  grid().setTextMatrix(2, 2, QStringLiteral("now"));
  QFile::remove(undoFile(0));
  RestoreUndo(window());
  EXPECT_EQ(state().undoCount, 0);
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("now"));
  EXPECT_EQ(grid().Row(), 5);
  EXPECT_EQ(grid().Col(), 6);
  EXPECT_FALSE(grid().isHidden());
  EXPECT_TRUE(messages().isEmpty());
}

// A 16-byte size limit makes the sheet snapshot fail while it is written. SaveUndo then returns
// Failed, pushes nothing, and shows one Critical write error with number 61.
TEST_F(UndoTest, SnapshotThatCannotBeWrittenIsReportedAndNotPushed) {
  struct Case {
    const char* name;
    bool limitFileSize;
    int number;
  };
  // A folder where no file can be created switches undo off instead (undoable_changes_test).
  for (const Case c : {Case{"file-size limit", true, 61}}) {
    SCOPED_TRACE(c.name);
    f.prompter->messages.clear();
    const QString folder = state().undoFolder;
    if (!c.limitFileSize) state().undoFolder += QStringLiteral("/missing");
    {
      std::optional<FileSizeLimit> limit;
      if (c.limitFileSize) limit.emplace(16);
      EXPECT_EQ(SaveUndo(window(), kUndoSheet), Status::Failed);
    }
    state().undoFolder = folder;
    EXPECT_EQ(state().undoCount, 0);
    EXPECT_FALSE(window().mEdit(0)->isEnabled());
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("書き込みエラー #%1").arg(c.number));
    EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  }
}

// The commands that take a block snapshot report its failure as a clipboard error and leave
// the sheet, the clipboard and the stack as they were.
TEST_F(UndoTest, BlockCommandsChangeNothingWhenTheirSnapshotFails) {
  fill(1, 1, {u"a|b", u"c|d"});
  for (const int item : {2, 4, 5}) {
    SCOPED_TRACE(item);
    clipboard().setText(QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n"));
    if (item == 4)
      select(1, 26);  // the paste would widen the sheet
    else
      select(1, 1, 2, 2);
    const SheetImage before = SheetImage::of(grid());
    const int cols = grid().Cols();
    f.prompter->messages.clear();
    {
      FileSizeLimit limit(16);
      EditMenuClick(window(), item);
    }
    EXPECT_EQ(before.differenceFrom(SheetImage::of(grid())), QString());
    EXPECT_EQ(grid().Cols(), cols);
    EXPECT_EQ(clipboard().text(), QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n"));
    EXPECT_EQ(state().undoCount, 0);
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text,
              QStringLiteral("クリップボードのエラーです：エラーNo61"));
    EXPECT_EQ(f.prompter->messages[0].title, window().windowTitle());
    EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  }
}

// Random edits through the commands, each of them undone in reverse order, give back every
// earlier sheet exactly.
TEST_F(UndoTest, EveryEditUndoneGivesBackTheEarlierSheet) {
  const QStringList alphabet = {QStringLiteral("a"),  QStringLiteral(","),  QStringLiteral("\""),
                                QStringLiteral(" "),  QStringLiteral("\n"), QStringLiteral("%"),
                                QStringLiteral("表"), QStringLiteral("\r"), QStringLiteral("😀")};
  // Each seed drives forty random steps. Before each step, the step records the stack size and the
  // sheet image, so the steps can be checked in reverse.
  for (const quint32 seed : test::Seeds(1, 6)) {
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    auto pick = [&random](int low, int high) {
      return static_cast<int>(random.bounded(low, high + 1));
    };
    auto randomText = [&] {
      QString text;
      for (int n = pick(0, 4); n > 0; --n)
        text += alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)];
      return text;
    };
    auto randomSelection = [&] { select(pick(1, 12), pick(1, 10), pick(1, 12), pick(1, 10)); };
    NewSheet(window());
    struct Step {
      int undoCount;
      SheetImage image;
      int op;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 40; ++i) {
      const int op = pick(0, 5);
      steps.push_back({state().undoCount, SheetImage::of(grid()), op});
      switch (op) {
        case 0:  // typing in a cell, then moving on
          select(pick(1, 12), pick(1, 10));
          window().Text1().setText(randomText() + QStringLiteral("t"));
          // Moving to another row commits the typed text and pushes its cell snapshot.
          grid().setRow(grid().Row() == 1 ? 2 : 1);
          break;
        case 1: {  // a paste of a random block, perhaps beyond the sheet's edge
          QString text;
          const int rows = pick(1, 3), cols = pick(1, 3);
          for (int r = 0; r < rows; ++r) {
            QStringList cells;
            // CR is removed because the clipboard rows end in CRLF and the cells are joined with
            // tabs.
            for (int c = 0; c < cols; ++c) cells << randomText().remove(u'\r');
            text += cells.join(u'\t') + QStringLiteral("\r\n");
          }
          clipboard().setText(text);
          // One paste in four starts at the bottom-right cell, so it can widen or lengthen the
          // sheet.
          if (pick(0, 3) == 0)
            select(grid().Rows() - 1, grid().Cols() - 1);
          else
            randomSelection();
          EditMenuClick(window(), 4);
          break;
        }
        case 2:
          randomSelection();
          EditMenuClick(window(), 2);
          break;
        case 3:
          randomSelection();
          EditMenuClick(window(), 5);
          break;
        case 4:  // a row inserted or deleted behind a sheet snapshot
          select(pick(1, 12), 1);
          // Direct grid calls push no snapshot, so this step saves a sheet snapshot itself before
          // changing rows.
          SaveUndo(window(), kUndoSheet);
          if (pick(0, 1))
            grid().AddItem(u"", grid().Row());
          else
            grid().RemoveItem(grid().Row());
          LabelHeaders(window(), 9);
          select(1, 1);
          settle();
          break;
        case 5:  // sizes and a grown sheet behind a sheet snapshot
          SaveUndo(window(), kUndoSheet);
          grid().setRowHeight(pick(1, 12), pick(0, 900));
          grid().setColWidth(pick(1, 10), pick(0, 3000));
          grid().setCols(grid().Cols() + pick(0, 2));
          grid().setTextMatrix(pick(1, 12), grid().Cols() - 1, randomText());
          LabelHeaders(window(), 9);
          select(1, 1);
          settle();
          break;
      }
    }
    // An error message in the run would mean a snapshot failed, and then the replay could not
    // match.
    for (const QString& message : messages())
      EXPECT_FALSE(message.contains(u"エラー")) << message.toStdString();
    while (!steps.empty()) {
      const Step step = steps.back();
      steps.pop_back();
      while (state().undoCount > step.undoCount) EditMenuClick(window(), 0);
      ASSERT_EQ(step.image.differenceFrom(SheetImage::of(grid())), QString())
          << "after undoing step " << steps.size() << " (operation " << step.op << ")";
    }
  }
}

}  // namespace
}  // namespace tavlo
