/*
 * Drives the CSV open, save and drop commands against a real main window and a temporary
 * directory, with a scripted prompter that replays queued answers and chosen files and records
 * every message and file dialog it is asked to show. Each test writes files, calls the command,
 * then checks the grid, the window state (current path, encoding, aFlag) and the bytes left on
 * disk. The cases cover sheet sizing, reads handed over from a background reader, read and write
 * failures with their numbered messages, encoding choice on save, links, pipes and devices, and
 * the two widget-based prompter paths.
 */
#include "csv/csv_commands.h"
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "csv_window_test.h"
#include "csvformat/background_csv_read.h"
#include "grid/grid_control.h"
#include "support/file_size_limit.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

using testing::CsvWindowTest;
using testing::readAll;
using testing::writeAll;

class CsvCommandsTest : public CsvWindowTest {};

TEST_F(CsvCommandsTest, OpenFillsCellsAndGrowsTheSheetByTheRule) {
  writeAll(file("small.csv"), "a,b,c\r\n1,2,3\r\n");
  open(file("small.csv"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("a"));
  EXPECT_EQ(grid().TextMatrix(2, 3), QStringLiteral("3"));
  // Three columns and two lines still give 27 columns and 57 rows; the wide file below shows the
  // larger rule: 40 fields give 42 columns and 100 lines give 102 rows.
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - ") + file("small.csv"));
  EXPECT_EQ(window().state().currentFilePath(), file("small.csv"));
  EXPECT_EQ(window().state().aFlag(), 0);
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);

  QByteArray wide;
  for (int i = 1; i <= 40; ++i) wide += QByteArray::number(i) + (i < 40 ? "," : "\r\n");
  for (int i = 2; i <= 100; ++i) wide += "x\r\n";
  writeAll(file("wide.csv"), wide);
  open(file("wide.csv"));
  EXPECT_EQ(grid().Cols(), 42);
  EXPECT_EQ(grid().Rows(), 102);
  // Row 0 and column 0 hold headers, so the last header cells are checked to prove the grid grew
  // rather than just being resized.
  EXPECT_EQ(grid().TextMatrix(0, 41), QStringLiteral("OO"));
  EXPECT_EQ(grid().TextMatrix(101, 0), QStringLiteral("101"));

  // A short file after a bigger sheet leaves nothing of the old one.
  open(file("small.csv"));
  EXPECT_EQ(grid().Cols(), 27);
  EXPECT_EQ(grid().Rows(), 57);
  // Only the small file's two lines and three columns are in use after reopening, so no cell from
  // the wide file survived.
  EXPECT_EQ(grid().cells().lastUsedRow(), 2);
  EXPECT_EQ(grid().cells().lastUsedCol(), 3);
}

TEST_F(CsvCommandsTest, AReadStartedEarlierIsTakenOverOnlyForItsOwnFile) {
  writeAll(file("first.csv"), "first\r\n");
  writeAll(file("other.csv"), "other\r\n");
  QString path = file("first.csv");
  BackgroundCsvRead started(path);
  while (!started.done()) QThread::msleep(1);
  // Gone since it was read: only the read already made can fill the sheet.
  QFile::remove(path);
  // With the file gone, this open can succeed only by using the finished read passed in.
  OpenCsvPath(window(), path, &started);
  EXPECT_TRUE(f.prompter->messages.empty());
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("first"));
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(window().state().currentFilePath(), path);

  // This read is for first.csv, so opening other.csv must ignore it and read other.csv from disk.
  BackgroundCsvRead unused(file("first.csv"));
  QString otherPath = file("other.csv");
  OpenCsvPath(window(), otherPath, &unused);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("other"));
  EXPECT_EQ(window().state().currentFilePath(), otherPath);
}

