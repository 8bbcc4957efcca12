// What every fuzzer shares: a private home so that nothing touches the user's files, the
// offscreen platform, and a hard stop that libFuzzer reports as a finding.
#pragma once

#include <QString>
#include <QStringView>

namespace tavlo::fuzz {

// Sets QT_QPA_PLATFORM=offscreen and points HOME and the XDG folders into a temporary folder
// that lives as long as the process. Call before any Qt object exists.
void PrepareEnvironment();

// Ends the run with a message and an abort, which libFuzzer records with the input.
[[noreturn]] void Fail(const char* what);
[[noreturn]] void Fail(const char* what, QStringView detail);

inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace tavlo::fuzz
