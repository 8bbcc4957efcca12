// Keeps the recovery record of the sheet's unsaved changes up to date: while the sheet has
// changes, a record of it is at most a moment old; once they are saved or discarded, there is
// none.
//
// The window never waits for a record to be written: a child process, forked from this one,
// sees the cells as they were at the fork (the kernel copies a page only when the window
// changes it afterwards) and writes them out, synced, while the window goes on. The window's
// share is the fork itself. Where no child can be made, the record is written on the spot.
//
// A record that cannot be written (a full disk, a folder that cannot be used) is said once in
// the status bar, with the reason: the sheet is no longer protected. It is tried again after
// pauses that grow, one writer at a time, and the status bar says when it works again. Once
// nothing is unsaved the notice goes; the next change tries at once.
#pragma once

#include "core/recovery_record.h"
#include "core/text_codec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlo {

class MainWindow;
class RecoverySlot;

// Says something about crash protection in the window's status bar, which shows only while
// it has something to say; a timeout of 0 keeps it until the next.
void ShowRecoveryStatus(MainWindow& window, const QString& text, int timeoutMs = 0);

class RecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  // How often the sheet is looked at; a change is in a record within this and the time the
  // record takes to write.
  static constexpr int kCheckIntervalMs = 500;

  RecoveryKeeper(MainWindow& window, const QString& dataFolder, QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // The pause before the first retry after a failed record, and the longest one.
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLongestRetryMs = 64'000;

  // Looks at the sheet every kCheckIntervalMs from now on.
  void start();
  // One look: collects a finished write, starts the next one when the sheet changed since the
  // last record, removes the record when nothing is unsaved.
  void check();
  // Brings the record up to date on the spot (the program is about to end): written when the
  // sheet has unsaved changes, removed when it has none. Returns false when it could not be
  // written.
  bool writeNow();
  // The changes were saved or thrown away: no record.
  void forget();
  // The program ends with nothing unsaved kept (closed, or Exit): no record, and none later.
  void stop();
  // Waits until a write under way has ended (for tests and measurements); true when it wrote.
  bool finishWrite();

  bool ok() const;
  QString recordPath() const;
  // Records are not being written: why (empty while they are), and the pause before the next
  // try.
  const QString& failure() const { return failure_; }
  int retryPauseMs() const { return retryPauseMs_; }
  // Tries again now rather than after the pause (for tests).
  void retryNow() { retryClock_.invalidate(); }
  // What the record holds besides the cells: the document's file, name and encoding.
  RecoveryFields currentFields() const;

  // Figures of the last write started, for measurements.
  struct WriteFigures {
    std::int64_t pauseNs = 0;  // the window's share: the fork, or all of it without one
    std::int64_t recordBytes = 0;
    bool forked = false;
  };
  const WriteFigures& lastWrite() const { return lastWrite_; }
  // Off: every record is written on the window's thread (to measure what the fork saves).
  void setForking(bool forking) { forking_ = forking; }

 private:
  bool upToDate() const;
  bool slotReady();
  bool retryDue() const;
  void startWrite();
  void noteWritten(std::uint64_t generation, RecoveryFields fields);
  void noteFailed(int error);
  void collectChild(int status);
  void stopChild();

  MainWindow& window_;
  QString dataFolder_;
  std::unique_ptr<RecoverySlot> slot_;
  QTimer timer_;
  std::vector<char> buffer_;
  bool forking_ = true;

  bool recordExists_ = false;
  std::uint64_t recordedGeneration_ = 0;
  RecoveryFields recordedFields_;

  pid_t child_ = -1;
  std::uint64_t childGeneration_ = 0;
  RecoveryFields childFields_;
  WriteFigures lastWrite_;

  QString failure_;
  QString failureNotice_;  // what the status bar was told
  int retryPauseMs_ = 0;
  QElapsedTimer retryClock_;  // since the last failure
};

}  // namespace tavlo
