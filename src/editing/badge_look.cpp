#include "editing/badge_look.h"

#include "grid/grid_control.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>

namespace tavlo {

namespace {

const QColor kBadgeBackground(64, 64, 64);
const QColor kBadgeText(255, 255, 128);

}  // namespace

void StyleBadge(QFrame& picture, QLabel& label) {
  // The box is always exactly the label's size, the label at its top-left corner and sized
  // to its text; a layout would fight that.
  delete picture.layout();
  picture.setFrameShape(QFrame::NoFrame);
  picture.setAutoFillBackground(true);
  QPalette dark = picture.palette();
  dark.setColor(QPalette::Window, kBadgeBackground);
  picture.setPalette(dark);
  label.setAutoFillBackground(false);
  QPalette text = label.palette();
  text.setColor(QPalette::WindowText, kBadgeText);
  label.setPalette(text);
  label.setTextFormat(Qt::PlainText);
  label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label.setContentsMargins(5, 2, 5, 2);
  label.move(0, 0);
  picture.hide();
}

void FitBadge(QFrame& picture, QLabel& label) {
  label.adjustSize();
  picture.resize(label.size());
}

QPoint BadgeCorner(const QFrame& picture, const GridControl& grid, int row, int col) {
  const QRect cell = grid.cellRect(row, col);
  const QPoint corner = cell.topLeft() + QPoint(cell.width(), cell.height());
  const QWidget* parent = picture.parentWidget();
  return parent && parent->isAncestorOf(&grid) ? grid.mapTo(parent, corner) : grid.pos() + corner;
}

}  // namespace tavlo
