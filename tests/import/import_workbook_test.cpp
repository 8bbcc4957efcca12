/*
 * Runs ImportWorkbook against a MainWindow fixture whose prompter is scripted with queued file
 * choices, message answers and list choices. Each test reads the outcome Form5's Label1 shows,
 * then checks the grid, file path, caption, undo state and aFlag. A sheet opened from a CSV before
 * the import must stay exactly as opened when the import is cancelled, fails or is refused as too
 * big. A successful import leaves an untitled, changed document. WorkbookSheetReads counts sheet
 * reads, so the tests can prove that listing the sheets reads no cells.
 */
#include "import/import_workbook.h"

#include "app/main_window.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "import/form5.h"
#include "support/window_fixture.h"
#include "support/workbook_fixtures.h"
#include "workbook/workbook_read_result.h"
#include "workbook/workbook_reader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace tavlo {
namespace {

using testing::FixtureBook;
using testing::WindowFixture;

class ImportWorkbookTest : public ::testing::Test {
 protected:
  GridControl& grid() { return f.window->MSFlexGrid1(); }
  MainWindow& window() { return *f.window; }

  // Runs the import with the dialog answered by path (nullopt: cancelled); returns Label1.
  QString import(std::optional<QString> path) {
    // Each call queues one answer for the file dialog and uses a fresh Form5, so the label it
    // returns holds this import's outcome only.
    f.prompter->chosenFiles.push_back(std::move(path));
    Form5 form(window());
    ImportWorkbook(window(), form);
    return form.Label1().text();
  }

  // A saved sheet with a file behind it, to see that a failed import leaves it alone.
  void openKnownSheet() {
    // The file holds two rows of two cells; after opening it the grid is 57 x 27, which
    // expectKnownSheet checks along with the path, caption, aFlag 0 and visibility.
    const QString path = dir.path() + QStringLiteral("/known.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep,this\r\n1,2\r\n");
    file.close();
    QString open = path;
    OpenCsvPath(window(), open);
    ASSERT_EQ(grid().TextMatrix(1, 2), QStringLiteral("this"));
  }

  void expectKnownSheet() {
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("keep"));
    EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("2"));
    EXPECT_EQ(grid().Rows(), 57);
    EXPECT_EQ(grid().Cols(), 27);
    EXPECT_EQ(window().state().currentFilePath(), dir.path() + QStringLiteral("/known.csv"));
    EXPECT_EQ(window().windowTitle(),
              QStringLiteral("TavloEditor - ") + dir.path() + QStringLiteral("/known.csv"));
    EXPECT_EQ(window().state().aFlag(), 0);
    EXPECT_TRUE(grid().isVisibleTo(&window()));
  }

  QTemporaryDir dir;
  WindowFixture f;
};

TEST_F(ImportWorkbookTest, ThreeByFourFillsTheDefaultSheetAsAnUntitledChangedDocument) {
  openKnownSheet();
  // The undo count and the first Edit item are set so that the import can be seen to reset them.
  window().state().undoCount = 3;
  window().mEdit(0)->setEnabled(true);
  EXPECT_EQ(import(FixtureBook(QStringLiteral("xlsx_3x4"))),
            QStringLiteral("インポート完了しました"));

  ASSERT_EQ(f.prompter->fileDialogs.size(), 1u);
  const FileDialogRequest& asked = f.prompter->fileDialogs[0];
  EXPECT_EQ(asked.mode, FileDialogRequest::Mode::Open);
  EXPECT_EQ(asked.title, QStringLiteral("xls,xlsxからインポート"));
  EXPECT_EQ(asked.filter, WorkbookDialogFilter());
  // The filter must list the spreadsheet types first and all files last.
  EXPECT_TRUE(asked.filter.startsWith(QStringLiteral("エクセルファイル (*.xls *.xlsx);;")));
  EXPECT_TRUE(asked.filter.endsWith(QStringLiteral(";;すべてのファイル (*)")));

  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("11"));
  EXPECT_EQ(grid().TextMatrix(3, 4), QStringLiteral("34"));
  // The data fills only 3 x 4, but the grid keeps 57 rows and 27 columns, the same size the opened
  // CSV got.
  EXPECT_EQ(grid().cells().lastUsedRow(), 3);
  EXPECT_EQ(grid().cells().lastUsedCol(), 4);
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(grid().TextMatrix(0, 1), QStringLiteral("A"));
  EXPECT_EQ(grid().TextMatrix(56, 0), QStringLiteral("56"));
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);
  window().refreshCaption();  // as when the program waits for the user
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - *無題"));
  // The import leaves no file path behind, so the caption names an untitled document carrying the
  // changed mark.
  EXPECT_TRUE(window().state().currentFilePath().isEmpty());
  EXPECT_EQ(window().state().undoCount, 0);
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
  EXPECT_EQ(window().state().aFlag(), 1);
  EXPECT_TRUE(grid().isVisibleTo(&window()));
  EXPECT_TRUE(f.prompter->messages.empty());
}

