// The recovery record kept while the sheet has unsaved changes, the question at start-up, and
// a file another program changed while it was open.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "core/recovery_slot.h"
#include "csv/csv_commands.h"
#include "csv/file_change_watch.h"
#include "csv/recovery_keeper.h"
#include "csv/recovery_offer.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = {}) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
  file.write(bytes);
}

class RecoveryTest : public ::testing::Test {
 protected:
  MainWindow& window() { return *f.window; }
  GridControl& grid() { return f.window->MSFlexGrid1(); }
  QString file(const char* name) { return dir.path() + u'/' + QString::fromUtf8(name); }
  QString dataFolder() { return window().state().dataFolder; }
  void open(QString path) { OpenCsvPath(window(), path); }
  // The keeper's look, waited out.
  void record(RecoveryKeeper& keeper) {
    keeper.check();
    keeper.finishWrite();
  }

  QTemporaryDir dir;
  WindowFixture f;
};

TEST_F(RecoveryTest, TheRecordFollowsTheUnsavedChangesAndGoesWithThem) {
  WriteAll(file("a.csv"), "\xEF\xBB\xBFone,two\r\n");
  open(file("a.csv"));
  RecoveryKeeper keeper(window(), dataFolder());
  ASSERT_TRUE(keeper.ok());
  record(keeper);
  EXPECT_FALSE(QFile::exists(keeper.recordPath()));  // nothing unsaved

  grid().setTextMatrix(1, 2, u"changed");
  window().state().changed();
  record(keeper);
  RecoveryReadResult read = ReadRecoveryFile(keeper.recordPath());
  ASSERT_TRUE(read.ok()) << read.failure.toStdString();
  EXPECT_EQ(read.cells.view(1, 2), QStringLiteral("changed"));
  EXPECT_EQ(read.fields.at(QStringLiteral("path")), file("a.csv"));
  EXPECT_EQ(read.fields.at(QStringLiteral("encoding")), QStringLiteral("utf-8-bom"));
  EXPECT_TRUE(keeper.lastWrite().forked);
  EXPECT_GT(keeper.lastWrite().recordBytes, 0);

  // A later change, however made, is in the next record; without one nothing is written.
  grid().cells().setText(3, 3, u"direct");
  record(keeper);
  EXPECT_EQ(ReadRecoveryFile(keeper.recordPath()).cells.view(3, 3), QStringLiteral("direct"));
  keeper.check();
  EXPECT_FALSE(keeper.finishWrite());  // nothing started

  // Saved: no record.
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  record(keeper);
  EXPECT_FALSE(QFile::exists(keeper.recordPath()));

  // Discarded (the close or Exit after No): no record either.
  grid().setTextMatrix(1, 1, u"again");
  window().state().changed();
  record(keeper);
  ASSERT_TRUE(QFile::exists(keeper.recordPath()));
  keeper.forget();
  EXPECT_FALSE(QFile::exists(keeper.recordPath()));
}

TEST_F(RecoveryTest, WriteNowRecordsOnTheSpot) {
  RecoveryKeeper keeper(window(), dataFolder());
  grid().setTextMatrix(2, 2, u"at the end");
  window().state().changed();
  ASSERT_TRUE(keeper.writeNow());
  EXPECT_FALSE(keeper.lastWrite().forked);
  EXPECT_EQ(ReadRecoveryFile(keeper.recordPath()).cells.view(2, 2), QStringLiteral("at the end"));
  window().state().keepUnsavedMark(0);
  keeper.writeNow();
  EXPECT_FALSE(QFile::exists(keeper.recordPath()));
}

// A record as a program that was killed leaves it.
QString LeaveRecordOfEndedProgram(MainWindow& source, const QString& dataFolder) {
  auto keeper = std::make_unique<RecoveryKeeper>(source, dataFolder);
  EXPECT_TRUE(keeper->writeNow());
  const QString path = keeper->recordPath();
  keeper.reset();  // its lock goes, the record stays: aFlag is still 1
  EXPECT_TRUE(QFile::exists(path));
  return path;
}

