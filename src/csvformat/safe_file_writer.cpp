#include "csvformat/safe_file_writer.h"

#include "core/own_file.h"
#include "core/temporary_file.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

namespace tavlo {
namespace {

// Linux's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// Marks the temporaries of saved files apart from those of the program's own files.
constexpr QByteArrayView kTemporaryTag = ".tavlo-";

// Follows symbolic links to the file they lead to, which need not exist yet (writing through a
// dangling link creates its target, as an ordinary write would). Returns empty on a loop.
QByteArray ResolveLinks(QByteArray path, int& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    QByteArray link(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
    ssize_t size;
    while ((size = ::readlink(path.constData(), link.data(), link.size())) == link.size())
      link.resize(link.size() * 2);
    if (size < 0) return path;  // gone meanwhile: let opening report it
    link.truncate(size);
    path = link.startsWith('/') ? link : FolderOf(path) + '/' + link;
  }
  error = ELOOP;
  return {};
}

// Copies the file at from into the program's own file at to (private, synced, never written
// through a link). Returns 0 or the errno.
int CopyFile(const QByteArray& from, const QByteArray& to) {
  const int in = RetryOnInterrupt([&] { return ::open(from.constData(), O_RDONLY | O_CLOEXEC); });
  if (in < 0) return errno;
  OwnFileWriter out(QFile::decodeName(to));
  int error = 0;
  if (out.open()) {
    const std::unique_ptr<char[]> block(new char[1 << 16]);
    for (;;) {
      const ssize_t n = ::read(in, block.get(), 1 << 16);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        break;
      }
      if (n == 0 || !out.write(QByteArrayView(block.get(), n))) break;
    }
    if (error == 0 && out.result().ok()) out.commit();
  }
  if (error == 0 && !out.result().ok())
    error = out.result().systemError != 0 ? out.result().systemError : EEXIST;
  ::close(in);
  return error;
}

}  // namespace

void RemoveStaleTemporaries(const QString& path) {
  int error = 0;
  const QByteArray target = ResolveLinks(QFile::encodeName(path), error);
  if (!target.isEmpty()) RemoveStaleTemporaryFiles(target, kTemporaryTag);
}

SafeFileWriter::SafeFileWriter(QString path, SafeWriteOptions options)
    : path_(std::move(path)), options_(options) {}

SafeFileWriter::~SafeFileWriter() {
  discard();
}

bool SafeFileWriter::fail(int code, int error) {
  result_.failureCode = code;
  result_.systemError = error;
  discard();
  return false;
}

bool SafeFileWriter::open() {
  discard();
  result_ = {};
  inPlace_ = false;
  if (path_.isEmpty()) return fail(kSafeWriteCannotCreate, ENOENT);
  int error = 0;
  target_ = ResolveLinks(QFile::encodeName(path_), error);
  if (target_.isEmpty()) return fail(kSafeWriteLinkUnresolved, error);

  struct stat st;
  const bool exists = ::stat(target_.constData(), &st) == 0;
  // Found now rather than after writing everything only to have the rename refused.
  if (exists && S_ISDIR(st.st_mode)) return fail(kSafeWriteRenameFailed, EISDIR);
  // A pipe, device or socket (or a link to one) is no file to save into: replacing it would
  // destroy it, writing into it would block or write nowhere.
  if (exists && !S_ISREG(st.st_mode)) return fail(kSafeWriteNotRegular, 0);
  // Replacing by rename needs only the folder's permission; a file its owner made read-only
  // must still refuse the save, as writing it in place would.
  if (exists && ::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0)
    return fail(kSafeWriteReadOnly, errno);
  // The superuser may write anything; a file nobody may write was still made read-only on
  // purpose.
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    return fail(kSafeWriteReadOnly, EACCES);

  RemoveStaleTemporaries(QFile::decodeName(target_));
  if (!createTemporary()) {
    const int createError = result_.systemError;
    const bool noFolderWrite = createError == EACCES || createError == EPERM;
    if (!exists || !noFolderWrite || options_.backupFolder.isEmpty()) return false;
    return openInPlace();
  }

  if (exists) {
    // Owner first: changing it may clear the set-id bits that fchmod then puts back.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      // Only root may give a file away; a member of the file's group may still give it that
      // group, which is what lets the other members go on writing it.
      if (::fchown(fd_, st.st_uid, st.st_gid) != 0 &&
          ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither: the copy stays ours, as any program's replacement would.
      }
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return fail(kSafeWriteCannotCreate, errno);
  }
  return true;
}

bool SafeFileWriter::createTemporary() {
  // 0666 lets the umask decide, as for any new file.
  fd_ = CreateLockedTemporary(target_, kTemporaryTag, 0666, temporary_);
  return fd_ >= 0 || fail(kSafeWriteCannotCreate, errno);
}

bool SafeFileWriter::openInPlace() {
  result_ = {};
  // A folder of the program's own: a link at its name is not followed.
  if (OwnFileResult made; !MakeOwnFolder(options_.backupFolder, &made))
    return fail(kSafeWriteBackupFailed, made.systemError != 0 ? made.systemError : ENOTDIR);
  const QByteArray backup =
      QFile::encodeName(QDir(options_.backupFolder).filePath(QFile::decodeName(NameOf(target_))));
  if (const int error = CopyFile(target_, backup)) return fail(kSafeWriteBackupFailed, error);
  fd_ = RetryOnInterrupt([&] { return ::open(target_.constData(), O_WRONLY | O_CLOEXEC); });
  if (fd_ < 0) {
    const int error = errno;
    ::unlink(backup.constData());
    return fail(kSafeWriteCannotCreate, error);
  }
  inPlace_ = true;
  written_ = 0;
  result_.backupPath = QFile::decodeName(backup);
  return true;
}

bool SafeFileWriter::write(QByteArrayView bytes) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, bytes.data(), bytes.size())) return fail(kSafeWriteWriteFailed, errno);
  written_ += bytes.size();
  return true;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  if (inPlace_) {
    if (::ftruncate(fd_, written_) != 0) return fail(kSafeWriteWriteFailed, errno);
    if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
      return fail(kSafeWriteSyncFailed, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(kSafeWriteSyncFailed, errno);
    ::unlink(QFile::encodeName(result_.backupPath).constData());
    result_.backupPath.clear();
    return true;
  }
  if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
    return fail(kSafeWriteSyncFailed, errno);
  // Renamed while still open, so that the lock keeps other saves' clean-up away to the end.
  if (::rename(temporary_.constData(), target_.constData()) != 0)
    return fail(kSafeWriteRenameFailed, errno);
  temporary_.clear();
  const int fd = fd_;
  fd_ = -1;
  // A delayed write error (network file systems) shows up only here; the file is in place
  // and synced by now, so it is no reason to report a failure.
  ::close(fd);
  if (options_.sync) SyncFolderOf(target_);
  return true;
}

void SafeFileWriter::discard() {
  DiscardTemporary(fd_, temporary_);
}

SafeWriteResult WriteFileAtomically(const QString& path, QByteArrayView bytes,
                                    const SafeWriteOptions& options) {
  SafeFileWriter writer(path, options);
  if (writer.open() && writer.write(bytes)) writer.commit();
  return writer.result();
}

}  // namespace tavlo
