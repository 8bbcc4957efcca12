#include "commands/sheet_counts.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/sheet_operations.h"
#include "commands/undo.h"
#include "core/numbers.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"

#include <algorithm>
#include <optional>

namespace tavlo {

namespace {

// The grid count for a typed number of data rows or columns: the number plus the header,
// rounded, raised to the minimum; nullopt beyond the largest count of data.
std::optional<int> GridCount(const QString& text, int maxData, int minimum) {
  const std::optional<double> number = LeadingNumber(text);
  if (!number) return std::nullopt;
  if (*number + 1 < minimum) return minimum;  // also the very negative numbers
  const std::optional<std::int32_t> count = RoundHalfEvenToInt32(*number + 1);
  if (!count || *count > maxData + 1) return std::nullopt;
  return std::max<int>(*count, minimum);
}

}  // namespace

bool ApplySheetCounts(MainWindow& window, const QString& colsText, const QString& rowsText) {
  const std::optional<int> rows = GridCount(rowsText, kMaxDataRows, kMinSheetRows);
  if (!rows) {
    window.showMessage(QStringLiteral("行数は %1 以下で指定して下さい").arg(kMaxDataRows),
                       PromptIcon::Warning);
    return false;
  }
  const std::optional<int> cols = GridCount(colsText, kMaxDataCols, kMinSheetCols);
  if (!cols) {
    window.showMessage(QStringLiteral("列数は %1 以下で指定して下さい").arg(kMaxDataCols),
                       PromptIcon::Warning);
    return false;
  }
  GridControl& grid = window.MSFlexGrid1();
  WaitCursor wait;
  HiddenGrid hidden(grid);
  // A smaller sheet that cuts off text is a change to the file, and one a slip of the finger
  // can make: it can be undone.
  const bool dropsText = LastUsedRow(window) >= *rows || LastUsedCol(window) >= *cols;
  if (dropsText) {
    if (SaveUndo(window, kUndoSheet) != Status::Done) return false;
    window.state().changed();
  }
  grid.setRows(*rows);
  grid.setCols(*cols);
  LabelHeaders(window, 0);
  GoHome(window);
  return true;
}

}  // namespace tavlo
