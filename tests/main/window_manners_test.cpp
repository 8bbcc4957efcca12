// What a desktop user expects of the window beyond its design: the caption marks unsaved
// changes, File remembers the last files, every Sheet item has an access key and the frequent
// ones a shortcut that works from the edit line.
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "core/desktop_recent_files.h"
#include "core/recent_files.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "main/recent_files_menu.h"
#include "support/window_fixture.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

QString writeCsv(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// What the program does each time it has run its handlers and waits for the user.
void idle() {
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
}

TEST(WindowMannersTest, CaptionMarksUnsavedChangesBeforeTheName) {
  QTemporaryDir dir;
  const QString path = writeCsv(dir, QStringLiteral("m.csv"), "a,b\r\n");
  WindowFixture f({path});
  MainWindow& w = *f.window;
  const QString plain = QStringLiteral("TavloEditor - ") + path;
  EXPECT_EQ(w.windowTitle(), plain);
  w.Text1().setText(QStringLiteral("changed"));  // a typed edit
  ASSERT_EQ(w.state().aFlag(), 1);
  idle();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - *") + path);
  ASSERT_EQ(uwagakiSave(w), Status::Done);
  idle();
  EXPECT_EQ(w.windowTitle(), plain);
  // A new sheet after changes answered No: untitled and clean again.
  w.Text1().setText(QStringLiteral("again"));
  idle();
  f.prompter->answers.push_back(PromptAnswer::No);
  f.controller->FileMenuClick(0);
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("TavloEditor - *") + path);
  idle();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - 無題"));
}

QStringList recentItems(RecentFilesMenu& recent) {
  emit recent.menu().aboutToShow();
  QStringList texts;
  for (const QAction* item : recent.menu().actions())
    texts << (item->isSeparator() ? QStringLiteral("|") : item->text());
  return texts;
}

TEST(WindowMannersTest, RecentFilesAreListedReopenedAndForgottenWhenGone) {
  QTemporaryDir dir;
  const QString first = writeCsv(dir, QStringLiteral("first.csv"), "1\r\n");
  const QString second = writeCsv(dir, QStringLiteral("a&b.csv"), "2\r\n");
  WindowFixture f({first});
  MainWindow& w = *f.window;
  RecentFilesMenu& recent = f.controller->recentFilesMenu();
  // Right under Open in the File menu.
  const QList<QAction*> fileItems = w.menuFile().actions();
  ASSERT_EQ(fileItems.indexOf(recent.menu().menuAction()), fileItems.indexOf(w.mFile(1)) + 1);
  EXPECT_EQ(recent.menu().title(), QStringLiteral("最近使ったファイル(&R)"));

  // Opened from the dialog, then saved under a new name: newest first.
  f.prompter->chosenFiles.push_back(second);
  f.controller->FileMenuClick(1);
  const QString saved = dir.filePath(QStringLiteral("saved.csv"));
  f.prompter->chosenFiles.push_back(saved);
  f.controller->FileMenuClick(4);
  EXPECT_EQ(RecentFiles::Load(w.state().dataFolder).paths(), QStringList({saved, second, first}));
  EXPECT_EQ(recentItems(recent),
            QStringList({QStringLiteral("&1 ") + saved,
                         QStringLiteral("&2 ") + dir.path() + QStringLiteral("/a&&b.csv"),
                         QStringLiteral("&3 ") + first, QStringLiteral("|"),
                         QStringLiteral("一覧を消去(&C)")}));

  // The desktop's list knows them too.
  QFile desktop(DesktopRecentFilesPath());
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  const QByteArray xbel = desktop.readAll();
  EXPECT_TRUE(xbel.contains(QUrl::fromLocalFile(first).toEncoded()));
  EXPECT_TRUE(xbel.contains(QUrl::fromLocalFile(saved).toEncoded()));

  // An entry reopens its file, by name in the caption, after the save question.
  w.Text1().setText(QStringLiteral("x"));
  f.prompter->answers.push_back(PromptAnswer::No);
  recent.menu().actions().at(2)->trigger();
  EXPECT_EQ(w.state().currentFilePath(), first);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("TavloEditor - first.csv"));
  EXPECT_EQ(RecentFiles::Load(w.state().dataFolder).paths().first(), first);

  // A file gone is said so and dropped; the sheet stays as it was.
  QFile::remove(second);
  const int messagesBefore = static_cast<int>(f.prompter->messages.size());
  recentItems(recent);
  recent.open(second);
  ASSERT_EQ(static_cast<int>(f.prompter->messages.size()), messagesBefore + 1);
  EXPECT_TRUE(f.prompter->messages.back().text.endsWith(second));
  EXPECT_EQ(w.state().currentFilePath(), first);
  EXPECT_FALSE(RecentFiles::Load(w.state().dataFolder).paths().contains(second));

  recent.clear();
  EXPECT_EQ(recentItems(recent), QStringList({QStringLiteral("（なし）")}));
}

