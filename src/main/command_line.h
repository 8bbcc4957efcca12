// The command line, read before anything else starts: the options every desktop program
// answers without a display (--help, --version), errors for options it does not know, and the
// file names. Display-free, so that it runs before the application object exists.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlo {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QStringList files;  // in the order given; options and "--" removed
  QString error;      // for Action::Error: what to print on the error output
};

// Reads the arguments, the program name excluded. Options end at "--" or, as the GNU tools do,
// are recognised anywhere before it; long options may be shortened while they stay unique.
CommandLine ParseCommandLine(const QStringList& arguments);

QString CommandLineHelpText();
QString CommandLineVersionText();

// What the process exits with when it does not start the window.
constexpr int kCommandLineUsageError = 2;

}  // namespace tavlo
