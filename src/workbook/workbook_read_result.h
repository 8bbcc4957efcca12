// What reading a workbook gives: the first sheet's cells, or the stage that failed with a
// reason the user can act on.
#pragma once

#include "workbook/imported_table.h"

#include <QString>

#include <functional>

namespace tavlo {

// Where an import failed; the numbers are the ones the failure texts show.
enum class ImportStage : int {
  None = 0,
  ChooseFile = 1,    // the file cannot be read or is no workbook
  Package = 2,       // a ZIP package (.xlsx, .xlsm, .ods)
  CompoundFile = 3,  // an OLE2 compound file (.xls)
  CopyCells = 4,     // putting the cells into the sheet
  Relabel = 5,       // relabelling and resetting the document
};

struct WorkbookReadResult {
  bool ok() const { return stage == ImportStage::None; }

  ImportedTable table;
  ImportStage stage = ImportStage::None;
  // Why, when that is worth telling (an encrypted file, a sheet too big); empty otherwise.
  QString reason;
};

// Reports how far reading has got; total may change as the reader learns more.
using ImportProgress = std::function<void(qint64 done, qint64 total)>;

// Reasons shared by the readers.
inline QString EncryptedReason() {
  return QStringLiteral("パスワードで保護（暗号化）されたファイルは読み込めません");
}
inline QString TooBigReason() {
  return QStringLiteral("シートが大きすぎます（1,048,576 行 × 16,384 列まで）");
}

}  // namespace tavlo
