#include "grid/grid_accessible.h"

#include "core/column_label.h"
#include "grid/grid_control.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace tavlo {

namespace {

// Cells kept at once; past this the cache starts over, so that reading a long column cell by
// cell does not keep a million interfaces alive.
constexpr int kMaxCachedCells = 65536;
// A selection of whole columns may hold millions of cells; the list stops at this many.
constexpr int kMaxListedCells = 256;

// One cell of the grid: row 0 holds column headers, column 0 row headers.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  GridCellAccessible(GridControl* grid, int row, int col) : grid_(grid), row_(row), col_(col) {}

  bool isValid() const override { return grid_ && row_ < grid_->Rows() && col_ < grid_->Cols(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
      case QAccessible::Value:
        return grid_->TextMatrix(row_, col_);
      case QAccessible::Description:
        return address();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = grid_->cellRect(row_, col_);
    return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
  }

  QAccessible::Role role() const override {
    if (row_ == 0 && col_ > 0) return QAccessible::ColumnHeader;
    if (col_ == 0 && row_ > 0) return QAccessible::RowHeader;
    return QAccessible::Cell;
  }

  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    const QRect shown = grid_->cellRect(row_, col_);
    if (!shown.intersects(grid_->viewport()->geometry()) || !grid_->isVisible())
      st.invisible = st.offscreen = true;
    if (row_ == 0 || col_ == 0) return st;
    st.selectable = true;
    st.focusable = true;
    st.readOnly = true;
    st.selected = isSelected();
    st.focused = grid_->hasFocus() && row_ == grid_->Row() && col_ == grid_->Col();
    return st;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface, in the table's rows and columns.
  bool isSelected() const override {
    if (!isValid()) return false;
    const int top = std::min(grid_->Row(), grid_->RowSel());
    const int bottom = std::max(grid_->Row(), grid_->RowSel());
    const int left = std::min(grid_->Col(), grid_->ColSel());
    const int right = std::max(grid_->Col(), grid_->ColSel());
    return row_ >= top && row_ <= bottom && col_ >= left && col_ <= right;
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (!isValid() || row_ == 0 || col_ == 0) return {};
    return {owner()->cell(0, col_)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override {
    if (!isValid() || row_ == 0 || col_ == 0) return {};
    return {owner()->cell(row_, 0)};
  }
  int columnIndex() const override { return col_ - 1; }
  int rowIndex() const override { return row_ - 1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  GridAccessible* owner() const {
    return static_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid_.data()));
  }

  // "B12": the generated column label and the row's number, whatever the headers show.
  QString address() const {
    if (row_ == 0 || col_ == 0) return {};
    return ColumnLabel(col_) + QString::number(row_);
  }

  QPointer<GridControl> grid_;
  int row_;
  int col_;
};

QAccessibleInterface* gridFactory(const QString& key, QObject* object) {
  if (key != QLatin1String(GridControl::staticMetaObject.className())) return nullptr;
  auto* grid = qobject_cast<GridControl*>(object);
  return grid ? new GridAccessible(grid) : nullptr;
}

// Follows QAccessible::setActive, which the platform calls when a screen reader appears.
class ActivationWatch : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override { active_ = active; }
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// Never deleted: Qt keeps the observer until the program ends.
ActivationWatch* const activation = new ActivationWatch;

GridAccessibilitySink sink = &QAccessible::updateAccessibility;

}  // namespace

void InstallGridAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(gridFactory);
    QAccessible::installActivationObserver(activation);
    return true;
  }();
  (void)installed;
}

bool GridAccessibilityListening() {
  return activation->active() || QAccessible::isActive();
}

GridAccessibilitySink SetGridAccessibilitySink(GridAccessibilitySink newSink) {
  return std::exchange(sink, newSink ? newSink : &QAccessible::updateAccessibility);
}

