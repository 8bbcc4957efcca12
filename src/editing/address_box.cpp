#include "editing/address_box.h"

#include "core/column_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace tavlo {

namespace {

// The font the box was designed with, kept aside the first time it is shrunk.
constexpr char kDesignedFont[] = "tavloDesignedFont";
constexpr double kSmallestPoints = 6.0;

bool fits(const QFont& font, const QString& text, int room) {
  return QFontMetrics(font).horizontalAdvance(text) <= room;
}

}  // namespace

void ShowAddress(QLabel& box, const QString& columnLabel, const QString& rowLabel) {
  if (!box.property(kDesignedFont).isValid()) box.setProperty(kDesignedFont, box.font());
  QFont font = box.property(kDesignedFont).value<QFont>();
  // A pixel to spare on each side, so that antialiased edges are not clipped.
  const int room = box.contentsRect().width() - 2 * box.margin() - 2;
  QString text = columnLabel + rowLabel;
  if (!fits(font, text, room)) {
    // A blank keeps the count apart from the row: "M×12 1", not "M×121".
    const QString label = CompactColumnLabel(columnLabel);
    if (label.size() < columnLabel.size()) text = label + u' ' + rowLabel;
    // Smaller by steps until it fits; points that cannot be read keep the designed font.
    double points = font.pointSizeF();
    while (points > kSmallestPoints && !fits(font, text, room)) {
      points = std::max(kSmallestPoints, points - 0.75);
      font.setPointSizeF(points);
    }
  }
  if (box.font() != font) box.setFont(font);
  box.setText(text);
}

}  // namespace tavlo