TEST_F(CsvCommandsTest, OpensManyLinesWithOneVeryWideLine) {
  {
    QFile big(file("wide.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    QByteArray wideLine;
    for (int i = 1; i <= 16000; ++i) wideLine += QByteArray::number(i) + (i < 16000 ? "," : "\r\n");
    // One line in the middle has 16000 fields; the others have two. The expected 16002 columns and
    // 100002 rows follow the used-count-plus-two rule.
    for (int line = 1; line <= 100000; ++line) big.write(line == 50000 ? wideLine : "x,y\r\n");
  }
  open(file("wide.csv"));
  EXPECT_TRUE(f.prompter->messages.empty());
  EXPECT_EQ(grid().Rows(), 100002);
  EXPECT_EQ(grid().Cols(), 16002);
  EXPECT_EQ(grid().TextMatrix(50000, 16000), QStringLiteral("16000"));
  EXPECT_EQ(grid().TextMatrix(100000, 2), QStringLiteral("y"));
  EXPECT_EQ(grid().TextMatrix(100000, 0), QStringLiteral("100000"));
}

TEST_F(CsvCommandsTest, ReadFailureLeavesANewUntitledSheet) {
  writeAll(file("good.csv"), "keep\r\n");
  open(file("good.csv"));
  // Marks the sheet as changed, so the test can check that aFlag stays 1 after the failed open.
  window().state().changed();
  // A line longer than the reader allows, after a first line that was read.
  {
    QFile big(file("big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("first,line\r\n");
    const QByteArray block(1 << 20, 'x');
    // The loop runs 65 times (0 to 64), so the second line holds 65 MiB of 'x' with no line break.
    for (int i = 0; i <= 64; ++i) big.write(block);
  }
  open(file("big.csv"));
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("読み込みエラー #5\r\n") +
                                              file("big.csv") +
                                              QStringLiteral("：1行が長すぎます"));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  window().refreshCaption();  // as when the program waits for the user
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - *無題"));
  // The half-read file left no cells behind: the first line, which was read, is gone too.
  EXPECT_EQ(grid().cells().lastUsedRow(), -1);
  EXPECT_EQ(window().state().aFlag(), 1);  // kept as it was before the open
  EXPECT_TRUE(grid().isVisibleTo(&window()));

  open(file("missing.csv"));
  EXPECT_EQ(f.prompter->messages.back().text, QStringLiteral("読み込みエラー #1\r\n") +
                                                  file("missing.csv") + QStringLiteral("：") +
                                                  QString::fromLocal8Bit(std::strerror(ENOENT)));

  // A FIFO with no writer would block the open forever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.csv")).constData(), 0600), 0);
  open(file("pipe.csv"));
  EXPECT_EQ(f.prompter->messages.back().text,
            QStringLiteral("読み込みエラー #9\r\n") + file("pipe.csv") +
                QStringLiteral("：通常のファイルではありません（FIFO やデバイスは開けません）"));

  // The next open and save work normally.
  open(file("good.csv"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("keep"));
  // A save after the failures writes the reopened file in place, showing the earlier errors left
  // no state behind.
  EXPECT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(readAll(file("good.csv")), QByteArray("keep\r\n"));
}

TEST_F(CsvCommandsTest, SavesBackInTheEncodingItWasReadIn) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
  };
  // Each case holds the same two fields in a different encoding; the test expects them to read as
  // the same text.
  const std::vector<Case> cases = {
      {"cp932.csv", QByteArray("\x8e\x52\x93\x63,x\r\n"), TextEncoding::Cp932},
      {"utf8.csv", QByteArray("山田,x\r\n"), TextEncoding::Utf8},
      {"bom.csv", QByteArray("\xEF\xBB\xBF山田,x\r\n"), TextEncoding::Utf8Bom},
  };
  for (const Case& c : cases) {
    writeAll(file(c.name), c.bytes);
    open(file(c.name));
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("山田")) << c.name;
    EXPECT_EQ(window().state().encoding(), c.encoding) << c.name;
    // Only the cell after the comma changes, so the saved bytes must equal the originals with x
    // replaced by y, BOM or CP932 bytes included.
    grid().setTextMatrix(1, 2, u"y");
    ASSERT_EQ(WriteCsv(window(), file(c.name)), Status::Done);
    QByteArray expected = c.bytes;
    expected.replace(",x", ",y");
    EXPECT_EQ(readAll(file(c.name)), expected) << c.name;
  }
}

TEST_F(CsvCommandsTest, NewSheetsAndFailedOpensForgetTheOldFile) {
  writeAll(file("bom.csv"), "\xEF\xBB\xBFx\r\n");
  open(file("bom.csv"));
  ASSERT_EQ(window().state().encoding(), TextEncoding::Utf8Bom);
  // The first File-menu action, which this expectation shows resets the encoding to Cp932.
  window().mFile(0)->trigger();
  EXPECT_EQ(window().state().encoding(), TextEncoding::Cp932);

  // An unchanged sheet with the cursor on a filled cell stays unchanged after a failed open.
  open(file("bom.csv"));
  ASSERT_EQ(grid().TextMatrix(1, 1), QStringLiteral("x"));
  // Opening a missing file leaves aFlag at 0 and the encoding at Cp932.
  open(file("missing.csv"));
  EXPECT_EQ(window().state().aFlag(), 0);
  EXPECT_EQ(window().state().encoding(), TextEncoding::Cp932);
}

TEST_F(CsvCommandsTest, CharactersCp932CannotHoldAreAskedAbout) {
  writeAll(file("sjis.csv"), "a\r\n");
  struct Case {
    PromptAnswer answer;
    Status status;
    QByteArray bytes;  // nothing written when empty
  };
  // Cancel writes nothing and fails; No replaces each character CP932 cannot hold with '?'; Yes
  // saves as UTF-8 with a BOM and switches the sheet's encoding.
  const std::vector<Case> cases = {
      {PromptAnswer::Cancel, Status::Failed, QByteArray("a\r\n")},
      {PromptAnswer::No, Status::Done, QByteArray("?x?\r\n")},
      {PromptAnswer::Yes, Status::Done, QByteArray("\xEF\xBB\xBF¥x😀\r\n")},
  };
  for (const Case& c : cases) {
    open(file("sjis.csv"));
    grid().setTextMatrix(1, 1, QStringLiteral("¥x😀"));
    window().state().changed();
    f.prompter->answers = {c.answer};
    EXPECT_EQ(uwagakiSave(window()), c.status);
    const MessageRequest& asked = f.prompter->messages.back();
    EXPECT_EQ(asked.buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("¥")));
    EXPECT_EQ(readAll(file("sjis.csv")), c.bytes);
    EXPECT_EQ(window().state().aFlag(), c.status == Status::Done ? 0 : 1);
    if (c.answer == PromptAnswer::Yes) {
      EXPECT_EQ(window().state().encoding(), TextEncoding::Utf8Bom);
    }
    // Restores the file so each case starts from the same one-line CP932 file.
    writeAll(file("sjis.csv"), "a\r\n");
  }
}

