// What a desktop user expects of the File and Help menus and of the window: the usual
// shortcuts, a manual that says why it cannot be shown, the designed restored size.
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "main/desktop_opener.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

TEST(DesktopTest, FileItemsCarryTheUsualShortcuts) {
  WindowFixture f;
  MainWindow& w = *f.window;
  const std::pair<int, QKeySequence> cases[] = {
      {0, QKeySequence(Qt::CTRL | Qt::Key_N)}, {1, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {3, QKeySequence(Qt::CTRL | Qt::Key_S)}, {4, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {6, QKeySequence(Qt::CTRL | Qt::Key_P)},
  };
  for (const auto& [index, keys] : cases) EXPECT_EQ(w.mFile(index)->shortcut(), keys) << index;
  EXPECT_TRUE(w.mFile(6)->isEnabled());  // printing is not there yet
}

// Ctrl+S pressed in the edit line saves the named file.
TEST(DesktopTest, CtrlSSavesFromTheEditLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("a\r\n");
  file.close();
  WindowFixture f({path});
  MainWindow& w = *f.window;
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Text1().setFocus();
  QTest::keyClicks(&w.Text1(), QStringLiteral("bc"));
  QTest::keyClick(&w.Text1(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("abc\r\n"));
  EXPECT_EQ(w.state().aFlag(), 0);
}

TEST(DesktopTest, ManualThatCannotBeShownIsNamedInAMessage) {
  WindowFixture f;
  f.controller->setOpenExternal([](const QString&) { return false; });
  f.window->mhelp(0)->trigger();
  ASSERT_EQ(f.prompter->messages.size(), 1u);
  EXPECT_TRUE(f.prompter->messages[0].text.contains(f.controller->helpFilePath()));
}

// A fake xdg-mime on the PATH answers as a desktop with or without a program for HTML.
TEST(DesktopTest, AProgramForTheManualMustReallyBeThere) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("xdg-mime"));
  auto answer = [&script](const QByteArray& output) {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\nprintf '" + output + "'\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  };
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(dir.path()));
  answer("");
  EXPECT_FALSE(DesktopHasProgramFor(QStringLiteral("text/html")));
  answer("browser.desktop\\n");
  EXPECT_TRUE(DesktopHasProgramFor(QStringLiteral("text/html")));
  // No such file is never shown, whatever the desktop has.
  EXPECT_FALSE(OpenInDesktop(dir.filePath(QStringLiteral("missing.htm"))));
  qputenv("PATH", dir.filePath(QStringLiteral("nowhere")).toLocal8Bit());
  EXPECT_FALSE(DesktopHasProgramFor(QStringLiteral("text/html")));  // no xdg tools at all
  qputenv("PATH", oldPath);
}

// The restored window is the designed 8880 x 5190 twips, centred on the screen.
TEST(DesktopTest, RestoredSizeIsTheDesignedOneCentred) {
  MainWindow w;
  const double perPixel = 1440.0 / w.logicalDpiX();
  EXPECT_EQ(w.width(), static_cast<int>(std::lround(8880 / perPixel)));
  EXPECT_EQ(w.height(), static_cast<int>(std::lround(5190 / perPixel)));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(std::abs(w.geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(w.geometry().center().y() - screen.center().y()), 1);
}

}  // namespace
}  // namespace tavlo