GridAccessible::GridAccessible(GridControl* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

GridAccessible::~GridAccessible() {
  dropCells();
}

GridControl* GridAccessible::grid() const {
  return static_cast<GridControl*>(widget());
}

void GridAccessible::dropCells() const {
  const auto ids = cells_.values();
  cells_.clear();
  // The cache may have let some go already, when it is being torn down.
  for (QAccessible::Id id : ids)
    if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* GridAccessible::cell(int row, int col) const {
  const GridControl* g = grid();
  if (row < 0 || col < 0 || row >= g->Rows() || col >= g->Cols()) return nullptr;
  const auto key = std::make_pair(row, col);
  if (const auto found = cells_.constFind(key); found != cells_.constEnd()) {
    if (QAccessibleInterface* made = QAccessible::accessibleInterface(*found)) return made;
  }
  if (cells_.size() >= kMaxCachedCells) dropCells();
  auto* made = new GridCellAccessible(grid(), row, col);
  cells_.insert(key, QAccessible::registerAccessibleInterface(made));
  return made;
}

int GridAccessible::childIndex(int row, int col) const {
  if (row < 1 || col < 1) return -1;
  const long long index =
      static_cast<long long>(row - 1) * columnCount() + static_cast<long long>(col - 1);
  return index < INT_MAX ? static_cast<int>(index) : -1;
}

// ----- children: the data cells, row by row -----

int GridAccessible::childCount() const {
  const long long count = static_cast<long long>(rowCount()) * columnCount();
  return static_cast<int>(std::min<long long>(count, INT_MAX - 1));
}

QAccessibleInterface* GridAccessible::child(int index) const {
  const int cols = columnCount();
  if (index < 0 || index >= childCount() || cols <= 0) return nullptr;
  return cell(index / cols + 1, index % cols + 1);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child || child->parent() != this) return -1;
  auto* cellIface = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  if (!cellIface) return -1;
  return childIndex(cellIface->rowIndex() + 1, cellIface->columnIndex() + 1);
}

QAccessibleInterface* GridAccessible::focusChild() const {
  const GridControl* g = grid();
  if (g->Row() < 1 || g->Col() < 1) return nullptr;
  return cell(g->Row(), g->Col());
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  const GridControl* g = grid();
  const QPoint local = g->mapFromGlobal(QPoint(x, y));
  if (!g->viewport()->geometry().contains(local)) return nullptr;
  // Only the cells in view can be under a point; the frozen ones come first.
  auto findBand = [](int from, int to, int first, auto&& holds) {
    for (int i = 0; i < std::min(from, to); ++i)
      if (holds(i) > 0) return i;
    for (int i = first; i < to; ++i) {
      const int found = holds(i);
      if (found > 0) return i;
      if (found < 0) break;
    }
    return -1;
  };
  // 1: the band holds the point, 0: not yet, -1: past it.
  const int row = findBand(g->FixedRows(), g->Rows(), g->TopRow(), [&](int r) {
    const QRect cr = g->cellRect(r, 0);
    return local.y() < cr.top() ? -1 : (local.y() <= cr.bottom() ? 1 : 0);
  });
  const int col = findBand(g->FixedCols(), g->Cols(), g->LeftCol(), [&](int c) {
    const QRect cr = g->cellRect(0, c);
    return local.x() < cr.left() ? -1 : (local.x() <= cr.right() ? 1 : 0);
  });
  return row < 0 || col < 0 ? nullptr : cell(row, col);
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// ----- the table -----

int GridAccessible::rowCount() const {
  return grid()->Rows() - 1;
}

int GridAccessible::columnCount() const {
  return grid()->Cols() - 1;
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
  return cell(row + 1, column + 1);
}

QString GridAccessible::columnDescription(int column) const {
  if (column < 0 || column >= columnCount()) return {};
  return grid()->TextMatrix(0, column + 1);
}

QString GridAccessible::rowDescription(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  return grid()->TextMatrix(row + 1, 0);
}

namespace {

CellBlock selectionOf(const GridControl& g) {
  return {std::min(g.Row(), g.RowSel()), std::min(g.Col(), g.ColSel()),
          std::max(g.Row(), g.RowSel()), std::max(g.Col(), g.ColSel())};
}

}  // namespace

int GridAccessible::selectedCellCount() const {
  const CellBlock s = selectionOf(*grid());
  const long long count = static_cast<long long>(s.bottom - s.top + 1) * (s.right - s.left + 1);
  return static_cast<int>(std::min<long long>(count, INT_MAX));
}

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
  const CellBlock s = selectionOf(*grid());
  // Making the list must not drop cells already in it.
  if (cells_.size() + kMaxListedCells >= kMaxCachedCells) dropCells();
  QList<QAccessibleInterface*> list;
  for (int r = s.top; r <= s.bottom && list.size() < kMaxListedCells; ++r)
    for (int c = s.left; c <= s.right && list.size() < kMaxListedCells; ++c)
      list.append(cell(r, c));
  return list;
}

bool GridAccessible::isColumnSelected(int column) const {
  const CellBlock s = selectionOf(*grid());
  return column + 1 >= s.left && column + 1 <= s.right && s.top <= 1 && s.bottom >= rowCount();
}

bool GridAccessible::isRowSelected(int row) const {
  const CellBlock s = selectionOf(*grid());
  return row + 1 >= s.top && row + 1 <= s.bottom && s.left <= 1 && s.right >= columnCount();
}

int GridAccessible::selectedColumnCount() const {
  return static_cast<int>(selectedColumns().size());
}

int GridAccessible::selectedRowCount() const {
  const CellBlock s = selectionOf(*grid());
  return isRowSelected(s.top - 1) ? s.bottom - s.top + 1 : 0;
}

QList<int> GridAccessible::selectedColumns() const {
  const CellBlock s = selectionOf(*grid());
  QList<int> list;
  if (isColumnSelected(s.left - 1))
    for (int c = s.left; c <= s.right; ++c) list.append(c - 1);
  return list;
}

QList<int> GridAccessible::selectedRows() const {
  const CellBlock s = selectionOf(*grid());
  QList<int> list;
  // A whole-column selection would list every row of the sheet; rows count only when whole.
  if (isRowSelected(s.top - 1) && s.bottom - s.top < kMaxListedCells)
    for (int r = s.top; r <= s.bottom; ++r) list.append(r - 1);
  return list;
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
  // Cells are placed by row and column: after rows or columns move, the old ones name other
  // cells. A change of text alone leaves them right, since they read the grid when asked.
  if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) dropCells();
}

