#include "core/column_label.h"

namespace tavlo {

QString ColumnLabel(int column) {
  const int index = column - 1;
  const QChar letter(u'A' + index % 26);
  return QString(index / 26 + 1, letter);
}

QString CompactColumnLabel(QStringView label) {
  // "M×3" is as long as "MMM": only longer runs gain.
  if (label.size() < 4) return label.toString();
  const QChar letter = label.front();
  for (const QChar ch : label)
    if (ch != letter) return label.toString();
  return QString(letter) + u'\u00D7' + QString::number(label.size());
}

}  // namespace tavlo
