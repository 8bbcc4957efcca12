/*
 * Emits clicked after the label's own handling of a left-button press.
 */
#include "app/clickable_label.h"

#include <QMouseEvent>

namespace tavlo {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace tavlo
