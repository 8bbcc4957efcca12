// Saving a file that was opened writes it back as it was, through the commands that change
// rows: the edit line, inserting rows and its undo, sorting, and Save As in the standard form.
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/sheet_operations.h"
#include "commands/sort_dialog.h"
#include "commands/undo.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveAsReadTest : public ::testing::Test {
 protected:
  QString file(const char* name) { return dir.path() + u'/' + QString::fromUtf8(name); }
  GridControl& grid() { return f.window->MSFlexGrid1(); }
  MainWindow& window() { return *f.window; }

  // Writes bytes to a file, opens it, and returns its path.
  QString open(const QByteArray& bytes) {
    QString path = file("sheet.csv");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    OpenCsvPath(window(), path);
    return path;
  }
  QByteArray save() {
    window().state().changed();
    EXPECT_EQ(uwagakiSave(window()), Status::Done);
    return readAll(window().state().currentFilePath());
  }
  void moveTo(int row, int col) {
    grid().setRow(row);
    grid().setCol(col);
  }

  QTemporaryDir dir;
  WindowFixture f;
};

const QByteArray kLfQuoted =
    "\"id\",\"name\",\"memo\"\n\"1\",\"apple\",\"red, round\"\n"
    "\"2\",\"pear\",\"\"\n\"3\",\"fig\",\"soft\"\n";

TEST_F(SaveAsReadTest, AnEditThroughTheEditLineChangesOnlyItsLine) {
  open(kLfQuoted);
  EXPECT_EQ(save(), kLfQuoted);
  moveTo(3, 2);
  window().Text1().setText(QStringLiteral("quince"));
  moveTo(1, 1);
  EXPECT_EQ(save(),
            "\"id\",\"name\",\"memo\"\n\"1\",\"apple\",\"red, round\"\n"
            "\"2\",\"quince\",\"\"\n\"3\",\"fig\",\"soft\"\n");
}

TEST_F(SaveAsReadTest, InsertedRowsTakeTheFilesStyleAndUndoGivesTheFileBack) {
  const QByteArray original = "a,b\r\nc,d\ne,f";  // a CR file: the LF is text
  open(original);
  moveTo(2, 1);
  SheetOperation(window(), kInsertRows);
  EXPECT_EQ(save(), "a,b\r\n,\r\nc,d\ne,f");
  RestoreUndo(window());
  EXPECT_EQ(save(), original);

  const QByteArray lines = "x;1\n\ny;2\n";
  open(lines);
  moveTo(2, 1);
  SheetOperation(window(), kDeleteRows);
  EXPECT_EQ(save(), "x;1\ny;2\n");
  RestoreUndo(window());
  EXPECT_EQ(save(), lines);
}

TEST_F(SaveAsReadTest, SortMovesEachLinesStyleAndUndoRestoresIt) {
  // The last line has no line end; sorted to the middle it takes the file's.
  const QByteArray lf = "\"c\",3\n\"a\",1\n b,2";
  open(lf);
  moveTo(1, 2);
  SortDialog dialog(window());
  dialog.Option1(0).setChecked(true);
  dialog.Option1Click(0);
  dialog.Command1Click(0);
  ASSERT_EQ(grid().TextMatrix(1, 1), QStringLiteral("a"));
  EXPECT_EQ(save(), "\"a\",1\n b,2\n\"c\",3");
  RestoreUndo(window());
  EXPECT_EQ(save(), lf);
}

// A line whose bytes its cells cannot give back (a blank before a quoted field): undoing what
// was typed in it gives the line its bytes back, unless something else changed it meanwhile.
TEST_F(SaveAsReadTest, UndoingTypedTextGivesALineItsBytesBackOnlyIfNothingElseChangedIt) {
  const QByteArray odd = "a, \"b\"\r\nc,d\r\n";
  open(odd);
  moveTo(1, 1);
  window().Text1().setText(QStringLiteral("x"));
  moveTo(2, 1);
  EXPECT_NE(save(), odd);
  RestoreUndo(window());
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("a"));
  EXPECT_EQ(save(), odd);

  // Another change to the line while the cursor is in it: the undo of the typing leaves the
  // line written from its cells, which hold that change.
  open(odd);
  moveTo(1, 1);
  grid().setTextMatrix(1, 2, QStringLiteral("z"));
  window().Text1().setText(QStringLiteral("x"));
  moveTo(2, 1);
  RestoreUndo(window());
  EXPECT_EQ(save(), "a,\"z\"\r\nc,d\r\n");
}

TEST_F(SaveAsReadTest, SaveAsInTheStandardFormRewritesTheFileAndKeepsItSo) {
  open(kLfQuoted);
  f.prompter->chosenFiles = {file("standard.csv")};
  ASSERT_EQ(SaveAsDialog(window(), true), Status::Done);
  const QByteArray standard = "id,name,memo\r\n1,apple,\"red, round\"\r\n2,pear,\r\n3,fig,soft\r\n";
  EXPECT_EQ(readAll(file("standard.csv")), standard);
  grid().setTextMatrix(2, 2, QStringLiteral("plum"));
  EXPECT_EQ(save(), "id,name,memo\r\n1,plum,\"red, round\"\r\n2,pear,\r\n3,fig,soft\r\n");
}

TEST_F(SaveAsReadTest, SheetsNotFromAFileAreWrittenInTheStandardForm) {
  open("\"a\"\n");
  NewSheet(window());
  grid().setTextMatrix(1, 1, QStringLiteral("\"a\""));
  grid().setTextMatrix(2, 3, QStringLiteral("b"));
  f.prompter->chosenFiles = {file("new.csv")};
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  EXPECT_EQ(readAll(file("new.csv")), "\"\"\"a\"\"\",,\r\n,,b\r\n");
}

}  // namespace
}  // namespace tavlo
