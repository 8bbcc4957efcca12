// Saving the sheet as a template and laying templates over it.
#include "app/main_window.h"
#include "commands/undo.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "templatefile/template_store.h"

#include <QAction>
#include <QComboBox>
#include <QFile>

#include "templates/template_support.h"

namespace tavlo::testing {
namespace {

class TemplateLoadTest : public TemplateTest {
 protected:
  // Reads a slot's file as decoded text lines. The file ends with CRLF, so the split leaves an
  // empty last element that is dropped.
  QStringList fileLines(int slot) {
    QFile file(TemplateFilePath(folder(), slot));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = DecodeTemplateText(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
  }
};

TEST_F(TemplateLoadTest, SavedSheetWithoutFrozenCellsHasCountsAndSizesOnly) {
  sheet(27, 57);
  fill(1, 1, {u"data|is|not|kept"});
  grid().setColWidth(3, 2000);
  ASSERT_EQ(SaveTemplate(window(), QStringLiteral("月報"), 4), Status::Done);
  const QStringList lines = fileLines(4);
  // The file has 10 header lines, one width per column, one section line and one height per row:
  // 10 + 27 + 1 + 57 = 95 lines.
  ASSERT_EQ(lines.size(), 10 + 27 + 1 + 57);
  EXPECT_EQ(lines[0], QStringLiteral("月報"));
  EXPECT_EQ(lines[1], QStringLiteral("0001"));
  EXPECT_EQ(lines[3], QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(lines[4], QStringLiteral("11"));
  EXPECT_EQ(lines.mid(5, 4), (QStringList{QStringLiteral("27"), QStringLiteral("57"),
                                          QStringLiteral("1"), QStringLiteral("1")}));
  EXPECT_EQ(lines[10 + 3], QStringLiteral("2000"));
  // Cell texts are not saved; only a frozen row or column carries text.
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("data")));
}

TEST_F(TemplateLoadTest, SavedFrozenRowAndColumnCarryTheirTexts) {
  sheet(4, 4);
  fill(1, 1, {u"A1|B1|C1", u"A2|b|c", u"A3|b|c"});
  // Item 10 freezes the first row and item 11 the first column.
  ToggleFixedRowCol(window(), 10);
  ToggleFixedRowCol(window(), 11);
  ASSERT_EQ(SaveTemplate(window(), QStringLiteral("x"), 1), Status::Done);
  EXPECT_EQ(
      fileLines(1).mid(10 + 4 + 1 + 4),
      (QStringList{QStringLiteral("[FixedRowText]"), QStringLiteral("A1"), QStringLiteral("B1"),
                   QStringLiteral("C1"), QStringLiteral("[FixedColText]"), QStringLiteral("A1"),
                   QStringLiteral("A2"), QStringLiteral("A3")}));
}

TEST_F(TemplateLoadTest, FrozenFirstRowInsertsOneRowAndFillsItsTexts) {
  sheet(27, 100);
  DocumentFile kept;
  kept.path = QStringLiteral("/tmp/kept.csv");
  // A document with a path is adopted, so the load can be shown to leave the path alone.
  state().adopt(Document::Opened(kept, kept.path));
  put(2, shape(27, 100, 1, 2));
  const int undoBefore = state().undoCount;
  LoadTemplate(window(), 2);
  // The template's frozen row is inserted as a new row 1, so 100 rows become 101.
  EXPECT_EQ(grid().Rows(), 101);
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().FixedRows(), 2);
  EXPECT_EQ(grid().FixedCols(), 1);
  EXPECT_TRUE(window().mWindow(10)->isChecked());
  EXPECT_FALSE(window().mWindow(11)->isChecked());
  // The frozen row receives the template's texts in columns 1 to 26, while the row below it stays
  // empty.
  for (int c = 1; c <= 26; ++c) EXPECT_EQ(grid().TextMatrix(1, c), QStringLiteral("T%1").arg(c));
  EXPECT_EQ(grid().TextMatrix(2, 1), QString());
  EXPECT_EQ(grid().TextMatrix(0, 26), QStringLiteral("Z"));
  EXPECT_EQ(grid().TextMatrix(100, 0), QStringLiteral("100"));
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 1);
  // Rows 0 to 99 take the template's height of 300.
  for (int r = 0; r < 100; ++r) EXPECT_EQ(grid().RowHeight(r), 300) << r;
  EXPECT_EQ(grid().ColWidth(5), 900);
  // One snapshot for the whole load; the texts written make the sheet unsaved; the path stays.
  EXPECT_EQ(state().undoCount, undoBefore + 1);
  EXPECT_EQ(state().aFlag(), 1);
  EXPECT_EQ(state().currentFilePath(), QStringLiteral("/tmp/kept.csv"));
  EXPECT_FALSE(grid().isHidden());
}

