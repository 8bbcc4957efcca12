// The sort dialog Form4: sorts the data rows below any frozen row, down to the last row
// holding text, by the current column in one of the grid's four sort orders (3 to 6, see
// search/sort_order.h). One sheet snapshot before the sort lets one undo restore the order; a
// sort that would move nothing takes none and leaves the sheet unmarked.
//
// The check box Check1 keeps row 1 in place as the column titles. It is ticked and fixed
// while row 1 is frozen; otherwise it starts ticked when row 1 reads as titles (no number in
// it while the key column holds one below), so that a CSV's title line stays on top.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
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
  QCheckBox& Check1() { return *check1_; }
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
  QCheckBox* check1_ = nullptr;
  int sortKind_ = 0;
};

// Shows the sort dialog modal.
void ShowSortDialog(MainWindow& window);

}  // namespace tavlo
