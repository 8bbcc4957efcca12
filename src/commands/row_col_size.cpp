/*
 * Sets the height of the selected rows, or the width of the selected columns, from a number asked
 * through the prompter. The answer is checked against the twip limits before any sheet snapshot is
 * taken or any size is written.
 */
#include "commands/row_col_size.h"

#include "app/long_operation.h"
#include "app/main_window.h"
#include "commands/undo.h"
#include "core/numbers.h"
#include "grid/grid_control.h"

#include <algorithm>
#include <optional>

namespace tavlo {

void ColRowClick(MainWindow& window, int index) {
  if (index != kRowHeightItem && index != kColWidthItem) return;
  const bool rows = index == kRowHeightItem;
  GridControl& grid = window.MSFlexGrid1();
  InputRequest request;
  request.prompt = rows ? QStringLiteral("行の高さ") : QStringLiteral("列の幅");
  request.title = window.state().applicationTitle;
  request.defaultText =
      QString::number(rows ? grid.RowHeight(grid.Row()) : grid.ColWidth(grid.Col()));
  const std::optional<QString> answer = window.prompter().input(request);
  if (!answer || answer->isEmpty()) return;

  const std::optional<double> number = LeadingNumber(*answer);
  // A number below the minimum is raised to 100 before rounding half to even: 40 becomes 100, and
  // 150.5 becomes 150. An answer with no number stays nullopt and gets the warning.
  const std::optional<std::int64_t> rounded =
      number ? RoundHalfEven(std::max<double>(*number, kMinCellSizeTwips)) : std::nullopt;
  if (!rounded || *rounded > kMaxCellSizeTwips) {
    window.showMessage(
        QStringLiteral("%1は %2 以下で指定して下さい").arg(request.prompt).arg(kMaxCellSizeTwips),
        PromptIcon::Warning);
    return;
  }
  const int size = static_cast<int>(*rounded);
  WaitCursor wait;
  HiddenGrid hidden(grid);
  // The snapshot comes after every check, so a refused size leaves no undo step.
  if (SaveUndo(window, kUndoSheet) != Status::Done) return;
  if (rows) {
    // With the cursor on row 7 and RowSel 4, the loop sets rows 4 to 7.
    const int last = std::max(grid.Row(), grid.RowSel());
    for (int r = std::min(grid.Row(), grid.RowSel()); r <= last; ++r) grid.setRowHeight(r, size);
  } else {
    const int last = std::max(grid.Col(), grid.ColSel());
    for (int c = std::min(grid.Col(), grid.ColSel()); c <= last; ++c) grid.setColWidth(c, size);
  }
}

}  // namespace tavlo
