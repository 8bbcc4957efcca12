#include "app/fit_to_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

// Room the window manager takes beside a caption: the icon and the close box.
constexpr int kCaptionFramePx = 120;
// More than this is no longer a question of fonts.
constexpr double kMaxFactor = 2.5;

// A control the dialog placed itself: in the dialog or in a plain frame or group of it, not
// a part of a composite control (a list's scroll bars, a combo box's edit line).
bool placedByHand(const QWidget& widget, const QWidget& dialog) {
  const QWidget* parent = widget.parentWidget();
  if (!parent || parent->layout() || widget.isWindow()) return false;
  if (parent == &dialog) return true;
  const QByteArray kind = parent->metaObject()->className();
  return kind == "QWidget" || kind == "QFrame" || kind == "QGroupBox";
}

// How much wider and taller the widget would have to be to show its text.
QSizeF need(const QWidget& widget) {
  if (widget.width() <= 0 || widget.height() <= 0) return {1, 1};
  QSize wanted;
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) return {1, 1};
    wanted = label->sizeHint();
  } else if (qobject_cast<const QAbstractButton*>(&widget) ||
             qobject_cast<const QComboBox*>(&widget)) {
    wanted = widget.sizeHint();
  } else if (qobject_cast<const QLineEdit*>(&widget)) {
    wanted = QSize(0, widget.sizeHint().height());
  } else {
    return {1, 1};
  }
  return {static_cast<double>(wanted.width()) / widget.width(),
          static_cast<double>(wanted.height()) / widget.height()};
}

}  // namespace

void FitDialogToText(QWidget& dialog) {
  const QList<QWidget*> children = dialog.findChildren<QWidget*>();
  double across = 1;
  double down = 1;
  for (const QWidget* child : children) {
    if (!placedByHand(*child, dialog)) continue;
    const QSizeF factor = need(*child);
    across = std::max(across, factor.width());
    down = std::max(down, factor.height());
  }
  const int caption = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
  if (dialog.width() > 0)
    across = std::max(across, static_cast<double>(caption + kCaptionFramePx) / dialog.width());
  across = std::min(across, kMaxFactor);
  down = std::min(down, kMaxFactor);
  if (across == 1 && down == 1) return;

  auto scaleX = [across](int x) { return static_cast<int>(std::ceil(x * across)); };
  auto scaleY = [down](int y) { return static_cast<int>(std::ceil(y * down)); };
  for (QWidget* child : children) {
    if (!placedByHand(*child, dialog)) continue;
    const QRect place = child->geometry();
    child->setGeometry(scaleX(place.x()), scaleY(place.y()), scaleX(place.width()),
                       scaleY(place.height()));
  }
  const QSize size(scaleX(dialog.width()), scaleY(dialog.height()));
  if (dialog.minimumSize() == dialog.maximumSize())
    dialog.setFixedSize(size);
  else
    dialog.resize(size);
}

}  // namespace tavlo
