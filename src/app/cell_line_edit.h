// The one-line cell editor. Reports key presses before handling them (Tab included, which
// would otherwise move the focus) and its focus changes.
#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace tavlo {

class CellLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CellLineEdit(QWidget* parent = nullptr);

  // True while an input method is composing text; keys then belong to the composition.
  bool composing() const { return composing_; }

 signals:
  // Raised before the line edit handles a key, except while composing. The handler may set
  // the final caret and selection and then ignore() the event: the line edit leaves that key
  // alone, so nothing moves the caret again.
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
