#include "core/column_label.h"

namespace tavlo {

QString ColumnLabel(int column) {
  const int index = column - 1;
  const QChar letter(u'A' + index % 26);
  return QString(index / 26 + 1, letter);
}

}  // namespace tavlo
