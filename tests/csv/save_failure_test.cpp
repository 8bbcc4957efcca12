// Saves that the system refuses: the old file stays byte for byte, no temporary file is left,
// the sheet keeps its changes, and the message names the file and the reason and offers
// another name.
#include "app/main_window.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "support/scratch_mount.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::ScratchMount;
using testing::WindowFixture;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Where the file lies and what happens to it after it was opened; the mount stays for the
// test's length.
struct Placement {
  QString path;                         // the file the sheet is opened from
  std::unique_ptr<ScratchMount> mount;  // null when the case needs none
  bool skip = false;                    // the case needs a mount that could not be made
};

struct FailureCase {
  const char* name;
  std::function<Placement(const QString& dir)> prepare;  // makes the old file
  std::function<void(const QString& path)> afterOpen;
  int error;
  bool changedOnDisk;  // the save first asks whether to overwrite a changed file
};

const QByteArray kOld = QByteArray("old,content\r\n").repeated(2000);

class SaveFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  QTemporaryDir dir;
  WindowFixture f;
};

TEST_P(SaveFailureTest, KeepsTheOldFileAndTheChangesAndOffersSaveAs) {
  const FailureCase& c = GetParam();
  Placement setup = c.prepare(dir.path());
  if (setup.skip) GTEST_SKIP() << "needs the superuser to mount a file system";
  MainWindow& window = *f.window;
  QString path = setup.path;
  OpenCsvPath(window, path);
  ASSERT_EQ(window.state().currentFilePath(), path);
  if (c.afterOpen) c.afterOpen(path);
  const QByteArray before = ReadAll(path);
  // About 2 MB: more than the small file system holds.
  GridControl& grid = window.MSFlexGrid1();
  grid.setRows(3001);
  for (int r = 1; r <= 3000; ++r) grid.setTextMatrix(r, 2, QString(300, u'n'));
  window.state().changed();

  if (c.changedOnDisk) f.prompter->answers.push_back(PromptAnswer::Yes);
  f.prompter->answers.push_back(PromptAnswer::No);  // no other name
  EXPECT_EQ(uwagakiSave(window), Status::Failed);
  const MessageRequest& shown = f.prompter->messages.back();
  EXPECT_TRUE(shown.text.startsWith(QStringLiteral("書き込みエラー #")))
      << shown.text.toStdString();
  EXPECT_TRUE(shown.text.contains(path + QStringLiteral("：") + Reason(c.error)))
      << shown.text.toStdString();
  EXPECT_TRUE(shown.text.endsWith(QStringLiteral("別の名前で保存しますか?")));
  EXPECT_EQ(shown.buttons, PromptButtons::YesNo);
  EXPECT_EQ(shown.icon, PromptIcon::Critical);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(window.state().aFlag(), 1);
  EXPECT_EQ(grid.TextMatrix(3000, 2), QString(300, u'n'));
  const QString folder = QFileInfo(path).absolutePath();
  EXPECT_TRUE(
      QDir(folder).entryList({QStringLiteral(".*.tavlo-*")}, QDir::Files | QDir::Hidden).isEmpty());

  // Yes: the sheet goes to the name chosen instead, and becomes that file.
  const QString elsewhere = dir.path() + QStringLiteral("/elsewhere.csv");
  if (c.changedOnDisk) f.prompter->answers.push_back(PromptAnswer::Yes);
  f.prompter->answers.push_back(PromptAnswer::Yes);
  f.prompter->chosenFiles = {elsewhere};
  EXPECT_EQ(uwagakiSave(window), Status::Done);
  EXPECT_EQ(window.state().currentFilePath(), elsewhere);
  EXPECT_EQ(window.state().aFlag(), 0);
  EXPECT_EQ(ReadAll(elsewhere).size(), 2000 * (4 + 300 + 2) + 1000 * (1 + 300 + 2));
  EXPECT_EQ(ReadAll(path), before);
}

Placement OnSmallTmpfs(const QString& dir) {
  Placement setup;
  setup.mount = ScratchMount::Tmpfs(dir + QStringLiteral("/small"), "256k");
  setup.skip = !setup.mount->ok();
  setup.path = dir + QStringLiteral("/small/full.csv");
  if (!setup.skip) WriteAll(setup.path, kOld);
  return setup;
}

Placement OnReadOnlyView(const QString& dir) {
  Placement setup;
  QDir().mkpath(dir + QStringLiteral("/source"));
  WriteAll(dir + QStringLiteral("/source/locked.csv"), kOld);
  setup.mount =
      ScratchMount::ReadOnlyView(dir + QStringLiteral("/source"), dir + QStringLiteral("/view"));
  setup.skip = !setup.mount->ok();
  setup.path = dir + QStringLiteral("/view/locked.csv");
  return setup;
}

Placement InOwnFolder(const QString& dir) {
  Placement setup;
  QDir().mkpath(dir + QStringLiteral("/folder"));
  setup.path = dir + QStringLiteral("/folder/plain.csv");
  WriteAll(setup.path, kOld);
  return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SaveFailureTest,
    ::testing::Values(FailureCase{"DiskFullDuringTheWrite", OnSmallTmpfs, nullptr, ENOSPC, false},
                      FailureCase{"ReadOnlyFileSystem", OnReadOnlyView, nullptr, EROFS, false},
                      FailureCase{"FileMadeReadOnly", InOwnFolder,
                                  [](const QString& path) {
                                    ::chmod(QFile::encodeName(path).constData(), 0444);
                                  },
                                  EACCES, false},
                      FailureCase{"FolderRemoved", InOwnFolder,
                                  [](const QString& path) {
                                    QDir(QFileInfo(path).absolutePath()).removeRecursively();
                                  },
                                  ENOENT, true}),
    [](const ::testing::TestParamInfo<FailureCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace tavlo
