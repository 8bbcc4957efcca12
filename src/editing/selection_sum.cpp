/*
 * Decides whether a selected run gets a sum badge and what it shows. SumSelection checks the
 * bounds, the run's shape and its empty end cell, then adds each cell's leading number. SumCaption
 * turns that result into the badge's text.
 */
#include "editing/selection_sum.h"

#include "core/cell_store.h"
#include "core/numbers.h"

#include <cmath>

namespace tavlo {

SelectionSum SumSelection(const CellStore& cells, int row, int col, int rowSel, int colSel) {
  SelectionSum result;
  if (row < 0 || col < 0 || rowSel < row || colSel < col || rowSel >= cells.rows() ||
      colSel >= cells.cols())
    return result;
  // The header column keeps numbers rather than texts, so its cells are made into texts.
  QString headerText;
  // Column 0 cells are copied into headerText, so a view returned for them stays valid only until
  // the next call.
  auto text = [&cells, &headerText](int r, int c) -> QStringView {
    if (c > 0) return cells.view(r, c);
    headerText = cells.text(r, 0);
    return headerText;
  };
  if (!text(rowSel, colSel).isEmpty()) return result;
  // For example, rows 2 to 4 in one column give 4 - 2 = 2, three cells, which is a run; two cells
  // are not.
  const bool vertical = colSel == col && rowSel - row >= 2;
  const bool horizontal = rowSel == row && colSel - col >= 2;
  if (!vertical && !horizontal) return result;

  double sum = 0;
  const int last = vertical ? rowSel : colSel;
  // The empty end cell is included and counts 0.
  for (int i = vertical ? row : col; i <= last; ++i) {
    const QStringView cell = vertical ? text(i, col) : text(row, i);
    if (cell.isEmpty()) continue;  // counts 0
    const std::optional<double> value = LeadingNumber(cell);
    // A cell LeadingNumber gives no value for is reported as too big, not as no badge.
    if (!value) return {SelectionSum::Kind::TooBig, 0};
    // A text that reads 0 without being "0" is not a number: "abc", "0.0", " 0".
    if (*value == 0 && cell != u"0") return result;
    sum += *value;
    // Checked after each addition, so an overflowing sum stops the loop at once.
    if (!std::isfinite(sum)) return {SelectionSum::Kind::TooBig, 0};
  }
  return {SelectionSum::Kind::Sum, sum};
}

QString SumCaption(const SelectionSum& sum) {
  switch (sum.kind) {
    case SelectionSum::Kind::Sum:
      return QString::fromUtf16(kSumCaptionPrefix) + FormatGeneralDouble(sum.sum);
    case SelectionSum::Kind::TooBig:
      return QStringLiteral("数値が大き過ぎます");
    case SelectionSum::Kind::None:
      break;
  }
  return {};
}

}  // namespace tavlo