TEST_F(CsvCommandsTest, SaveQuestionAnswers) {
  MainWindow& w = window();
  // An unchanged sheet needs no question: None comes back and no message is shown.
  EXPECT_EQ(aFlagCheck(w), PromptAnswer::None);
  EXPECT_TRUE(f.prompter->messages.empty());
  w.state().changed();
  f.prompter->answers = {PromptAnswer::No};
  EXPECT_EQ(aFlagCheck(w), PromptAnswer::No);
  f.prompter->answers = {PromptAnswer::Cancel};
  EXPECT_EQ(aFlagCheck(w), PromptAnswer::Cancel);
  // Yes on an untitled sheet goes through Save As; cancelling it cancels the question.
  f.prompter->answers = {PromptAnswer::Yes};
  f.prompter->chosenFiles = {std::nullopt};
  // A Save As dialog cancelled after Yes turns the whole answer into Cancel, so a caller such as
  // close or open must not go ahead.
  EXPECT_EQ(aFlagCheck(w), PromptAnswer::Cancel);
  f.prompter->answers = {PromptAnswer::Yes};
  f.prompter->chosenFiles = {file("saved.csv")};
  EXPECT_EQ(aFlagCheck(w), PromptAnswer::Yes);
  EXPECT_EQ(w.state().aFlag(), 0);
  // An empty sheet is saved as one empty line.
  EXPECT_EQ(readAll(file("saved.csv")), QByteArray("\r\n"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - saved.csv"));
  EXPECT_EQ(f.prompter->fileDialogs.back().filter, QStringLiteral("CSVファイル (*.csv)"));
  EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor - 無題"));
}

TEST_F(CsvCommandsTest, SaveAsAsksBeforeOverwriting) {
  MainWindow& w = window();
  writeAll(file("exists.csv"), "old\r\n");
  grid().setTextMatrix(1, 1, u"new");
  w.state().changed();
  f.prompter->chosenFiles = {file("exists.csv")};
  f.prompter->answers = {PromptAnswer::No};
  // Declining the overwrite gives GivenUp, which the test keeps apart from the Failed a cancelled
  // dialog returns below.
  EXPECT_EQ(SaveAsDialog(w), Status::GivenUp);
  const MessageRequest& asked = f.prompter->messages.back();
  EXPECT_EQ(asked.text,
            file("exists.csv") + QStringLiteral(" は既に存在します。\r\n上書きしますか?"));
  EXPECT_EQ(asked.title, QStringLiteral("保　　存"));
  EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
  EXPECT_EQ(asked.defaultButton, PromptAnswer::No);
  EXPECT_EQ(asked.icon, PromptIcon::Warning);
  EXPECT_EQ(readAll(file("exists.csv")), QByteArray("old\r\n"));

  // Yes overwrites.
  f.prompter->chosenFiles = {file("exists.csv")};
  f.prompter->answers = {PromptAnswer::Yes};
  EXPECT_EQ(SaveAsDialog(w), Status::Done);
  EXPECT_EQ(readAll(file("exists.csv")), QByteArray("new\r\n"));
  // A name typed without an extension gets ".csv", and nothing more is asked.
  const auto askedBeforePlain = f.prompter->messages.size();
  f.prompter->chosenFiles = {file("plain")};
  EXPECT_EQ(SaveAsDialog(w), Status::Done);
  EXPECT_FALSE(QFile::exists(file("plain")));
  EXPECT_EQ(readAll(file("plain.csv")), QByteArray("new\r\n"));
  EXPECT_EQ(w.state().currentFilePath(), file("plain.csv"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - plain.csv"));
  // No extra message was shown, so the amended name plain.csv was new and no overwrite question
  // was needed.
  EXPECT_EQ(f.prompter->messages.size(), askedBeforePlain);
  // An existing file under the amended name is asked about as usual.
  f.prompter->chosenFiles = {file("plain")};
  f.prompter->answers = {PromptAnswer::No};
  EXPECT_EQ(SaveAsDialog(w), Status::GivenUp);
  EXPECT_TRUE(f.prompter->messages.back().text.startsWith(file("plain.csv")));
  // Save on a named sheet asks nothing.
  const auto asked_before = f.prompter->messages.size();
  EXPECT_EQ(uwagakiSave(w), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), asked_before);
  f.prompter->chosenFiles = {std::nullopt};
  // Cancelling the dialog itself returns Failed, not GivenUp.
  EXPECT_EQ(SaveAsDialog(w), Status::Failed);
}

TEST(SaveAsNameTest, OnlyANameWithoutExtensionGetsCsv) {
  // Only the last path part counts: a dot in a directory name does not count as an extension, a
  // leading-dot name gets .csv, a trailing dot counts as an extension, and the case of an existing
  // extension is kept.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("/d/plain"), QStringLiteral("/d/plain.csv")},
      {QStringLiteral("/d/list.txt"), QStringLiteral("/d/list.txt")},
      {QStringLiteral("/d/list.CSV"), QStringLiteral("/d/list.CSV")},
      {QStringLiteral("/d.e/plain"), QStringLiteral("/d.e/plain.csv")},
      {QStringLiteral("/d/.hidden"), QStringLiteral("/d/.hidden.csv")},
      {QStringLiteral("/d/data."), QStringLiteral("/d/data.")},
      {QStringLiteral("/d/名前"), QStringLiteral("/d/名前.csv")},
  };
  for (const auto& [typed, saved] : cases)
    EXPECT_EQ(WithCsvExtension(typed), saved) << typed.toStdString();
}

TEST_F(CsvCommandsTest, FailedWriteKeepsTheOldFileAndTheChangedFlag) {
  MainWindow& w = window();
  const QByteArray old(10000, 'o');
  writeAll(file("keep.csv"), old);
  // 39 lines of 200 characters plus CRLF come to 7878 bytes, past the 4096-byte limit set below.
  for (int r = 1; r < 40; ++r) grid().setTextMatrix(r, 1, QString(200, u'n'));
  w.state().changed();
  Status status;
  {
    // The limit lasts only for this block, so the later reads of the file are not affected.
    const testing::FileSizeLimit limit(4096);
    status = WriteCsv(w, file("keep.csv"));
  }
  EXPECT_EQ(status, Status::Failed);
  EXPECT_EQ(f.prompter->messages.back().text,
            QStringLiteral("書き込みエラー #2\r\n") + file("keep.csv") + QStringLiteral("：") +
                QString::fromLocal8Bit(std::strerror(EFBIG)) +
                QStringLiteral("\r\nファイルは保存前のまま残っています。"));
  EXPECT_EQ(f.prompter->messages.back().icon, PromptIcon::Critical);
  // The old 10000 bytes are unchanged, so the failed write never touched the original file.
  EXPECT_EQ(readAll(file("keep.csv")), old);
  EXPECT_EQ(w.state().aFlag(), 1);
  // Only keep.csv is in the directory, so the failed save left no partial or temporary file beside
  // it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Saving through a link writes the file it leads to only when that is a regular file (or
// nothing yet); a pipe or device there, directly or behind the link, is refused with a message
// and left as it was.
TEST_F(CsvCommandsTest, SavingThroughALinkWritesOnlyARegularTarget) {
  MainWindow& w = window();
  grid().setTextMatrix(1, 1, QStringLiteral("new"));
  writeAll(file("target.csv"), "old\r\n");
  ASSERT_TRUE(QFile::link(file("target.csv"), file("link.csv")));
  // Writing through a link to a regular file goes ahead and changes the target.
  ASSERT_EQ(WriteCsv(w, file("link.csv")), Status::Done);
  EXPECT_EQ(readAll(file("target.csv")), "new\r\n");
  // The link is still a link after the save, not replaced by a regular file.
  EXPECT_TRUE(QFileInfo(file("link.csv")).isSymLink());

  ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.csv")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(file("pipe.csv"), file("to-pipe.csv")));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), file("to-device.csv")));
  for (const char* name : {"pipe.csv", "to-pipe.csv", "to-device.csv"}) {
    SCOPED_TRACE(name);
    f.prompter->messages.clear();
    w.state().changed();
    EXPECT_EQ(WriteCsv(w, file(name)), Status::Failed);
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text,
              QStringLiteral("書き込みエラー #8\r\n") + file(name) +
                  QStringLiteral("：通常のファイルではないため書き込めません\r\n"
                                 "ファイルは保存前のまま残っています。"));
    EXPECT_EQ(w.state().aFlag(), 1);
  }
  // The pipe is still not a regular file, so the refused save did not replace it.
  EXPECT_EQ(QFileInfo(file("pipe.csv")).isFile(), false);
  EXPECT_TRUE(QFileInfo(file("to-device.csv")).isSymLink());
}

// A failure nobody foresaw while opening says so, under a number of its own: not under the
// one that tells the user the file is a pipe or a device.
TEST_F(CsvCommandsTest, AnUnexpectedFailureWhileOpeningHasANumberOfItsOwn) {
  writeAll(file("taken.csv"), "a\r\n");
  QString path = file("taken.csv");
  BackgroundCsvRead started(path);
  // Takes the result out of the read before OpenCsvPath can, so the open below finds it already
  // taken.
  started.take();
  // A read taken twice is a fault of the program's own.
  OpenCsvPath(window(), path, &started);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("読み込みエラー #11\r\n") + path +
                                              QStringLiteral("：予期しないエラーです"));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  // No path is adopted when the open fails this way.
  EXPECT_TRUE(window().state().currentFilePath().isEmpty());
}

// Another program put a link to some other file where the opened file was: the save names
// the link's target before anything is written, and never writes through the link.
TEST_F(CsvCommandsTest, AFileReplacedByALinkIsNamedAndNeverWrittenThrough) {
  struct Case {
    PromptAnswer answer;
    Status status;
    bool linkStays;       // else a regular file with the sheet took its place
    bool savedElsewhere;  // Save As was offered and taken
  };
  // Yes writes a regular file with the sheet in place of the link; No keeps the link and saves to
  // the file chosen in Save As; Cancel changes nothing and returns GivenUp.
  const Case cases[] = {
      {PromptAnswer::Yes, Status::Done, false, false},
      {PromptAnswer::No, Status::Done, true, true},
      {PromptAnswer::Cancel, Status::GivenUp, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    writeAll(file("sheet.csv"), "old\r\n");
    writeAll(file("other.csv"), "other\r\n");
    QFile::remove(file("elsewhere.csv"));
    open(file("sheet.csv"));
    grid().setTextMatrix(1, 1, QStringLiteral("new"));
    window().state().changed();
    // The opened file is swapped for a link to other.csv after it was read, as another program
    // might do.
    ASSERT_TRUE(QFile::remove(file("sheet.csv")));
    ASSERT_TRUE(QFile::link(file("other.csv"), file("sheet.csv")));
    f.prompter->messages.clear();
    f.prompter->answers.push_back(c.answer);
    if (c.savedElsewhere) f.prompter->chosenFiles.push_back(file("elsewhere.csv"));

    EXPECT_EQ(uwagakiSave(window()), c.status);
    ASSERT_GE(f.prompter->messages.size(), 1u);
    const MessageRequest& asked = f.prompter->messages[0];
    EXPECT_TRUE(asked.text.startsWith(
        file("sheet.csv") +
        QStringLiteral("\r\nこのファイルは別のファイルへのリンクに置き換えられています: ") +
        file("other.csv") + QStringLiteral("\r\n")))
        << asked.text.toStdString();
    EXPECT_EQ(asked.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(asked.defaultButton, PromptAnswer::No);
    // In every case the link's target keeps its bytes.
    EXPECT_EQ(readAll(file("other.csv")), "other\r\n");
    EXPECT_EQ(QFileInfo(file("sheet.csv")).isSymLink(), c.linkStays);
    if (!c.linkStays) {
      EXPECT_EQ(readAll(file("sheet.csv")), "new\r\n");
    }
    EXPECT_EQ(QFileInfo::exists(file("elsewhere.csv")), c.savedElsewhere);
    if (c.savedElsewhere) {
      EXPECT_EQ(readAll(file("elsewhere.csv")), "new\r\n");
    }
    // The sheet counts as saved only when the save finished, whether in place or elsewhere.
    EXPECT_EQ(window().state().aFlag(), c.status == Status::Done ? 0 : 1);
    QFile::remove(file("sheet.csv"));
  }
}

// A file whose every line puts one field far to the right would need more memory for its
// empty cells than the budget: refused with the figure, and the sheet is a new one.
TEST_F(CsvCommandsTest, AFileTooBigForTheSheetIsRefusedWithTheFigure) {
  QByteArray bytes;
  // 300 lines each put x after 2000 commas, so every line has 2001 fields.
  for (int i = 0; i < 300; ++i) bytes += QByteArray(2000, ',') + "x\r\n";
  writeAll(file("far.csv"), bytes);
  QString path = file("far.csv");
  // The read gets its own SheetCost, so the refusal depends on the figures passed here and not on
  // the machine's memory.
  BackgroundCsvRead started(path, {}, SheetCost(std::uint64_t{1} << 30, 100 * 2000 * 4));
  OpenCsvPath(window(), path, &started);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.startsWith(
      QStringLiteral("シートが大きすぎます\r\n必要なメモリ：約 ")))
      << f.prompter->messages[0].text.toStdString();
  EXPECT_TRUE(f.prompter->messages[0].text.endsWith(QStringLiteral("\r\n") + path));
  EXPECT_TRUE(window().state().currentFilePath().isEmpty());
  // The sheet is a new one at the smallest size of 57 rows, with no cell in use.
  EXPECT_EQ(grid().Rows(), 57);
  EXPECT_EQ(grid().cells().lastUsedRow(), -1);
}

TEST_F(CsvCommandsTest, OpenDialogShowsTheFileNameAlone) {
  MainWindow& w = window();
  writeAll(file("picked.csv"), "p\r\n");
  // The queued choices are a cancelled dialog, a file that does not exist, then a real file, one
  // for each call below.
  f.prompter->chosenFiles = {std::nullopt, file("nothing.csv"), file("picked.csv")};
  OpenCsvDialog(w);
  OpenCsvDialog(w);
  // Neither the cancelled dialog nor the missing file led to any message.
  EXPECT_TRUE(f.prompter->messages.empty());
  // The dialog starts on the untitled name inside a directory, because the sheet has no file yet.
  EXPECT_TRUE(f.prompter->fileDialogs[0].startPath.endsWith(QStringLiteral("/無題.csv")));
  OpenCsvDialog(w);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - picked.csv"));
  EXPECT_EQ(w.state().currentFilePath(), file("picked.csv"));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("p"));
}

TEST_F(CsvCommandsTest, DropOpensTheFirstCsvFile) {
  MainWindow& w = window();
  writeAll(file("dropped.csv"), "d\r\n");
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    // A drop comes after the drag has entered the grid.
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event is sent first so the viewport accepts the drag before the drop arrives.
    QApplication::sendEvent(grid().viewport(), &enter);
    QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid().viewport(), &event);
  };
  // The first URL is not a CSV file, so the drop is refused with a message even though a CSV file
  // follows it.
  drop({QUrl::fromLocalFile(file("notes.ods")), QUrl::fromLocalFile(file("dropped.csv"))});
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text,
            QStringLiteral("CSVファイルをドラッグ＆ドロップして下さい"));
  w.state().changed();
  f.prompter->answers = {PromptAnswer::Cancel};
  // Cancel on the save question opens nothing, so the changed sheet stays as it was.
  drop({QUrl::fromLocalFile(file("dropped.csv"))});
  EXPECT_EQ(grid().TextMatrix(1, 1), QString());
  f.prompter->answers = {PromptAnswer::No};
  // The CSV file is first this time and opens; No drops the changes without saving them.
  drop({QUrl::fromLocalFile(file("dropped.csv")), QUrl::fromLocalFile(file("notes.ods"))});
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("d"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - ") + file("dropped.csv"));
  // Every kind of file the Open dialog lists opens when dropped, as from the command line.
  for (const char* name : {"list.TSV", "list.tab", "unicode.txt"}) {
    // A tab between x and y puts y in column 2, so these files are read as tab-separated.
    writeAll(file(name), "x\ty\r\n");
    drop({QUrl::fromLocalFile(file(name))});
    EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("y")) << name;
    EXPECT_EQ(w.state().currentFilePath(), file(name));
  }
}

