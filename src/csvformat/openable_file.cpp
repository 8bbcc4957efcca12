/*
 * Checks a path's ending against each openable extension in turn, ignoring letter case.
 */
#include "csvformat/openable_file.h"

namespace tavlo {

bool IsOpenableFileName(QStringView path) {
  for (const QStringView extension : kOpenableExtensions)
    if (path.endsWith(extension, Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace tavlo