// The file's format beside the menus is shown whole, also when a longer text replaces a
// shorter one.
TEST(WindowMannersTest, FormatIndicatorShowsItsWholeText) {
  QTemporaryDir dir;
  const QString plain = writeCsv(dir, QStringLiteral("p.csv"), "a,b\r\n");
  QString unicode =
      writeCsv(dir, QStringLiteral("u.txt"), QByteArray("\xFF\xFEp\0\t\0q\0\r\0\n\0", 12));
  WindowFixture f({plain});
  MainWindow& w = *f.window;
  w.resize(1000, 600);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QLabel& label = w.LabelFormat();
  auto shownWhole = [&] {
    QApplication::processEvents();
    return label.isVisible() && label.width() >= label.sizeHint().width() &&
           label.geometry().right() < w.menuBar()->width();
  };
  EXPECT_TRUE(shownWhole()) << label.text().toStdString();
  OpenCsvPath(w, unicode);
  EXPECT_EQ(label.text(), QStringLiteral("UTF-16 LE（BOM付き）｜タブ区切り｜CR+LF"));
  EXPECT_TRUE(shownWhole()) << label.width() << " < " << label.sizeHint().width();
}

TEST(WindowMannersTest, EverySheetItemHasItsOwnAccessKey) {
  WindowFixture f;
  const auto* sheet = f.window->menuBar()->findChild<QMenu*>(QStringLiteral("menuWindow"));
  ASSERT_NE(sheet, nullptr);
  QSet<QChar> keys;
  int items = 0;
  for (const QAction* item : sheet->actions()) {
    if (item->isSeparator()) continue;
    ++items;
    const QString text = item->text();
    const qsizetype amp = text.indexOf(u'&');
    ASSERT_GE(amp, 0) << text.toStdString();
    ASSERT_LT(amp + 1, text.size());
    const QChar key = text.at(amp + 1).toUpper();
    EXPECT_FALSE(keys.contains(key)) << text.toStdString();
    keys.insert(key);
  }
  EXPECT_EQ(items, 15);
}

// Shortcuts pressed while the edit line has the focus, which keeps the Ctrl keys it edits with.
TEST(WindowMannersTest, SheetShortcutsWorkFromTheEditLine) {
  QTemporaryDir dir;
  const QString path = writeCsv(dir, QStringLiteral("rows.csv"), "1\r\n2\r\n3\r\n");
  WindowFixture f({path});
  MainWindow& w = *f.window;
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  GridControl& grid = w.MSFlexGrid1();
  grid.setRow(2);
  grid.setCol(1);
  w.Text1().setFocus();
  const int rows = grid.Rows();
  QTest::keyClick(&w.Text1(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(grid.Rows(), rows + 1);
  EXPECT_EQ(grid.TextMatrix(2, 1), QString());
  EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("2"));
  w.Text1().setFocus();
  QTest::keyClick(&w.Text1(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(grid.Rows(), rows);
  EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("2"));
  // Keys the edit line keeps for itself are not taken by any menu item.
  for (QAction* item : w.findChildren<QAction*>()) {
    if (item->shortcut().isEmpty()) continue;
    for (const QKeySequence::StandardKey key :
         {QKeySequence::DeleteEndOfLine, QKeySequence::MoveToStartOfLine,
          QKeySequence::MoveToEndOfLine, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::Redo})
      EXPECT_FALSE(QKeySequence::keyBindings(key).contains(item->shortcut()))
          << item->text().toStdString();
  }
}

}  // namespace
}  // namespace tavlo
