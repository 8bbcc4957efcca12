/*
 * Runs the find and replace dialog over the sheet's used area. The constructor takes the cursor as
 * the search position and measures the last used row and column once. matcher() rebuilds the
 * SearchMatcher only when the search box's text has changed. Command1Click cleans the search text
 * and then drives FindNext, MatchSearchCell with ReplaceInCell, or ReplaceAll, each walking
 * through runWalk, which supplies the cancel check and the progress window. Hits move the cursor
 * and keep cellTextBefore and the edit line in step. The remembered texts are function statics
 * shared by every dialog opened in the session.
 */
#include "commands/search_dialog.h"

#include "app/cell_line_edit.h"
#include "app/fit_to_text.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/sheet_model.h"
#include "app/sheet_view.h"
#include "commands/undo.h"
#include "grid/grid_control.h"
#include "search/search_matcher.h"
#include "search/search_walk.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <new>
#include <utility>

namespace tavlo {

namespace {

const QString kEnterSearchText = QStringLiteral("検索する文字を入力して下さい");
const QString kNotFound = QStringLiteral("見つかりませんでした");

// The texts of the last search and replacement, offered again when the dialog next opens.
QString& RememberedSearchText() {
  static QString text;
  return text;
}
QString& RememberedReplacement() {
  static QString text;
  return text;
}

}  // namespace

SearchDialog::SearchDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("検索"));
  setWindowIcon(window.windowIcon());
  setFixedSize(430, 112);

  label1_ = new QLabel(QStringLiteral("検索する文字列"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setGeometry(12, 16, 100, 20);
  text1_ = new QLineEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(112, 12, 206, 26);
  label2_ = new QLabel(QStringLiteral("置換後の文字列"), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setGeometry(12, 52, 100, 20);
  text2_ = new QLineEdit(this);
  text2_->setObjectName(QStringLiteral("Text2"));
  text2_->setGeometry(112, 48, 206, 26);
  const QString captions[] = {QStringLiteral("検索"), QStringLiteral("置換"),
                              QStringLiteral("すべて置換")};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(captions[i], this);
    button->setObjectName(QStringLiteral("Command1_%1").arg(i));
    // The buttons stack 32 pixels apart in the right-hand column, at 10, 42 and 74 from the top.
    button->setGeometry(330, 10 + i * 32, 88, 28);
    // i is captured by value, so each button's lambda keeps its own index.
    connect(button, &QPushButton::clicked, this, [this, i] { Command1Click(i); });
    command1_[static_cast<std::size_t>(i)] = button;
  }
  command1_[0]->setDefault(true);
  // Keys typed in the boxes are the dialog's: none of them may run a menu command.
  text1_->installEventFilter(this);
  text2_->installEventFilter(this);
  setTabOrder(text1_, text2_);

  const GridControl& grid = window_.MSFlexGrid1();
  searchRow_ = grid.Row();
  searchCol_ = grid.Col();
  // The searched area is measured only here. Text entered beyond it while the dialog is open lies
  // outside every walk.
  searchLastRow_ = LastUsedRow(window_);
  searchLastCol_ = LastUsedCol(window_);
  // The dialog starts in find mode; ShowSearchDialog switches it to replace mode afterwards when
  // asked.
  setReplaceMode(false);
  text1_->setText(RememberedSearchText());
  text1_->selectAll();
  text2_->setText(RememberedReplacement());
  FitDialogToText(*this);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::setReplaceMode(bool replace) {
  label2_->setVisible(replace);
  text2_->setVisible(replace);
  command1_[2]->setVisible(replace);
}

bool SearchDialog::replaceMode() const {
  // isHidden is used instead of isVisible, so the mode reads correctly even before the dialog
  // itself is on screen.
  return !label2_->isHidden();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override hands the key to the box as an ordinary key press.
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

SearchMatcher& SearchDialog::matcher() {
  // Comparing with the text the matcher was built from catches edits made to the box between
  // clicks. Otherwise one matcher serves every find.
  if (!matcher_ || matcherText_ != text1_->text()) {
    matcherText_ = text1_->text();
    matcher_ = std::make_unique<SearchMatcher>(matcherText_);
  }
  return *matcher_;
}

bool SearchDialog::cellMatches(SearchMatcher& search, int row, int col) const {
  const GridControl& grid = window_.MSFlexGrid1();
  // Column 0 never matches. A position outside the grid counts as no match instead of reaching the
  // cell store.
  if (row < 0 || row >= grid.Rows() || col < 1 || col >= grid.Cols()) return false;
  return search.matches(grid.cells().view(row, col));
}

void SearchDialog::moveCursorToSearchPosition() {
  GridControl& grid = window_.MSFlexGrid1();
  grid.setRow(searchRow_);
  grid.setCol(searchCol_);
  ScrollToCenterCurrentCell(window_);
}

int SearchDialog::MatchSearchCell() {
  if (!cellMatches(matcher(), searchRow_, searchCol_)) return 0;
  moveCursorToSearchPosition();
  return 1;
}

int SearchDialog::rowEnd(int row) const {
  const CellStore& cells = window_.MSFlexGrid1().cells();
  // The walk receives this as its row-length callback: the length the store records for a row, or
  // 0 for any row the store does not have.
  return row >= 0 && row < cells.rows() ? cells.rowLength(row) : 0;
}

template <typename Run>
void SearchDialog::runWalk(Run&& run) {
  cancelled_ = false;
  ProgressWindow progress(window_, QStringLiteral("検索中..."), 1000, true);
  // The progress total is the number of data rows, at least 1. A last used row of 5 with one fixed
  // row gives 5, and a last used row of -1 still gives 1.
  const long long rows = std::max(searchLastRow_ - window_.MSFlexGrid1().FixedRows() + 1, 1);
  long long visited = 0;
  auto keepGoing = [&] {
    // Once cancelled, every later call answers stop at once without counting.
    if (cancelled_) return false;
    ++visited;
    if (stopRequest_) {
      cancelled_ = stopRequest_();
    } else if ((visited & 0xFF) == 0) {
      progress.update(std::min(visited, rows), rows);
      cancelled_ = progress.cancelled();
    }
    return !cancelled_;
  };
  run(keepGoing);
}

int SearchDialog::FindNext() {
  const GridControl& grid = window_.MSFlexGrid1();
  // The walk covers the area from the fixed rows and columns to the measured last row and column,
  // starting from the search position.
  SearchWalk walk({grid.FixedRows(), searchLastRow_, grid.FixedCols(), searchLastCol_}, searchRow_,
                  searchCol_);
  SearchMatcher& search = matcher();
  bool found = false;
  runWalk([&](auto& keepGoing) {
    found = walk.findNext([&](int row, int col) { return cellMatches(search, row, col); },
                          [this](int row) { return rowEnd(row); }, keepGoing);
  });
  // On no hit, the search position and the cursor stay where they were.
  if (!found) return 0;
  searchRow_ = walk.row();
  searchCol_ = walk.col();
  moveCursorToSearchPosition();
  return 1;
}

void SearchDialog::ReplaceInCell() {
  GridControl& grid = window_.MSFlexGrid1();
  // These are the same bounds as cellMatches; a position outside them is left untouched.
  if (searchRow_ < 0 || searchRow_ >= grid.Rows() || searchCol_ < 1 || searchCol_ >= grid.Cols())
    return;
  const QString result =
      matcher().replaced(std::as_const(grid).cells().view(searchRow_, searchCol_), text2_->text());
  grid.setTextMatrix(searchRow_, searchCol_, result);
  // cellTextBefore now equals the cell's text, so the replacement is not taken for the user's
  // typing.
  window_.state().cellTextBefore = result;
}

void SearchDialog::Command1Click(int index) {
  QString text = text1_->text();
  // Carriage returns, line feeds and tabs are dropped, so "a\tb" is searched as "ab". The box is
  // rewritten only when something was removed.
  text.remove(u'\r');
  text.remove(u'\n');
  text.remove(u'\t');
  if (text != text1_->text()) text1_->setText(text);
  // An empty search text does not overwrite the remembered one. The replacement is remembered even
  // when it is empty.
  if (!text.isEmpty()) RememberedSearchText() = text;
  RememberedReplacement() = text2_->text();
  if (text.isEmpty()) {
    window_.showMessage(kEnterSearchText, PromptIcon::Warning);
    text1_->setFocus(Qt::OtherFocusReason);
    return;
  }
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  try {
    switch (index) {
      case 0:
        // A cancelled walk also returns 0; checking cancelled_ keeps the not-found message from
        // following a stop.
        if (!FindNext() && !cancelled_) window_.showMessage(kNotFound, PromptIcon::None);
        break;
      case 1: {
        // In find mode, the first 置換 click only reveals the replacement box and the replace-all
        // button.
        if (!replaceMode()) {
          setReplaceMode(true);
          return;
        }
        bool replaced = false;
        // The cell at the search position is replaced only if it still matches, as it does after a
        // find landed there. The walk then moves on to the next hit.
        if (MatchSearchCell()) {
          // Without its snapshot the change could not be taken back: leave the cell as it is.
          if (SaveUndo(window_, kUndoBlock) != Status::Done) return;
          ReplaceInCell();
          replaced = true;
        }
        if (FindNext()) {
          // The cursor is on the next hit now: cellTextBefore and the edit line take that cell's
          // text.
          state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
          window_.Text1().setText(state.cellTextBefore);
          state.changed();
          return;
        }
        // With no further hit, the cursor stays on the replaced cell and the edit line is reloaded
        // from it.
        if (replaced) {
          state.changed();
          window_.Text1().setText(grid.TextMatrix(grid.Row(), grid.Col()));
        }
        if (!cancelled_) window_.showMessage(kNotFound, PromptIcon::None);
        break;
      }
      case 2:
        ReplaceAll();
        break;
      default:
        break;
    }
  } catch (const GridError& error) {
    // A search position the sheet no longer has.
    window_.showMessage(QString::fromLocal8Bit(error.what()), PromptIcon::Critical);
  } catch (const std::bad_alloc& error) {
    window_.showMessage(QString::fromLocal8Bit(error.what()), PromptIcon::Critical);
  }
}

void SearchDialog::ReplaceAll() {
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  CellStore& cells = grid.cells();
  SearchMatcher& search = matcher();
  const QString replacement = text2_->text();
  SearchWalk walk({grid.FixedRows(), searchLastRow_, grid.FixedCols(), searchLastCol_}, searchRow_,
                  searchCol_);
  // The start position and the cursor are kept so that a cancelled run can put both back.
  const int startRow = searchRow_, startCol = searchCol_;
  const int cursorRow = grid.Row(), cursorCol = grid.Col();
  // first marks the first hit, where the cursor moves and the single sheet snapshot is taken
  // before any cell is written.
  bool first = true;
  bool snapshotTaken = false;
  bool snapshotFailed = false;
  long long changed = 0;
  long long hits = 0;
  // The cursor goes to the first hit and, at the end, to the last one; the hits between are
  // written straight into the cells, so that a sheet of many hits is not redrawn for each.
  runWalk([&](auto& keepGoing) {
    hits = walk.forEachInCircuit([&](int row, int col) { return cellMatches(search, row, col); },
                                 [&](int row, int col) {
                                   if (first) {
                                     first = false;
                                     searchRow_ = row;
                                     searchCol_ = col;
                                     moveCursorToSearchPosition();
                                     // On a failed snapshot, false goes back to the walk before
                                     // this cell is written.
                                     if (SaveUndo(window_, kUndoSheet) != Status::Done) {
                                       snapshotFailed = true;
                                       return false;
                                     }
                                     snapshotTaken = true;
                                   }
                                   const QString result =
                                       search.replaced(cells.view(row, col), replacement);
                                   // Only cells whose text actually differs are counted, so the
                                   // count can be smaller than hits.
                                   if (cells.view(row, col) != result) ++changed;
                                   // Cells are written straight to the store; the grid is redrawn
                                   // once, by refresh() after the walk.
                                   cells.setText(row, col, result);
                                   // When the written cell is the cursor's cell, as the first hit
                                   // is, cellTextBefore follows it.
                                   if (row == grid.Row() && col == grid.Col())
                                     state.cellTextBefore = result;
                                   return true;
                                 },
                                 [this](int row) { return rowEnd(row); }, keepGoing);
  });
  if (cancelled_) {
    // Half a replace all is nobody's intent: the sheet goes back to where it was, and with it
    // the cursor, without an undo step left behind.
    if (snapshotTaken) {
      // The unsaved mark from before the restore is handed back through keepUnsavedMark once the
      // sheet is restored.
      const int aFlagBefore = state.aFlag();
      RestoreUndo(window_);
      state.keepUnsavedMark(aFlagBefore);
      searchRow_ = startRow;
      searchCol_ = startCol;
      grid.setRow(cursorRow);
      grid.setCol(cursorCol);
      state.cellTextBefore = grid.TextMatrix(cursorRow, cursorCol);
      window_.Text1().setText(state.cellTextBefore);
    }
    return;
  }
  if (hits == 0) {
    window_.showMessage(kNotFound, PromptIcon::None);
    return;
  }
  // A failed snapshot returned before its first write, so every cell is as it was and nothing more
  // is reported.
  if (snapshotFailed) return;
  // The walk ends on the last hit, which becomes both the search position and the cursor.
  searchRow_ = walk.row();
  searchCol_ = walk.col();
  moveCursorToSearchPosition();
  grid.refresh();
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.Text1().setText(state.cellTextBefore);
  state.changed();
  // For example, 12 hits where 3 cells already read the same after replacing report 9.
  window_.showMessage(QStringLiteral("%1 件置換しました").arg(changed), PromptIcon::None);
}

void ShowSearchDialog(MainWindow& window, bool replaceMode) {
  SearchDialog dialog(window);
  dialog.setReplaceMode(replaceMode);
  // exec runs its own event loop until the dialog closes; the dialog is destroyed when this
  // function returns.
  dialog.exec();
  // Without a window manager nothing hands the keyboard back to the main window, and its menu
  // keys would stay dead.
  window.activateWindow();
}

}  // namespace tavlo
