/*
 * Converts between a rectangle of a CellStore and its TAB/CR text, and fills one row from
 * TAB-separated text. Reading uses view() for data cells and text() for column 0. Writing sends
 * column 0 to setText and gathers a row's data cells for a single replaceRowCells call.
 */
#include "core/cell_block.h"

#include "core/cell_store.h"

#include <algorithm>
#include <vector>

namespace tavlo {

QString CellBlockText(const CellStore& cells, const CellBlock& block) {
  QString out;
  for (int r = block.top; r <= block.bottom; ++r) {
    for (int c = block.left; c <= block.right; ++c) {
      // Column 0 holds the row labels, which the store makes up rather than keeps.
      if (c == 0) {
        // view() returns nothing for column 0, so the header comes from text(), which builds it.
        out += cells.text(r, 0);
      } else {
        out += cells.view(r, c);
      }
      if (c < block.right) out += u'\t';
    }
    if (r < block.bottom) out += u'\r';
  }
  return out;
}

void FillCellBlock(CellStore& cells, const CellBlock& block, QStringView text) {
  int r = block.top;
  qsizetype pos = 0;
  std::vector<QStringView> fields;
  // `pos <= size` means text that ends in CR still reaches one more empty line, which writes an
  // empty first field into that row.
  while (r <= block.bottom && pos <= text.size()) {
    qsizetype lineEnd = text.indexOf(u'\r', pos);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = text.mid(pos, lineEnd - pos);
    int c = block.left;
    qsizetype fieldPos = 0;
    // A row's data cells are written in one go: a block of many rows stays linear.
    fields.clear();
    while (c <= block.right) {
      qsizetype fieldEnd = line.indexOf(u'\t', fieldPos);
      const bool last = fieldEnd < 0;
      if (last) fieldEnd = line.size();
      const QStringView field = line.mid(fieldPos, fieldEnd - fieldPos);
      if (c == 0)
        cells.setText(r, 0, field);
      else
        fields.push_back(field);
      ++c;
      if (last) break;
      fieldPos = fieldEnd + 1;
    }
    // Data cells start at column 1 even when the block starts at the header column.
    if (!fields.empty()) cells.replaceRowCells(r, std::max(block.left, 1), fields);
    ++r;
    if (lineEnd >= text.size()) break;
    pos = lineEnd + 1;
  }
}

void FillRowFromText(CellStore& cells, int row, QStringView text) {
  // An empty text leaves the row untouched rather than clearing column 0.
  if (text.isEmpty()) return;
  int c = 0;
  qsizetype pos = 0;
  while (c < cells.cols()) {
    qsizetype end = text.indexOf(u'\t', pos);
    const bool last = end < 0;
    if (last) end = text.size();
    cells.setText(row, c, text.mid(pos, end - pos));
    ++c;
    if (last) break;
    pos = end + 1;
  }
}

}  // namespace tavlo