TEST_F(ImportWorkbookTest, AWideSheetGetsOneEmptyColumnBeyondItsData) {
  import(FixtureBook(QStringLiteral("xlsx_wide")));
  // Forty data columns give the header column, those forty and one empty column after them.
  EXPECT_EQ(grid().Cols(), 40 + 2);
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(grid().TextMatrix(3, 40), QStringLiteral("AN3"));
  EXPECT_EQ(grid().TextMatrix(0, 41), QStringLiteral("OO"));
}

TEST_F(ImportWorkbookTest, EveryFormatLandsWithTheSameCells) {
  for (const char* name : {"xlsx_libreoffice", "ods_libreoffice", "xls_libreoffice_biff8"}) {
    // Two visible sheets: Enter on the list takes the first.
    f.prompter->chosenItems.push_back(0);
    import(FixtureBook(QString::fromLatin1(name)));
    // The same book saved as xlsx, ods and biff8 xls must give the same texts, including a
    // two-line cell, a date with a time and a large number written with an exponent.
    EXPECT_EQ(grid().TextMatrix(2, 4), QStringLiteral("一行目\n二行目")) << name;
    EXPECT_EQ(grid().TextMatrix(3, 3), QStringLiteral("2024/03/01 13:45:30")) << name;
    EXPECT_EQ(grid().TextMatrix(6, 1), QStringLiteral("8.10227455965353E+16")) << name;
    EXPECT_EQ(grid().TextMatrix(6, 4), QStringLiteral("りんごジュース")) << name;
    // After an import the sheet counts as changed: the next one asks first.
    f.prompter->answers.push_back(PromptAnswer::No);
  }
}

TEST_F(ImportWorkbookTest, CancellingTheDialogChangesNothing) {
  openKnownSheet();
  EXPECT_EQ(import(std::nullopt), QStringLiteral("キャンセルしました"));
  expectKnownSheet();
}

TEST_F(ImportWorkbookTest, AChangedSheetIsOfferedForSavingFirst) {
  openKnownSheet();
  // With unsaved changes the import first asks whether to save; Cancel there ends it before any
  // file dialog, with the cancelled text in the label.
  window().state().changed();
  f.prompter->answers = {PromptAnswer::Cancel};
  Form5 form(window());
  ImportWorkbook(window(), form);
  EXPECT_EQ(form.Label1().text(), QStringLiteral("キャンセルしました"));
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("現在のファイルを保存しますか？"));
  EXPECT_TRUE(f.prompter->fileDialogs.empty());
  window().state().keepUnsavedMark(0);
  expectKnownSheet();

  window().state().changed();
  // Answering No skips saving and goes on with the import.
  f.prompter->answers = {PromptAnswer::No};
  EXPECT_EQ(import(FixtureBook(QStringLiteral("xlsx_3x4"))),
            QStringLiteral("インポート完了しました"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("11"));
}

