// Every change the user makes marks the sheet as changed and can be undone: undo after a
// save, typing followed by a block command, a multi-line cell copied and pasted, and a data
// folder where no snapshot can be written.
#include "commands/clipboard_commands.h"
#include "commands/command_test_support.h"
#include "commands/edit_commands.h"
#include "commands/undo.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace tavlo {
namespace {

using testing::CommandTest;
using testing::WindowFixture;

class UndoableChangesTest : public CommandTest {
 protected:
  // Typing into the edit line on the current cell, key by key.
  void type(const QString& text) { QTest::keyClicks(&window().Text1(), text); }
};

TEST_F(UndoableChangesTest, UndoAfterASaveMarksTheSheetAsChanged) {
  fill(2, 2, {u"before"});
  select(2, 2);
  ASSERT_EQ(SaveUndo(window(), kUndoBlock), Status::Done);
  fill(2, 2, {u"after"});
  state().keepUnsavedMark(0);  // as a save leaves it
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("before"));
  EXPECT_EQ(state().aFlag(), 1);
}

// Typing and then a block command on the same cell: the first undo gives back the typed text,
// the second the text the cell had before.
TEST_F(UndoableChangesTest, TypingBeforeABlockCommandIsItsOwnUndoStep) {
  struct Case {
    const char* name;
    int item;
    QString after;  // the cell once the command ran
  };
  const Case cases[] = {
      {"delete", 5, QString()}, {"cut", 2, QString()}, {"paste", 4, QStringLiteral("pasted")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(3, 2, {u"original"});
    select(3, 2);
    settle();
    const int undoCount = state().undoCount;
    clipboard().setText(QStringLiteral("pasted\r\n"));
    window().Text1().selectAll();
    type(QStringLiteral("typed"));
    ASSERT_EQ(grid().TextMatrix(3, 2), QStringLiteral("typed"));
    EditMenuClick(window(), c.item);
    EXPECT_EQ(grid().TextMatrix(3, 2), c.after);
    EXPECT_EQ(state().undoCount, undoCount + 2);
    EditMenuClick(window(), 0);
    EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("typed"));
    EXPECT_EQ(window().Text1().text(), QStringLiteral("typed"));
    EditMenuClick(window(), 0);
    EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("original"));
    EXPECT_EQ(window().Text1().text(), QStringLiteral("original"));
    EXPECT_EQ(state().undoCount, undoCount);
    EXPECT_EQ(state().aFlag(), 1);
  }
  EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

TEST_F(UndoableChangesTest, NoTypingMeansNoExtraStep) {
  fill(3, 2, {u"kept"});
  select(3, 2);
  settle();
  EditMenuClick(window(), 5);
  EXPECT_EQ(state().undoCount, 1);
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(3, 2), QStringLiteral("kept"));
  EXPECT_EQ(state().undoCount, 0);
}

// Text this program put on the clipboard keeps its line feeds inside the cell; the same text
// from another program has Unix line ends, one row per line.
TEST_F(UndoableChangesTest, OwnMultiLineTextPastesIntoOneCell) {
  fill(1, 1, {u"first\nsecond"});
  fill(6, 3, {u"below"});
  select(1, 1);
  settle();
  window().Text1().selectAll();
  EditMenuClick(window(), 3);  // copies the edit line's selection
  ASSERT_EQ(clipboard().text(), QStringLiteral("first\nsecond"));
  EXPECT_TRUE(clipboard().mimeData()->hasFormat(QString::fromLatin1(kOwnClipFormat)));
  select(5, 3);
  EditMenuClick(window(), 4);
  EXPECT_EQ(grid().TextMatrix(5, 3), QStringLiteral("first\nsecond"));
  EXPECT_EQ(grid().TextMatrix(6, 3), QStringLiteral("below"));

  // Copied cells carry the mark too.
  fill(8, 1, {u"x\ny|z"});
  select(8, 1, 8, 2);
  EditMenuClick(window(), 3);
  select(9, 1);
  EditMenuClick(window(), 4);
  EXPECT_EQ(block(9, 1, 2, 2), QStringList({QStringLiteral("x\ny|z"), QStringLiteral("|")}));

  clipboard().setText(QStringLiteral("first\nsecond"));  // from another program
  select(5, 4);
  EditMenuClick(window(), 4);
  EXPECT_EQ(grid().TextMatrix(5, 4), QStringLiteral("first"));
  EXPECT_EQ(grid().TextMatrix(6, 4), QStringLiteral("second"));
}

