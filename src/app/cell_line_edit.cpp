#include "app/cell_line_edit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace tavlo {

bool CellLineEdit::event(QEvent* event) {
  // Tab and Backtab must reach the key handler instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CellLineEdit::keyPressEvent(QKeyEvent* event) {
  if (composing_) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  emit KeyDown(event);
  if (!event->isAccepted()) return;
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return;
  QLineEdit::keyPressEvent(event);
}

void CellLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  composing_ = !event->preeditString().isEmpty();
  QLineEdit::inputMethodEvent(event);
}

void CellLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit GotFocus();
}

void CellLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit LostFocus();
}

}  // namespace tavlo