TEST_F(CsvCommandsTest, WebFormMemosOpenAsOneCellAndSaveBackUnchanged) {
  const QByteArray bytes =
      "id,memo\r\n1,\"line one\r\nline two\"\r\n2,\"say \"\"hi\"\"\rbye\"\r\n3,plain\r\n";
  writeAll(file("memo.csv"), bytes);
  open(file("memo.csv"));
  // The header and three records fill rows 1 to 4, since line breaks inside quotes stay inside
  // their cell.
  EXPECT_EQ(grid().cells().lastUsedRow(), 4);
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("line one\r\nline two"));
  EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("say \"hi\"\rbye"));
  // The edit line holds the cell's text exactly, CR and all.
  grid().setRow(3);
  grid().setCol(2);
  EXPECT_EQ(window().Text1().text(), QStringLiteral("say \"hi\"\rbye"));
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  // Saving writes the exact same bytes back: fields holding CR, LF or a quote are quoted again and
  // their quotes doubled.
  EXPECT_EQ(readAll(file("memo.csv")), bytes);
}

TEST_F(CsvCommandsTest, AQuoteInAFileNameIsPartOfTheName) {
  writeAll(file("say \"hi\".csv"), "quoted,name\r\n");
  open(file("say \"hi\".csv"));
  EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("name"));
  EXPECT_EQ(window().state().currentFilePath(), file("say \"hi\".csv"));
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  // The quotes were kept as part of the name, not removed as if they wrapped the path.
  EXPECT_FALSE(QFile::exists(file("say hi.csv")));

  NewSheet(window());
  // Sets the mark to 0 so the next open goes ahead with no save question.
  window().state().keepUnsavedMark(0);
  DropFiles(window(), {file("say \"hi\".csv")});
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("quoted"));

  NewSheet(window());
  window().state().keepUnsavedMark(0);
  f.prompter->chosenFiles = {file("say \"hi\".csv")};
  OpenCsvDialog(window());
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("quoted"));
  EXPECT_TRUE(f.prompter->messages.empty());
}

