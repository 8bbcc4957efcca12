// Replaces a file's content so that a failure at any point leaves the old file as it was:
// the new content goes to a temporary file in the same folder, is flushed and synced, and is
// then renamed over the target in one step.
//
// The target keeps its permission bits and its owner and group; where the system lets only the
// group be kept (a group member saving another user's group-writable file), the group. A new
// file gets 0666 less the umask, as any program's new file would. When the path is a symbolic
// link (or a chain of them), the file it leads to is replaced and the link stays, provided it
// leads to a regular file (or to nothing yet); anything else is refused.
//
// The temporary file is ".<name>.tavlo-" and eight hexadecimal digits, locked (flock) for as
// long as its writer lives. A save killed midway leaves it behind: the next save of that file
// removes every such temporary that no process holds locked.
//
// A writable file in a folder where no temporary file can be made is written in place, when
// SafeWriteOptions::backupFolder is given: its old content is first copied there (and removed
// again once the save succeeded), so that a failure midway leaves that copy to go back to. The
// copy is a file of the program's own (core/own_file.h): private, never written through a link,
// and never over an earlier copy, which a save that failed may have left as the only one of a
// file's old content. A write that fails midway puts the old content back from the copy, times
// included; only when that fails too does the copy stay.
#pragma once

#include "core/failure.h"
#include "core/file_identity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <ctime>

namespace tavlo {

struct SafeWriteOptions {
  // Sync the file and its folder to disk before reporting success. Only measurements turn it
  // off.
  bool sync = true;
  // Where the old content goes before a file is written in place; empty: never in place.
  QString backupFolder;
  // The file as it was last read or saved (exists false: not known, it is copied as it is). A
  // file to be written in place is copied only while it is still that file: the same file,
  // size and time before and after the copy.
  FileIdentity expected;
  // The copy a failed in-place save left, holding the file as last read or saved: the file,
  // which must be as that save left it (expected), is written in place without a new copy.
  QString keptCopy;
  // A symbolic link at the path is itself replaced by the new file, never written through.
  bool replaceLink = false;
};

struct SafeWriteResult {
  Failure failureCode = kNoFailure;
  int systemError = 0;  // the errno behind the failure, for the message
  // Set when a save in place failed and its old content could not be put back: the copy
  // holding it, which stays.
  QString backupPath;
  // A save in place failed and the file holds its old content again.
  bool restored = false;

  bool ok() const { return failureCode == kNoFailure; }
};

// Removes the temporaries of earlier saves of path that were killed midway; temporaries of
// saves still running are locked and stay.
void RemoveStaleTemporaries(const QString& path);

// Writes in pieces: open(), write() as often as needed, commit(). Until commit() succeeds the
// target is untouched; destroying the writer without a commit removes the temporary file.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(QString path, SafeWriteOptions options = {});
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  bool open();
  bool write(QByteArrayView bytes);
  bool commit();
  // Removes the temporary file, or puts a file written in place back as it was.
  void discard();

  SafeWriteResult result() const { return result_; }

 private:
  bool fail(Failure code, int error);
  bool createTemporary();
  bool openInPlace();
  bool copyOldContent(const QByteArray& copy);
  void restoreInPlace();

  QString path_;
  SafeWriteOptions options_;
  QByteArray target_;     // the file to replace, links resolved
  QByteArray temporary_;  // empty when there is none
  int fd_ = -1;
  bool inPlace_ = false;              // fd_ is the target itself
  QByteArray copy_;                   // in place: the copy of the old content
  struct timespec oldTimes_[2] = {};  // in place: the old file's access and modification times
  qint64 written_ = 0;
  SafeWriteResult result_;
};

SafeWriteResult WriteFileAtomically(const QString& path, QByteArrayView bytes,
                                    const SafeWriteOptions& options = {});

}  // namespace tavlo
