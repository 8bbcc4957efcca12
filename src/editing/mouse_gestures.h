// Mouse buttons on the grid: the right button's context menus on the header column, the
// header row and the cells; every release puts the selection in order (the current cell at its
// top-left corner) and then checks for a sum.
#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>

class QAction;
class QMenu;

namespace tavlo {

class MainWindow;
class SumBadge;

// The menu command a context-menu item runs: the item index of menuTools and the menu's tag
// ("x" row menu, "y" column menu, "a" cell menu). nullptr for separators and for the row and
// column items under any other tag.
QAction* ContextMenuTarget(MainWindow& window, int item, QStringView tag);

class MouseGestures : public QObject {
  Q_OBJECT
 public:
  // Opens the context menu and returns once it has closed (and the chosen item has run).
  using PopupFunction = std::function<void(QMenu& menu)>;

  MouseGestures(MainWindow& window, SumBadge& badge);

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // A context-menu item was chosen.
  void ToolsClick(int item);

  // The context tag of the last popup.
  QString tag() const { return tag_; }
  // Replaces the modal popup, for tests.
  void setPopupFunction(PopupFunction popup) { popup_ = std::move(popup); }

 signals:
  // A release has put the selection in order; raised before the sum check, whether or not
  // anything moved. The selection the user ends a mouse gesture with is the ordered one.
  void SelectionOrdered();

 private:
  void popup();
  void showHeaderItems(bool shown);

  MainWindow& window_;
  SumBadge& badge_;
  QString tag_;
  PopupFunction popup_;
};

}  // namespace tavlo