TEST_F(RecoveryTest, YesRestoresTheSheetAsItWasMarkedChanged) {
  WriteAll(file("b.csv"), "\x8e\x52\x93\x63,x\r\n");
  const QString path = file("b.csv");
  {
    WindowFixture earlier;
    QString p = path;
    OpenCsvPath(*earlier.window, p);
    earlier.window->MSFlexGrid1().setTextMatrix(2, 3, u"edited, with a comma");
    earlier.window->MSFlexGrid1().setRows(80);
    earlier.window->MSFlexGrid1().setCols(40);
    earlier.window->MSFlexGrid1().setTextMatrix(70, 30, u"far away");
    earlier.window->state().changed();
    LeaveRecordOfEndedProgram(*earlier.window, dataFolder());
    earlier.window->state().keepUnsavedMark(0);  // its fixture empties the data folder otherwise
    earlier.window->state().dataFolder.clear();
  }
  RecoveryKeeper keeper(window(), dataFolder());
  f.prompter->answers = {PromptAnswer::Yes};
  ASSERT_TRUE(OfferRecovery(window(), keeper));
  const MessageRequest& asked = f.prompter->messages.back();
  EXPECT_TRUE(asked.text.startsWith(
      QStringLiteral("前回保存されなかった変更があります。復元しますか?\r\n\r\n") + path));
  EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("山田"));
  EXPECT_EQ(grid().TextMatrix(2, 3), QStringLiteral("edited, with a comma"));
  EXPECT_EQ(grid().TextMatrix(70, 30), QStringLiteral("far away"));
  EXPECT_EQ(window().state().currentFilePath(), path);
  // Marked as changed, so that the save question follows.
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - *") + path);
  EXPECT_EQ(window().state().encoding(), TextEncoding::Cp932);
  EXPECT_EQ(window().state().aFlag(), 1);
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
  // The record is this program's now; nothing is left to offer.
  EXPECT_TRUE(QFile::exists(keeper.recordPath()));
  EXPECT_FALSE(OfferRecovery(window(), keeper));

  // The save question follows, and saving writes the restored sheet in its encoding and in its
  // file's style: rows as long as the file's, unless their cells reach further.
  f.prompter->answers = {PromptAnswer::Yes};
  EXPECT_EQ(aFlagCheck(window()), PromptAnswer::Yes);
  const QByteArray saved = ReadAll(path);
  EXPECT_TRUE(saved.startsWith("\x8e\x52\x93\x63,x\r\n,,\"edited, with a comma\"\r\n"))
      << saved.left(80).toStdString();
}

