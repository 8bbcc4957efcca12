// The import window: one line saying how the import went and an OK button. The import itself
// runs before the window is shown (ImportWorkbook).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavlo {

class MainWindow;

class Form5 : public QDialog {
  Q_OBJECT

 public:
  explicit Form5(MainWindow& owner);

  QLabel& Label1() { return *label1_; }
  QPushButton& Command1() { return *command1_; }
  // Shows the outcome, growing the window when the text takes more than one line.
  void showOutcome(const QString& text);

 private:
  int toPx(int twips) const;

  QLabel* label1_ = nullptr;
  QPushButton* command1_ = nullptr;
};

}  // namespace tavlo
