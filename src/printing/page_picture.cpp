/*
 * Keeps the paper as a white QImage sized in screen pixels and draws on it through one QPainter
 * opened lazily by painter() on the first drawing call. setPaperSize, Cls and image() end that
 * painter first, so the image is never replaced, cleared or handed out while a painter is still
 * writing to it. Fonts follow the same scheme as the printer: a cell font scaled by the text
 * scale, and the full-size font for centred header and footer text.
 */
#include "printing/page_picture.h"

#include "printing/cell_painter.h"

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {
// A picture bigger than this would be no paper; the preview never needs more.
constexpr int kMaxPicturePixels = 8000;
}  // namespace

PagePicture::PagePicture(double twipsPerPixel)
    : twipsPerPixel_(twipsPerPixel > 0 ? twipsPerPixel : 15.0) {
  setPaperSize(11906, 16838);
}

void PagePicture::setPaperSize(int widthTwips, int heightTwips) {
  if (painter_.isActive()) painter_.end();
  widthTwips_ = widthTwips;
  heightTwips_ = heightTwips;
  const auto toPixels = [this](int twips) {
    // Each side is kept between 1 and kMaxPicturePixels; at 15 twips per pixel, 11906 twips gives
    // lround(793.7) = 794 pixels.
    return std::clamp(static_cast<int>(std::lround(twips / twipsPerPixel_)), 1, kMaxPicturePixels);
  };
  image_ = QImage(toPixels(widthTwips), toPixels(heightTwips), QImage::Format_RGB32);
  // Fonts in points come out at the screen's size.
  const int dotsPerMeter = static_cast<int>(std::lround(1440.0 / twipsPerPixel_ / 0.0254));
  image_.setDotsPerMeterX(dotsPerMeter);
  image_.setDotsPerMeterY(dotsPerMeter);
  image_.fill(Qt::white);
}

void PagePicture::setFont(const QString& family, double points) {
  font_ = QFont(family);
  if (points > 0) font_.setPointSizeF(points);
  setTextScale(textScale_);
}

void PagePicture::setTextScale(double scale) {
  textScale_ = scale > 0 ? scale : 1.0;
  cellFont_ = ScaledFont(font_, textScale_);
  if (painter_.isActive()) painter_.setFont(cellFont_);
  // Holds whether or not a painter is open, because painter() sets cellFont_ whenever it opens
  // one.
  cellFontInUse_ = true;
}

void PagePicture::useCellFont(bool cells) {
  // Opening the painter first lets a freshly opened one set cellFont_ and the flag, so the
  // comparison below sees the font actually in use.
  QPainter& active = painter();
  if (cells == cellFontInUse_) return;
  active.setFont(cells ? cellFont_ : font_);
  cellFontInUse_ = cells;
}

void PagePicture::Cls() {
  if (painter_.isActive()) painter_.end();
  image_.fill(Qt::white);
}

const QImage& PagePicture::image() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

QPainter& PagePicture::painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setFont(cellFont_);
    cellFontInUse_ = true;
  }
  return painter_;
}

void PagePicture::rectangle(int left, int top, int right, int bottom) {
  PaintOutline(painter(), left, top, right, bottom);
}

void PagePicture::drawText(const QRect& pixels, const QString& text, bool alignRight) {
  useCellFont(true);
  PaintCellText(painter(), pixels, text, alignRight);
}

void PagePicture::drawCentredText(const QRect& pixels, const QString& text) {
  useCellFont(false);
  PaintCentredText(painter(), pixels, text);
}

}  // namespace tavlo
