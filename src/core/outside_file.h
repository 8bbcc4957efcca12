// Files that come from outside the program (chosen in a dialog, dropped on the grid, named on
// the command line, handed over by the desktop) are opened and read one way, here:
// - opened without waiting: opening a FIFO for reading would wait for a writer, maybe forever;
// - then checked to be a regular file: a FIFO, a device or a socket may never end, or wait
//   forever in a read;
// - then read with ordinary reads, never mapped into memory: a file another program cuts short
//   while it is read just ends early, where a mapping of the lost pages would end the program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace tavlo {

enum class OutsideFileFailure {
  None,
  CannotOpen,      // missing, not readable, or a folder (systemError says which)
  NotRegularFile,  // a FIFO, a device or a socket
  ReadError,       // the system failed while reading (systemError)
  TooBig,          // more bytes than the caller takes
};

struct OutsideFile {
  OutsideFileFailure failure = OutsideFileFailure::None;
  int systemError = 0;  // the errno behind CannotOpen or ReadError, 0 when there is none
  // Without failure: the file, open for unbuffered reading with ordinary blocking reads.
  std::unique_ptr<QFile> file;

  bool ok() const { return failure == OutsideFileFailure::None; }
};

OutsideFile OpenOutsideFile(const QString& path);

struct OutsideFileBytes {
  OutsideFileFailure failure = OutsideFileFailure::None;
  int systemError = 0;
  // The whole file as far as it went while it was read; empty on failure.
  QByteArray bytes;

  bool ok() const { return failure == OutsideFileFailure::None; }
};

// The whole file in memory; TooBig when it holds more than maxBytes.
OutsideFileBytes ReadOutsideFile(const QString& path, qint64 maxBytes);

}  // namespace tavlo
