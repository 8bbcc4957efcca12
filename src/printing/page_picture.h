// The off-screen page picture: the whole sheet of paper at full size in screen pixels, white,
// drawn once per page and only copied and scaled by the preview.
#pragma once

#include "printing/drawing_surface.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace tavlo {

class PagePicture : public DrawingSurface {
 public:
  // twipsPerPixel: the screen's.
  explicit PagePicture(double twipsPerPixel = 15.0);

  // Width and Height of the paper in twips; the picture is cleared.
  void setPaperSize(int widthTwips, int heightTwips);
  int Width() const { return widthTwips_; }
  int Height() const { return heightTwips_; }
  void setFont(const QString& family, double points);
  // Clears the picture to white and keeps a painter open on it until image() is asked for.
  void Cls();
  const QImage& image();

  double twipsPerPixelX() const override { return twipsPerPixel_; }
  double twipsPerPixelY() const override { return twipsPerPixel_; }
  void rectangle(int left, int top, int right, int bottom) override;
  void drawText(const QRect& pixels, const QString& text, bool alignRight) override;
  void setTextScale(double scale) override;
  void drawCentredText(const QRect& pixels, const QString& text) override;

 private:
  QPainter& painter();
  // Switches the painter between the cell font and the full-size one only when needed.
  void useCellFont(bool cells);

  double twipsPerPixel_;
  int widthTwips_ = 0;
  int heightTwips_ = 0;
  QFont font_;
  QFont cellFont_;
  double textScale_ = 1.0;
  bool cellFontInUse_ = true;
  QImage image_;
  QPainter painter_;
};

}  // namespace tavlo