TEST_F(TemplateLoadTest, NarrowTemplateKeepsTheSheetWidthAndTheOtherWidths) {
  sheet(27, 57);
  const int otherWidth = grid().ColWidth(20);
  // A 10-column, 5-row template with width 1500 and height 400 applies its sizes only to the
  // columns and rows it has.
  put(3, shape(10, 5, 1, 1, 1500, 400));
  LoadTemplate(window(), 3);
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().Rows(), 57);
  // Columns 0 to 9 take 1500; columns 10 to 26 keep their earlier width, and the sheet keeps all
  // 27 columns and 57 rows.
  for (int c = 0; c <= 9; ++c) EXPECT_EQ(grid().ColWidth(c), 1500) << c;
  for (int c = 10; c < 27; ++c) EXPECT_EQ(grid().ColWidth(c), otherWidth) << c;
  EXPECT_EQ(grid().RowHeight(4), 400);
  // Only rows 0 to 4 are covered by the template, so row 5 keeps its height.
  EXPECT_NE(grid().RowHeight(5), 400);
}

TEST_F(TemplateLoadTest, FrozenColumnOverASheetThatHasOneInsertsNothing) {
  sheet(5, 6);
  fill(1, 1, {u"old|b", u"old|b"});
  ToggleFixedRowCol(window(), 11);
  const int undoBefore = state().undoCount;
  // The sheet already has a frozen column, so the template's frozen column overwrites it instead
  // of inserting a new one.
  put(1, shape(5, 6, 2, 1));
  LoadTemplate(window(), 1);
  EXPECT_EQ(grid().Cols(), 5);
  EXPECT_EQ(grid().FixedCols(), 2);
  EXPECT_EQ(state().undoCount, undoBefore + 1);
  // Column 1 receives the texts L1 to L3, while column 2 keeps "b".
  EXPECT_EQ(block(1, 1, 3, 2),
            (QStringList{QStringLiteral("L1|b"), QStringLiteral("L2|b"), QStringLiteral("L3|")}));
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 2);
}

TEST_F(TemplateLoadTest, UnfrozenTemplateUnfreezesAndDeletesNothing) {
  sheet(5, 6);
  fill(1, 1, {u"a|b", u"c|d"});
  // Both frozen lines of the sheet are released, but no rows or columns are removed and the texts
  // stay.
  ToggleFixedRowCol(window(), 10);
  ToggleFixedRowCol(window(), 11);
  put(1, shape(3, 3, 1, 1));
  LoadTemplate(window(), 1);
  EXPECT_EQ(grid().FixedRows(), 1);
  EXPECT_EQ(grid().FixedCols(), 1);
  EXPECT_FALSE(window().mWindow(10)->isChecked());
  EXPECT_FALSE(window().mWindow(11)->isChecked());
  EXPECT_EQ(grid().Rows(), 6);
  EXPECT_EQ(grid().Cols(), 5);
  EXPECT_EQ(block(1, 1, 2, 2), (QStringList{QStringLiteral("a|b"), QStringLiteral("c|d")}));
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);
}