TEST_F(CsvCommandsTest, ABinaryLookingFileIsOpenedOnlyWhenTheUserSaysSo) {
  writeAll(file("keep.csv"), "keep\r\n");
  open(file("keep.csv"));
  // The length is given so the two NUL bytes are kept in the file rather than ending the literal.
  writeAll(file("image.csv"), QByteArray("PK\x03\x04\0\0", 6) + "x,y");
  f.prompter->answers = {PromptAnswer::No};
  QString path = file("image.csv");
  // No returns GivenUp and leaves the open sheet, its cells and its path as they were.
  EXPECT_EQ(ReadCsv(window(), path), Status::GivenUp);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].buttons, PromptButtons::YesNo);
  EXPECT_EQ(f.prompter->messages[0].defaultButton, PromptAnswer::No);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("keep"));
  EXPECT_EQ(window().state().currentFilePath(), file("keep.csv"));

  f.prompter->answers = {PromptAnswer::Yes};
  // Yes opens the file all the same, and its text after the leading bytes fills the cells as
  // usual.
  open(file("image.csv"));
  EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("y"));
  EXPECT_EQ(window().state().currentFilePath(), file("image.csv"));
}

TEST_F(CsvCommandsTest, UndecodableBytesAreReportedOnceAndSavedBackWithoutAQuestion) {
  const QByteArray bytes = "a,\x82\r\n\x85\x40,\xff\r\n";
  writeAll(file("odd.csv"), bytes);
  open(file("odd.csv"));
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  // Two undecodable bytes are reported, under the Shift JIS name.
  EXPECT_TRUE(f.prompter->messages[0].text.contains(QStringLiteral("2 個")));
  EXPECT_TRUE(f.prompter->messages[0].text.contains(QStringLiteral("シフトJIS")));
  // The undecodable byte 0x82 is held as the unit 0xDC82, 0xDC00 plus the byte, so it can be
  // written back unchanged.
  EXPECT_EQ(grid().TextMatrix(1, 2), QString(QChar(0xDC82)));
  grid().setTextMatrix(3, 1, QStringLiteral("added"));
  window().state().changed();
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), 1u);
  // The save asks nothing more and writes the escapes back as their original bytes; the added row
  // gets a trailing comma because two columns are in use.
  EXPECT_EQ(readAll(file("odd.csv")), bytes + "added,\r\n");

  writeAll(file("utf8.csv"), "\xe6\x97\xa5\xe6\x9c\xac,\xe8\xaa\x9e\xff\r\n");
  open(file("utf8.csv"));
  ASSERT_EQ(f.prompter->messages.size(), 2u);
  EXPECT_TRUE(f.prompter->messages[1].text.contains(QStringLiteral("1 個")));
  EXPECT_TRUE(f.prompter->messages[1].text.contains(QStringLiteral("UTF-8")));
  // One invalid byte does not stop the file from being read as UTF-8.
  EXPECT_EQ(window().state().encoding(), TextEncoding::Utf8);
}

