#include "grid/grid_accessible.h"

#include "core/column_label.h"
#include "grid/grid_control.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace tavlo {
namespace {

// What an assistive technology would have been told.
struct Heard {
  QAccessible::Event type;
  int child;
  int firstRow = -1;
  int lastRow = -1;
  QAccessibleTableModelChangeEvent::ModelChangeType change =
      QAccessibleTableModelChangeEvent::ModelReset;
};

std::vector<Heard>* heard = nullptr;

void listen(QAccessibleEvent* event) {
  if (!heard) return;
  Heard h{event->type(), event->child()};
  if (event->type() == QAccessible::TableModelChanged) {
    auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
    h.firstRow = change->firstRow();
    h.lastRow = change->lastRow();
    h.change = change->modelChangeType();
  }
  heard->push_back(h);
}

// A 4 x 3 data area under a header row of column letters and a header column of row numbers;
// each data cell holds its own address in lower case.
class GridAccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(600, 400);
    grid.setRows(5);
    grid.setCols(4);
    for (int c = 1; c < 4; ++c) grid.setTextMatrix(0, c, QString(QChar(u'A' + c - 1)));
    for (int r = 1; r < 5; ++r) {
      grid.setTextMatrix(r, 0, QString::number(r));
      for (int c = 1; c < 4; ++c)
        grid.setTextMatrix(r, c, QString(QChar(u'a' + c - 1)) + QString::number(r));
    }
    grid.show();
    grid.refresh();
  }
  void TearDown() override {
    if (heard) {
      QAccessible::setActive(false);
      SetGridAccessibilitySink(previous);
      heard = nullptr;
    }
  }

  QAccessibleInterface* table() { return QAccessible::queryAccessibleInterface(&grid); }
  QAccessibleTableInterface* tableOf() { return table()->tableInterface(); }

  // Records what the grid sends, whether or not accessibility is on.
  void record() {
    heard = &events;
    previous = SetGridAccessibilitySink(listen);
  }
  // Switches accessibility on, as the platform does when a screen reader appears.
  void startListening() {
    QAccessible::setActive(true);
    ASSERT_TRUE(GridAccessibilityListening());
  }

  int count(QAccessible::Event type) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [type](const Heard& h) { return h.type == type; }));
  }

  GridControl grid;
  std::vector<Heard> events;
  GridAccessibilitySink previous = nullptr;
};

TEST_F(GridAccessibleTest, SheetIsATableOfItsDataCellsWithHeaders) {
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()->role(), QAccessible::Table);
  QAccessibleTableInterface* t = tableOf();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rowCount(), 4);
  EXPECT_EQ(t->columnCount(), 3);
  EXPECT_EQ(table()->childCount(), 12);
  EXPECT_EQ(t->columnDescription(1), QStringLiteral("B"));
  EXPECT_EQ(t->rowDescription(1), QStringLiteral("2"));
  EXPECT_EQ(t->cellAt(4, 0), nullptr);
  EXPECT_EQ(t->cellAt(0, 3), nullptr);

  // Table row 1, column 1 is the grid's B2.
  QAccessibleInterface* b2 = t->cellAt(1, 1);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->role(), QAccessible::Cell);
  EXPECT_EQ(b2->text(QAccessible::Name), QStringLiteral("b2"));
  EXPECT_EQ(b2->text(QAccessible::Value), QStringLiteral("b2"));
  EXPECT_EQ(b2->text(QAccessible::Description), QStringLiteral("B2"));
  EXPECT_EQ(b2->parent(), table());
  EXPECT_EQ(t->cellAt(1, 1), b2);  // made once, then found again
  EXPECT_EQ(table()->indexOfChild(b2), 4);
  EXPECT_EQ(table()->child(4), b2);

  QAccessibleTableCellInterface* cell = b2->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->rowIndex(), 1);
  EXPECT_EQ(cell->columnIndex(), 1);
  ASSERT_EQ(cell->columnHeaderCells().size(), 1);
  EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("B"));
  EXPECT_EQ(cell->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
  ASSERT_EQ(cell->rowHeaderCells().size(), 1);
  EXPECT_EQ(cell->rowHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("2"));

  // The cell reads the grid when asked, so a new text shows at once.
  grid.setTextMatrix(2, 2, u"new");
  EXPECT_EQ(b2->text(QAccessible::Name), QStringLiteral("new"));
}

