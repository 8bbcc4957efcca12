/*
 * Tests the main window from start to close: where the per-user data folder lies and its
 * permissions, how a stored startup template setting is kept or deleted, and which command-line
 * names are opened. It also checks how recovery records and undo snapshots are kept, offered or
 * removed. Each test builds a WindowFixture whose prompter collects the messages shown and takes
 * queued answers, so the questions and their order are checked without dialogs. Files are made
 * with touch in temporary folders or in the data folder the fixture's window uses.
 */
#include "app/main_window.h"
#include "core/data_folder.h"
#include "csv/csv_commands.h"
#include "csv/recovery_keeper.h"
#include "csvformat/openable_file.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "support/window_fixture.h"
#include "templates/template_files.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::DefaultStartupOptions;
using testing::WindowFixture;

// Creates or truncates the file and writes the bytes. The file is closed when QFile leaves scope,
// so the bytes are on disk before the caller goes on. A failed ASSERT here returns only from this
// helper, not from the test.
void touch(const QString& path, const QByteArray& content = {}) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// The folder a fixture's window uses, found from the default startup options' executable folder.
QString dataFolderFor(const QString& executableDir) {
  return DataFolderPath(executableDir);
}

// The folder takes the last name of the executable's folder, /opt/Sheets giving <base>/Sheets. The
// listed system, build and root folders all share TavloEditor instead.
TEST(DataFolderTest, NamedAfterTheExecutablesFolder) {
  const QString base = qEnvironmentVariable("XDG_DATA_HOME");
  EXPECT_EQ(DataFolderPath(QStringLiteral("/opt/Sheets")), base + QStringLiteral("/Sheets"));
  for (const char* shared :
       {"/usr/bin", "/usr/local/sbin", "/usr/libexec", "/work/build-asan", "/"})
    EXPECT_EQ(DataFolderPath(QString::fromLatin1(shared)), base + QStringLiteral("/TavloEditor"))
        << shared;
  const QString folder = DataFolderPath(QStringLiteral("/opt/Private"));
  // The two checks below look only at the permission bits: no group or other access at all, and
  // full owner access.
  ASSERT_TRUE(MakeDataFolder(folder));
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo(folder).permissions().testFlags(
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  // Removed so that a later run starts without it.
  QDir(folder).removeRecursively();
}

// Settings 0, 3 and a non-number name no existing template file, so each is deleted at start and
// the window keeps its default 57 rows.
TEST(StartupTest, StartupTemplateSettingIsDeletedWhenItsSlotIsEmpty) {
  const QString folder = dataFolderFor(DefaultStartupOptions().executableDir);
  for (const QByteArray& setting : {QByteArray("0\r\n"), QByteArray("3\r\n"), QByteArray("abc")}) {
    QDir().mkpath(folder);
    touch(StartupTemplateSettingPath(folder), setting);
    WindowFixture f;
    EXPECT_FALSE(QFile::exists(StartupTemplateSettingPath(folder))) << setting.toStdString();
    EXPECT_EQ(f.window->MSFlexGrid1().Rows(), 57);
  }
  // A slot whose file exists keeps the setting.
  QDir().mkpath(folder);
  // The setting 2.4 is read as slot 2, whose file exists, so it stays and the window records
  // template 2.
  touch(StartupTemplateSettingPath(folder), "2.4\r\n");
  touch(TemplateFilePath(folder, 2));
  WindowFixture f;
  EXPECT_TRUE(QFile::exists(StartupTemplateSettingPath(folder)));
  EXPECT_EQ(f.window->state().startTemplateNo, 2);
}

TEST(StartupTest, CommandLineOpensWhatTheOpenDialogLists) {
  QTemporaryDir dir;
  // An uppercase extension and a space in the name must both open without a message.
  const QString spaced = dir.path() + QStringLiteral("/my data.CSV");
  touch(spaced, "a,b\r\n");
  {
    WindowFixture f({spaced});
    EXPECT_TRUE(f.prompter->messages.empty());
    // Cell (1,2) holds the second field of the first line, which shows the file was parsed and not
    // just named.
    EXPECT_EQ(f.window->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("b"));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("TavloEditor - ") + spaced);
  }
  {
    // The shell has taken its quoting away: a double quote left is part of the name.
    const QString quoted = dir.path() + QStringLiteral("/say \"hi\".csv");
    touch(quoted, "x,y\r\n");
    WindowFixture f({quoted});
    EXPECT_TRUE(f.prompter->messages.empty());
    EXPECT_EQ(f.window->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("y"));
    EXPECT_EQ(f.window->state().currentFilePath(), quoted);
  }
  // What a desktop hands over for a double click: a TSV file, a spreadsheet's "Unicode text".
  for (const QString& name :
       {QStringLiteral("/list.tsv"), QStringLiteral("/list.TAB"), QStringLiteral("/unicode.txt")}) {
    const QString path = dir.path() + name;
    // UTF-16 LE with its mark, TAB between fields.
    touch(path, QByteArray("\xFF\xFEp\0\t\0q\0\r\0\n\0", 12));
    WindowFixture f({path});
    EXPECT_TRUE(f.prompter->messages.empty()) << name.toStdString();
    EXPECT_EQ(f.window->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("q"));
    EXPECT_EQ(f.window->state().currentFilePath(), path);
  }
  {
    // A path with spaces typed without quotes arrives as several names; joined again by single
    // spaces they name the file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("My Files")));
    const QString list = dir.path() + QStringLiteral("/My Files/list.csv");
    touch(list, "m,n\r\n");
    // The two arguments joined by one space give .../My Files/list.csv, which exists.
    WindowFixture f({dir.path() + QStringLiteral("/My"), QStringLiteral("Files/list.csv")});
    EXPECT_TRUE(f.prompter->messages.empty());
    EXPECT_EQ(f.window->state().currentFilePath(), list);
    EXPECT_EQ(f.window->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("n"));
  }
  {
    // An extension outside the openable list gives one warning and leaves the untitled window.
    WindowFixture f({dir.path() + QStringLiteral("/book.xlsx")});
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("CSVファイルを指定して下さい"));
    EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor"));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("TavloEditor - 無題"));
  }
  {
    // One file at a time: the first opens, and the user is told the others did not.
    const QString second = dir.path() + QStringLiteral("/second.csv");
    touch(second, "p,q\r\n");
    // With two openable files, the first is shown and the message ends with its path.
    WindowFixture f({spaced, second});
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_TRUE(f.prompter->messages[0].text.startsWith(
        QStringLiteral("ファイルは一度に一つずつ開きます。")));
    EXPECT_TRUE(f.prompter->messages[0].text.endsWith(spaced));
    EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Information);
    EXPECT_EQ(f.window->state().currentFilePath(), spaced);
    EXPECT_EQ(f.window->MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("b"));
  }
}