TEST_F(CsvCommandsTest, NoWaitCursorWhileAMessageBoxIsUp) {
  WidgetPrompter prompter(&window());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<Qt::CursorShape> shapeWhileAsking;
  // Runs inside the message box's modal loop: it records the cursor shape shown while the box is
  // up, then closes the box.
  QTimer::singleShot(0, [&] {
    if (const QCursor* cursor = QApplication::overrideCursor()) shapeWhileAsking = cursor->shape();
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  MessageRequest request;
  request.text = QStringLiteral("x");
  prompter.message(request);
  ASSERT_TRUE(QApplication::overrideCursor());
  // The wait cursor set before the message is back once the box has closed.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(shapeWhileAsking, Qt::ArrowCursor);
}

// The lists sit in the file dialog itself, each under a label, and come back with the path.
TEST_F(CsvCommandsTest, FileDialogHoldsTheListsAsRowsOfItsOwn) {
  WidgetPrompter prompter(&window());
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Save;
  request.filter = QStringLiteral("CSV (*.csv)");
  request.startPath = file("chosen.csv");
  // Each list is a label, its items and the index selected at the start: 0 for the first list, 1
  // for the second.
  request.lists = {{QStringLiteral("文字コード"), {QStringLiteral("a"), QStringLiteral("b")}, 0},
                   {QStringLiteral("区切り文字"), {QStringLiteral("c"), QStringLiteral("d")}, 1}};
  QStringList labels;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      if (label->buddy() && qobject_cast<QComboBox*>(label->buddy())) {
        labels << label->text();
        qobject_cast<QComboBox*>(label->buddy())
            ->setCurrentIndex(label->text().startsWith(u'文') ? 1 : 0);
      }
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const std::optional<FileChoice> choice = prompter.chooseFileAndLists(request);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, file("chosen.csv"));
  // {1, 0} reflects the changes made inside the dialog, in the order the lists were given.
  EXPECT_EQ(choice->chosen, (std::vector<int>{1, 0}));
  // Each label is shown with a colon added to the list's name.
  EXPECT_TRUE(labels.contains(QStringLiteral("文字コード:")));
  EXPECT_TRUE(labels.contains(QStringLiteral("区切り文字:")));
}

}  // namespace
}  // namespace tavlo
