#include "commands/edit_commands.h"

#include "app/cell_line_edit.h"
#include "app/command_entry.h"
#include "app/main_window.h"
#include "commands/clipboard_commands.h"
#include "commands/search_dialog.h"
#include "commands/undo.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <vector>

namespace tavlo {

namespace {

// The edit line claims Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A and Del for its own editing.
// On this sheet those keys belong to the Edit menu's commands wherever the focus is: the
// commands themselves look at the edit line's selection and typing.
class MenuShortcutFilter : public QObject {
 public:
  MenuShortcutFilter(std::vector<QKeySequence> sequences, QObject* parent)
      : QObject(parent), sequences_(std::move(sequences)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    // Keys of an input method's composition are the composition's.
    if (static_cast<CellLineEdit*>(watched)->composing()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    if (std::find(sequences_.begin(), sequences_.end(), pressed) == sequences_.end()) return false;
    // Left unaccepted, the override lets the menu's shortcut run. A key press arrives only
    // when the menu item is disabled: then the key does nothing at all.
    event->setAccepted(type == QEvent::KeyPress);
    return true;
  }

 private:
  std::vector<QKeySequence> sequences_;
};

// Typing in the current cell becomes an undo step of its own before a block command rewrites
// the cell: undo then gives back the typed text first and the cell's old text next. False
// when that step could not be recorded (already reported): the command does not run.
bool recordTyping(MainWindow& window) {
  DocumentState& state = window.state();
  const GridControl& grid = window.MSFlexGrid1();
  if (grid.TextEquals(grid.Row(), grid.Col(), state.cellTextBefore)) return true;
  state.changed();
  if (SaveUndo(window, kUndoCell) != Status::Done) return false;
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  state.rememberRowStyle(grid.cells().styles(), grid.Row());
  return true;
}

}  // namespace

void InstallEditCommands(MainWindow& window) {
  std::vector<QKeySequence> sequences;
  for (int i = 0; i <= 10; ++i) {
    QAction* item = window.mEdit(i);
    if (!item || item->isSeparator()) continue;
    if (!item->shortcut().isEmpty()) sequences.push_back(item->shortcut());
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, i] { EditMenuClick(window, i); });
  }
  window.mEdit(0)->setEnabled(window.state().undoCount > 0);
  CellLineEdit& text1 = window.Text1();
  text1.installEventFilter(new MenuShortcutFilter(std::move(sequences), &text1));
}

void EditMenuClick(MainWindow& window, int index) {
  DocumentState& state = window.state();
  RunCommand(window, [&] {
    switch (index) {
      case 0:
        UndoCommand(window);
        break;
      case 2:
        if (!recordTyping(window)) return;
        ClearCells(window, kClearCut);
        state.changed();
        break;
      case 3:
        CopyCells(window);
        break;
      case 4:
        if (!recordTyping(window)) return;
        PasteCells(window);
        state.changed();
        break;
      case 5:
        if (!recordTyping(window)) return;
        ClearCells(window, kClearDelete);
        state.changed();
        break;
      case 7:
      case 8:
        ShowSearchDialog(window, index == 8);
        break;
      case 10:
        SelectAllCells(window);
        break;
      default:
        break;
    }
  });
}

}  // namespace tavlo
