// Cell texts laid out once and drawn many times. Laying out a text (shaping, glyph lookup) is
// most of what drawing a cell costs; a sheet shows the same texts again and again as it
// scrolls, and every frame redraws the ones still on screen.
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

namespace tavlo {

class CellTextCache {
 public:
  // The text laid out on one line in the font; valid until the next call.
  const QStaticText& get(const QString& text, const QFont& font);

 private:
  // Enough for several screens of distinct texts; beyond it the cache starts over rather than
  // growing with the sheet.
  static constexpr qsizetype kMaxTexts = 8192;

  QFont font_;
  QHash<QString, QStaticText> texts_;
};

}  // namespace tavlo
