// A rectangle of cells as plain text, the form the grid's Clip property reads and writes: cells
// joined by TAB, rows by CR, nothing after the last row. Unlike clipboard blocks (clip_table.h)
// nothing is quoted, so a cell's own TAB or CR reads back as a cell or row boundary.
#pragma once

#include <QString>
#include <QStringView>

namespace tavlo {

class CellStore;

// Rows top..bottom and columns left..right, both ends included.
struct CellBlock {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The block's text. Throws std::out_of_range for a block reaching outside the store.
QString CellBlockText(const CellStore& cells, const CellBlock& block);

// Fills the block from its top-left cell: TAB moves right, CR down; text beyond the block is
// ignored, and cells the text does not reach keep theirs.
void FillCellBlock(CellStore& cells, const CellBlock& block, QStringView text);

// Writes a TAB-separated text into a row from column 0 on; fields beyond the last column are
// dropped.
void FillRowFromText(CellStore& cells, int row, QStringView text);

}  // namespace tavlo
