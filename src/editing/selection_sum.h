// The sum of a selected run of cells, decided without any display: a run of at least three
// cells in one column or one row whose last cell is empty, every cell a number or empty.
#pragma once

#include <QString>

namespace tavlo {

class CellStore;

struct SelectionSum {
  enum class Kind {
    None,    // no badge: not a run, the end cell holds text, or a cell is not a number
    Sum,     // the badge shows the sum
    TooBig,  // the badge shows that the numbers are too large
  };
  Kind kind = Kind::None;
  double sum = 0;
};

// The run from (row, col) to (rowSel, colSel), both included; row <= rowSel and col <=
// colSel, as a mouse release leaves them. Reads every cell once.
SelectionSum SumSelection(const CellStore& cells, int row, int col, int rowSel, int colSel);

// "合計：" followed by the sum in the general format, or "数値が大き過ぎます"; empty for none.
QString SumCaption(const SelectionSum& sum);

// The start of a caption that carries a sum.
inline constexpr char16_t kSumCaptionPrefix[] = u"合計：";

}  // namespace tavlo
