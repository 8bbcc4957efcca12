// The sort dialog Form4: sorts the data rows below any frozen row, down to the last row
// holding text, by the current column in one of the grid's four sort orders (3 to 6, see
// search/sort_order.h). One sheet snapshot before the sort lets one undo restore the order.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tavlo {

class MainWindow;

class SortDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SortDialog(MainWindow& window);

  QLabel& Label1() { return *label1_; }
  QRadioButton& Option1(int index) { return *option1_.at(static_cast<std::size_t>(index)); }
  QPushButton& Command1(int index) { return *command1_.at(static_cast<std::size_t>(index)); }
  int sortKind() const { return sortKind_; }

  // Records the order of an option when it is the chosen one.
  void Option1Click(int index);
  // 0 sort, 1 cancel.
  void Command1Click(int index);

 private:
  void Sort();

  MainWindow& window_;
  QLabel* label1_ = nullptr;
  std::array<QRadioButton*, 4> option1_{};
  std::array<QPushButton*, 2> command1_{};
  int sortKind_ = 0;
};

// Shows the sort dialog modal.
void ShowSortDialog(MainWindow& window);

}  // namespace tavlo
