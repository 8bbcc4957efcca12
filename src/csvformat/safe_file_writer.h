// Replaces a file's content so that a failure at any point leaves the old file as it was:
// the new content goes to a temporary file in the same folder, is flushed and synced, and is
// then renamed over the target in one step.
//
// The target keeps its permission bits (and its owner and group, where the system allows); a
// new file gets 0666 less the umask, as any program's new file would. When the path is a
// symbolic link (or a chain of them), the file it leads to is replaced and the link stays.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavlo {

// The failure codes shown after "書き込みエラー #".
enum SafeWriteFailure : int {
  kSafeWriteOk = 0,
  kSafeWriteCannotCreate = 1,    // no temporary file in the target's folder (missing folder,
                                 // no permission, name too long)
  kSafeWriteWriteFailed = 2,     // writing failed: disk full, file size limit, I/O error
  kSafeWriteSyncFailed = 3,      // flushing to disk or closing the temporary file failed
  kSafeWriteRenameFailed = 4,    // the temporary file could not take the target's place
                                 // (the target is a folder, for example)
  kSafeWriteLinkUnresolved = 5,  // the path's symbolic links lead nowhere (a loop)
  kSafeWriteReadOnly = 6,        // the file exists and its permissions forbid writing it
};

struct SafeWriteOptions {
  // Sync the file and its folder to disk before reporting success. Only measurements turn it
  // off.
  bool sync = true;
};

struct SafeWriteResult {
  int failureCode = kSafeWriteOk;
  int systemError = 0;  // the errno behind the failure, for diagnostics

  bool ok() const { return failureCode == kSafeWriteOk; }
};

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
  // Removes the temporary file; the target stays as it was.
  void discard();

  SafeWriteResult result() const { return result_; }

 private:
  bool fail(int code, int error);

  QString path_;
  SafeWriteOptions options_;
  QByteArray target_;     // the file to replace, links resolved
  QByteArray temporary_;  // empty when there is none
  int fd_ = -1;
  SafeWriteResult result_;
};

SafeWriteResult WriteFileAtomically(const QString& path, QByteArrayView bytes,
                                    const SafeWriteOptions& options = {});

}  // namespace tavlo