TEST_F(TemplateLoadTest, FontsComeThroughTheListsAndUnknownOnesAreLeft) {
  sheet(5, 5);
  TemplateData data = shape(3, 3, 1, 1);
  // The width and height lists are emptied, so only the font is applied.
  data.colWidths.clear();
  data.rowHeights.clear();
  data.fontName = QStringLiteral("ＭＳ 明朝");
  data.fontSize = QStringLiteral("14");
  put(1, data);
  LoadTemplate(window(), 1);
  EXPECT_EQ(window().ComboFontName().currentText(), QStringLiteral("ＭＳ 明朝"));
  EXPECT_EQ(window().ComboFontSize().currentText(), QStringLiteral("14"));
  EXPECT_EQ(grid().FontName(), QStringLiteral("ＭＳ 明朝"));
  EXPECT_FLOAT_EQ(grid().FontSize(), 14.0f);
  // Given an unknown name and size 13, the font stays 14-point MS Mincho, as before.
  data.fontName = QStringLiteral("Comic Sans");
  data.fontSize = QStringLiteral("13");
  put(1, data);
  LoadTemplate(window(), 1);
  EXPECT_EQ(window().ComboFontName().currentText(), QStringLiteral("ＭＳ 明朝"));
  EXPECT_FLOAT_EQ(grid().FontSize(), 14.0f);
}

TEST_F(TemplateLoadTest, DamagedFilesLoadWhatTheyCanWithinCapacity) {
  // The damaged files begin with a name, the version, [Option] and an empty font name and size.
  const QByteArray head("n\r\n0001\r\n[Option]\r\n\r\n\r\n");
  struct Case {
    const char* what;
    QByteArray bytes;
    int cols, rows, fixedRows;
  };
  const Case cases[] = {
      {"short", head + "30\r\n40\r\n1\r\n2\r\n[ColWidth]\r\n500\r\n", 30, 57, 2},
      {"negative", head + "-30\r\n-1\r\n-2\r\n-2\r\n", 27, 57, 1},
      {"absurd columns", head + "1E12\r\n3\r\n1\r\n1\r\n", kMaxGridCols, 57, 1},
      {"binary", QByteArray("\x00\xff\xfe\r\n\x81", 6), 27, 57, 1},
      {"empty", QByteArray(), 27, 57, 1},
  };
  for (const Case& c : cases) {
    sheet(27, 57);
    putBytes(5, c.bytes);
    LoadTemplate(window(), 5);
    EXPECT_EQ(grid().Cols(), c.cols) << c.what;
    // A frozen row in the template adds one row to the sheet.
    EXPECT_EQ(grid().Rows(), c.rows + (c.fixedRows == 2 ? 1 : 0)) << c.what;
    EXPECT_EQ(grid().FixedRows(), c.fixedRows) << c.what;
    // None of these cases shows a message.
    EXPECT_TRUE(messages().isEmpty()) << c.what;
  }
}

TEST_F(TemplateLoadTest, AFolderInPlaceOfTheFileIsReportedAndChangesNothing) {
  sheet(6, 6);
  // A folder named stemp004 stands where slot 4's file would be, so the read fails.
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("stemp004")));
  LoadTemplate(window(), 4);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("読み込みエラー #")));
  EXPECT_EQ(grid().Cols(), 6);
}

