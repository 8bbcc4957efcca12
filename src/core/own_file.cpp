#include "core/own_file.h"

#include "core/temporary_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavlo {

namespace {

// Marks the temporaries of the program's own files apart from those of saved CSV files.
constexpr QByteArrayView kTemporaryTag = ".own-";

QString TypeName(unsigned type) {
  switch (type & S_IFMT) {
    case S_IFIFO:
      return QStringLiteral("名前付きパイプ");
    case S_IFCHR:
    case S_IFBLK:
      return QStringLiteral("デバイス");
    case S_IFSOCK:
      return QStringLiteral("ソケット");
    case S_IFDIR:
      return QStringLiteral("フォルダ");
    case S_IFLNK:
      return QStringLiteral("シンボリックリンク");
    default:
      return QStringLiteral("特殊なファイル");
  }
}

}  // namespace

QString OwnFileResult::reason() const {
  if (failureCode == kWriteNotRegular)
    return TypeName(fileType) + QStringLiteral("があり、通常のファイルではありません");
  if (failureCode == kReadMissing) return QStringLiteral("ファイルがありません");
  if (systemError != 0) return QString::fromLocal8Bit(std::strerror(systemError));
  return failureCode == kNoFailure ? QString() : QStringLiteral("書き込めません");
}

QString OwnFileResult::detail() const {
  return path + QStringLiteral("：") + reason();
}

OwnFileWriter::OwnFileWriter(QString path, OwnWriteOptions options)
    : path_(std::move(path)), options_(options), name_(QFile::encodeName(path_)) {}

OwnFileWriter::~OwnFileWriter() {
  discard();
}

bool OwnFileWriter::fail(Failure code, int error, unsigned fileType) {
  result_.failureCode = code;
  result_.systemError = error;
  result_.fileType = fileType;
  discard();
  return false;
}

bool OwnFileWriter::open() {
  discard();
  result_ = {};
  result_.path = path_;
  if (name_.isEmpty()) return fail(kWriteCannotCreate, ENOENT);
  struct stat st;
  // A link is replaced by the rename like a regular file; anything else at the name is no
  // file of ours and stays.
  if (::lstat(name_.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return fail(kWriteNotRegular, 0, st.st_mode & S_IFMT);

  RemoveStaleTemporaryFiles(name_, kTemporaryTag);
  QByteArray temporary;
  const int fd = CreateLockedTemporary(name_, kTemporaryTag, 0600, temporary);
  if (fd < 0) return fail(kWriteCannotCreate, errno);
  fd_ = fd;
  temporary_ = temporary;
  // Private whatever the umask: these files hold document contents.
  if (::fchmod(fd_, S_IRUSR | S_IWUSR) != 0) return fail(kWriteCannotCreate, errno);
  return true;
}

bool OwnFileWriter::write(QByteArrayView bytes) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, bytes.data(), bytes.size())) return fail(kWriteFailed, errno);
  return true;
}

bool OwnFileWriter::commit() {
  if (fd_ < 0) return false;
  if (options_.sync && RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
    return fail(kWriteSyncFailed, errno);
  // Checked again just before the rename, which would otherwise replace a pipe or socket put
  // there meanwhile (a folder refuses the rename by itself).
  struct stat st;
  if (::lstat(name_.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return fail(kWriteNotRegular, 0, st.st_mode & S_IFMT);
  // rename() replaces a link at the name with the file; the link's target is never touched.
  if (::rename(temporary_.constData(), name_.constData()) != 0)
    return fail(kWriteRenameFailed, errno);
  temporary_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && options_.sync) return fail(kWriteSyncFailed, errno);
  if (options_.sync) SyncFolderOf(name_);
  return true;
}

void OwnFileWriter::discard() {
  DiscardTemporary(fd_, temporary_);
}

OwnFileResult WriteOwnFile(const QString& path, QByteArrayView bytes, OwnWriteOptions options) {
  OwnFileWriter writer(path, options);
  if (writer.open() && writer.write(bytes)) writer.commit();
  return writer.result();
}

int OpenOwnFile(const QString& path, OwnFileResult& result) {
  result = {};
  result.path = path;
  const QByteArray name = QFile::encodeName(path);
  // O_NONBLOCK: opening a named pipe must not wait for a writer.
  const int fd = RetryOnInterrupt(
      [&] { return ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    if (error == ENOENT) {
      result.failureCode = kReadMissing;
    } else if (error == ELOOP || error == ENXIO || error == EWOULDBLOCK) {
      // ELOOP: a link at the name; ENXIO: a socket or a device without its driver.
      result.failureCode = kWriteNotRegular;
      result.fileType = ::lstat(name.constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    } else {
      result.failureCode = kWriteCannotCreate;
      result.systemError = error;
    }
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.failureCode = kWriteCannotCreate;
    result.systemError = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    result.failureCode = kWriteNotRegular;
    result.fileType = st.st_mode & S_IFMT;
    ::close(fd);
    return -1;
  }
  // A regular file: ordinary blocking reads from here on.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

OwnFileRead ReadOwnFile(const QString& path, qint64 limit) {
  OwnFileRead read;
  const int fd = OpenOwnFile(path, read.result);
  if (fd < 0) return read;
  struct stat st;
  const qint64 size = ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_size) : 0;
  read.bytes.reserve(static_cast<qsizetype>(std::min(std::max<qint64>(size, 0), limit)));
  char block[1 << 14];
  while (read.bytes.size() < limit) {
    const auto want = static_cast<std::size_t>(
        std::min<qint64>(static_cast<qint64>(sizeof block), limit - read.bytes.size()));
    const ssize_t n = ::read(fd, block, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      read.result.failureCode = kWriteFailed;
      read.result.systemError = errno;
      read.bytes.clear();
      break;
    }
    if (n == 0) break;
    read.bytes.append(block, n);
  }
  ::close(fd);
  return read;
}

bool IsOwnFile(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeOwnFolder(const QString& path, OwnFileResult* result) {
  OwnFileResult local;
  OwnFileResult& out = result ? *result : local;
  out = {};
  out.path = path;
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
    out.failureCode = kWriteCannotCreate;
    out.systemError = errno;
    return false;
  }
  struct stat st;
  if (::lstat(name.constData(), &st) != 0) {
    out.failureCode = kWriteCannotCreate;
    out.systemError = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    out.failureCode = kWriteNotRegular;
    out.fileType = st.st_mode & S_IFMT;
    return false;
  }
  return true;
}

}  // namespace tavlo
