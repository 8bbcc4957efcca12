/*
 * Turns termination signals into an event on the Qt event loop through a non-blocking pipe. The
 * handler writes the signal number as one byte, and a socket notifier on the read end calls
 * received. received runs the callback, then raises the signal again with its default action.
 */
#include "main/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace tavlo {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeEnds[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  // A full pipe already holds a signal to act on.
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> beforeEnd, QObject* parent)
    : QObject(parent), beforeEnd_(std::move(beforeEnd)) {
  // When the pipe is already open, another instance owns it; this one stays inactive, with
  // notifier_ null and ok() false.
  if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // System calls interrupted by one of these signals are restarted rather than failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  // The default actions are restored before the pipe closes, so no handler writes to a closed
  // descriptor.
  for (int signal : kSignals) std::signal(signal, SIG_DFL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::received() {
  char byte = 0;
  if (::read(pipeEnds[0], &byte, 1) != 1) return;
  const int signal = static_cast<unsigned char>(byte);
  // The notifier is disabled so a second signal arriving while the callback runs is not handled
  // again.
  notifier_->setEnabled(false);
  if (beforeEnd_) beforeEnd_(signal);
  // Ends the way the signal would have ended it, for whoever waits on the program.
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace tavlo
