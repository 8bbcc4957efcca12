// The sheet grid: a scrolling table of text cells with fixed header rows and columns, a current
// cell and a rectangular selection. Sizes and mouse positions are in twips (1/1440 inch).
// Cell changes raise LeaveCell, EnterCell and RowColChange synchronously, in that order.
// Setters that receive an index or size the grid cannot take throw GridError.
#pragma once

#include "core/cell_store.h"
#include "grid/grid_accessible.h"
#include "grid/grid_axis.h"
#include "grid/grid_error.h"
#include "grid/grid_painter.h"
#include "grid/grid_sheet.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace tavlo {

class GridControl : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Alignment code for "centred both ways".
  static constexpr int kAlignCenter = GridSheet::kAlignCenter;
  static constexpr int kAlignLeft = GridSheet::kAlignLeft;
  // Sort codes.
  static constexpr int kSortNumericAscending = 3;
  static constexpr int kSortNumericDescending = 4;
  static constexpr int kSortTextAscending = 5;
  static constexpr int kSortTextDescending = 6;

  explicit GridControl(QWidget* parent = nullptr);
  ~GridControl() override;

  int Rows() const { return sheet_.rows(); }
  void setRows(int rows);
  int Cols() const { return sheet_.cols(); }
  void setCols(int cols);
  int FixedRows() const { return sheet_.fixedRows(); }
  void setFixedRows(int rows);
  int FixedCols() const { return sheet_.fixedCols(); }
  void setFixedCols(int cols);

  int Row() const { return sheet_.row(); }
  void setRow(int row);
  int Col() const { return sheet_.col(); }
  void setCol(int col);
  int RowSel() const { return sheet_.rowSel(); }
  void setRowSel(int row);
  int ColSel() const { return sheet_.colSel(); }
  void setColSel(int col);

  int TopRow() const { return sheet_.topRow(); }
  void setTopRow(int row);
  int LeftCol() const { return sheet_.leftCol(); }
  void setLeftCol(int col);

  QString TextMatrix(int row, int col) const { return sheet_.text(row, col); }
  void setTextMatrix(int row, int col, QStringView text);
  // TextMatrix(row, col) == text, without copying the cell's text.
  bool TextEquals(int row, int col, QStringView text) const {
    return sheet_.textEquals(row, col, text);
  }
  // The selection as text: cells joined by TAB, rows by CR, nothing after the last row.
  QString Clip() const { return sheet_.selectionText(); }
  // Fills the selection from its top-left cell; TAB moves right, CR down; text beyond the
  // selection is ignored.
  void setClip(QStringView text);
  // Sorts rows Row..RowSel by columns Col..ColSel, Col the first key, in the order of a sort
  // code (see search/sort_order.h); every column of a row, and its height, moves with it.
  void setSort(int code);
  // Inserts a row at index (appends when index is -1); TABs in text separate its cells from
  // column 0 on.
  void AddItem(QStringView text, int index = -1);
  void RemoveItem(int index);
  // Bulk forms for the row and column commands: rows and columns move as a whole, so a
  // million-row sheet takes one move, not one per inserted row. The cursor stays where it
  // was, pulled inside the grid when the grid shrank under it.
  // Inserts count empty rows of the given height at index (index <= Rows()).
  void insertRows(int index, int count, int height);
  // Removes rows index .. index + count - 1; at least one row beyond the fixed rows stays.
  void removeRows(int index, int count);
  // Inserts count empty columns of the given width at index (1 <= index <= Cols()).
  void insertCols(int index, int count, int width);
  // Removes columns index .. index + count - 1; at least one column beyond the fixed ones
  // stays.
  void removeCols(int index, int count);
  // Empties every cell, fixed cells too; counts and sizes stay.
  void Clear();
  // Takes over cells read elsewhere: Rows() and Cols() become theirs (each at least 2, the
  // fixed row and column kept). Rows and columns that remain keep their sizes; new ones get
  // the default size, as setRows and setCols give them.
  void adoptCells(CellStore&& cells);

  int ColWidth(int col) const { return sheet_.colWidth(col); }
  void setColWidth(int col, int twips);
  int RowHeight(int row) const { return sheet_.rowHeight(row); }
  void setRowHeight(int row, int twips);
  int ColAlignment(int col) const { return sheet_.colAlignment(col); }
  void setColAlignment(int col, int code);
  int FixedAlignment(int col) const { return sheet_.fixedAlignment(col); }
  void setFixedAlignment(int col, int code);
  // The size a column or row is drawn at, in twips: the size set, except that the header
  // column widens so that the widest row number in view fits and the header row grows to the
  // font's height. The sizes set stay the minimum.
  int ShownColWidth(int col) const;
  int ShownRowHeight(int row) const;
  // Top of a row and left of a column, from the grid's corner, as currently scrolled.
  int RowPos(int row) const;
  int ColPos(int col) const;
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }

  QString FontName() const { return fontName_; }
  void setFontName(const QString& name);
  float FontSize() const { return fontSize_; }
  void setFontSize(float points);

  // Outer size of the control in twips.
  int Width() const;
  int Height() const;
  double twipsPerPixelX() const;
  double twipsPerPixelY() const;

  // Direct access for bulk readers and writers, which must keep Rows/Cols in step through
  // setRows/setCols and call refresh() when done.
  // Taking the cells for writing counts as a change to them.
  CellStore& cells() { return sheet_.cells(); }
  const CellStore& cells() const { return sheet_.cells(); }
  // Grows with every change that may have touched a cell's text or the sheet's size, so that
  // whoever keeps a copy of the cells can tell whether it is still up to date.
  std::uint64_t contentGeneration() const { return sheet_.contentGeneration(); }
  void refresh();

  // Scrolls so that the cell is fully visible, if it can be.
  void showCell(int row, int col);

  // Where a cell is painted, in pixels of the grid widget, as currently scrolled; a cell
  // scrolled out of view lies outside the widget's rectangle.
  QRect cellRect(int row, int col) const;

 signals:
  void KeyDown(QKeyEvent* event);  // ignore() the event to keep the grid from handling it
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void SelChange();
  void RowColChange();
  void EnterCell();
  void LeaveCell();
  void LostFocus();
  void OLEDragDrop(const QStringList& files);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void moveCurrent(int row, int col);
  void userMove(int row, int col, bool extend);
  void userSelect(int row, int col, int rowSel, int colSel);
  int rowPx(int row) const;
  int colPx(int col) const;
  int setRowPx(int row) const;
  int setColPx(int col) const;
  int headerRowPx() const;
  int headerColumnPx() const;
  // The rows and the columns as drawn now.
  GridAxis rowAxis() const;
  GridAxis colAxis() const;
  int maxTopRow() const;
  int maxLeftCol() const;
  void updateScrollBars();
  void scheduleRefresh();
  // Tells assistive technology, when one listens, what changed since it was last told;
  // changed names the cells known to have changed, if any.
  void tellAccessibility(const CellBlock* changed = nullptr);

  GridSheet sheet_;
  int mouseRow_ = 0;
  int mouseCol_ = 0;
  QString fontName_;
  float fontSize_ = 9.0f;
  QFont cellFont_;
  GridPainter painter_;
  bool syncingScrollBars_ = false;
  bool refreshPending_ = false;
  GridAccessibleNotifier accessible_;
  // What the left button started: none, cells, whole columns or whole rows.
  enum class Drag { None, Cells, Columns, Rows } drag_ = Drag::None;
};

}  // namespace tavlo
