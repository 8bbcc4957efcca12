/*
 * Checks the mouse behaviour MouseGestures adds to the grid. A left-button release must put the
 * current cell at the top-left corner of the selection. A right press picks its context menu by
 * where it lands: nothing in the corner, tag "x" on the row-number column, tag "y" on the header
 * row, and tag "a" with only the clipboard items on a cell. MenuFixture replaces the popup with a
 * recorder that can trigger one item, and rewires the commands behind the items so they only
 * record what ran; ContextMenuTarget's item-and-tag mapping is checked both directly and through
 * real popups.
 */
#include "app/clickable_label.h"
#include "editing_fixture.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>

namespace tavlo {
namespace {

using testing::EditingFixture;

// A point inside a cell, in the coordinates of the grid's viewport, where mouse events land.
QPoint inCell(GridControl& grid, int row, int col) {
  return grid.cellRect(row, col).center() - grid.viewport()->pos();
}

// Presses on the start cell, moves through the cell halfway between, then to the end cell, and
// releases there; from (9,4) to (4,2) the halfway cell is (6,3).
void drag(GridControl& grid, int fromRow, int fromCol, int toRow, int toCol) {
  QWidget* viewport = grid.viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, inCell(grid, fromRow, fromCol));
  QTest::mouseMove(viewport, inCell(grid, (fromRow + toRow) / 2, (fromCol + toCol) / 2));
  QTest::mouseMove(viewport, inCell(grid, toRow, toCol));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, inCell(grid, toRow, toCol));
}

// ----- ordering the selection at a release -----

struct OrderCase {
  const char* name;
  int row, col, rowSel, colSel;      // the selection before the release
  int eRow, eCol, eRowSel, eColSel;  // after it
  bool anythingSet;
};

