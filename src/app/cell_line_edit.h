// The one-line cell editor. Reports key presses before handling them (Tab included, which
// would otherwise move the focus) and its focus changes.
//
// A very long cell text is shown by its beginning only: a line edit lays out its whole text
// on every change, which takes seconds for millions of characters. The rest is kept aside
// unchanged; editing works on the part shown, and text() is always the whole text. Use text()
// and setText() of this class, never those of QLineEdit.
#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace tavlo {

class CellLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  // The longest text the line edit itself holds.
  static constexpr qsizetype kShownLimit = 20000;

  explicit CellLineEdit(QWidget* parent = nullptr);

  // The whole text: the part shown followed by the part kept aside.
  QString text() const;
  void setText(const QString& text);
  // The characters kept aside after the part shown; 0 for a text shown whole.
  qsizetype hiddenLength() const { return whole_.size() - shownOfWhole_; }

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool composing_ = false;
  // The text last set when it was too long to show whole (shared, not copied), and how much
  // of its beginning the line edit got; empty and 0 otherwise.
  QString whole_;
  qsizetype shownOfWhole_ = 0;
};

}  // namespace tavlo