TEST_F(ImportWorkbookTest, EachFailingStageShowsItsTextAndLeavesTheSheet) {
  const struct {
    const char* fixture;
    QString text;
  } cases[] = {
      {"not_a_workbook", QStringLiteral("このファイルは読み込めません\r\nErrNo=1")},
      {"xlsx_truncated",
       QStringLiteral("このファイルは壊れているため読み込めません\r\nbook.xlsx：") +
           DamagedReason() + QStringLiteral("\r\nErrNo=2")},
      {"xls_truncated", QStringLiteral("このファイルは壊れているため読み込めません\r\nbook.xls：") +
                            DamagedReason() + QStringLiteral("\r\nErrNo=3")},
      {"xls_encrypted",
       QStringLiteral("パスワードで保護されたブックは読み込めません\r\nbook.xls：") +
           EncryptedReason() + QStringLiteral("\r\nErrNo=3")},
      {"xlsx_encrypted",
       QStringLiteral("パスワードで保護されたブックは読み込めません\r\nbook.xlsx：") +
           EncryptedReason() + QStringLiteral("\r\nErrNo=3")},
      {"ods_encrypted",
       QStringLiteral("パスワードで保護されたブックは読み込めません\r\nbook.ods：") +
           EncryptedReason() + QStringLiteral("\r\nErrNo=2")},
      {"xlsx_zip_bomb", QStringLiteral("インポートに失敗しました\r\nbook.xlsx：") + TooBigReason() +
                            QStringLiteral("\r\nErrNo=2")},
  };
  // Each fixture fails with its own text, ending in an ErrNo; the book's file name and the reason
  // come between the heading and the ErrNo, and the sheet opened before stays untouched after
  // every case.
  openKnownSheet();
  for (const auto& c : cases) {
    EXPECT_EQ(import(FixtureBook(QString::fromLatin1(c.fixture))), c.text) << c.fixture;
    expectKnownSheet();
  }
  // A missing file's reason is the C library's text for ENOENT in the local encoding.
  EXPECT_EQ(import(dir.path() + QStringLiteral("/missing.xlsx")),
            QStringLiteral("このファイルは読み込めません\r\nmissing.xlsx：") +
                QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral("\r\nErrNo=1"));
  expectKnownSheet();
  // A FIFO is refused at once, not waited on for a writer that never comes.
  const QString fifo = dir.path() + QStringLiteral("/pipe.xlsx");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(import(fifo), QStringLiteral("このファイルは読み込めません\r\npipe.xlsx："
                                         "通常のファイルではありません（FIFO やデバイスは開けませ"
                                         "ん）\r\nErrNo=1"));
  expectKnownSheet();
  // No failure raises a message box; each outcome shows only in the form's label.
  EXPECT_TRUE(f.prompter->messages.empty());
  // The failure texts built for ErrNo 2 and 3 must not suggest installing Excel.
  for (const QString& text : {ImportFailureText(2, DamagedReason()), ImportFailureText(3)})
    EXPECT_FALSE(text.contains(QStringLiteral("エクセルのインストール")));
}

