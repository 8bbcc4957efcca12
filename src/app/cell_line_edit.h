// The one-line cell editor. Reports key presses before handling them (Tab included, which
// would otherwise move the focus) and its focus changes.
#pragma once

#include <QLineEdit>

namespace tavlo {

class CellLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

  // True while an input method is composing text; keys then belong to the composition.
  bool composing() const { return composing_; }

 signals:
  // The handler may set the final caret/selection; ignore() the event to keep the line edit
  // from handling the key itself.
  void KeyDown(QKeyEvent* event);
  void GotFocus();
  void LostFocus();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool composing_ = false;
};

}  // namespace tavlo
