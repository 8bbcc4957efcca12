// Saves written in place (the folder takes no temporary file) on a disk that fills up midway:
// after every save the file's old content is whole, in the file or in the copy the message
// names, and the program's own failed write is never taken for another program's change.
#include "app/main_window.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "support/scratch_mount.h"
#include "support/window_fixture.h"
#include "support/without_dac_override.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::ScratchMount;
using testing::WindowFixture;
using testing::WithoutDacOverride;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Takes every byte the file system has left.
void Fill(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  const QByteArray block(4096, 'f');
  while (file.write(block) == block.size() && file.flush()) {
  }
}

class SaveInPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mount = ScratchMount::Tmpfs(dir.filePath(QStringLiteral("small")), "2m");
    if (!mount->ok()) GTEST_SKIP() << "needs the superuser to mount a file system";
    folder = dir.filePath(QStringLiteral("small/closed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    path = folder + QStringLiteral("/full.csv");
    filler = dir.filePath(QStringLiteral("small/filler"));
    backups = f.window->state().dataFolder + QStringLiteral("/before-save");
  }

  // Opens the file, closes its folder to new files, fills the disk and makes the sheet far
  // bigger than the room left.
  void OpenAndFill(bool answerBinaryQuestion = false) {
    MainWindow& window = *f.window;
    if (answerBinaryQuestion) f.prompter->answers.push_back(PromptAnswer::Yes);
    QString opened = path;
    OpenCsvPath(window, opened);
    ASSERT_EQ(window.state().currentFilePath(), path);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    Fill(filler);
    GridControl& grid = window.MSFlexGrid1();
    grid.setRows(3001);
    for (int r = 1; r <= 3000; ++r) grid.setTextMatrix(r, 2, QString(300, u'n'));
    window.state().changed();
  }

  // Ctrl+S declining Save As: the only question is the failure's own.
  QString FailingSave() {
    const std::size_t asked = f.prompter->messages.size();
    f.prompter->answers.push_back(PromptAnswer::No);
    EXPECT_EQ(uwagakiSave(*f.window), Status::Failed);
    EXPECT_EQ(f.prompter->messages.size(), asked + 1);
    const QString text = f.prompter->messages.back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("書き込みエラー #"))) << text.toStdString();
    return text;
  }

  QStringList Copies() const { return QDir(backups).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir dir;
  WindowFixture f;
  std::unique_ptr<ScratchMount> mount;
  QString folder, path, filler, backups;
};

TEST_F(SaveInPlaceTest, AFailedWriteGivesTheFileItsOldContentBack) {
  const QByteArray old = QByteArray("old,content\r\n").repeated(2000);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  OpenAndFill();
  const WithoutDacOverride closedFolder;
  ASSERT_TRUE(closedFolder.ok());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const QString text = FailingSave();
    EXPECT_TRUE(text.contains(QStringLiteral("ファイルは保存前の内容に戻しました。")))
        << text.toStdString();
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(f.window->state().aFlag(), 1);
  }
  // Room again: the save goes through.
  QFile::remove(filler);
  EXPECT_EQ(uwagakiSave(*f.window), Status::Done);
  EXPECT_EQ(ReadAll(path).size(), 2000 * (4 + 300 + 2) + 1000 * (1 + 300 + 2));
  EXPECT_TRUE(Copies().isEmpty());
}

TEST_F(SaveInPlaceTest, WhenTheOldContentCannotGoBackItsCopyIsNeverReplaced) {
  // A file with a hole: putting its zeros back needs room the failed write has taken.
  QByteArray old = "a,b\r\n";
  {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, old.constData(), old.size()), old.size());
    ASSERT_EQ(::pwrite(fd, "z\r\n", 3, 200 * 1024), 3);
    ::close(fd);
    old = ReadAll(path);
  }
  OpenAndFill(true);
  const WithoutDacOverride closedFolder;
  ASSERT_TRUE(closedFolder.ok());
  const QString copy = backups + QStringLiteral("/full.csv");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const QString text = FailingSave();
    EXPECT_TRUE(text.contains(QStringLiteral("保存前の内容は次の写しに残っています：") + copy))
        << text.toStdString();
    EXPECT_EQ(ReadAll(copy), old);
    EXPECT_EQ(Copies(), QStringList{QStringLiteral("full.csv")});
    EXPECT_FALSE(FileChangedOnDisk(f.window->state()));
  }
  QFile::remove(filler);
  EXPECT_EQ(uwagakiSave(*f.window), Status::Done);
  EXPECT_TRUE(ReadAll(path).contains(QByteArray(300, 'n')));
  EXPECT_TRUE(Copies().isEmpty());
}

}  // namespace
}  // namespace tavlo