// The release must swap the ends so that Row and Col hold the smaller bounds and RowSel and ColSel
// the larger: (9,4) with its selection end at (4,2) becomes (4,2) to (9,4). A selection already in
// that order sets nothing and leaves the focus alone, while a single cell still counts as set.
TEST(MouseGesturesTest, ReleasePutsTheCurrentCellAtTheTopLeftCorner) {
  const std::vector<OrderCase> cases = {
      {"D9 up and left to B4", 9, 4, 4, 2, 4, 2, 9, 4, true},
      {"B4 down and right to D9 sets nothing", 4, 2, 9, 4, 4, 2, 9, 4, false},
      {"E3 left to B3 within one row", 3, 5, 3, 2, 3, 2, 3, 5, true},
      {"B9 up and right to D4", 9, 2, 4, 4, 4, 2, 9, 4, true},
      {"D4 down and left to B9", 4, 4, 9, 2, 4, 2, 9, 4, true},
      {"B9 up to B4 within one column", 9, 2, 4, 2, 4, 2, 9, 2, true},
      {"a single cell is set to itself", 5, 3, 5, 3, 5, 3, 5, 3, true},
  };
  for (const OrderCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh fixture for each case, because the release changes the focus and the selection.
    EditingFixture f;
    // Parking the cursor on (20,20), outside the filled block, makes the go below a real change of
    // cell, so the edit line loads the case's text.
    f.go(20, 20);
    for (int r = 1; r <= 10; ++r)
      for (int c = 1; c <= 6; ++c)
        f.grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    f.go(k.row, k.col);
    f.grid.setRowSel(k.rowSel);
    f.grid.setColSel(k.colSel);
    f.text1.setFocus();
    // Every cell change must happen out of sight, with the edit line following each step.
    QStringList log;
    QObject::connect(&f.grid, &GridControl::RowColChange, [&] {
      log << QStringLiteral("%1,%2 %3 %4")
                 .arg(f.grid.Row())
                 .arg(f.grid.Col())
                 .arg(f.grid.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                 .arg(f.text1.text());
    });

    // Calls the release handler directly, without a real press, so only its reordering is
    // exercised.
    f.gestures.MouseUp(Qt::LeftButton, {}, 0, 0);

    EXPECT_EQ(f.grid.Row(), k.eRow);
    EXPECT_EQ(f.grid.Col(), k.eCol);
    EXPECT_EQ(f.grid.RowSel(), k.eRowSel);
    EXPECT_EQ(f.grid.ColSel(), k.eColSel);
    EXPECT_TRUE(f.grid.isVisible());
    EXPECT_EQ(f.text1.text(), f.grid.TextMatrix(k.eRow, k.eCol));
    // Every cell change the release made must have happened while the grid was hidden.
    for (const QString& entry : log) EXPECT_TRUE(entry.contains(u"hidden")) << entry.toStdString();
    // The focus goes to the grid when anything was set, and is left alone otherwise.
    EXPECT_EQ(f.grid.hasFocus(), k.anythingSet);
    EXPECT_EQ(f.text1.hasFocus(), !k.anythingSet);
    EXPECT_TRUE(f.snapshots.empty());
  }
}

// A real drag through the viewport from (9,4) to (4,2) must end in the same order, with the edit
// line and the address label both reading B4.
TEST(MouseGesturesTest, RealDragFromBottomRightToTopLeftEndsOnTheTopLeftCell) {
  EditingFixture f;
  f.grid.setTextMatrix(4, 2, u"B4");
  drag(f.grid, 9, 4, 4, 2);
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(f.grid.RowSel(), 9);
  EXPECT_EQ(f.grid.ColSel(), 4);
  EXPECT_EQ(f.text1.text(), QStringLiteral("B4"));
  EXPECT_EQ(f.window->Label1().text(), QStringLiteral("B4"));
  EXPECT_TRUE(f.grid.hasFocus());
}

// ----- the context menus -----

// What a popup showed: its tag, and for each item visible or not, enabled or not, caption.
struct Popup {
  QString tag;
  QStringList items;  // "caption" for a visible item, "(caption)" when disabled, "-" hidden
};

// Records each popup instead of showing it and, when choose is set, triggers that item from inside
// the popup call, so the chosen command runs during the right press.
struct MenuFixture : EditingFixture {
  std::vector<Popup> popups;
  int choose = -1;  // the item chosen in the next popup, -1 for none
  // Whether the badge was still shown at the moment a recorded command ran.
  bool badgeShownWhenCommandRan = false;
  std::vector<std::pair<QString, int>> commands;  // (menu array, index) of what ran

  MenuFixture() {
    gestures.setPopupFunction([this](QMenu& menu) {
      Popup popup;
      popup.tag = gestures.tag();
      // Reads the eight tool actions mTools(0) to mTools(7), which each popup must contain, in the
      // notation of Popup::items.
      for (int i = 0; i < 8; ++i) {
        QAction* item = window->mTools(i);
        EXPECT_TRUE(menu.actions().contains(item));
        if (!item->isVisible())
          popup.items << QStringLiteral("-");
        else if (item->isSeparator())
          popup.items << QStringLiteral("|");
        else
          popup.items << (item->isEnabled() ? item->text() : u'(' + item->text() + u')');
      }
      popups.push_back(popup);
      // Triggering inside the popup call stands for a user choosing the item.
      if (choose >= 0) window->mTools(choose)->trigger();
    });
    // The commands behind the items stand for themselves here: enabled, each one recorded.
    auto watch = [this](QAction* action, const QString& array, int index) {
      // Removes every existing handler so the real command does not run, then connects a recorder
      // of the array name and index instead.
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      // Enabled so the items show without brackets unless a test disables one.
      action->setEnabled(true);
      QObject::connect(action, &QAction::triggered, [this, array, index] {
        commands.emplace_back(array, index);
        badgeShownWhenCommandRan = badge.isShown();
      });
    };
    for (int i : {2, 3, 4}) watch(window->mEdit(i), QStringLiteral("mEdit"), i);
    for (int i : {0, 1, 2, 3}) watch(window->mWindow(i), QStringLiteral("mWindow"), i);
    for (int i : {0, 1}) watch(window->mColRow(i), QStringLiteral("mColRow"), i);
  }

  void rightClick(QPoint at) { QTest::mousePress(grid.viewport(), Qt::RightButton, {}, at); }
  // A point 3 pixels into the fixed first column at the height of the given row: a press on that
  // row's number.
  QPoint headerColumn(int row) { return QPoint(3, inCell(grid, row, 1).y()); }
  // A point 3 pixels down in the header row, under the given column.
  QPoint headerRow(int col) { return QPoint(inCell(grid, 1, col).x(), 3); }
  void select(int row, int col, int rowSel, int colSel) {
    go(row, col);
    grid.setRowSel(rowSel);
    grid.setColSel(colSel);
  }
  // Puts 1 and 2 in column 8 and selects rows 1 to 3 there, so the badge has a sum to show.
  void showBadge() {
    grid.setTextMatrix(1, 8, u"1");
    grid.setTextMatrix(2, 8, u"2");
    select(1, 8, 3, 8);
    badge.ShowSelectionSum();
    ASSERT_TRUE(badge.isShown());
  }
};

// Expected items in Popup notation: "|" marks a separator, "-" a hidden item; the cell menu hides
// items 3 to 7.
const QStringList kRowMenu = {QStringLiteral("切り取り(&T)"),
                              QStringLiteral("コピー(&C)"),
                              QStringLiteral("貼り付け(&P)"),
                              QStringLiteral("|"),
                              QStringLiteral("行の挿入(&I)"),
                              QStringLiteral("行の削除(&D)"),
                              QStringLiteral("|"),
                              QStringLiteral("行の高さ(&R)")};
const QStringList kColumnMenu = {QStringLiteral("切り取り(&T)"),
                                 QStringLiteral("コピー(&C)"),
                                 QStringLiteral("貼り付け(&P)"),
                                 QStringLiteral("|"),
                                 QStringLiteral("列の挿入(&I)"),
                                 QStringLiteral("列の削除(&D)"),
                                 QStringLiteral("|"),
                                 QStringLiteral("列の幅(&C)")};
const QStringList kCellMenu = {QStringLiteral("切り取り(&T)"),
                               QStringLiteral("コピー(&C)"),
                               QStringLiteral("貼り付け(&P)"),
                               QStringLiteral("-"),
                               QStringLiteral("-"),
                               QStringLiteral("-"),
                               QStringLiteral("-"),
                               QStringLiteral("-")};

// The point (3,3) lies in the header corner: no popup, the badge stays, and the selection is
// untouched.
TEST(MouseGesturesTest, RightClickOnTheCornerDoesNothingAtAll) {
  MenuFixture f;
  f.showBadge();
  f.select(5, 3, 7, 4);
  f.rightClick(QPoint(3, 3));
  EXPECT_TRUE(f.popups.empty());
  EXPECT_TRUE(f.badge.isShown());
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(f.grid.RowSel(), 7);
  EXPECT_EQ(f.grid.ColSel(), 4);
}

// A press on a row header works on the cursor's row, not the clicked one, and widens a single-row
// selection across columns 1 to Cols() - 1.
TEST(MouseGesturesTest, RowMenuWidensAOneRowSelectionToTheWholeRow) {
  MenuFixture f;
  f.showBadge();
  f.select(5, 3, 5, 3);
  // On row number 9: the menu is for row 5, where the cursor is.
  f.rightClick(f.headerColumn(9));
  ASSERT_EQ(f.popups.size(), 1u);
  EXPECT_EQ(f.popups[0].tag, QStringLiteral("x"));
  EXPECT_EQ(f.popups[0].items, kRowMenu);
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(f.grid.RowSel(), 5);
  EXPECT_EQ(f.grid.Col(), 1);
  EXPECT_EQ(f.grid.ColSel(), f.grid.Cols() - 1);
  EXPECT_TRUE(f.badge.isShown());  // header menus leave the badge alone

  // Rows 3 to 6 selected: the selection stays as it is.
  f.select(3, 2, 6, 4);
  f.rightClick(f.headerColumn(4));
  EXPECT_EQ(f.popups.back().tag, QStringLiteral("x"));
  EXPECT_EQ(f.grid.Row(), 3);
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(f.grid.RowSel(), 6);
  EXPECT_EQ(f.grid.ColSel(), 4);
}

// The column menu works on the cursor's column 3, not the clicked column 6, and widens a
// single-column selection to rows 1 to Rows() - 1.
TEST(MouseGesturesTest, ColumnMenuWidensAOneColumnSelectionAndRunsTheColumnWidth) {
  MenuFixture f;
  f.select(5, 3, 5, 3);
  f.rightClick(f.headerRow(6));
  ASSERT_EQ(f.popups.size(), 1u);
  EXPECT_EQ(f.popups[0].tag, QStringLiteral("y"));
  EXPECT_EQ(f.popups[0].items, kColumnMenu);
  EXPECT_EQ(f.grid.Row(), 1);
  EXPECT_EQ(f.grid.RowSel(), f.grid.Rows() - 1);
  EXPECT_EQ(f.grid.Col(), 3);
  EXPECT_EQ(f.grid.ColSel(), 3);

  // Columns B to D selected: kept; item 7 reads "列の幅(&C)" and runs the column width.
  f.select(1, 2, f.grid.Rows() - 1, 4);
  f.choose = 7;
  f.rightClick(f.headerRow(3));
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(f.grid.ColSel(), 4);
  ASSERT_EQ(f.commands.size(), 1u);
  EXPECT_EQ(f.commands[0], std::make_pair(QStringLiteral("mColRow"), 1));
}

// Choosing item 1 in the cell menu must run mEdit(3) while the badge is still shown; the badge is
// gone only after the press is handled.
TEST(MouseGesturesTest, CellMenuShowsTheThreeClipboardItemsAndThenHidesTheBadge) {
  MenuFixture f;
  f.rightClick(f.headerRow(3));  // sets the column captions
  f.showBadge();
  f.select(4, 4, 6, 5);
  f.choose = 1;
  f.rightClick(inCell(f.grid, 9, 3));
  ASSERT_EQ(f.popups.size(), 2u);
  EXPECT_EQ(f.popups[1].tag, QStringLiteral("a"));
  EXPECT_EQ(f.popups[1].items, kCellMenu);
  // The chosen command ran inside the press, before the badge went.
  ASSERT_EQ(f.commands.size(), 1u);
  EXPECT_EQ(f.commands[0], std::make_pair(QStringLiteral("mEdit"), 3));
  EXPECT_TRUE(f.badgeShownWhenCommandRan);
  EXPECT_FALSE(f.badge.isShown());
  // The right button does not move the selection; the hidden items keep their captions.
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_EQ(f.grid.ColSel(), 5);
  EXPECT_EQ(f.window->mTools(7)->text(), QStringLiteral("列の幅(&C)"));
}

// Left and middle presses on a cell hide the badge without any popup; each release ends its press.
TEST(MouseGesturesTest, AnyOtherPressOnTheGridHidesTheBadge) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
    MenuFixture f;
    f.showBadge();
    QTest::mousePress(f.grid.viewport(), button, {}, inCell(f.grid, 6, 2));
    EXPECT_FALSE(f.badge.isShown()) << button;
    EXPECT_TRUE(f.popups.empty());
    QTest::mouseRelease(f.grid.viewport(), button, {}, inCell(f.grid, 6, 2));
  }
}