// Whatever a template does to the sheet (inserting a frozen row or column, writing over the
// texts of one the sheet has), one undo gives the sheet back, and the user's lost texts mark
// the sheet unsaved.
TEST_F(TemplateLoadTest, OneUndoGivesTheSheetBack) {
  struct Case {
    const char* what;
    int fixedColsBefore, fixedRowsBefore;
    int fixedCols, fixedRows;
    int aFlag;  // after the load
  };
  const Case cases[] = {
      {"frozen row over a frozen row", 1, 2, 1, 2, 1},
      {"frozen column over a frozen column", 2, 1, 2, 1, 1},
      {"both inserted", 1, 1, 2, 2, 1},
      {"no frozen cells: no text changes", 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet(6, 6);
    fill(1, 1, {u"mine|b|c", u"d|e|f"});
    if (c.fixedRowsBefore == 2) ToggleFixedRowCol(window(), 10);
    if (c.fixedColsBefore == 2) ToggleFixedRowCol(window(), 11);
    // keepUnsavedMark(0) comes before the load, so the case's aFlag is what the load leaves.
    state().keepUnsavedMark(0);
    const int undoBefore = state().undoCount;
    const SheetImage original = SheetImage::of(grid());
    put(1, shape(6, 6, c.fixedCols, c.fixedRows));
    LoadTemplate(window(), 1);
    EXPECT_EQ(state().undoCount, undoBefore + 1);
    EXPECT_EQ(state().aFlag(), c.aFlag);
    RestoreUndo(window());
    // Rows and columns inserted after a sheet snapshot come back empty (sizes as they are).
    EXPECT_EQ(original.differenceFrom(SheetImage::of(grid())), QString());
    EXPECT_EQ(state().undoCount, undoBefore);
  }
}

TEST_F(TemplateLoadTest, ATemplateLargerThanTheLimitIsRefusedWhole) {
  sheet(6, 6);
  // The template is first written whole, then padded past kMaxTemplateFileBytes.
  put(5, shape(40, 40, 2, 2));
  {
    QFile file(TemplateFilePath(folder(), 5));
    ASSERT_TRUE(file.resize(kMaxTemplateFileBytes + 1));  // sparse: cheap to make
  }
  const int undoBefore = state().undoCount;
  LoadTemplate(window(), 5);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("読み込みエラー #")));
  EXPECT_TRUE(messages()[0].contains(QStringLiteral("大きすぎます")))
      << messages()[0].toStdString();
  EXPECT_EQ(grid().Cols(), 6);
  EXPECT_EQ(grid().FixedRows(), 1);
  // Refusing the whole file leaves the sheet and the undo count untouched.
  EXPECT_EQ(state().undoCount, undoBefore);
}

TEST_F(TemplateLoadTest, AFailedWriteIsReported) {
  // A folder at slot 6's path makes the write fail.
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("stemp006")));
  EXPECT_EQ(SaveTemplate(window(), QStringLiteral("n"), 6), Status::Failed);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("書き込みエラー #")));
}

// Start-up and File > New lay the chosen template over the new sheet.
TEST(TemplateStartupTest, StartupAndNewGiveTheChosenTemplate) {
  QString folder;
  {
    WindowFixture first;
    folder = first.window->state().dataFolder;
    GridControl& grid = first.window->MSFlexGrid1();
    ToggleFixedRowCol(*first.window, 10);
    grid.setTextMatrix(1, 1, QStringLiteral("品名"));
    grid.setTextMatrix(1, 2, QStringLiteral("数量"));
    grid.setColWidth(1, 3000);
    // The first window saves a template with a frozen row and makes slot 3 the start-up choice.
    ASSERT_EQ(SaveTemplate(*first.window, QStringLiteral("伝票"), 3), Status::Done);
    ASSERT_TRUE(WriteStartupSetting(folder, 3).ok());
    first.window->state().dataFolder.clear();  // keep the folder for the next start
  }
  WindowFixture second;
  ASSERT_EQ(second.window->state().dataFolder, folder);
  GridControl& grid = second.window->MSFlexGrid1();
  // New keeps the frozen row, so the template inserts no second one.
  auto check = [&](int rows) {
    EXPECT_EQ(second.window->state().startTemplateNo, 3);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("品名"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("数量"));
    EXPECT_EQ(grid.ColWidth(1), 3000);
    EXPECT_EQ(grid.Rows(), rows);
    // Loading at start-up leaves no unsaved mark and no undo step, and Edit item 0 stays disabled.
    EXPECT_EQ(second.window->state().aFlag(), 0);
    // The user made no step: there is nothing to undo.
    EXPECT_EQ(second.window->state().undoCount, 0);
    EXPECT_FALSE(second.window->mEdit(0)->isEnabled());
  };
  // At start-up the default sheet has no frozen row, so the template inserts one row.
  check(second.window->state().defaultRows + 1);
  grid.setTextMatrix(5, 5, QStringLiteral("x"));
  // Answers the save question asked by File menu item 0 after the sheet was changed.
  second.prompter->answers.push_back(PromptAnswer::No);  // the save question
  second.window->state().changed();
  second.controller->FileMenuClick(0);
  EXPECT_EQ(grid.TextMatrix(5, 5), QString());
  check(second.window->state().defaultRows);
}

