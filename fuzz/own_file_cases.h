// Inputs for the readers of the program's own files that stand for what may sit at a file's
// path instead of the file. An input beginning with a marker line
//
//   #tavlo-at-path pipe | folder | socket | link-out | link-device | link-dangling
//
// puts that at the path; any other input is written there as a regular file. Loading must give
// nothing at once for the markers (a pipe must never make it wait) and saving must refuse them
// or, for a link, replace the link and leave its target alone.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tavlo::fuzz {

enum class AtPath { File, Pipe, Folder, Socket, LinkOut, LinkDevice, LinkDangling };

inline AtPath KindOf(QByteArrayView input) {
  static constexpr QByteArrayView kMarker = "#tavlo-at-path ";
  if (!input.startsWith(kMarker)) return AtPath::File;
  QByteArrayView kind = input.sliced(kMarker.size());
  kind = kind.first(kind.indexOf('\n') < 0 ? kind.size() : kind.indexOf('\n')).trimmed();
  if (kind == "pipe") return AtPath::Pipe;
  if (kind == "folder") return AtPath::Folder;
  if (kind == "socket") return AtPath::Socket;
  if (kind == "link-out") return AtPath::LinkOut;
  if (kind == "link-device") return AtPath::LinkDevice;
  if (kind == "link-dangling") return AtPath::LinkDangling;
  return AtPath::File;
}

// Empties path and puts there what the input stands for; outside is a file of its own that a
// link leads to. False when it could not be made (a socket path too long, say).
inline bool PutAtPath(const QString& path, const QString& outside, QByteArrayView input) {
  const QByteArray name = QFile::encodeName(path);
  QFile::remove(path);
  QDir(path).removeRecursively();
  ::unlink(name.constData());
  switch (KindOf(input)) {
    case AtPath::File: {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) &&
             file.write(input.data(), input.size()) == input.size();
    }
    case AtPath::Pipe:
      return ::mkfifo(name.constData(), 0600) == 0;
    case AtPath::Folder:
      return ::mkdir(name.constData(), 0700) == 0;
    case AtPath::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        if (fd >= 0) ::close(fd);
        return false;
      }
      std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
      const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
    case AtPath::LinkOut:
      return QFile::link(outside, path);
    case AtPath::LinkDevice:
      return QFile::link(QStringLiteral("/dev/zero"), path);
    case AtPath::LinkDangling:
      return QFile::link(outside + QStringLiteral(".missing"), path);
  }
  return false;
}

}  // namespace tavlo::fuzz
