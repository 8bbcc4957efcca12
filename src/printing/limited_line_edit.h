// A one-line box that limits only what is typed into it, so that the program can still put a
// longer text in (the copies box shows "1000" after "▲" on "999"), and that selects its whole
// text when it takes the focus.
#pragma once

#include <QLineEdit>

namespace tavlo {

class LimitedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LimitedLineEdit(int maxTyped, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace tavlo