// A damaged start-up template (random bytes, counts of 10^12) or something other than a file
// in its slot: one message naming it, and the default sheet.
TEST(TemplateStartupTest, ADamagedStartupTemplateIsRefusedWithOneMessage) {
  QByteArray random(2048, '\0');
  // The same bytes are generated on every run.
  for (qsizetype i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 7) % 253);
  const QByteArray huge =
      "t\r\n0001\r\n[Option]\r\nＭＳ ゴシック\r\n11\r\n1000000000000\r\n1000000000000\r\n"
      "2\r\n2\r\n[ColWidth]\r\n1100\r\n";
  for (const QByteArray& bytes : {random, huge}) {
    QString folder;
    {
      WindowFixture first;
      folder = first.window->state().dataFolder;
      QFile file(TemplateFilePath(folder, 3));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
      file.close();
      ASSERT_TRUE(WriteStartupSetting(folder, 3).ok());
      first.window->state().dataFolder.clear();  // keep the folder for the next start
    }
    WindowFixture second;
    ASSERT_EQ(second.window->state().dataFolder, folder);
    // Exactly one message, naming the file and its fault.
    ASSERT_EQ(second.prompter->messages.size(), 1u);
    EXPECT_EQ(second.prompter->messages[0].text,
              QStringLiteral("起動時のテンプレートが壊れているため、標準のシートにします\r\n") +
                  TemplateFilePath(folder, 3) +
                  QStringLiteral("：テンプレートの形がくずれています"));
    GridControl& grid = second.window->MSFlexGrid1();
    // The window falls back to the default size with one frozen row and one frozen column.
    EXPECT_EQ(grid.Rows(), second.window->state().defaultRows);
    EXPECT_EQ(grid.Cols(), second.window->state().defaultCols);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    // Each case writes its own file to slot 3, so the previous one is removed.
    QFile::remove(TemplateFilePath(folder, 3));
  }
}

// Section titles are skipped unread: a template whose titles differ in letter case loads at
// start-up and at File > New without a word, as it does from the menu.
TEST(TemplateStartupTest, TitlesInAnotherLetterCaseLoadAtStartup) {
  QString folder;
  {
    WindowFixture first;
    folder = first.window->state().dataFolder;
    GridControl& grid = first.window->MSFlexGrid1();
    ToggleFixedRowCol(*first.window, 10);
    grid.setTextMatrix(1, 1, QStringLiteral("品名"));
    grid.setColWidth(1, 3000);
    ASSERT_EQ(SaveTemplate(*first.window, QStringLiteral("伝票"), 3), Status::Done);
    QFile file(TemplateFilePath(folder, 3));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the letter case of the section titles changes; the content stays the same.
    const QByteArray bytes = file.readAll()
                                 .replace("[Option]", "[option]")
                                 .replace("[ColWidth]", "[COLWIDTH]")
                                 .replace("[FixedRowText]", "[fixedrowtext]");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(WriteStartupSetting(folder, 3).ok());
    first.window->state().dataFolder.clear();  // keep the folder for the next start
  }
  WindowFixture second;
  ASSERT_EQ(second.window->state().dataFolder, folder);
  GridControl& grid = second.window->MSFlexGrid1();
  auto check = [&] {
    EXPECT_TRUE(second.prompter->messages.empty());
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("品名"));
    EXPECT_EQ(grid.ColWidth(1), 3000);
  };
  check();
  // File menu item 0 lays the template over the new sheet again, still without a message.
  second.controller->FileMenuClick(0);
  check();
  QFile::remove(TemplateFilePath(folder, 3));
}

}  // namespace
}  // namespace tavlo::testing
