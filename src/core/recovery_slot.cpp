/*
 * Keeps each running program's recovery record in its own slot under the data folder, guarded by a
 * lock file held with flock, and lets a later start claim the records of programs that have ended.
 * RecoverySlot picks a fresh "<pid>-<random>" name and holds that name's lock for its lifetime.
 * SaveRecoveryRecord writes the slot's ".rec.new" and renames it over ".rec". ClaimOrphans takes
 * every lock it can get and wraps each one that has a record in an OrphanRecord, which holds the
 * lock until moveTo or keepUnder removes the lock file and only then closes its descriptor.
 */
#include "core/recovery_slot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace tavlo {
namespace {

QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

// mkpath also succeeds for a folder that already exists, so chmod runs every time and narrows an
// existing folder to 0700; a failed chmod counts as failure.
bool MakePrivateFolder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  return ::chmod(Native(path).constData(), 0700) == 0;
}

// Whether the program that named a slot "<pid>-<random>" still runs (or cannot be told).
bool ProgramRunning(const QString& slotName) {
  // A name whose part before the first '-' is not a positive number counts as running, so
  // ClaimOrphans never waits for its lock.
  bool read = false;
  const qint64 pid = slotName.section(u'-', 0, 0).toLongLong(&read);
  if (!read || pid <= 0) return true;
  // Signal 0 only checks that the process exists; EPERM (it exists but belongs to another user)
  // still counts as running, and only ESRCH means gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int OpenLock(const QString& path) {
  // O_NOFOLLOW makes a symbolic link at the lock's path fail to open instead of being followed.
  return ::open(Native(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                0600);
}

}  // namespace

QString RecoveryFolder(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/recovery");
}

QString RecoveredFolder(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/recovered");
}

// Both paths are encoded once, here, so that SaveRecoveryRecord only has to read them.
RecordTarget::RecordTarget(const QString& recordPath)
    : path(Native(recordPath)), temporary(path + ".new") {}

int SaveRecoveryRecord(const RecordTarget& target, QByteArrayView header, const CellStore& cells,
                       std::vector<char>& buffer) {
  const char* temporary = target.temporary.constData();
  // O_TRUNC drops whatever an earlier failed write left in the temporary file.
  const int fd =
      ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return errno;
  struct stat st;
  // Anything but a regular file, such as a FIFO (which O_NONBLOCK keeps from blocking open), is
  // refused with EINVAL before any byte is written.
  int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (error == 0) error = WriteRecoveryRecord(fd, header, cells, buffer);
  // The data is synced before the rename, so the name never points at a record still in the cache;
  // a close error counts only when nothing failed earlier.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary, target.path.constData()) != 0) error = errno;
  // On any failure, a failed rename included, the temporary is removed and the old record is left
  // as it was.
  if (error != 0) ::unlink(temporary);
  return error;
}

RecoverySlot::RecoverySlot(const QString& dataFolder) {
  const QString folder = RecoveryFolder(dataFolder);
  // Cleared so that a mkpath failure that sets no errno reports EACCES rather than a stale value.
  errno = 0;
  if (!MakePrivateFolder(folder)) {
    error_ = errno != 0 ? errno : EACCES;
    return;
  }
  error_ = EEXIST;  // unless a lock is made below
  for (int attempt = 0; attempt < 20 && lockFd_ < 0; ++attempt) {
    const QString base =
        folder + u'/' + QString::number(::getpid()) + u'-' +
        QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    // A name already taken by a lock or a record, such as one left by an earlier process with the
    // same pid, is skipped so that an orphan is never taken over.
    if (QFileInfo::exists(base + QStringLiteral(".lock")) ||
        QFileInfo::exists(base + QStringLiteral(".rec")))
      continue;
    const int fd = OpenLock(base + QStringLiteral(".lock"));
    if (fd < 0) {
      error_ = errno;
      return;
    }
    // A lock another program holds only moves the loop on to the next name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    base_ = base;
    lockFd_ = fd;
    error_ = 0;
  }
}

RecoverySlot::~RecoverySlot() {
  // The lock file stays beside a record left here, so that once this descriptor closes
  // ClaimOrphans can take it as an orphan.
  if (lockFd_ < 0) return;
  // A record left here is work not saved: it outlives the program, to be offered next time.
  if (!QFileInfo::exists(recordPath())) QFile::remove(base_ + QStringLiteral(".lock"));
  ::close(lockFd_);
}

