// The generated header labels: column letters that repeat one letter (A..Z, AA, BB.., ZZ, AAA).
#pragma once

#include <QString>

namespace tavlo {

// Requires: column >= 1.
QString ColumnLabel(int column);

// A label of one letter repeated (the labels of wide sheets) as the letter, "×" and the count:
// "MMMMMMMMMM" gives "M×10". Any other text, and a label too short to gain, comes back as it is.
QString CompactColumnLabel(QStringView label);

}  // namespace tavlo
