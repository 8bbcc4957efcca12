/*
 * Drives the recovery record from a timer. Each check first reaps a finished child writer, then
 * does one of two things. When nothing is unsaved it removes the record. Otherwise, when the
 * grid's content generation or the recorded fields differ from the last record and no retry pause
 * is running, it starts a new write. A write forks a child that saves the cells and returns an
 * error number as its exit status; without a fork the record is written inline. noteWritten and
 * noteFailed hold the shared bookkeeping: what the record holds, the failure text and the growing
 * pause.
 */
#include "csv/recovery_keeper.h"

#include "app/main_window.h"
#include "core/recovery_slot.h"
#include "grid/grid_control.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace tavlo {
namespace {

// Pieces the record is written in: big enough for few system calls, small enough to cost
// nothing kept.
constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 20;

}  // namespace

// The property marks a bar whose hiding connection is already made, so it is made once per bar.
// When a message times out or is cleared, messageChanged carries an empty string and the bar hides
// again.
void ShowRecoveryStatus(MainWindow& window, const QString& text, int timeoutMs) {
  QStatusBar* bar = window.statusBar();
  if (!bar->property("hidesWhenEmpty").toBool()) {
    bar->setProperty("hidesWhenEmpty", true);
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& message) {
      if (message.isEmpty()) bar->hide();
    });
  }
  bar->show();
  bar->showMessage(text, timeoutMs);
}

RecoveryKeeper::RecoveryKeeper(MainWindow& window, const QString& dataFolder, QObject* parent)
    : QObject(parent),
      window_(window),
      dataFolder_(dataFolder),
      slot_(std::make_unique<RecoverySlot>(dataFolder)) {
  timer_.setInterval(kCheckIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::check);
}

// The child is killed and reaped before the record is looked at. The record is kept only when
// aFlag is 1, so an end with unsaved changes leaves it for the next start.
RecoveryKeeper::~RecoveryKeeper() {
  stopChild();
  if (window_.state().aFlag() != 1) slot_->removeRecord();
}

void RecoveryKeeper::start() {
  // Also without a slot: one is tried for again once there is something to keep.
  timer_.start();
}

bool RecoveryKeeper::ok() const {
  return slot_->ok();
}

QString RecoveryKeeper::recordPath() const {
  return slot_->recordPath();
}

RecoveryFields RecoveryKeeper::currentFields() const {
  return RecoveryFieldsOf(window_.state());
}

// The record matches the sheet only when one exists and both the grid's content generation and the
// file, name and encoding fields equal those recorded. Any edit that changes the generation makes
// it stale.
bool RecoveryKeeper::upToDate() const {
  return recordExists_ && recordedGeneration_ == window_.MSFlexGrid1().contentGeneration() &&
         recordedFields_ == currentFields();
}

// Without a failure a write is always due. After one it is due only once retryPauseMs_ has passed
// since that failure, or at once when retryNow has invalidated the clock.
bool RecoveryKeeper::retryDue() const {
  return failure_.isEmpty() || !retryClock_.isValid() || retryClock_.elapsed() >= retryPauseMs_;
}

// A slot that did not open is replaced by a fresh attempt on each call. A second failure goes
// through noteFailed, which starts or lengthens the pause.
bool RecoveryKeeper::slotReady() {
  if (slot_->ok()) return true;
  slot_ = std::make_unique<RecoverySlot>(dataFolder_);
  if (slot_->ok()) return true;
  noteFailed(slot_->error());
  return false;
}

