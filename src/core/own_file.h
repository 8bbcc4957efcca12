// The program's own files in its data folder (print settings, templates, the start-up
// setting, undo snapshots, the copies kept before a save...). Whatever else may sit at one of
// their names — a symbolic link, a named pipe, a device, a socket, a folder — is never written
// through and never makes the program wait.
//
// Writing: the content goes to a temporary file (mode 0600) in the same folder, is synced and
// renamed over the name. A symbolic link at the name is itself replaced, never the file it
// leads to. A named pipe, device, socket or folder at the name is refused (kWriteNotRegular).
//
// Reading: the name is opened with O_NOFOLLOW | O_NONBLOCK and must be a regular file before a
// byte is read; a link, pipe, device, socket or folder reads as kWriteNotRegular.
//
// Messages: OwnFileResult::detail() is the second line of a failure's message, the file and
// the system's reason ("…/mvprtTavloEditor：名前付きパイプは通常のファイルではありません").
#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavlo {

struct OwnFileResult {
  Failure failureCode = kNoFailure;
  int systemError = 0;    // the errno behind the failure
  unsigned fileType = 0;  // kWriteNotRegular: the S_IFMT bits of what was found
  QString path;

  bool ok() const { return failureCode == kNoFailure; }
  // Why, in words: the system's reason, or what kind of thing was found at the name.
  QString reason() const;
  // The file and the reason: path + "：" + reason().
  QString detail() const;
};

struct OwnWriteOptions {
  // Sync the file before the rename and the folder after it. Scratch files (undo snapshots)
  // turn it off: they need not outlive a crash of the system.
  bool sync = true;
};

// Writes in pieces: open(), write() as often as needed, commit(). Until commit() succeeds the
// name keeps what it held; destroying the writer without a commit removes the temporary file.
class OwnFileWriter {
 public:
  explicit OwnFileWriter(QString path, OwnWriteOptions options = {});
  ~OwnFileWriter();
  OwnFileWriter(const OwnFileWriter&) = delete;
  OwnFileWriter& operator=(const OwnFileWriter&) = delete;

  bool open();
  bool write(QByteArrayView bytes);
  bool commit();
  void discard();

  const OwnFileResult& result() const { return result_; }

 private:
  bool fail(Failure code, int error, unsigned fileType = 0);

  QString path_;
  OwnWriteOptions options_;
  QByteArray name_;       // the path, encoded
  QByteArray temporary_;  // empty when there is none
  int fd_ = -1;
  OwnFileResult result_;
};

OwnFileResult WriteOwnFile(const QString& path, QByteArrayView bytes, OwnWriteOptions options = {});

struct OwnFileRead {
  QByteArray bytes;
  OwnFileResult result;
};
// At most limit bytes of the regular file at path.
OwnFileRead ReadOwnFile(const QString& path, qint64 limit);

// Opens the regular file at path for reading (blocking reads, close-on-exec); -1 with the
// reason in result when it is missing or not a regular file. The caller closes the descriptor.
int OpenOwnFile(const QString& path, OwnFileResult& result);

// Whether a regular file is at the name itself (a link to one does not count).
bool IsOwnFile(const QString& path);

// Creates the folder (mode 0700) when missing. False, with the reason, when something other
// than a folder (a link included) is at the name or it cannot be made.
bool MakeOwnFolder(const QString& path, OwnFileResult* result = nullptr);

}  // namespace tavlo
