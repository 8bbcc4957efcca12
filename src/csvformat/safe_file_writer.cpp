#include "csvformat/safe_file_writer.h"

#include "core/own_file.h"
#include "core/temporary_file.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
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

// Whether st is the file known as identity.
bool IsFile(const struct stat& st, const FileIdentity& identity) {
  return identity.exists && static_cast<std::int64_t>(st.st_size) == identity.size &&
         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec ==
             identity.modifiedNs &&
         st.st_ino == identity.inode && st.st_dev == identity.device;
}

bool SameContentState(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A name in folder for a copy of a file called name that takes no earlier copy's place:
// "name", then "name (2)", "name (3)"... before the extension.
QByteArray FreeCopyName(const QByteArray& folder, const QByteArray& name) {
  const qsizetype dot = name.lastIndexOf('.');
  const QByteArray stem = dot > 0 ? name.left(dot) : name;
  const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
  QByteArray candidate = folder + '/' + name;
  struct stat st;
  for (int n = 2; ::lstat(candidate.constData(), &st) == 0; ++n)
    candidate = folder + '/' + stem + " (" + QByteArray::number(n) + ')' + extension;
  return candidate;
}

// Reads size bytes from the start of in and hands them on in blocks. Returns 0, the errno of
// a failed read, or -1 when sink refused a block.
int ReadBlocks(int in, qint64 size, const std::function<bool(QByteArrayView)>& sink) {
  constexpr qint64 kBlock = 1 << 16;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (qint64 at = 0; at < size;) {
    const ssize_t n = ::pread(in, block.get(), std::min(kBlock, size - at), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // shorter than it said
    if (!sink(QByteArrayView(block.get(), n))) return -1;
    at += n;
  }
  return 0;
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

bool SafeFileWriter::fail(Failure code, int error) {
  result_.failureCode = code;
  result_.systemError = error;
  discard();
  return false;
}

bool SafeFileWriter::open() {
  discard();
  result_ = {};
  inPlace_ = false;
  if (path_.isEmpty()) return fail(kWriteCannotCreate, ENOENT);
  int error = 0;
  target_ = options_.replaceLink ? QFile::encodeName(path_)
                                 : ResolveLinks(QFile::encodeName(path_), error);
  if (target_.isEmpty()) return fail(kWriteLinkUnresolved, error);

  struct stat st;
  const bool exists = (options_.replaceLink ? ::lstat(target_.constData(), &st)
                                            : ::stat(target_.constData(), &st)) == 0 &&
                      !S_ISLNK(st.st_mode);
  // Found now rather than after writing everything only to have the rename refused.
  if (exists && S_ISDIR(st.st_mode)) return fail(kWriteRenameFailed, EISDIR);
  // A pipe, device or socket (or a link to one) is no file to save into: replacing it would
  // destroy it, writing into it would block or write nowhere.
  if (exists && !S_ISREG(st.st_mode)) return fail(kWriteNotRegular, 0);
  // Replacing by rename needs only the folder's permission; a file its owner made read-only
  // must still refuse the save, as writing it in place would.
  if (exists && ::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0)
    return fail(kWriteReadOnly, errno);
  // The superuser may write anything; a file nobody may write was still made read-only on
  // purpose.
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    return fail(kWriteReadOnly, EACCES);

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
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return fail(kWriteCannotCreate, errno);
  }
  return true;
}

bool SafeFileWriter::createTemporary() {
  // 0666 lets the umask decide, as for any new file.
  fd_ = CreateLockedTemporary(target_, kTemporaryTag, 0666, temporary_);
  return fd_ >= 0 || fail(kWriteCannotCreate, errno);
}

bool SafeFileWriter::openInPlace() {
  result_ = {};
  fd_ = RetryOnInterrupt([&] { return ::open(target_.constData(), O_RDWR | O_CLOEXEC); });
  if (fd_ < 0) return fail(kWriteCannotCreate, errno);
  struct stat st;
  if (::fstat(fd_, &st) != 0) return fail(kWriteCannotCreate, errno);
  // A file this program wrote in part is no old content to keep, nor is one another program
  // changed: a copy of it would pass for the file as the user last had it.
  if (options_.expected.exists && !IsFile(st, options_.expected))
    return fail(kWriteChangedInPlace, 0);
  if (!options_.keptCopy.isEmpty()) {
    copy_ = QFile::encodeName(options_.keptCopy);
    struct stat kept;
    const int error = ::lstat(copy_.constData(), &kept) != 0 ? errno
                      : S_ISREG(kept.st_mode)                ? 0
                                                             : EINVAL;
    if (error != 0) {
      copy_.clear();
      return fail(kWriteBackupFailed, error);
    }
  } else {
    // A folder of the program's own: a link at its name is not followed.
    if (OwnFileResult made; !MakeOwnFolder(options_.backupFolder, &made))
      return fail(kWriteBackupFailed, made.systemError != 0 ? made.systemError : ENOTDIR);
    if (!copyOldContent(FreeCopyName(QFile::encodeName(options_.backupFolder), NameOf(target_))))
      return false;
    // Unchanged while it was copied: the copy is the file's content.
    struct stat after;
    if (::fstat(fd_, &after) != 0 || !SameContentState(st, after)) {
      ::unlink(copy_.constData());
      copy_.clear();
      return fail(kWriteChangedInPlace, 0);
    }
  }
  oldTimes_[0] = st.st_atim;
  oldTimes_[1] = st.st_mtim;
  inPlace_ = true;
  written_ = 0;
  return true;
}

bool SafeFileWriter::copyOldContent(const QByteArray& copy) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return fail(kWriteBackupFailed, errno);
  OwnFileWriter out(QFile::decodeName(copy));
  int error = out.open() ? ReadBlocks(fd_, st.st_size,
                                      [&](QByteArrayView bytes) { return out.write(bytes); })
                         : -1;
  if (error == 0 && !out.commit()) error = -1;
  if (error == -1) error = out.result().systemError != 0 ? out.result().systemError : EIO;
  if (error != 0) return fail(kWriteBackupFailed, error);
  copy_ = copy;
  return true;
}

void SafeFileWriter::restoreInPlace() {
  inPlace_ = false;
  int fd = fd_;
  fd_ = -1;
  if (fd < 0)
    fd = RetryOnInterrupt([&] { return ::open(target_.constData(), O_WRONLY | O_CLOEXEC); });
  const int in = RetryOnInterrupt(
      [&] { return ::open(copy_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
  struct stat st;
  bool back = fd >= 0 && in >= 0 && ::fstat(in, &st) == 0;
  if (back) {
    qint64 at = 0;
    back = ReadBlocks(in, st.st_size, [&](QByteArrayView bytes) {
             for (qint64 done = 0; done < bytes.size();) {
               const ssize_t n = ::pwrite(fd, bytes.data() + done,
                                          static_cast<std::size_t>(bytes.size() - done), at);
               if (n < 0 && errno == EINTR) continue;
               if (n <= 0) return false;
               done += n;
               at += n;
             }
             return true;
           }) == 0;
  }
  back = back && ::ftruncate(fd, st.st_size) == 0 &&
         RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
  // With its old times, the file is again the one last read or saved.
  if (back) ::futimens(fd, oldTimes_);
  if (in >= 0) ::close(in);
  if (fd >= 0 && ::close(fd) != 0) back = false;
  if (back) {
    ::unlink(copy_.constData());
    result_.restored = true;
    result_.backupPath.clear();
  } else {
    result_.backupPath = QFile::decodeName(copy_);
  }
  copy_.clear();
}

bool SafeFileWriter::write(QByteArrayView bytes) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, bytes.data(), bytes.size())) return fail(kWriteFailed, errno);
  written_ += bytes.size();
  return true;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  if (inPlace_) {
    if (::ftruncate(fd_, written_) != 0) return fail(kWriteFailed, errno);
    if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
      return fail(kWriteSyncFailed, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      // Closed already: the old content goes back through a new descriptor.
      const int error = errno;
      return fail(kWriteSyncFailed, error);
    }
    inPlace_ = false;
    ::unlink(copy_.constData());
    copy_.clear();
    return true;
  }
  if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
    return fail(kWriteSyncFailed, errno);
  // Renamed while still open, so that the lock keeps other saves' clean-up away to the end.
  if (::rename(temporary_.constData(), target_.constData()) != 0)
    return fail(kWriteRenameFailed, errno);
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
  if (inPlace_) restoreInPlace();
  DiscardTemporary(fd_, temporary_);
}

SafeWriteResult WriteFileAtomically(const QString& path, QByteArrayView bytes,
                                    const SafeWriteOptions& options) {
  SafeFileWriter writer(path, options);
  if (writer.open() && writer.write(bytes)) writer.commit();
  return writer.result();
}

}  // namespace tavlo