void RecoveryKeeper::check() {
  // A child that has not ended (waitpid returns 0), or an interrupted wait, leaves everything for
  // the next tick, so only one writer runs at a time. Any other waitpid error drops the child
  // without collecting it.
  if (child_ > 0) {
    int status = 0;
    const pid_t ended = ::waitpid(child_, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return;  // still writing
    child_ = -1;
    if (ended > 0) collectChild(status);
  }
  if (window_.state().aFlag() != 1) {
    // Also a record taken over from an earlier run, which this keeper did not write.
    if (ok() && (recordExists_ || QFileInfo::exists(slot_->recordPath()))) forget();
    // Nothing is left to lose: the next change tries at once, and says so again if it fails.
    if (!failure_.isEmpty()) {
      failure_.clear();
      retryPauseMs_ = 0;
      // The notice is cleared only when it is still the message shown, so a later message is left
      // alone.
      if (window_.statusBar()->currentMessage() == failureNotice_)
        window_.statusBar()->clearMessage();
    }
    return;
  }
  // slotReady may recreate the slot and record a failure, so it is tried only after the record is
  // known to be stale and a retry is due.
  if (upToDate() || !retryDue() || !slotReady()) return;
  startWrite();
}

// A clean exit records the generation and fields captured at the fork, not the current ones.
// Changes made while the child wrote therefore stay stale and are written on a later tick. Any
// other exit status is the write's error number, capped at 255; a child ended by a signal counts
// as EINTR.
void RecoveryKeeper::collectChild(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    noteWritten(childGeneration_, std::move(childFields_));
  else
    noteFailed(WIFEXITED(status) ? WEXITSTATUS(status) : EINTR);
}

void RecoveryKeeper::startWrite() {
  const GridControl& grid = window_.MSFlexGrid1();
  const CellStore& cells = grid.cells();
  const std::uint64_t generation = grid.contentGeneration();
  RecoveryFields fields = currentFields();
  // Everything the writer needs is made here: the child allocates nothing.
  const QByteArray header = RecoveryHeader(fields, cells.rows(), cells.cols());
  const RecordTarget target(slot_->recordPath());
  // The buffer is allocated once, in this process, and reused; the child gets it as it was at the
  // fork.
  if (buffer_.empty()) buffer_.resize(kWriteBufferBytes);

  QElapsedTimer clock;
  clock.start();
  if (forking_) {
    // The ending signals belong to this process: the child takes the defaults before it
    // could receive one.
    sigset_t ending, previous;
    // The mask is blocked across the fork, so a signal that arrives before the child resets its
    // handlers stays pending there instead of running this process's handler.
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
      // The old mask is restored only after the defaults are in place, so a pending ending signal
      // then ends the child.
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      // Behind the window, which the user is working in.
      ::setpriority(PRIO_PROCESS, 0, 10);
      // The exit status carries the reason of a failure.
      const int error = SaveRecoveryRecord(target, header, cells, buffer_);
      ::_exit(error == 0 ? 0 : error < 256 ? error : 255);
    }
    // The parent restores its mask whether or not the fork worked.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // A failed fork (pid below 0) falls through to the inline write below.
    if (pid > 0) {
      // For a fork, pauseNs covers only the fork itself; recordBytes is filled in when the child
      // is collected.
      lastWrite_ = {clock.nsecsElapsed(), 0, true};
      child_ = pid;
      childGeneration_ = generation;
      childFields_ = std::move(fields);
      return;
    }
  }
  const int error = SaveRecoveryRecord(target, header, cells, buffer_);
  lastWrite_ = {clock.nsecsElapsed(), 0, false};
  if (error == 0)
    noteWritten(generation, std::move(fields));
  else
    noteFailed(error);
}

void RecoveryKeeper::noteWritten(std::uint64_t generation, RecoveryFields fields) {
  recordExists_ = true;
  recordedGeneration_ = generation;
  recordedFields_ = std::move(fields);
  // The size is read from the file on disk after the write.
  lastWrite_.recordBytes = QFileInfo(slot_->recordPath()).size();
  if (!failure_.isEmpty()) {
    failure_.clear();
    retryPauseMs_ = 0;
    ShowRecoveryStatus(window_, QStringLiteral("クラッシュ対策の記録を再開しました。"), 10'000);
  }
}

void RecoveryKeeper::noteFailed(int error) {
  // An error of 0 or below has no strerror text.
  const QString reason =
      error > 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("原因不明");
  // The pause doubles from kFirstRetryMs (1000, 2000, 4000, … 64000) and then stays at
  // kLongestRetryMs.
  retryPauseMs_ = retryPauseMs_ == 0 ? kFirstRetryMs : std::min(retryPauseMs_ * 2, kLongestRetryMs);
  retryClock_.start();
  // The status bar is told only at the first failure of a run; later failures update the reason
  // silently.
  if (failure_.isEmpty()) {
    failureNotice_ = QStringLiteral(
                         "クラッシュ対策が止まっています：変更の記録を %1 に書けません"
                         "（%2）。保存するまで、異常終了すると変更は失われます。")
                         .arg(RecoveryFolder(dataFolder_), reason);
    ShowRecoveryStatus(window_, failureNotice_);
  }
  failure_ = reason;
}

// Blocks until the child ends, retrying interrupted waits, and returns true only for a clean exit.
// collectChild updates the record state the same way check would.
bool RecoveryKeeper::finishWrite() {
  if (child_ <= 0) return false;
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(child_, &status, 0);
  } while (ended < 0 && errno == EINTR);
  child_ = -1;
  if (ended <= 0) return false;
  collectChild(status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SIGKILL cannot be caught, so the wait below ends. Reaping the child leaves no zombie behind.
void RecoveryKeeper::stopChild() {
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

bool RecoveryKeeper::writeNow() {
  stopChild();
  if (window_.state().aFlag() != 1) {
    if (ok()) forget();
    return true;
  }
  // The program is about to end: no pause is waited out.
  if (!slotReady()) return false;
  if (upToDate()) return true;
  // Forking is switched off for this one write so that it completes before returning, and the
  // setting is put back afterwards. upToDate then tells whether the write worked.
  const bool forking = std::exchange(forking_, false);
  startWrite();
  forking_ = forking;
  return upToDate();
}

void RecoveryKeeper::stop() {
  timer_.stop();
  forget();
}

void RecoveryKeeper::forget() {
  // The child is stopped before the file is removed, so a write still under way cannot leave a
  // record behind.
  stopChild();
  slot_->removeRecord();
  recordExists_ = false;
  recordedFields_.clear();
}

}  // namespace tavlo
