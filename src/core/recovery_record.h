// The recovery record: a sheet's unsaved cells and what it was (its file, encoding, ...) in one
// file of the data folder, so that a crash, a kill or a logout loses at most its last moments.
//
// Layout: a first line naming the format, then "key=value" lines (values escape "\", line
// feed and carriage return as "\\", "\n", "\r") ended by an empty line; "version", "rows" and
// "cols" are always there, the others describe the document and are kept even when unknown,
// so that later versions can add to them. Then the cells, row by row, only rows that hold
// text: "<row> <count>\n" and count cells, each "<length>:" followed by length bytes of its
// text (UTF-8, with a lone surrogate written as its own three bytes, so every text comes back
// exactly). Last comes "end <rows written> <hash of everything before it>\n".
#pragma once

#include "core/cell_store.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tavlo {

inline constexpr char kRecoveryMagic[] = "TavloEditor recovery record";
inline constexpr int kRecoveryVersion = 1;

using RecoveryFields = std::map<QString, QString>;

// The record's first lines, up to and with the empty line: the fields with the version and the
// sheet's size added.
QByteArray RecoveryHeader(const RecoveryFields& fields, int rows, int cols);
// Writes a record to fd, header first, in pieces of buffer's size. Allocates nothing, so that
// it can run in a child process forked from a threaded program. Returns 0 or the errno.
// Requires: header made by RecoveryHeader for the cells' size; buffer not empty.
int WriteRecoveryRecord(int fd, QByteArrayView header, const CellStore& cells,
                        std::vector<char>& buffer);

struct RecoveryReadResult {
  RecoveryFields fields;
  CellStore cells;
  QString failure;  // empty when the record was read; otherwise why it was refused
  bool ok() const { return failure.isEmpty(); }
};

// Reads a record made by WriteRecoveryRecord. A damaged, cut-off or foreign file, or one of a
// later version, is refused with a reason; nothing in the bytes can make it crash or hang.
RecoveryReadResult ReadRecoveryRecord(QByteArrayView bytes);

// The same, from a file; a file larger than the biggest sheet could make is refused unread.
RecoveryReadResult ReadRecoveryFile(const QString& path);

}  // namespace tavlo