// With a data folder that cannot be created, start-up says so once; editing, moving and the
// block commands then go on without undo and without further messages.
TEST(UnusableDataFolderTest, SaidOnceAndEditingGoesOnWithoutUndo) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
  WindowFixture f;
  qputenv("XDG_DATA_HOME", oldHome);
  MainWindow& window = *f.window;
  GridControl& grid = window.MSFlexGrid1();

  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.startsWith(QStringLiteral("書き込みエラー #75")));
  QAction* undo = window.mEdit(0);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(undo->text().contains(QStringLiteral("使用不可"))) << undo->text().toStdString();

  for (int r = 1; r <= 4; ++r) {
    grid.setRow(r);
    grid.setCol(1);
    QTest::keyClicks(&window.Text1(), QStringLiteral("v%1").arg(r));
  }
  grid.setRow(1);
  QGuiApplication::clipboard()->setText(QStringLiteral("p\r\n"));
  EditMenuClick(window, 4);
  EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("p"));
  grid.setRow(2);
  EditMenuClick(window, 5);
  EXPECT_EQ(grid.TextMatrix(2, 1), QString());
  EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("v3"));
  EXPECT_EQ(window.state().undoCount, 0);
  EXPECT_EQ(window.state().aFlag(), 1);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(f.prompter->messages.size(), 1u)
      << f.prompter->messageTexts().join(u'\n').toStdString();
}

// A folder that goes away while the program runs: the first snapshot that fails says so, and
// the command still runs.
TEST_F(UndoableChangesTest, FolderLostLaterIsSaidOnceAtTheFirstFailure) {
  fill(1, 1, {u"a", u"b"});
  state().undoFolder += QStringLiteral("/missing");
  select(1, 1);
  EditMenuClick(window(), 5);
  select(2, 1);
  EditMenuClick(window(), 5);
  EXPECT_EQ(grid().TextMatrix(1, 1), QString());
  EXPECT_EQ(grid().TextMatrix(2, 1), QString());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("書き込みエラー #75")));
  EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::Critical);
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
}

// Something other than a file at a snapshot's name (a pipe, a folder) is no file of ours: it
// stays, the command runs on without undo, and the message names it. A link there is replaced
// by the snapshot, its target kept; and a link put where a snapshot was is not followed when
// undoing.
TEST_F(UndoableChangesTest, ThingsAtASnapshotNameAreNamedAndLeftAlone) {
  const QString first = UndoFilePath(state(), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(first).constData(), 0600), 0);
  fill(1, 1, {u"a", u"b"});
  select(1, 1);
  EditMenuClick(window(), 5);
  EXPECT_EQ(grid().TextMatrix(1, 1), QString());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("書き込みエラー #75\r\n") + first +
                                       QStringLiteral("：名前付きパイプ")))
      << messages()[0].toStdString();
  EXPECT_FALSE(window().mEdit(0)->isEnabled());
  struct stat st;
  ASSERT_EQ(::lstat(QFile::encodeName(first).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(UndoableChangesTest, ALinkAtASnapshotNameIsReplacedAndNotFollowedBack) {
  QTemporaryDir outside;
  const QString victim = outside.filePath(QStringLiteral("victim"));
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  ASSERT_TRUE(QFile::link(victim, UndoFilePath(state(), 0)));
  fill(1, 1, {u"a"});
  select(1, 1);
  EditMenuClick(window(), 5);
  EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
  EXPECT_FALSE(QFileInfo(UndoFilePath(state(), 0)).isSymLink());
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "precious");

  // The snapshot swapped for a link to a file of snapshot form: undo does not read through it.
  QFile::copy(UndoFilePath(state(), 0), outside.filePath(QStringLiteral("copy")));
  QFile::remove(UndoFilePath(state(), 0));
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("copy")), UndoFilePath(state(), 0)));
  EditMenuClick(window(), 0);
  EXPECT_EQ(grid().TextMatrix(1, 1), QString());
}

}  // namespace
}  // namespace tavlo
