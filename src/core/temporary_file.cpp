/*
 * Manages hidden sibling files that stand in for a target while it is rewritten.
 * CreateLockedTemporary makes one with a random 8-digit hex suffix and holds an exclusive flock on
 * it. RemoveStaleTemporaryFiles deletes only those whose lock it can take, so a writer that is
 * still running keeps its file. WriteAll fills the file, DiscardTemporary drops it on failure, and
 * SyncFolderOf makes a rename in the folder durable.
 */
#include "core/temporary_file.h"

#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace tavlo {
namespace {

// generate() yields 32 bits, at most 8 hex digits; rightJustified pads shorter ones, e.g. 0x3f
// becomes "0000003f".
constexpr int kTemporaryDigits = 8;
// Leaves room for the prefix and the digits within NAME_MAX.
constexpr qsizetype kMaxBaseInTemporaryName = 200;

QByteArray TemporaryPrefix(const QByteArray& target, QByteArrayView tag) {
  // For target "d/a.csv" and tag "~", the prefix is ".a.csv~". The folder part is not included.
  return "." + NameOf(target).left(kMaxBaseInTemporaryName) + tag.toByteArray();
}

bool IsTemporaryName(const QByteArray& name, const QByteArray& prefix) {
  // The exact length check matches only names with exactly eight hex digits after the prefix, so
  // other files sharing the prefix are never removed.
  if (!name.startsWith(prefix) || name.size() != prefix.size() + kTemporaryDigits) return false;
  for (qsizetype i = prefix.size(); i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

QByteArray FolderOf(const QByteArray& path) {
  // Examples: "a.csv" gives ".", "/a.csv" gives "/", "d/a.csv" gives "d".
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray NameOf(const QByteArray& path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

bool WriteAll(int fd, const char* bytes, qint64 size) {
  while (size > 0) {
    // write may store fewer bytes than asked, so the loop advances past what was taken and retries
    // the rest.
    const ssize_t n = ::write(fd, bytes, static_cast<std::size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

int CreateLockedTemporary(const QByteArray& target, QByteArrayView tag, mode_t mode,
                          QByteArray& name) {
  const QByteArray prefix = FolderOf(target) + '/' + TemporaryPrefix(target, tag);
  // Each taken name (EEXIST) or lost race draws a new name. Any other open error ends at once,
  // with open's errno.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray candidate =
        prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16)
                     .rightJustified(kTemporaryDigits, '0');
    const int fd = RetryOnInterrupt([&] {
      return ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
    });
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Another writer's clean-up may have taken the file in the moment between creating and
    // locking it: then the name no longer leads to it.
    struct stat mine, named;
    // The nonblocking lock fails if another writer already holds the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 ||
        ::lstat(candidate.constData(), &named) != 0 || mine.st_ino != named.st_ino ||
        mine.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    name = candidate;
    return fd;
  }
  // After 100 attempts the failure is reported as EEXIST.
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaryFiles(const QByteArray& target, QByteArrayView tag) {
  const QByteArray folder = FolderOf(target);
  const QByteArray prefix = TemporaryPrefix(target, tag);
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  std::vector<QByteArray> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (IsTemporaryName(name, prefix)) stale.push_back(folder + '/' + name);
  }
  ::closedir(dir);
  for (const QByteArray& candidate : stale) {
    // O_NOFOLLOW skips symlinks and O_NONBLOCK keeps a FIFO from blocking the open. Only regular
    // files that no one holds locked are unlinked.
    const int fd = ::open(candidate.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(candidate.constData());
    ::close(fd);
  }
}

// Both are reset, so calling it again, or on an unused pair, does nothing.
void DiscardTemporary(int& fd, QByteArray& name) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  if (!name.isEmpty()) {
    ::unlink(name.constData());
    name.clear();
  }
}

void SyncFolderOf(const QByteArray& path) {
  // An open or fsync failure is ignored.
  const int folder = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace tavlo
