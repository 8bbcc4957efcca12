#include "core/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavlo {

OutsideFile OpenOutsideFile(const QString& path) {
  OutsideFile opened;
  int fd;
  do {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // ENXIO: a socket, or a device without its driver.
    opened.failure =
        error == ENXIO ? OutsideFileFailure::NotRegularFile : OutsideFileFailure::CannotOpen;
    opened.systemError = error == ENXIO ? 0 : error;
    return opened;
  }
  struct stat st;
  const int statError = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    opened.failure =
        statError != 0 ? OutsideFileFailure::CannotOpen : OutsideFileFailure::NotRegularFile;
    opened.systemError = statError;
    ::close(fd);
    return opened;
  }
  // A regular file: ordinary blocking reads from here on.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  opened.file = std::make_unique<QFile>();
  // Unbuffered: the readers ask for big pieces themselves; a second copy through Qt's buffer
  // would only cost time.
  if (!opened.file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    opened.file.reset();
    opened.failure = OutsideFileFailure::CannotOpen;
  }
  return opened;
}

OutsideFileBytes ReadOutsideFile(const QString& path, qint64 maxBytes) {
  OutsideFileBytes read;
  OutsideFile opened = OpenOutsideFile(path);
  if (!opened.ok()) {
    read.failure = opened.failure;
    read.systemError = opened.systemError;
    return read;
  }
  const qint64 size = opened.file->size();
  if (size > maxBytes) {
    read.failure = OutsideFileFailure::TooBig;
    return read;
  }
  // The size is a guess: another program may cut the file or add to it meanwhile.
  read.bytes.reserve(static_cast<qsizetype>(std::max<qint64>(size, 0)));
  QByteArray block(qsizetype{1} << 16, Qt::Uninitialized);
  for (;;) {
    errno = 0;
    const qint64 got = opened.file->read(block.data(), block.size());
    if (got < 0) {
      read.failure = OutsideFileFailure::ReadError;
      read.systemError = errno;
      read.bytes.clear();
      return read;
    }
    if (got == 0) break;
    if (read.bytes.size() + got > maxBytes) {
      read.failure = OutsideFileFailure::TooBig;
      read.bytes.clear();
      return read;
    }
    read.bytes.append(block.constData(), got);
  }
  return read;
}

}  // namespace tavlo