// The command line and a drop open the files the Open dialog offers, and only those.
TEST(StartupTest, OpenableNamesAreWhatTheOpenDialogLists) {
  // Each openable extension must appear as a *.ext pattern in the dialog filter, so the two lists
  // stay the same.
  for (const QStringView extension : kOpenableExtensions)
    EXPECT_TRUE(OpenDialogFilter().contains(QStringLiteral("*") + extension.toString()))
        << extension.toString().toStdString();
  // Case and folders do not matter, but the extension must end the name. A bare 'csv', '.bak'
  // after it, a trailing space and the empty name are refused.
  const std::pair<const char*, bool> cases[] = {
      {"a.csv", true},   {"A.CSV", true},      {"x/list.Tsv", true}, {"b.tab", true},
      {"u.txt", true},   {"book.xlsx", false}, {"csv", false},       {"a.csv.bak", false},
      {"a.txt ", false}, {"", false},
  };
  for (const auto& [name, openable] : cases)
    EXPECT_EQ(IsOpenableFileName(QString::fromUtf8(name)), openable) << name;
  // Joined again only when the joined name is a file: two files open the first.
  QTemporaryDir dir;
  const QString first = dir.path() + QStringLiteral("/a.csv");
  touch(first);
  // The first name is a file, so it wins and b.csv is dropped.
  EXPECT_EQ(CommandLineFile({first, QStringLiteral("b.csv")}), first);
  // Neither name nor the joined 'My Files.csv' exists yet, so the result is empty; once it is
  // touched, the joined name is returned.
  EXPECT_EQ(CommandLineFile({dir.path() + QStringLiteral("/My"), QStringLiteral("Files.csv")}),
            QString());
  touch(dir.path() + QStringLiteral("/My Files.csv"));
  EXPECT_EQ(CommandLineFile({dir.path() + QStringLiteral("/My"), QStringLiteral("Files.csv")}),
            dir.path() + QStringLiteral("/My Files.csv"));
}

