#include "fuzz_support.h"

#include <QByteArray>
#include <QDir>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace tavlo::fuzz {

namespace {

char homeFolder[] = "/tmp/tavlo-fuzz-XXXXXX";

void removeHome() {
  QDir(QString::fromLocal8Bit(homeFolder)).removeRecursively();
}

}  // namespace

void PrepareEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!mkdtemp(homeFolder)) Fail("no temporary folder");
  // libFuzzer ends with exit(); a crash leaves the folder for the one who looks at it.
  std::atexit(removeHome);
  const QByteArray base(homeFolder);
  setenv("HOME", base.constData(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
  const QByteArray runtime = base + "/run";
  if (mkdir(runtime.constData(), 0700) != 0) Fail("no runtime folder");
  setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void Fail(const char* what, QStringView detail) {
  std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail.toUtf8().constData());
  std::abort();
}

}  // namespace tavlo::fuzz

// The font library keeps a few allocations of its own to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}
