// The count dialog's OK: the sheet takes the numbers of data columns and data rows typed into
// the dialog, at least 2 of each, and every size goes back to the font's default.
#pragma once

#include <QString>

namespace tavlo {

class MainWindow;

// Reads both texts with LeadingNumber (no number reads 0), sets the counts, rewrites the
// headers resetting all sizes and moves the cursor home. When the smaller sheet drops cells
// holding text, a sheet snapshot is taken first and aFlag set, so the cut can be undone.
// Returns false, changing nothing, when a count is beyond what the sheet can hold (after a
// message) or the snapshot could not be written (reported by the snapshot).
bool ApplySheetCounts(MainWindow& window, const QString& colsText, const QString& rowsText);

}  // namespace tavlo
