// What the grid shows, without the showing: the cells, row heights and column widths in twips,
// column alignments, the fixed rows and columns, the current cell and the selection, and the
// first scrolled row and column. Everything that needs pixels, fonts or events stays with the
// widget (grid_control.h). Setters that receive an index or size the grid cannot take throw
// GridError and change nothing.
#pragma once

#include "core/cell_block.h"
#include "core/cell_store.h"
#include "grid/grid_error.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tavlo {

class GridSheet {
 public:
  // Alignment codes: left, and centred both ways.
  static constexpr unsigned char kAlignLeft = 1;
  static constexpr unsigned char kAlignCenter = 4;

  // A sheet of 2 x 2 cells, one fixed row and column, the cursor at (1, 1).
  GridSheet();

  int rows() const { return cells_.rows(); }
  int cols() const { return cells_.cols(); }
  void setRows(int rows);
  void setCols(int cols);
  // Rows and columns become the store's (each at least 2, the fixed row and column kept).
  void adoptCells(CellStore&& cells);

  int fixedRows() const { return fixedRows_; }
  int fixedCols() const { return fixedCols_; }
  // Only the counts: the widget moves the cursor out of the fixed area with its cell events,
  // then calls keepSelectionOutOfFixedRows / Cols.
  void setFixedRows(int rows);
  void setFixedCols(int cols);
  void keepSelectionOutOfFixedRows();
  void keepSelectionOutOfFixedCols();

  void checkRow(int row) const;
  void checkCol(int col) const;

  int row() const { return row_; }
  int col() const { return col_; }
  int rowSel() const { return rowSel_; }
  int colSel() const { return colSel_; }
  // Makes (row, col) current and the whole selection; no check.
  void setCurrent(int row, int col);
  void setRowSel(int row);
  void setColSel(int col);
  // The selection's far corner without a check, for moves already kept inside the grid.
  void setSelectionEnd(int rowSel, int colSel);
  // The selection with its ends in order.
  CellBlock selection() const;

  int topRow() const { return topRow_; }
  int leftCol() const { return leftCol_; }
  // Sets the first scrolled row, no further than maxTop. Refuses a fixed row or none.
  void setTopRow(int row, int maxTop);
  void setLeftCol(int col, int maxLeft);
  // Scrolls to a first row and column, pulled inside the scrolling part of the grid.
  void scrollTo(int topRow, int leftCol);
  // Pulls the first scrolled row and column inside the scrolling part of the grid.
  void clampView();

  QString text(int row, int col) const;
  void setText(int row, int col, QStringView text);
  bool textEquals(int row, int col, QStringView text) const;
  QString selectionText() const;
  void fillSelection(QStringView text);
  // Sorts the selected rows by the selected columns; row heights move with their rows.
  void sortSelection(int code);

  // Inserts a row at index (appends when index is -1); TABs in text separate its cells.
  void addItem(QStringView text, int index);
  void removeItem(int index);
  void insertRows(int index, int count, int height);
  void removeRows(int index, int count);
  void insertCols(int index, int count, int width);
  void removeCols(int index, int count);
  void clear();

  int colWidth(int col) const;
  void setColWidth(int col, int twips);
  int rowHeight(int row) const;
  void setRowHeight(int row, int twips);
  int colAlignment(int col) const;
  void setColAlignment(int col, int code);
  int fixedAlignment(int col) const;
  void setFixedAlignment(int col, int code);
  // The sizes new rows and columns get: a font of this many points fits them.
  void setDefaultSizesFor(float points);
  int defaultRowHeight() const { return defaultRowHeight_; }
  int defaultColWidth() const { return defaultColWidth_; }

  // Top of a row and left of a column, in twips from the grid's corner, as scrolled; the header
  // row and column count at the size they are shown at.
  int rowPos(int row, int headerHeight) const;
  int colPos(int col, int headerWidth) const;

  CellStore& cells() {
    ++contentGeneration_;
    return cells_;
  }
  const CellStore& cells() const { return cells_; }
  std::uint64_t contentGeneration() const { return contentGeneration_; }

 private:
  // Brings the sizes, the cursor and the view in line with the cell counts.
  void fitToCellCounts();

  CellStore cells_;
  std::uint64_t contentGeneration_ = 0;
  std::vector<int> rowHeights_;
  std::vector<int> colWidths_;
  std::vector<unsigned char> colAlignment_;
  std::vector<unsigned char> fixedAlignment_;
  int defaultRowHeight_ = 225;
  int defaultColWidth_ = 900;
  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int row_ = 1;
  int col_ = 1;
  int rowSel_ = 1;
  int colSel_ = 1;
  int topRow_ = 1;
  int leftCol_ = 1;
};

}  // namespace tavlo
