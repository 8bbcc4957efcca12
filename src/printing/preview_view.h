// The visible preview: the page picture scaled to the view's size.
#pragma once

#include <QPixmap>
#include <QWidget>

class QImage;

namespace tavlo {

class PreviewView : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewView(QWidget* parent = nullptr);

  // Scales the whole picture onto the whole view, as it is now sized.
  void showPicture(const QImage& picture);
  const QPixmap& shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap shown_;
};

}  // namespace tavlo