// A file named on the command line is what the window shows: a record of another file left by
// a program that was killed is not offered over it (no question stands between the user and
// the file), and it waits for the next start without a file.
TEST(StartupTest, ARecordOfAnotherFileWaitsForAStartWithoutAFile) {
  QTemporaryDir dir;
  const QString named = dir.path() + QStringLiteral("/named.csv");
  const QString other = dir.path() + QStringLiteral("/other.csv");
  touch(named, "named\r\n");
  touch(other, "other\r\n");
  {
    // Leaves an unsaved edit of the other file and writes its recovery record.
    WindowFixture killed({other});
    killed.window->MSFlexGrid1().setTextMatrix(1, 1, u"edited");
    killed.window->state().changed();
    // writeNow writes the record at once, so it exists before this fixture ends.
    RecoveryKeeper keeper(*killed.window, killed.window->state().dataFolder);
    ASSERT_TRUE(keeper.writeNow());
    // Its record stays, as a killed program leaves it.
    killed.window->state().dataFolder.clear();
  }
  {
    // With a file named, KeepRecoveryRecords asks nothing and the named file stays shown.
    WindowFixture started({named});
    started.controller->KeepRecoveryRecords();
    EXPECT_TRUE(started.prompter->messages.empty());
    EXPECT_EQ(started.window->MSFlexGrid1().TextMatrix(1, 1), QStringLiteral("named"));
    EXPECT_EQ(started.window->windowTitle(), QStringLiteral("TavloEditor - ") + named);
    // Cleared for the same reason, so the other file's record is still there for the plain start
    // below.
    started.window->state().dataFolder.clear();
  }
  WindowFixture plain;
  // The queued Yes answers the restore question, which brings back the edit and the other file's
  // path.
  plain.prompter->answers = {PromptAnswer::Yes};
  plain.controller->KeepRecoveryRecords();
  ASSERT_EQ(plain.prompter->messages.size(), 1u);
  EXPECT_TRUE(plain.prompter->messages[0].text.startsWith(
      QStringLiteral("前回保存されなかった変更があります。復元しますか?")));
  EXPECT_EQ(plain.window->MSFlexGrid1().TextMatrix(1, 1), QStringLiteral("edited"));
  EXPECT_EQ(plain.window->state().currentFilePath(), other);
  // Marking the restored document unchanged lets the fixture close without the save question.
  plain.window->state().keepUnsavedMark(0);
}

// The names tmp followed by digits are the snapshots removed on close. stemp001 does not match and
// survives.
TEST(ShutdownTest, ClosingDeletesSnapshotsUnlessCancelled) {
  WindowFixture f;
  MainWindow& w = *f.window;
  const QString folder = w.state().dataFolder;
  touch(folder + QStringLiteral("/tmp0"));
  touch(folder + QStringLiteral("/tmp12"));
  touch(folder + QStringLiteral("/stemp001"));

  // changed() marks the document, so closing asks the save question. Cancel refuses the close
  // event and leaves the snapshots.
  w.state().changed();
  f.prompter->answers = {PromptAnswer::Cancel};
  QCloseEvent cancelled;
  QApplication::sendEvent(&w, &cancelled);
  EXPECT_FALSE(cancelled.isAccepted());
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/tmp0")));
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("現在のファイルを保存しますか？"));
  EXPECT_EQ(f.prompter->messages[0].buttons, PromptButtons::YesNoCancel);
  // The title is the window's, with the untitled name.
  EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor - 無題"));

  // With the mark cleared, the second close is accepted at once.
  w.state().keepUnsavedMark(0);
  QCloseEvent accepted;
  QApplication::sendEvent(&w, &accepted);
  EXPECT_TRUE(accepted.isAccepted());
  EXPECT_EQ(f.prompter->messages.size(), 1u);  // nothing asked without changes
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/tmp0")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/tmp12")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/stemp001")));
}

