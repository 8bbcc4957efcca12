// The recovery record: a sheet's unsaved cells and what it was (its file, encoding, ...) in one
// file of the data folder, so that a crash, a kill or a logout loses at most its last moments.
//
// Layout: a first line naming the format, then "key=value" lines (values escape "\", line
// feed and carriage return as "\\", "\n", "\r") ended by an empty line; "version", "rows" and
// "cols" are always there, the others describe the document and are kept even when unknown,
// so that later versions can add to them. Then the cells, row by row, only rows that hold
// text: "<row> <count>\n" and count cells that hold text, each "<length>:" followed by length
// bytes of its text (UTF-8, with a lone surrogate written as its own three bytes, so every text
// comes back exactly), preceded by "<column>>" when it is not in the column after the last
// one's: empty cells cost nothing. (Version 1 wrote every cell up to the row's last, empty
// ones as "0:", and is still read.) Last comes "end <rows written> <hash of everything before
// it>\n".
#pragma once

#include "core/cell_store.h"
#include "core/document_record.h"
#include "core/file_identity.h"
#include "core/sheet_cost.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tavlo {

inline constexpr char kRecoveryMagic[] = "TavloEditor recovery record";
inline constexpr int kRecoveryVersion = 2;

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
  QString failure;      // empty when the record was read; otherwise why it was refused
  bool tooBig = false;  // refused because its cells need more memory than the budget allows
  bool ok() const { return failure.isEmpty(); }
};

// Reads a record made by WriteRecoveryRecord. A damaged, cut-off or foreign file, or one of a
// later version, is refused with a reason; nothing in the bytes can make it crash or hang.
// Cells that would need more memory than the budget allows are refused as a file too big to
// open is (SheetCost's text), as soon as the row that breaks it is read.
RecoveryReadResult ReadRecoveryRecord(QByteArrayView bytes, const SheetCost& budget = {});

// The same, from a file, read in pieces: only the cells are held, never the whole record.
RecoveryReadResult ReadRecoveryFile(const QString& path, const SheetCost& budget = {});
// The fields alone, the cells left unread (empty); failure as for a whole read of the header.
RecoveryReadResult ReadRecoveryHeaderFile(const QString& path);

}  // namespace tavlo