// Items 0 to 2 map to mEdit(2) to mEdit(4) under every tag, and items 3 and 6 map to nothing.
// Items 4 and 5 map to mWindow 0 and 1 under "x" and to mWindow 2 and 3 under "y", and item 7 to
// mColRow 0 or 1. Under "a", and for the tags "" and "z", items 4 to 7 map to nothing.
TEST(MouseGesturesTest, ContextMenuDispatchTable) {
  MenuFixture f;
  struct Row {
    int item;
    const char* tag;
    const char* array;  // nullptr: nothing runs
    int index;
  };
  const std::vector<Row> table = {
      {0, "x", "mEdit", 2},   {0, "y", "mEdit", 2},   {0, "a", "mEdit", 2},
      {1, "x", "mEdit", 3},   {1, "y", "mEdit", 3},   {1, "a", "mEdit", 3},
      {2, "x", "mEdit", 4},   {2, "y", "mEdit", 4},   {2, "a", "mEdit", 4},
      {3, "x", nullptr, 0},   {3, "y", nullptr, 0},   {3, "a", nullptr, 0},
      {4, "x", "mWindow", 0}, {4, "y", "mWindow", 2}, {4, "a", nullptr, 0},
      {5, "x", "mWindow", 1}, {5, "y", "mWindow", 3}, {5, "a", nullptr, 0},
      {6, "x", nullptr, 0},   {6, "y", nullptr, 0},   {6, "a", nullptr, 0},
      {7, "x", "mColRow", 0}, {7, "y", "mColRow", 1}, {7, "a", nullptr, 0},
      {4, "", nullptr, 0},    {7, "z", nullptr, 0},
  };
  // Turns a table row into the expected action: nullptr means no action, and any array name other
  // than mEdit and mWindow means mColRow.
  auto action = [&f](const char* array, int index) -> QAction* {
    if (!array) return nullptr;
    const QString name = QString::fromLatin1(array);
    if (name == u"mEdit") return f.window->mEdit(index);
    if (name == u"mWindow") return f.window->mWindow(index);
    return f.window->mColRow(index);
  };
  for (const Row& row : table) {
    SCOPED_TRACE(::testing::Message() << "item " << row.item << " tag " << row.tag);
    const QString tag = QString::fromLatin1(row.tag);
    EXPECT_EQ(ContextMenuTarget(*f.window, row.item, tag), action(row.array, row.index));
  }
  // Through the popups themselves: each header item of each menu runs its command.
  const std::vector<std::tuple<bool, int, QString, int>> chosen = {
      {true, 4, QStringLiteral("mWindow"), 0},  {true, 5, QStringLiteral("mWindow"), 1},
      {true, 7, QStringLiteral("mColRow"), 0},  {false, 4, QStringLiteral("mWindow"), 2},
      {false, 5, QStringLiteral("mWindow"), 3}, {false, 0, QStringLiteral("mEdit"), 2},
      {false, 2, QStringLiteral("mEdit"), 4},
  };
  // Each entry right-clicks a row header or a column header, chooses the item, and expects exactly
  // that one command.
  for (const auto& [rowMenu, item, array, index] : chosen) {
    f.commands.clear();
    f.choose = item;
    f.rightClick(rowMenu ? f.headerColumn(3) : f.headerRow(3));
    ASSERT_EQ(f.commands.size(), 1u) << item;
    EXPECT_EQ(f.commands[0], std::make_pair(array, index));
  }
  // A command that cannot run shows its item disabled, and choosing it anyway runs nothing.
  f.window->mWindow(1)->setEnabled(false);
  f.commands.clear();
  f.choose = 5;
  f.rightClick(f.headerColumn(3));
  EXPECT_EQ(f.popups.back().items[5], QStringLiteral("(行の削除(&D))"));
  EXPECT_TRUE(f.commands.empty());
}

}  // namespace
}  // namespace tavlo