// Both windows share the data folder. The first keeps snapshots in it directly, while the second
// uses a subfolder of it that is removed whole when the second closes; the first's snapshot stays.
TEST(ShutdownTest, ASecondCopyKeepsItsSnapshotsApart) {
  WindowFixture first;
  WindowFixture second;
  const DocumentState& a = first.window->state();
  const DocumentState& b = second.window->state();
  EXPECT_EQ(a.snapshotFolder(), a.dataFolder);
  EXPECT_EQ(b.dataFolder, a.dataFolder);
  EXPECT_NE(b.snapshotFolder(), a.snapshotFolder());
  EXPECT_TRUE(b.snapshotFolder().startsWith(b.dataFolder + u'/'));
  touch(a.snapshotFolder() + QStringLiteral("/tmp0"));
  touch(b.snapshotFolder() + QStringLiteral("/tmp0"));
  QCloseEvent close;
  QApplication::sendEvent(second.window.get(), &close);
  EXPECT_TRUE(close.isAccepted());
  EXPECT_FALSE(QFileInfo::exists(b.snapshotFolder()));
  EXPECT_TRUE(QFile::exists(a.snapshotFolder() + QStringLiteral("/tmp0")));
}

// At start, an undo folder whose process has ended is removed with its contents; the folder named
// for this process stays.
TEST(StartupTest, SnapshotFoldersOfEndedCopiesAreRemoved) {
  const QString folder = dataFolderFor(DefaultStartupOptions().executableDir);
  // No process has pid 2^22 + 1 (above the system's limit); this process is alive.
  const QString abandoned = folder + QStringLiteral("/undo-4194305-1");
  const QString alive =
      folder + QStringLiteral("/undo-") + QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(abandoned);
  QDir().mkpath(alive);
  touch(abandoned + QStringLiteral("/tmp0"));
  WindowFixture f;
  EXPECT_FALSE(QFileInfo::exists(abandoned));
  EXPECT_TRUE(QFileInfo::exists(alive));
}

// Exit (File item 8) asks the save question. Cancel stops it. No ends the program once, counted in
// exits, and keeps the snapshots, unlike closing the window.
TEST(ShutdownTest, ExitEndsAtOnceAndKeepsSnapshots) {
  WindowFixture f;
  MainWindow& w = *f.window;
  const QString folder = w.state().dataFolder;
  touch(folder + QStringLiteral("/tmp0"));
  w.state().changed();
  f.prompter->answers = {PromptAnswer::Cancel, PromptAnswer::No};
  w.mFile(8)->trigger();
  EXPECT_EQ(f.exits, 0);
  w.mFile(8)->trigger();
  EXPECT_EQ(f.exits, 1);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/tmp0")));
}

// Cancel keeps the edit and flag 1. No clears the grid and the flag. The third New has no changes
// and asks nothing, so there are two messages in all.
TEST(FileMenuTest, NewAsksTheSaveQuestion) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  grid.setTextMatrix(1, 1, u"changed");
  w.state().changed();
  f.prompter->answers = {PromptAnswer::Cancel};
  w.mFile(0)->trigger();
  EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("changed"));
  EXPECT_EQ(w.state().aFlag(), 1);
  f.prompter->answers = {PromptAnswer::No};
  w.mFile(0)->trigger();
  EXPECT_EQ(grid.TextMatrix(1, 1), QString());
  EXPECT_EQ(w.state().aFlag(), 0);
  w.mFile(0)->trigger();  // no changes: no question
  EXPECT_EQ(f.prompter->messages.size(), 2u);
}

// The external opener is replaced to record its targets. Help item 0 opens the local help.htm,
// item 1 an https address, and item 2 shows a message naming the program.
TEST(HelpMenuTest, OpensTheManualAndShowsTheVersion) {
  WindowFixture f;
  MainWindow& w = *f.window;
  QStringList opened;
  f.controller->setOpenExternal([&opened](const QString& target) {
    opened << target;
    return true;
  });
  w.mhelp(0)->trigger();
  w.mhelp(1)->trigger();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/help.htm")));
  EXPECT_TRUE(opened[1].startsWith(QStringLiteral("https://")));
  w.mhelp(2)->trigger();
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.contains(QStringLiteral("TavloEditor")));
}

}  // namespace
}  // namespace tavlo
