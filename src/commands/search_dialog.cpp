#include "commands/search_dialog.h"

#include "app/cell_line_edit.h"
#include "app/main_window.h"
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

#include <exception>
#include <utility>

namespace tavlo {

namespace {

const QString kEnterSearchText = QStringLiteral("検索する文字を入力して下さい");
const QString kNotFound = QStringLiteral("見つかりませんでした");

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
    button->setGeometry(330, 10 + i * 32, 88, 28);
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
  searchLastRow_ = LastUsedRow(window_);
  searchLastCol_ = LastUsedCol(window_);
  setReplaceMode(false);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::setReplaceMode(bool replace) {
  label2_->setVisible(replace);
  text2_->setVisible(replace);
  command1_[2]->setVisible(replace);
}

bool SearchDialog::replaceMode() const {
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
  if (!matcher_ || matcherText_ != text1_->text()) {
    matcherText_ = text1_->text();
    matcher_ = std::make_unique<SearchMatcher>(matcherText_);
  }
  return *matcher_;
}

bool SearchDialog::cellMatches(SearchMatcher& search, int row, int col) const {
  const GridControl& grid = window_.MSFlexGrid1();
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

int SearchDialog::FindNext() {
  const GridControl& grid = window_.MSFlexGrid1();
  SearchWalk walk({grid.FixedRows(), searchLastRow_, grid.FixedCols(), searchLastCol_}, searchRow_,
                  searchCol_);
  SearchMatcher& search = matcher();
  if (!walk.findNext([&](int row, int col) { return cellMatches(search, row, col); })) return 0;
  searchRow_ = walk.row();
  searchCol_ = walk.col();
  moveCursorToSearchPosition();
  return 1;
}

void SearchDialog::ReplaceInCell() {
  GridControl& grid = window_.MSFlexGrid1();
  if (searchRow_ < 0 || searchRow_ >= grid.Rows() || searchCol_ < 1 || searchCol_ >= grid.Cols())
    return;
  const QString result =
      matcher().replaced(std::as_const(grid).cells().view(searchRow_, searchCol_), text2_->text());
  grid.setTextMatrix(searchRow_, searchCol_, result);
  window_.state().cellTextBefore = result;
}

void SearchDialog::Command1Click(int index) {
  QString text = text1_->text();
  text.remove(u'\r');
  text.remove(u'\n');
  text.remove(u'\t');
  if (text != text1_->text()) text1_->setText(text);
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
        if (!FindNext()) window_.showMessage(kNotFound, PromptIcon::None);
        break;
      case 1: {
        if (!replaceMode()) {
          setReplaceMode(true);
          return;
        }
        bool replaced = false;
        if (MatchSearchCell()) {
          // Without its snapshot the change could not be taken back: leave the cell as it is.
          if (SaveUndo(window_, kUndoBlock) != Status::Done) return;
          ReplaceInCell();
          replaced = true;
        }
        if (FindNext()) {
          state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
          window_.Text1().setText(state.cellTextBefore);
          state.aFlag = 1;
          return;
        }
        if (replaced) {
          state.aFlag = 1;
          window_.Text1().setText(grid.TextMatrix(grid.Row(), grid.Col()));
        }
        window_.showMessage(kNotFound, PromptIcon::None);
        break;
      }
      case 2:
        ReplaceAll();
        break;
      default:
        break;
    }
  } catch (const std::exception& error) {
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
  bool first = true;
  bool snapshotFailed = false;
  // The cursor goes to the first hit and, at the end, to the last one; the hits between are
  // written straight into the cells, so that a sheet of many hits is not redrawn for each.
  const long long hits = walk.forEachInCircuit(
      [&](int row, int col) { return cellMatches(search, row, col); },
      [&](int row, int col) {
        if (first) {
          first = false;
          searchRow_ = row;
          searchCol_ = col;
          moveCursorToSearchPosition();
          if (SaveUndo(window_, kUndoSheet) != Status::Done) {
            snapshotFailed = true;
            return false;
          }
        }
        const QString result = search.replaced(cells.view(row, col), replacement);
        cells.setText(row, col, result);
        if (row == grid.Row() && col == grid.Col()) state.cellTextBefore = result;
        return true;
      });
  if (hits == 0) {
    window_.showMessage(kNotFound, PromptIcon::None);
    return;
  }
  if (snapshotFailed) return;
  searchRow_ = walk.row();
  searchCol_ = walk.col();
  moveCursorToSearchPosition();
  grid.refresh();
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.Text1().setText(state.cellTextBefore);
  state.aFlag = 1;
}

void ShowSearchDialog(MainWindow& window, bool replaceMode) {
  SearchDialog dialog(window);
  dialog.setReplaceMode(replaceMode);
  dialog.exec();
  // Without a window manager nothing hands the keyboard back to the main window, and its menu
  // keys would stay dead.
  window.activateWindow();
}

}  // namespace tavlo
