// The generated header labels: column letters that repeat one letter (A..Z, AA, BB.., ZZ, AAA).
#pragma once

#include <QString>

namespace tavlo {

// Requires: column >= 1.
QString ColumnLabel(int column);

}  // namespace tavlo
