/*
 * Right alignment is decided by the first character alone, so "-abc" and "5 apples" both count as
 * numeric-looking.
 */
#include "printcore/cell_alignment.h"

namespace tavlo {

bool IsNumericLooking(QStringView text) {
  if (text.isEmpty()) return false;
  const char16_t first = text.front().unicode();
  return first == u'(' || first == u'+' || first == u'-' || first == u'.' ||
         (first >= u'0' && first <= u'9');
}

}  // namespace tavlo
