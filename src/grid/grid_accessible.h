// The grid as a table for assistive technology. Row 0 and column 0 hold the labels and are
// offered as the column and row headers; the table's rows and columns are the sheet's from 1
// on, frozen ones included. Cells are made only when asked for and kept in a small cache, since
// a sheet may have 1,048,576 x 16,384 of them.
#pragma once

#include "core/cell_block.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <cstdint>
#include <utility>

namespace tavlo {

class GridControl;

// Registers the factory that makes GridAccessible for every GridControl; safe to call again.
void InstallGridAccessibility();

// Whether an assistive technology listens: the platform says so, or accessibility was switched
// on through QAccessible::setActive. Costs a flag test, so callers ask before any other work.
bool GridAccessibilityListening();

// Where the grid's events go: QAccessible::updateAccessibility, which drops them while the
// platform has no screen reader, or a receiver of one's own (null restores the default).
// Returns the receiver it replaces.
using GridAccessibilitySink = void (*)(QAccessibleEvent* event);
GridAccessibilitySink SetGridAccessibilitySink(GridAccessibilitySink sink);

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(GridControl* grid);
  ~GridAccessible() override;

  GridControl* grid() const;

  // QAccessibleInterface
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableInterface, in data rows and columns (grid index minus one).
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int rowCount() const override;
  int columnCount() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  // Selection stays with the keyboard and the mouse.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

  // The interface of a grid cell, headers included (row or column 0); null outside the grid.
  QAccessibleInterface* cell(int row, int col) const;
  // The child index of a data cell, or -1 when it has none (a header, or beyond int's range).
  int childIndex(int row, int col) const;
  // Forgets every cell made so far.
  void dropCells() const;

 private:
  // Cells already made, by grid row and column, as ids of the accessibility cache.
  mutable QHash<std::pair<int, int>, QAccessible::Id> cells_;
};

// What was last told to assistive technology, so that each call tells only what changed:
// the current cell, the selection, the cells' contents and the sheet's size.
class GridAccessibleNotifier {
 public:
  // changed: the cells known to have changed, or null when unknown; a change to the contents
  // with no known block reports the whole table. Call only while GridAccessibilityListening().
  void notify(GridControl& grid, const CellBlock* changed);
  // The grid took the focus: the current cell gets it.
  void focusIn(GridControl& grid);

 private:
  bool known_ = false;
  std::uint64_t generation_ = 0;
  int rows_ = 0;
  int cols_ = 0;
  int row_ = 0;
  int col_ = 0;
  CellBlock selection_;
};

}  // namespace tavlo