// A restored sheet is saved as its file was written: the line ends, the quotes, the missing
// last line end, and the odd last byte of a UTF-16 file stay.
TEST_F(RecoveryTest, ARestoredSheetIsSavedInItsFilesStyle) {
  const struct {
    const char* name;
    QByteArray original;
    QByteArray saved;  // after B2 (or A1 in the UTF-16 file) became "e"
  } cases[] = {
      {"lf.csv", QByteArray("\"a\",\"b\"\n\"c\",\"d\""), QByteArray("\"a\",\"b\"\n\"c\",\"e\"")},
      {"odd.csv",
       QByteArray("\xff\xfe"
                  "a\0,\0b\0\r\0\n\0c\0,\0d\0\xc3",
                  19),
       QByteArray("\xff\xfe"
                  "e\0,\0b\0\r\0\n\0c\0,\0d\0\xc3",
                  19)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = file(c.name);
    WriteAll(path, c.original);
    const bool utf16 = c.original.startsWith("\xff\xfe");
    {
      WindowFixture earlier;
      QString p = path;
      OpenCsvPath(*earlier.window, p);
      earlier.window->MSFlexGrid1().setTextMatrix(utf16 ? 1 : 2, utf16 ? 1 : 2, u"e");
      earlier.window->state().changed();
      LeaveRecordOfEndedProgram(*earlier.window, dataFolder());
      earlier.window->state().keepUnsavedMark(0);
      earlier.window->state().dataFolder.clear();
    }
    WindowFixture restored;
    RecoveryKeeper keeper(*restored.window, dataFolder());
    restored.prompter->answers = {PromptAnswer::Yes};
    ASSERT_TRUE(OfferRecovery(*restored.window, keeper));
    if (!utf16) {
      EXPECT_EQ(restored.window->state().fileStyle().lineEnd, LineEnd::Lf);
    }
    ASSERT_EQ(uwagakiSave(*restored.window), Status::Done);
    EXPECT_EQ(ReadAll(path).toHex(' '), c.saved.toHex(' '));
    restored.window->state().dataFolder.clear();
  }
}

// The record of a sheet opened as typed on the command line, from folder.
QString LeaveRecordFrom(const QString& folder, const QString& typed, const QString& dataFolder) {
  const QString startedIn = QDir::currentPath();
  QDir::setCurrent(folder);
  WindowFixture earlier;
  QString p = typed;
  OpenCsvPath(*earlier.window, p);
  earlier.window->MSFlexGrid1().setTextMatrix(1, 1, u"edited");
  earlier.window->state().changed();
  const QString record = LeaveRecordOfEndedProgram(*earlier.window, dataFolder);
  earlier.window->state().keepUnsavedMark(0);
  earlier.window->state().dataFolder.clear();
  QDir::setCurrent(startedIn);
  return record;
}

// Rewrites a record's fields, as an older program or another version would have written them.
void RewriteRecordFields(const QString& record, const RecoveryFields& changed) {
  RecoveryReadResult read = ReadRecoveryFile(record);
  ASSERT_TRUE(read.ok());
  for (const auto& [key, value] : changed) read.fields[key] = value;
  std::vector<char> buffer(4096);
  ASSERT_EQ(SaveRecoveryRecord(RecordTarget(record),
                               RecoveryHeader(read.fields, read.cells.rows(), read.cells.cols()),
                               read.cells, buffer),
            0);
}

// A record names its file absolutely: started from another folder that holds a file of the
// same relative name, the restored sheet still saves into its own file. A record that cannot
// vouch for its file (an older one with the path as typed, or a file replaced since) asks
// where to save, naming both files, and the sheet stays unsaved until a save succeeds.
TEST_F(RecoveryTest, ARestoredSheetSavesIntoItsOwnFileOrAsksWhere) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("first/fx")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("second/fx")));
  const QString first = file("first/fx/data.csv");
  const QString second = file("second/fx/data.csv");
  WriteAll(first, "first\r\n");
  WriteAll(second, "second\r\n");
  const QString startedIn = QDir::currentPath();
  QDir::setCurrent(file("second"));
  struct Back {
    QString folder;
    ~Back() { QDir::setCurrent(folder); }
  } back{startedIn};

  LeaveRecordFrom(file("first"), QStringLiteral("fx/data.csv"), dataFolder());
  RecoveryKeeper keeper(window(), dataFolder());
  f.prompter->answers = {PromptAnswer::Yes};
  ASSERT_TRUE(OfferRecovery(window(), keeper));
  EXPECT_EQ(window().state().currentFilePath(), first);
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - *fx/data.csv"));
  const auto asked = f.prompter->messages.size();
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), asked);
  EXPECT_EQ(ReadAll(first), QByteArray("edited\r\n"));
  EXPECT_EQ(ReadAll(second), QByteArray("second\r\n"));
  keeper.forget();

  struct Case {
    const char* what;
    std::function<void(const QString& record)> change;
    QString named;     // the record's file as the question names it
    QString resolved;  // the file under that name now
    QString note;
  };
  const Case cases[] = {
      {"an older record with the path as typed",
       [](const QString& record) {
         RewriteRecordFields(record, {{QStringLiteral("path"), QStringLiteral("fx/data.csv")}});
       },
       QStringLiteral("fx/data.csv"), second, QStringLiteral("同じファイルか確かめられません")},
      {"a file replaced by another one",
       [&](const QString&) {
         WriteAll(file("new.csv"), "edited\r\n");
         ASSERT_TRUE(QFile::remove(first));
         ASSERT_TRUE(QFile::rename(file("new.csv"), first));
       },
       first, first, QStringLiteral("別のファイルに置き換えられています")},
      {"a file deleted", [&](const QString&) { ASSERT_TRUE(QFile::remove(first)); }, first, first,
       QStringLiteral("見つかりません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(first, "first\r\n");
    WriteAll(second, "second\r\n");
    NewSheet(window());
    window().state().keepUnsavedMark(0);
    c.change(LeaveRecordFrom(file("first"), QStringLiteral("fx/data.csv"), dataFolder()));
    const QByteArray firstBefore = ReadAll(first);
    f.prompter->answers = {PromptAnswer::Yes};
    ASSERT_TRUE(OfferRecovery(window(), keeper));
    EXPECT_TRUE(f.prompter->messages.back().text.contains(c.note));

    // Save asks where, naming both; cancelled, nothing is written and the sheet stays unsaved.
    f.prompter->chosenFiles = {std::nullopt};
    EXPECT_EQ(uwagakiSave(window()), Status::Failed);
    const QString told = f.prompter->messages.back().text;
    EXPECT_TRUE(told.contains(QStringLiteral("元のファイル：") + c.named)) << told.toStdString();
    EXPECT_TRUE(
        told.contains(QStringLiteral("いまその名前のファイル：") + c.resolved + u'（' + c.note))
        << told.toStdString();
    ASSERT_FALSE(f.prompter->fileDialogs.empty());
    EXPECT_EQ(f.prompter->fileDialogs.back().startPath, c.resolved);
    EXPECT_EQ(window().state().aFlag(), 1);
    EXPECT_TRUE(window().windowTitle().contains(u'*'));
    EXPECT_EQ(ReadAll(second), QByteArray("second\r\n"));
    EXPECT_EQ(ReadAll(first), firstBefore);

    // The save question asks the same way; a name chosen is saved, and from then on it is the
    // sheet's file.
    f.prompter->answers = {PromptAnswer::Yes};
    f.prompter->chosenFiles = {file("chosen.csv")};
    EXPECT_EQ(aFlagCheck(window()), PromptAnswer::Yes);
    EXPECT_EQ(ReadAll(file("chosen.csv")), QByteArray("edited\r\n"));
    EXPECT_EQ(window().state().aFlag(), 0);
    window().state().changed();
    const auto before = f.prompter->messages.size();
    EXPECT_EQ(uwagakiSave(window()), Status::Done);
    EXPECT_EQ(f.prompter->messages.size(), before);
    QFile::remove(file("chosen.csv"));
    keeper.forget();
  }
}

// Started with a file: the file stays the sheet. A record of that very file is offered to
// apply to it; a record of another file (or of this one as it was before a change) is left for
// a start without a file, and the status bar says there is one.
TEST_F(RecoveryTest, AFileNamedAtStartIsNeverReplacedByARecordOfAnother) {
  const QString mine = file("mine.csv");
  const QString other = file("other.csv");
  WriteAll(mine, "mine\r\n");
  WriteAll(other, "other\r\n");
  const QString otherRecord = LeaveRecordFrom(dir.path(), other, dataFolder());
  RecoveryKeeper keeper(window(), dataFolder());

  open(mine);
  EXPECT_FALSE(OfferRecoveryForOpenedFile(window(), keeper));
  EXPECT_TRUE(f.prompter->messages.empty());
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("mine"));
  EXPECT_EQ(window().state().aFlag(), 0);
  EXPECT_TRUE(window().statusBar()->currentMessage().contains(
      QStringLiteral("ファイルを指定せずに起動すると")));
  EXPECT_TRUE(QFile::exists(otherRecord));

  // A record of this file, as it is: asked, and Yes applies it.
  const QString mineRecord = LeaveRecordFrom(dir.path(), mine, dataFolder());
  f.prompter->answers = {PromptAnswer::Yes};
  ASSERT_TRUE(OfferRecoveryForOpenedFile(window(), keeper));
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.startsWith(
      QStringLiteral("このファイルには、前回保存されなかった変更の記録があります。")));
  EXPECT_TRUE(f.prompter->messages[0].text.contains(mine));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("edited"));
  EXPECT_EQ(window().state().aFlag(), 1);
  EXPECT_EQ(ReadAll(mine), QByteArray("mine\r\n"));
  EXPECT_FALSE(QFile::exists(mineRecord));
  EXPECT_TRUE(QFile::exists(otherRecord));
  keeper.forget();

  // No opens the file as it is and keeps the record aside.
  open(mine);
  LeaveRecordFrom(dir.path(), mine, dataFolder());
  f.prompter->answers = {PromptAnswer::No};
  EXPECT_FALSE(OfferRecoveryForOpenedFile(window(), keeper));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("mine"));
  EXPECT_EQ(QDir(RecoveredFolder(dataFolder())).entryList(QDir::Files).size(), 1);

  // Changed since the record: not this file any more, so left for later.
  const QString changedRecord = LeaveRecordFrom(dir.path(), mine, dataFolder());
  WriteAll(mine, "mine changed\r\n");
  open(mine);
  const auto asked = f.prompter->messages.size();
  EXPECT_FALSE(OfferRecoveryForOpenedFile(window(), keeper));
  EXPECT_EQ(f.prompter->messages.size(), asked);
  EXPECT_TRUE(QFile::exists(changedRecord));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("mine changed"));
}

