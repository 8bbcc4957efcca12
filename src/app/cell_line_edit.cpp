#include "app/cell_line_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <limits>

namespace tavlo {

CellLineEdit::CellLineEdit(QWidget* parent) : QLineEdit(parent) {
  // The default limit of 32767 characters would cut a longer cell text as soon as it is
  // shown, and the cut text would be written back into the cell.
  setMaxLength(std::numeric_limits<int>::max());
}

QString CellLineEdit::text() const {
  QString shown = QLineEdit::text();
  if (whole_.isEmpty()) return shown;
  // Unedited, the text is the one that was set, without a copy of its megabytes.
  const QStringView whole(whole_);
  if (whole.left(shownOfWhole_) == shown) return whole_;
  shown.append(whole.mid(shownOfWhole_));
  return shown;
}

void CellLineEdit::setText(const QString& text) {
  qsizetype shown = text.size();
  if (shown > kShownLimit) {
    shown = kShownLimit;
    // A character made of two code units stays whole on the shown side.
    if (text.at(shown - 1).isHighSurrogate()) --shown;
  }
  // Kept before the line edit announces its change, so that text() is whole in the handlers
  // of textChanged.
  if (shown < text.size()) {
    whole_ = text;
    shownOfWhole_ = shown;
    QLineEdit::setText(text.left(shown));
  } else {
    whole_.clear();
    shownOfWhole_ = 0;
    QLineEdit::setText(text);
  }
}

bool CellLineEdit::event(QEvent* event) {
  // Tab and Backtab must reach the key handler instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      key->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CellLineEdit::keyPressEvent(QKeyEvent* event) {
  if (composing_) {
    // These keys belong to the composition, which the input method handles; one that gets
    // here anyway must neither move the cell nor the line edit's caret under the preedit.
    switch (event->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Left:
      case Qt::Key_Up:
      case Qt::Key_Right:
      case Qt::Key_Down:
        event->accept();
        return;
      default:
        QLineEdit::keyPressEvent(event);
        return;
    }
  }
  event->accept();
  emit KeyDown(event);
  if (!event->isAccepted()) {
    // Taken by the handler: neither the line edit nor its parents see it.
    event->accept();
    return;
  }
  // A Tab the handler left alone inserts nothing.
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
  // An input method that loses the focus ends its composition; a stale flag would keep Enter
  // and the arrows from ever moving the cell again.
  composing_ = false;
  emit LostFocus();
}

}  // namespace tavlo

namespace tavlo {

namespace {

// Files dragged from a file manager also carry their addresses as text; they are files to
// open, not text for the cell.
bool carriesFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

}  // namespace

void CellLineEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Ignored, the drag goes on to the window, which opens the file.
  if (carriesFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

void CellLineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (carriesFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  QLineEdit::dragMoveEvent(event);
}

void CellLineEdit::dropEvent(QDropEvent* event) {
  if (carriesFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  QLineEdit::dropEvent(event);
}

}  // namespace tavlo
