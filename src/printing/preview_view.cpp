/*
 * Holds a copy of the page picture scaled to the widget's current size and paints it at the origin
 * on a white background.
 */
#include "printing/preview_view.h"

#include <QImage>
#include <QPainter>

namespace tavlo {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
}

void PreviewView::showPicture(const QImage& picture) {
  // A null picture or a view with no area leaves nothing shown.
  if (picture.isNull() || width() <= 0 || height() <= 0) {
    shown_ = QPixmap();
  } else {
    // Scaled once here, so paintEvent only copies the pixmap.
    shown_ =
        QPixmap::fromImage(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  update();
}

void PreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!shown_.isNull()) painter.drawPixmap(0, 0, shown_);
}

}  // namespace tavlo
