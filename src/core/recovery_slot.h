// Where recovery records live: "<data folder>/recovery/<id>.rec", each beside a lock file
// "<id>.lock" that its program holds (flock) for as long as it runs. The lock goes with the
// process however it ends, so a record whose lock can be taken was left by a program that is
// no longer running; two programs running at once never take each other's record.
#pragma once

#include "core/recovery_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

// The data folder's subfolder for records, and the one for records the user chose not to
// restore.
QString RecoveryFolder(const QString& dataFolder);
QString RecoveredFolder(const QString& dataFolder);

// Where a record goes, in the system's encoding, made before a child process writes it.
struct RecordTarget {
  explicit RecordTarget(const QString& path);
  QByteArray path;
  QByteArray temporary;  // beside it, renamed over it once whole
};

// Writes a record through the target's temporary file, synced, so that the record is always
// whole: an old one or the new one. Files are private (0600) and never written through a
// symbolic link. Allocates nothing (see WriteRecoveryRecord). Returns 0 or the errno.
int SaveRecoveryRecord(const RecordTarget& target, QByteArrayView header, const CellStore& cells,
                       std::vector<char>& buffer);

// This program's own record, locked for its lifetime.
class RecoverySlot {
 public:
  // Creates the folder (0700) when needed. ok() is false when no lock could be made there.
  explicit RecoverySlot(const QString& dataFolder);
  ~RecoverySlot();
  RecoverySlot(const RecoverySlot&) = delete;
  RecoverySlot& operator=(const RecoverySlot&) = delete;

  bool ok() const { return lockFd_ >= 0; }
  // Why there is no lock (an errno), when !ok().
  int error() const { return error_; }
  // Empty when !ok().
  QString recordPath() const { return ok() ? base_ + QStringLiteral(".rec") : QString(); }
  QString temporaryPath() const { return ok() ? base_ + QStringLiteral(".rec.new") : QString(); }
  // Removes the record and any half-written one.
  void removeRecord() const;

 private:
  QString base_;
  int lockFd_ = -1;
  int error_ = 0;
};

// A record left by a program that is no longer running, its lock held while it is dealt with.
class OrphanRecord {
 public:
  OrphanRecord(QString recordPath, QString lockPath, int lockFd, QDateTime written);
  OrphanRecord(OrphanRecord&& other) noexcept;
  OrphanRecord& operator=(OrphanRecord&&) = delete;
  OrphanRecord(const OrphanRecord&) = delete;
  ~OrphanRecord();

  const QString& recordPath() const { return recordPath_; }
  const QDateTime& written() const { return written_; }
  // Moves the record to path (this program's own slot, once restored).
  bool moveTo(const QString& path);
  // Keeps one copy under the recovered folder and removes the record; returns the copy's path
  // (empty when it could not be kept, and then the record stays where it is).
  QString keepUnder(const QString& recoveredFolder);

 private:
  void release();

  QString recordPath_;
  QString lockPath_;
  int lockFd_ = -1;
  QDateTime written_;
};

// Records no running program holds, claimed, newest first. Lock files left without a record
// are removed on the way. A lock still held after its program ended belongs to that program's
// record writer, finishing the record: it is waited for, up to waitMs for all of them, so that
// the record is offered whole; a writer still running then keeps its record for a later start.
std::vector<OrphanRecord> ClaimOrphans(const QString& dataFolder, int waitMs = 0);
// The newest of them; nullopt when there is none.
std::optional<OrphanRecord> ClaimNewestOrphan(const QString& dataFolder, int waitMs = 0);

}  // namespace tavlo