TEST_F(ImportWorkbookTest, SeveralVisibleSheetsAreOfferedInAList) {
  // The first sheet is hidden; of the two visible ones Enter takes the first. The sheets are
  // listed without reading cells: only the chosen sheet is read, once, and none when the list
  // is cancelled.
  const QString book = FixtureBook(QStringLiteral("formats_exceljs"));
  // WorkbookSheetReads is a running count, so each import is measured by the difference from the
  // value taken before it.
  int reads = WorkbookSheetReads();
  f.prompter->chosenItems.push_back(0);
  EXPECT_EQ(import(book), QStringLiteral("インポート完了しました"));
  EXPECT_EQ(WorkbookSheetReads() - reads, 1);
  ASSERT_EQ(f.prompter->choices.size(), 1u);
  EXPECT_EQ(f.prompter->choices[0].items,
            (QStringList{QStringLiteral("書式"), QStringLiteral("別")}));
  // Only the two visible sheets are listed, with the first one preselected.
  EXPECT_EQ(f.prompter->choices[0].defaultIndex, 0);
  EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("00123"));

  f.prompter->answers.push_back(PromptAnswer::No);
  f.prompter->chosenItems.push_back(1);
  reads = WorkbookSheetReads();
  EXPECT_EQ(import(book), QStringLiteral("インポート完了しました"));
  EXPECT_EQ(WorkbookSheetReads() - reads, 1);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("二枚目の見えるシート"));
  // The second sheet has nothing at (1,2), so the 00123 from the first import is gone: the grid
  // was replaced, not merged.
  EXPECT_EQ(grid().TextMatrix(1, 2), QString());

  // Cancelling the list changes nothing.
  f.prompter->answers.push_back(PromptAnswer::No);
  f.prompter->chosenItems.push_back(std::nullopt);
  reads = WorkbookSheetReads();
  EXPECT_EQ(import(book), QStringLiteral("キャンセルしました"));
  EXPECT_EQ(WorkbookSheetReads(), reads);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("二枚目の見えるシート"));

  // One visible sheet: no list.
  f.prompter->answers.push_back(PromptAnswer::No);
  EXPECT_EQ(import(FixtureBook(QStringLiteral("formats_sheetjs_xls"))),
            QStringLiteral("インポート完了しました"));
  // Each of the three imports that showed a list recorded a choice, the cancelled one included;
  // the single-sheet book added none.
  EXPECT_EQ(f.prompter->choices.size(), 3u);
}

// Small workbooks whose cells would take gigabytes in the grid (tests/data/blow_up): refused
// with the figure before the sheet is touched; a wide sparse sheet of ordinary size imports.
TEST_F(ImportWorkbookTest, ASheetTooBigForTheGridIsRefusedAndTheSheetKept) {
  // book finds the file named book.* in a fixture folder, whatever its extension.
  const auto book = [](const char* name) {
    const QDir folder(QStringLiteral(TAVLO_TEST_DATA "/blow_up/") + QString::fromLatin1(name));
    return folder.filePath(folder.entryList({QStringLiteral("book.*")}, QDir::Files).value(0));
  };
  openKnownSheet();
  for (const char* name : {"xlsx_far_right", "ods_far_right_repeat", "ods_far_right_all_rows",
                           "xlsx_shared_huge_text"}) {
    SCOPED_TRACE(name);
    const QString outcome = import(book(name));
    // The refusal text begins with the memory estimate and ends with the book's path.
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("シートが大きすぎます\r\n必要なメモリ：約 ")))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.endsWith(book(name)));
    expectKnownSheet();
  }
  EXPECT_EQ(import(book("xlsx_far_right_fits")), QStringLiteral("インポート完了しました"));
  // A cell in column 16384 fits, and the grid gets one empty column after it: 16386 columns with
  // the header.
  EXPECT_EQ(grid().TextMatrix(1000, 16384), QStringLiteral("1"));
  EXPECT_EQ(grid().Cols(), 16386);
}

TEST_F(ImportWorkbookTest, TheWindowShowsTheOutcomeUntilOk) {
  f.prompter->chosenFiles.push_back(std::nullopt);
  QString shown;
  // ShowImportWindow runs the form modally; the zero-delay timer fires inside that loop, reads the
  // label and clicks Command1 to close the form so the call can return.
  QTimer::singleShot(0, [&shown] {
    auto* form = qobject_cast<Form5*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    shown = form->Label1().text();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("インポート"));
    form->Command1().click();
  });
  ShowImportWindow(window());
  EXPECT_EQ(shown, QStringLiteral("キャンセルしました"));
}

}  // namespace
}  // namespace tavlo