// A record that cannot be written is said once in the status bar, with the reason, and tried
// again after growing pauses, one writer at a time; once one is written, the status bar says so.
TEST_F(RecoveryTest, ARecordThatCannotBeWrittenIsToldOnceAndTriedAgain) {
  RecoveryKeeper keeper(window(), dataFolder());
  ASSERT_TRUE(keeper.ok());
  // Its temporary cannot be made: a folder stands in its place.
  ASSERT_TRUE(QDir().mkpath(keeper.recordPath() + QStringLiteral(".new")));
  QStatusBar* bar = window().statusBar();
  QSignalSpy said(bar, &QStatusBar::messageChanged);
  grid().setTextMatrix(1, 1, u"unsaved");
  window().state().changed();
  record(keeper);
  EXPECT_FALSE(keeper.failure().isEmpty());
  EXPECT_EQ(keeper.retryPauseMs(), RecoveryKeeper::kFirstRetryMs);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(bar->currentMessage().startsWith(QStringLiteral("クラッシュ対策が止まっています")));
  EXPECT_TRUE(bar->currentMessage().contains(keeper.failure()));
  EXPECT_TRUE(bar->isVisible() || !window().isVisible());

  // Not again before the pause is over: no writer is started.
  keeper.check();
  EXPECT_FALSE(keeper.finishWrite());
  for (int pause : {2000, 4000}) {
    keeper.retryNow();
    record(keeper);
    EXPECT_EQ(keeper.retryPauseMs(), pause);
  }
  EXPECT_EQ(said.size(), 1);  // said once

  // Nothing unsaved: nothing to protect, so no notice; the next change tries at once.
  window().state().keepUnsavedMark(0);
  keeper.check();
  EXPECT_TRUE(keeper.failure().isEmpty());
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  window().state().changed();
  record(keeper);
  EXPECT_EQ(keeper.retryPauseMs(), RecoveryKeeper::kFirstRetryMs);
  EXPECT_TRUE(bar->currentMessage().startsWith(QStringLiteral("クラッシュ対策が止まっています")));

  ASSERT_TRUE(QDir(keeper.recordPath() + QStringLiteral(".new")).removeRecursively());
  keeper.retryNow();
  record(keeper);
  EXPECT_TRUE(keeper.failure().isEmpty());
  EXPECT_EQ(ReadRecoveryFile(keeper.recordPath()).cells.view(1, 1), QStringLiteral("unsaved"));
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("クラッシュ対策の記録を再開しました。"));
  keeper.forget();

  // No folder for records at all: said the same way once there is something to keep.
  const QString folder = RecoveryFolder(dataFolder());
  ASSERT_TRUE(QDir(folder).removeRecursively());
  WriteAll(folder, "a file where the folder goes");
  RecoveryKeeper without(window(), dataFolder());
  EXPECT_FALSE(without.ok());
  EXPECT_FALSE(without.writeNow());
  EXPECT_TRUE(bar->currentMessage().startsWith(QStringLiteral("クラッシュ対策が止まっています")));
  QFile::remove(folder);
  without.retryNow();
  record(without);
  EXPECT_TRUE(without.ok());
  EXPECT_TRUE(QFile::exists(without.recordPath()));
  without.forget();
}