void RecoverySlot::removeRecord() const {
  if (!ok()) return;
  // The half-written temporary goes first, then the record.
  QFile::remove(temporaryPath());
  QFile::remove(recordPath());
}

OrphanRecord::OrphanRecord(QString recordPath, QString lockPath, int lockFd, QDateTime written)
    : recordPath_(std::move(recordPath)),
      lockPath_(std::move(lockPath)),
      lockFd_(lockFd),
      written_(std::move(written)) {}

OrphanRecord::OrphanRecord(OrphanRecord&& other) noexcept
    : recordPath_(std::move(other.recordPath_)),
      lockPath_(std::move(other.lockPath_)),
      lockFd_(std::exchange(other.lockFd_, -1)),
      written_(std::move(other.written_)) {}

OrphanRecord::~OrphanRecord() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

void OrphanRecord::release() {
  // Removed while still locked, so that no other program claims it meanwhile.
  QFile::remove(recordPath_ + QStringLiteral(".new"));
  QFile::remove(lockPath_);
  if (lockFd_ >= 0) ::close(lockFd_);
  // After this the destructor closes nothing; the record itself is not removed here, because
  // callers rename it away first.
  lockFd_ = -1;
}

bool OrphanRecord::moveTo(const QString& path) {
  // On failure the record stays where it was and the lock stays held.
  if (::rename(Native(recordPath_).constData(), Native(path).constData()) != 0) return false;
  release();
  return true;
}

QString OrphanRecord::keepUnder(const QString& recoveredFolder) {
  if (!MakePrivateFolder(recoveredFolder)) return {};
  // The copy's name is the slot's id, a dash, the record's write time in UTC as yyyyMMdd-HHmmss,
  // then ".rec".
  const QString name = QFileInfo(recordPath_).completeBaseName() + u'-' +
                       written_.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                       QStringLiteral(".rec");
  const QString copy = recoveredFolder + u'/' + name;
  // A copy of the same name already present makes this return empty, and the record stays in
  // place, still locked.
  if (QFileInfo::exists(copy) ||
      ::rename(Native(recordPath_).constData(), Native(copy).constData()) != 0)
    return {};
  release();
  return copy;
}

std::vector<OrphanRecord> ClaimOrphans(const QString& dataFolder, int waitMs) {
  const QString folder = RecoveryFolder(dataFolder);
  QDir dir(folder);
  const QFileInfoList locks =
      dir.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden, QDir::Time);
  // One timer serves every lock, so waitMs bounds the total wait rather than the wait for each
  // lock.
  QElapsedTimer waited;
  waited.start();
  std::vector<OrphanRecord> claimed;
  for (const QFileInfo& lock : locks) {
    const QString base = lock.absolutePath() + u'/' + lock.completeBaseName();
    const int fd = OpenLock(lock.absoluteFilePath());
    if (fd < 0) continue;
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Only a lock still held after the program named in it has gone is waited for, polling every
    // 20 ms, since its holder is that program's record writer.
    while (!locked && !ProgramRunning(lock.completeBaseName()) && waited.elapsed() < waitMs) {
      ::usleep(20'000);
      locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    // The lock must be on the file the name still points to: a lock on a file another program
    // removed and made anew guards nothing.
    struct stat held, named;
    // Held by a running program, or removed and made anew meanwhile by another one.
    if (!locked || ::fstat(fd, &held) != 0 ||
        ::lstat(Native(lock.absoluteFilePath()).constData(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    const QFileInfo record(base + QStringLiteral(".rec"));
    if (!record.isFile()) {
      // A lock without a record is cleared while it is held: any leftover temporary first, then
      // the lock file.
      QFile::remove(base + QStringLiteral(".rec.new"));
      QFile::remove(lock.absoluteFilePath());
      ::close(fd);
      continue;
    }
    // The record's modification time becomes its written time.
    claimed.emplace_back(record.absoluteFilePath(), lock.absoluteFilePath(), fd,
                         record.lastModified());
  }
  return claimed;
}

std::optional<OrphanRecord> ClaimNewestOrphan(const QString& dataFolder, int waitMs) {
  std::vector<OrphanRecord> all = ClaimOrphans(dataFolder, waitMs);
  if (all.empty()) return std::nullopt;
  // The front is the newest lock; the other claims are destroyed on return, which closes their
  // descriptors and leaves their files for a later start.
  return std::move(all.front());
}

}  // namespace tavlo
