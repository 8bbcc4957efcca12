// A main window with its commands, a folder for the files the tests open and save, and the
// helpers that read and write those files whole.
#pragma once

#include "app/main_window.h"
#include "csv/csv_commands.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo::testing {

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class CsvWindowTest : public ::testing::Test {
 protected:
  QString file(const char* name) { return dir.path() + u'/' + QString::fromUtf8(name); }
  GridControl& grid() { return f.window->MSFlexGrid1(); }
  MainWindow& window() { return *f.window; }
  // Opens a file the way the command line does.
  void open(QString path) { OpenCsvPath(window(), path); }

  QTemporaryDir dir;
  WindowFixture f;
};

}  // namespace tavlo::testing
