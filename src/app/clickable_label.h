// A label that reports clicks (the cell-address box).
#pragma once

#include <QLabel>

namespace tavlo {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tavlo