TEST_F(GridAccessibleTest, CurrentCellIsTheFocusChildAndTheSelectionIsReported) {
  grid.setRow(3);
  grid.setCol(2);
  QAccessibleInterface* focus = table()->focusChild();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->text(QAccessible::Description), QStringLiteral("B3"));
  EXPECT_TRUE(focus->state().selected);

  grid.setRowSel(4);
  grid.setColSel(3);
  QAccessibleTableInterface* t = tableOf();
  EXPECT_EQ(t->selectedCellCount(), 4);
  EXPECT_EQ(t->selectedCells().size(), 4);
  EXPECT_TRUE(t->cellAt(3, 2)->tableCellInterface()->isSelected());
  EXPECT_FALSE(t->cellAt(1, 1)->tableCellInterface()->isSelected());
  EXPECT_FALSE(t->isRowSelected(2));

  // Whole rows: rows 2..3 from the first data column to the last.
  grid.setCol(1);
  grid.setColSel(3);
  grid.setRowSel(4);
  EXPECT_TRUE(t->isRowSelected(2));
  EXPECT_TRUE(t->isRowSelected(3));
  EXPECT_FALSE(t->isRowSelected(1));
  EXPECT_EQ(t->selectedRows(), (QList<int>{2, 3}));
  EXPECT_EQ(t->selectedColumnCount(), 0);
}

TEST_F(GridAccessibleTest, LargestSheetIsServedWithoutMakingItsCells) {
  grid.setRows(1'048'577);
  grid.setCols(16'385);
  grid.refresh();
  QAccessibleTableInterface* t = tableOf();
  EXPECT_EQ(t->rowCount(), 1'048'576);
  EXPECT_EQ(t->columnCount(), 16'384);
  EXPECT_EQ(table()->childCount(), INT_MAX - 1);
  QAccessibleInterface* last = t->cellAt(1'048'575, 16'383);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(QAccessible::Description), ColumnLabel(16'384) + QStringLiteral("1048576"));
  // Beyond int's range a cell has no child index, yet stays reachable as a table cell.
  EXPECT_EQ(table()->indexOfChild(last), -1);
}

TEST_F(GridAccessibleTest, MovesSelectionsAndChangesAreToldOnlyToAListener) {
  record();
  grid.activateWindow();
  grid.setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(grid.hasFocus());
  // While accessibility is off the grid sends nothing.
  grid.setRow(2);
  grid.setTextMatrix(2, 2, u"unheard");
  EXPECT_TRUE(events.empty());

  startListening();

  // Moving the cursor focuses the new cell by its child index.
  grid.setRow(3);
  grid.setCol(2);
  ASSERT_GE(count(QAccessible::Focus), 2);
  EXPECT_EQ(events.back().type, QAccessible::SelectionWithin);
  const auto lastFocus = std::find_if(events.rbegin(), events.rend(),
                                      [](const Heard& h) { return h.type == QAccessible::Focus; });
  EXPECT_EQ(lastFocus->child, 2 * 3 + 1);  // table row 2, column 1

  // Widening the selection is a selection change and no focus change.
  events.clear();
  grid.setRowSel(4);
  EXPECT_EQ(count(QAccessible::SelectionWithin), 1);
  EXPECT_EQ(count(QAccessible::Focus), 0);

  struct Case {
    const char* what;
    std::function<void(GridControl&)> change;
    QAccessibleTableModelChangeEvent::ModelChangeType type;
    int firstRow, lastRow;
  };
  const Case cases[] = {
      {"typing", [](GridControl& g) { g.setTextMatrix(2, 1, u"x"); },
       QAccessibleTableModelChangeEvent::DataChanged, 1, 1},
      {"paste", [](GridControl& g) { g.setClip(u"p\tq\rr\ts"); },
       QAccessibleTableModelChangeEvent::DataChanged, 2, 3},
      {"a bulk write",
       [](GridControl& g) {
         g.cells().setText(1, 1, u"bulk");
         g.refresh();
       },
       QAccessibleTableModelChangeEvent::DataChanged, 0, 3},
      {"new rows",
       [](GridControl& g) {
         g.insertRows(2, 2, 225);
         g.refresh();
       },
       QAccessibleTableModelChangeEvent::ModelReset, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    c.change(grid);
    ASSERT_EQ(count(QAccessible::TableModelChanged), 1);
    const auto found = std::find_if(events.begin(), events.end(), [](const Heard& h) {
      return h.type == QAccessible::TableModelChanged;
    });
    EXPECT_EQ(found->change, c.type);
    if (c.type == QAccessibleTableModelChangeEvent::DataChanged) {
      EXPECT_EQ(found->firstRow, c.firstRow);
      EXPECT_EQ(found->lastRow, c.lastRow);
    }
  }
  // Typing into the current cell also renames it; a change elsewhere does not.
  events.clear();
  grid.setTextMatrix(grid.Row(), grid.Col(), u"here");
  grid.setTextMatrix(grid.Row() + 1, grid.Col(), u"there");
  EXPECT_EQ(count(QAccessible::NameChanged), 1);

  // Nothing changed since: a refresh tells nothing.
  events.clear();
  grid.refresh();
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tavlo
