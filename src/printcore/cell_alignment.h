// Which cell texts are printed right-aligned.
#pragma once

#include <QStringView>

namespace tavlo {

// A text is numeric-looking when it begins with "(", "+", "-", "." or a digit "0" to "9"
// (half-width only); an empty text is not.
bool IsNumericLooking(QStringView text);

}  // namespace tavlo
