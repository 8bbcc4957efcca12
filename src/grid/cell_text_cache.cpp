/*
 * Returns laid-out plain texts from a cache keyed by text, for one font at a time; a new font or a
 * full cache empties it.
 */
#include "grid/cell_text_cache.h"

#include <QTransform>

namespace tavlo {

const QStaticText& CellTextCache::get(const QString& text, const QFont& font) {
  if (font != font_) {
    texts_.clear();
    font_ = font;
  }
  if (const auto found = texts_.constFind(text); found != texts_.constEnd()) return *found;
  // Clearing invalidates every reference handed out before.
  if (texts_.size() >= kMaxTexts) texts_.clear();

  QStaticText laidOut(text);
  laidOut.setTextFormat(Qt::PlainText);
  laidOut.prepare(QTransform(), font);
  return *texts_.insert(text, std::move(laidOut));
}

}  // namespace tavlo
