// The address box Label1 shows the current cell's column label and row label side by side.
// Both must always be readable: a long label of a wide sheet that does not fit is shortened to
// letter × count and a blank ("M×12 1"), and a text still too wide for the box is drawn in a
// smaller font, never cut off.
#pragma once

#include <QString>

class QLabel;

namespace tavlo {

void ShowAddress(QLabel& box, const QString& columnLabel, const QString& rowLabel);

}  // namespace tavlo
