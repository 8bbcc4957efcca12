// The copies box of the print window and its two spin buttons.
#pragma once

#include <QString>
#include <QStringView>

namespace tavlo {

inline constexpr int kMaxCopies = 9999;

// "▲" adds 1 to the box's numeric value, "▼" takes 2 away; a result below 1 gives "1".
QString SpinCopies(QStringView boxText, bool up);

// The number of copies a job prints for the box's text: its value rounded, 1 to kMaxCopies.
int CopyCount(QStringView boxText);

}  // namespace tavlo
