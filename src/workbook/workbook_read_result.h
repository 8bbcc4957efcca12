// What reading a workbook gives: a sheet's cells, or the stage that failed with a
// reason the user can act on.
#pragma once

#include "workbook/sheet_cells.h"

#include <QString>

#include <functional>
#include <vector>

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

// A worksheet as the workbook lists it.
struct WorkbookSheet {
  QString name;
  bool visible = true;
};

struct WorkbookReadResult {
  bool ok() const { return stage == ImportStage::None; }

  // The read sheet's cells, already in a cell store laid out as the sheet holds them.
  SheetCells table;
  // Every worksheet in workbook order, as far as reading got, and the index of the one read.
  std::vector<WorkbookSheet> sheets;
  int sheet = -1;
  ImportStage stage = ImportStage::None;
  // Why, when that is worth telling (an encrypted file, a sheet too big); empty otherwise.
  QString reason;
  // When the sheet's cells would take more memory than the sheet may (stage and reason then
  // say it is too big): SheetCost's text with the figure at the row that broke the budget.
  QString refusal;
};

// What a read takes from a workbook: only the list of its worksheets (names and visibility, no
// cells read, sheet stays -1), or one worksheet's cells as well.
enum class WorkbookReadScope { SheetList, Sheet };

// Reports how far reading has got; total may change as the reader learns more.
using ImportProgress = std::function<void(qint64 done, qint64 total)>;

// Reasons shared by the readers.
inline QString EncryptedReason() {
  return QStringLiteral("パスワードで保護（暗号化）されています");
}
// Why a file that looked like a workbook could not be read, when the reader had no better word.
inline QString DamagedReason() {
  return QStringLiteral("ブックの中身が壊れているか、途中で切れています");
}

// The index of the sheet to read: wanted when it names a sheet, else the first visible one,
// else the first; -1 when there is none.
inline int ChooseSheet(const std::vector<WorkbookSheet>& sheets, int wanted) {
  if (wanted >= 0 && wanted < static_cast<int>(sheets.size())) return wanted;
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i].visible) return static_cast<int>(i);
  return sheets.empty() ? -1 : 0;
}
inline QString TooBigReason() {
  return QStringLiteral("シートが大きすぎます（1,048,576 行 × 16,384 列まで）");
}

}  // namespace tavlo
