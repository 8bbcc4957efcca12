// Test entry point: every test binary runs on the offscreen platform with its own data
// folder, so no test touches a real user's files or another test's.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
  // gtest_discover_tests runs the binary at build time without the test's environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