// ----- telling what changed -----

namespace {

GridAccessible* tableOf(GridControl& grid) {
  return dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
}

void sendFocus(GridControl& grid, GridAccessible& table) {
  if (!grid.hasFocus() || grid.Row() < 1 || grid.Col() < 1) return;
  const int index = table.childIndex(grid.Row(), grid.Col());
  if (index >= 0) {
    QAccessibleEvent event(&grid, QAccessible::Focus);
    event.setChild(index);
    sink(&event);
  } else {
    QAccessibleEvent event(table.cell(grid.Row(), grid.Col()), QAccessible::Focus);
    sink(&event);
  }
}

bool operator!=(const CellBlock& a, const CellBlock& b) {
  return a.top != b.top || a.left != b.left || a.bottom != b.bottom || a.right != b.right;
}

}  // namespace

void GridAccessibleNotifier::notify(GridControl& grid, const CellBlock* changed) {
  // A hidden grid is being filled (the header labels of a wide sheet move the cursor once
  // per column); what it ends up as is told when it shows again.
  if (!grid.isVisible()) return;
  GridAccessible* table = tableOf(grid);
  if (!table) return;
  // The first time there is nothing to compare with: only where the cursor is gets told.
  const bool first = !known_;
  const bool resized = !first && (grid.Rows() != rows_ || grid.Cols() != cols_);
  const bool contents = !first && grid.contentGeneration() != generation_;
  const bool moved = first || grid.Row() != row_ || grid.Col() != col_;
  const CellBlock selection = selectionOf(grid);
  const bool reselected = !first && selection != selection_;
  known_ = true;
  generation_ = grid.contentGeneration();
  rows_ = grid.Rows();
  cols_ = grid.Cols();
  row_ = grid.Row();
  col_ = grid.Col();
  selection_ = selection;

  if (resized) {
    // Cells are placed by row and column: after rows or columns move, the old ones name other
    // cells.
    table->dropCells();
    QAccessibleTableModelChangeEvent event(&grid, QAccessibleTableModelChangeEvent::ModelReset);
    sink(&event);
  } else if (contents) {
    // Without a known block, the whole table may have changed (a sort, a replace, an undo).
    const CellBlock all{1, 1, grid.Rows() - 1, grid.Cols() - 1};
    const CellBlock& block = changed ? *changed : all;
    QAccessibleTableModelChangeEvent event(&grid, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(std::max(block.top, 1) - 1);
    event.setLastRow(std::max(block.bottom, 1) - 1);
    event.setFirstColumn(std::max(block.left, 1) - 1);
    event.setLastColumn(std::max(block.right, 1) - 1);
    sink(&event);
    // The cell under the cursor also says so itself, for readers that follow only the focus.
    const int r = grid.Row(), c = grid.Col();
    if (r >= 1 && c >= 1 && r >= block.top && r <= block.bottom && c >= block.left &&
        c <= block.right) {
      QAccessibleEvent named(table->cell(r, c), QAccessible::NameChanged);
      sink(&named);
    }
  }
  if (moved) sendFocus(grid, *table);
  if (reselected) {
    QAccessibleEvent event(&grid, QAccessible::SelectionWithin);
    sink(&event);
  }
}

void GridAccessibleNotifier::focusIn(GridControl& grid) {
  if (GridAccessible* table = tableOf(grid)) sendFocus(grid, *table);
}

}  // namespace tavlo
