// Every failure the program reports by number: "読み込みエラー #<n>" when a file could not be
// read, "書き込みエラー #<n>" when one could not be written. They are all in this one list, whose
// values give the kind and the number: a read failure is its number, a write failure
// kWriteCodes plus its number. Two failures with one value fail the build (FailureCodeOf).
#pragma once

#include <QString>

namespace tavlo {

inline constexpr int kWriteCodes = 1000;

enum Failure : int {
  kNoFailure = 0,
  // Reading a file: a CSV file, or one of the program's own.
  kReadCannotOpen = 1,         // missing, not readable, a folder, or the device is not open
  kReadFailed = 2,             // the system failed while reading, or the device cannot seek
  kReadTooManyLines = 3,       // more lines than CsvLimits::maxLines
  kReadTooManyFields = 4,      // a line with more fields than CsvLimits::maxFieldsPerLine
  kReadLineTooLong = 5,        // a record longer than CsvLimits::maxLineBytes bytes
  kReadStoppedByReceiver = 6,  // CsvRowSink::addRow returned false
  kReadSheetCannotGrow = 7,    // the grid cannot take the file's size
  kReadOutOfMemory = 8,        // memory ran out while reading
  kReadNotRegular = 9,         // a FIFO, device or socket: reading one could wait forever or
                               // never end
  kReadSheetTooBig = 10,       // the cells would need more memory than the sheet may take
  kReadUnexpected = 11,        // anything else that went wrong while opening
  kReadMissing = 12,           // nothing at the name (the program's own files)
  // Writing a file: a CSV file, or one of the program's own.
  kWriteCannotCreate = kWriteCodes + 1,    // no temporary file in the target's folder (missing
                                           // folder, no permission, name too long), or the file
                                           // cannot be opened
  kWriteFailed = kWriteCodes + 2,          // disk full, file size limit, I/O error (the program's
                                           // own files: also reading one failed)
  kWriteSyncFailed = kWriteCodes + 3,      // flushing to disk or closing failed
  kWriteRenameFailed = kWriteCodes + 4,    // the new file could not take the name (a folder is
                                           // there, for example)
  kWriteLinkUnresolved = kWriteCodes + 5,  // the path's symbolic links lead nowhere (a loop)
  kWriteReadOnly = kWriteCodes + 6,        // the file exists and its permissions forbid writing it
  kWriteBackupFailed = kWriteCodes + 7,    // writing in place, the old content could not be
                                           // copied first
  kWriteNotRegular = kWriteCodes + 8,      // a pipe, device, socket or folder is at the path (or
                                           // at the end of its links; for the program's own files,
                                           // a link): only a regular file is written
  kWriteChangedInPlace = kWriteCodes + 9,  // to be written in place, the file is no longer the
                                           // one last read or saved: no copy is made of it,
                                           // nor is it written
  kUndoOutOfMemory = kWriteCodes + 10,     // memory ran out while writing an undo snapshot
  kUndoWriteFailed = kWriteCodes + 61,     // an undo snapshot: disk full, file-size limit, I/O
  kUndoCannotCreate = kWriteCodes + 75,    // no undo snapshot file: missing or unwritable data
                                           // folder
};

enum class FailureKind { None, Read, Write };

struct FailureCode {
  FailureKind kind = FailureKind::None;
  int number = 0;  // shown after "#"
};

// Lists every failure, so that two of one value are duplicate cases the compiler refuses, and
// one left out is a warning.
constexpr FailureCode FailureCodeOf(Failure failure) {
  switch (failure) {
    case kNoFailure:
      return {};
    case kReadCannotOpen:
    case kReadFailed:
    case kReadTooManyLines:
    case kReadTooManyFields:
    case kReadLineTooLong:
    case kReadStoppedByReceiver:
    case kReadSheetCannotGrow:
    case kReadOutOfMemory:
    case kReadNotRegular:
    case kReadSheetTooBig:
    case kReadUnexpected:
    case kReadMissing:
      return {FailureKind::Read, failure};
    case kWriteCannotCreate:
    case kWriteFailed:
    case kWriteSyncFailed:
    case kWriteRenameFailed:
    case kWriteLinkUnresolved:
    case kWriteReadOnly:
    case kUndoOutOfMemory:
    case kWriteNotRegular:
    case kWriteChangedInPlace:
    case kWriteBackupFailed:
    case kUndoWriteFailed:
    case kUndoCannotCreate:
      return {FailureKind::Write, failure - kWriteCodes};
  }
  return {};
}

// "読み込みエラー #n" or "書き込みエラー #n".
QString FailureLabel(Failure failure);
// The message of a failure: its label, then on a line of its own the file and the reason
// ("…/data.csv：No space left on device"), either of which may be empty. Given what, the
// first line says what could not be done, the label in brackets: "印刷設定を保存できません
// （書き込みエラー #8）".
QString FailureMessage(Failure failure, const QString& path = {}, const QString& reason = {},
                       const QString& what = {});
// The system's words for an errno, or fallback when there is none.
QString SystemReason(int error, const QString& fallback = {});

}  // namespace tavlo