TEST_F(RecoveryTest, NoKeepsOneCopyAndADamagedRecordIsRefused) {
  grid().setTextMatrix(1, 1, u"unsaved");
  window().state().changed();
  const QString left = LeaveRecordOfEndedProgram(window(), dataFolder());
  RecoveryKeeper keeper(window(), dataFolder());
  f.prompter->answers = {PromptAnswer::No};
  EXPECT_FALSE(OfferRecovery(window(), keeper));
  EXPECT_FALSE(QFile::exists(left));
  const QStringList kept = QDir(RecoveredFolder(dataFolder())).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(ReadRecoveryFile(RecoveredFolder(dataFolder()) + u'/' + kept[0]).ok());
  EXPECT_FALSE(OfferRecovery(window(), keeper));

  // Damaged: a message, a copy kept, the sheet untouched.
  const QString damaged = LeaveRecordOfEndedProgram(window(), dataFolder());
  WriteAll(damaged, "broken", QIODevice::Append);
  grid().setTextMatrix(1, 1, u"current");
  const auto asked = f.prompter->messages.size();
  EXPECT_FALSE(OfferRecovery(window(), keeper));
  ASSERT_EQ(f.prompter->messages.size(), asked + 1);
  EXPECT_EQ(f.prompter->messages.back().buttons, PromptButtons::Ok);
  EXPECT_TRUE(f.prompter->messages.back().text.contains(QStringLiteral("復元できません")));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("current"));
  EXPECT_EQ(QDir(RecoveredFolder(dataFolder())).entryList(QDir::Files).size(), 2);
}

