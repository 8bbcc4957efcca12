// The column/row count dialog "列・行数設定": the number of data columns and rows, set with OK
// (the default button) or left alone with キャンセル (Esc). Fixed size, the main window's
// icon; entering either box selects its whole text.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlo {

class MainWindow;

class Form2 : public QDialog {
  Q_OBJECT
 public:
  explicit Form2(MainWindow& window);

  // Controls, by their designed names: 0 the columns, 1 the rows.
  QLabel& Label1(int index) { return *label1_.at(static_cast<std::size_t>(index)); }
  QLineEdit& Text1(int index) { return *text1_.at(static_cast<std::size_t>(index)); }
  // 0 OK, 1 キャンセル.
  QPushButton& Command1(int index) { return *command1_.at(static_cast<std::size_t>(index)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void okClick();

  MainWindow& window_;
  std::array<QLabel*, 2> label1_{};
  std::array<QLineEdit*, 2> text1_{};
  std::array<QPushButton*, 2> command1_{};
};

}  // namespace tavlo
