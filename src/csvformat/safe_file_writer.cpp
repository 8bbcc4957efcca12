#include "csvformat/safe_file_writer.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace tavlo {
namespace {

// Linux's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// Leaves room for the temporary name's prefix and suffix within NAME_MAX.
constexpr qsizetype kMaxBaseInTemporaryName = 200;

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray NameOf(const QByteArray& path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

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

int RetryOnInterrupt(auto call) {
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

SafeFileWriter::SafeFileWriter(QString path, SafeWriteOptions options)
    : path_(std::move(path)), options_(options) {}

SafeFileWriter::~SafeFileWriter() {
  discard();
}

bool SafeFileWriter::fail(int code, int error) {
  result_ = {code, error};
  discard();
  return false;
}

bool SafeFileWriter::open() {
  discard();
  result_ = {};
  if (path_.isEmpty()) return fail(kSafeWriteCannotCreate, ENOENT);
  int error = 0;
  target_ = ResolveLinks(QFile::encodeName(path_), error);
  if (target_.isEmpty()) return fail(kSafeWriteLinkUnresolved, error);

  struct stat st;
  const bool exists = ::stat(target_.constData(), &st) == 0;
  // Found now rather than after writing everything only to have the rename refused.
  if (exists && S_ISDIR(st.st_mode)) return fail(kSafeWriteRenameFailed, EISDIR);
  // Replacing by rename needs only the folder's permission; a file its owner made read-only
  // must still refuse the save, as writing it in place would.
  if (exists && ::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0)
    return fail(kSafeWriteReadOnly, errno);

  const QByteArray prefix =
      FolderOf(target_) + "/." + NameOf(target_).left(kMaxBaseInTemporaryName) + ".tavlo-";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const QByteArray name = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    // 0666 lets the umask decide, as for any new file.
    fd_ = RetryOnInterrupt(
        [&] { return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd_ >= 0) {
      temporary_ = name;
    } else if (errno != EEXIST) {
      return fail(kSafeWriteCannotCreate, errno);
    }
  }
  if (fd_ < 0) return fail(kSafeWriteCannotCreate, EEXIST);

  if (exists) {
    // Owner first: changing it may clear the set-id bits that fchmod then puts back.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // Only root may give a file away; anyone else's copy stays theirs, which is harmless.
      }
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return fail(kSafeWriteCannotCreate, errno);
  }
  return true;
}

bool SafeFileWriter::write(QByteArrayView bytes) {
  if (fd_ < 0) return false;
  const char* p = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(kSafeWriteWriteFailed, errno);
    }
    p += n;
    left -= n;
  }
  return true;
}

bool SafeFileWriter::commit() {
  if (fd_ < 0) return false;
  if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
    return fail(kSafeWriteSyncFailed, errno);
  const int fd = fd_;
  fd_ = -1;
  // A delayed write error (network file systems) shows up only here.
  if (::close(fd) != 0) return fail(kSafeWriteSyncFailed, errno);
  if (::rename(temporary_.constData(), target_.constData()) != 0)
    return fail(kSafeWriteRenameFailed, errno);
  temporary_.clear();
  if (options_.sync) {
    // Makes the rename itself durable. The new content is already in place, so a folder that
    // cannot be synced (some file systems refuse) is no reason to report a failure.
    const int folder = ::open(FolderOf(target_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return true;
}

void SafeFileWriter::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.isEmpty()) {
    ::unlink(temporary_.constData());
    temporary_.clear();
  }
}

SafeWriteResult WriteFileAtomically(const QString& path, QByteArrayView bytes,
                                    const SafeWriteOptions& options) {
  SafeFileWriter writer(path, options);
  if (writer.open() && writer.write(bytes)) writer.commit();
  return writer.result();
}

}  // namespace tavlo
