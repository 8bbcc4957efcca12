#include "commands/sort_dialog.h"

#include "app/cell_line_edit.h"
#include "app/fit_to_text.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/undo.h"
#include "core/numbers.h"
#include "grid/grid_control.h"
#include "search/sort_order.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

namespace tavlo {

SortDialog::SortDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("並べ替え"));
  setWindowIcon(window.windowIcon());
  setFixedSize(300, 200);

  const GridControl& grid = window_.MSFlexGrid1();
  label1_ = new QLabel(QStringLiteral("[") + grid.TextMatrix(0, grid.Col()) +
                           QStringLiteral("]列をキーに並べ替える"),
                       this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setFrameShape(QFrame::Box);
  label1_->setGeometry(12, 12, 276, 26);
  label1_->setAlignment(Qt::AlignCenter);

  const QString captions[] = {QStringLiteral("数値の昇順"), QStringLiteral("数値の降順"),
                              QStringLiteral("文字列の昇順"), QStringLiteral("文字列の降順")};
  for (int i = 0; i < 4; ++i) {
    auto* option = new QRadioButton(captions[i], this);
    option->setObjectName(QStringLiteral("Option1_%1").arg(i));
    option->setProperty("Tag", QString::number(3 + i));
    option->setGeometry(24 + (i % 2) * 130, 52 + (i / 2) * 32, 124, 26);
    // Chosen by mouse, Space or the arrow keys alike.
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Option1Click(i);
    });
    option1_[static_cast<std::size_t>(i)] = option;
  }

  check1_ = new QCheckBox(QStringLiteral("1行目を見出しとして固定する"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setGeometry(24, 118, 264, 26);
  // A frozen row 1 never moves. Otherwise row 1 is sorted with the others unless the user
  // ticks the box: no guess at titles, which a plain list would lose its first row to.
  const bool frozen = grid.FixedRows() >= 2;
  check1_->setChecked(frozen);
  check1_->setEnabled(!frozen);

  const QString buttons[] = {QStringLiteral("並べ替え"), QStringLiteral("キャンセル")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QPushButton(buttons[i], this);
    button->setObjectName(QStringLiteral("Command1_%1").arg(i));
    button->setGeometry(60 + i * 100, 158, 88, 30);
    connect(button, &QPushButton::clicked, this, [this, i] { Command1Click(i); });
    command1_[static_cast<std::size_t>(i)] = button;
  }
  // The sort button answers Enter; Esc is the dialog's cancel, the same as the other button.
  command1_[0]->setDefault(true);
  FitDialogToText(*this);
}

void SortDialog::Option1Click(int index) {
  QRadioButton& option = Option1(index);
  if (option.isChecked())
    sortKind_ = static_cast<int>(LeadingNumber(option.property("Tag").toString()).value_or(0));
}

void SortDialog::Command1Click(int index) {
  if (index == 1) {
    reject();
    return;
  }
  if (sortKind_ == 0) {
    window_.showMessage(QStringLiteral("並べ替えの種類を選択して下さい"), PromptIcon::None);
    Option1(0).setFocus(Qt::OtherFocusReason);
    return;
  }
  try {
    Sort();
  } catch (const GridError& error) {
    // A first row to sort the sheet does not have.
    window_.showMessage(QString::fromLocal8Bit(error.what()), PromptIcon::Critical);
  } catch (const std::bad_alloc& error) {
    window_.showMessage(QString::fromLocal8Bit(error.what()), PromptIcon::Critical);
  }
  accept();
}

void SortDialog::Sort() {
  GridControl& grid = window_.MSFlexGrid1();
  DocumentState& state = window_.state();
  WaitCursor wait;
  const int first = std::max(grid.FixedRows(), check1_->isChecked() ? 2 : 1);
  const int last = LastUsedRow(window_);
  grid.setRow(first);
  // With text only above the first row to sort, the range stays that one row, which then
  // cannot move.
  grid.setRowSel(last >= first ? last : first);
  if (last > first) {
    std::vector<int> order(static_cast<std::size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), 0);
    CellStore& cells = grid.cells();
    SortRowOrder(cells, first, grid.Col(), sortKind_, order);
    // Rows already in order: nothing to undo, nothing unsaved.
    if (!IsIdentityOrder(order)) {
      if (SaveUndo(window_, kUndoSheet) != Status::Done) return;
      // The grid's sort: every column of a row, and its height, moves with it.
      std::vector<int> heights(order.size());
      for (std::size_t i = 0; i < order.size(); ++i) heights[i] = grid.RowHeight(first + order[i]);
      cells.permuteRows(first, order);
      for (std::size_t i = 0; i < order.size(); ++i) {
        const int row = first + static_cast<int>(i);
        if (grid.RowHeight(row) != heights[i]) grid.setRowHeight(row, heights[i]);
      }
      // Row numbers travel with their rows; the header column counts 1, 2, 3 from the top
      // again.
      for (int r = first; r <= last; ++r) cells.setRowNumber(r, static_cast<std::uint32_t>(r));
      grid.refresh();
      state.changed();
    }
  }
  state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window_.Text1().setText(state.cellTextBefore);
}

void ShowSortDialog(MainWindow& window) {
  SortDialog dialog(window);
  dialog.exec();
  // Without a window manager nothing hands the keyboard back to the main window, and its menu
  // keys would stay dead.
  window.activateWindow();
}

}  // namespace tavlo