TEST_F(RecoveryTest, ASaveOverAFileChangedOnDiskAsksFirst) {
  const QString path = file("shared.csv");
  WriteAll(path, "a\r\n");
  open(path);
  grid().setTextMatrix(1, 1, u"mine");
  window().state().changed();
  WriteAll(path, "appended\r\n", QIODevice::Append);

  f.prompter->answers = {PromptAnswer::No};
  EXPECT_EQ(uwagakiSave(window()), Status::GivenUp);
  EXPECT_EQ(f.prompter->messages.back().text,
            path + QStringLiteral("\r\nこのファイルは他のプログラムによって変更されています。"
                                  "上書きしますか?"));
  EXPECT_EQ(f.prompter->messages.back().defaultButton, PromptAnswer::No);
  EXPECT_EQ(ReadAll(path), QByteArray("a\r\nappended\r\n"));
  EXPECT_EQ(window().state().aFlag(), 1);
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("mine"));

  // Replaced by another file (a rename over it) counts too; Yes overwrites.
  WriteAll(file("other.csv"), "a\r\nappended\r\n");
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(file("other.csv"), path));
  f.prompter->answers = {PromptAnswer::Yes};
  EXPECT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(ReadAll(path), QByteArray("mine\r\n"));
  // Its own save is no change: the next one asks nothing.
  const auto asked = f.prompter->messages.size();
  EXPECT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), asked);
}

TEST_F(RecoveryTest, ActivationOffersToReloadOnceAndOnlyAsks) {
  const QString path = file("watched.csv");
  WriteAll(path, "first\r\n");
  open(path);
  FileChangeWatch watch(window());
  watch.windowDeactivated();
  watch.windowActivated();
  EXPECT_TRUE(f.prompter->messages.empty());

  // Changed while the window was active: not asked when the user comes back from elsewhere.
  WriteAll(path, "second, again\r\n");
  watch.windowDeactivated();
  watch.windowActivated();
  EXPECT_TRUE(f.prompter->messages.empty());
  watch.windowDeactivated();
  WriteAll(path, "second\r\n");
  f.prompter->answers = {PromptAnswer::No};
  watch.windowActivated();
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.contains(QStringLiteral("再読み込みしますか?")));
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("first"));
  watch.windowActivated();  // the same change is not asked about again
  EXPECT_EQ(f.prompter->messages.size(), 1u);

  watch.windowDeactivated();
  WriteAll(path, "third-longer\r\n");
  f.prompter->answers = {PromptAnswer::Yes};
  watch.windowActivated();
  EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("third-longer"));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("TavloEditor - ") + path);
  EXPECT_EQ(window().state().aFlag(), 0);
  // Read again: saving asks nothing.
  const auto asked = f.prompter->messages.size();
  window().state().changed();
  EXPECT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), asked);
}

}  // namespace
}  // namespace tavlo
