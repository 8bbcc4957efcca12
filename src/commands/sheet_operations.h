// The structural commands of the Sheet menu, by operation code:
//    0 insert as many empty rows as rows are selected, as high as the current row
//    1 delete the selected rows
//    2 insert as many empty columns as columns are selected, as wide as the insertion column
//    3 delete the selected columns
//    4 the column/row count dialog (Form2)
//    6 the sort dialog, refused on a sheet without text
//   13 the workbook import dialog
// Any other code does nothing. Codes 0 to 3 take a sheet snapshot first and rewrite the
// header labels keeping sizes. A delete that would leave fewer than 3 rows or columns (the
// header included) changes nothing, but its snapshot stays on the stack.
//
// The sheet changes only when an insert moves cells that hold text, or a delete runs: then
// aFlag is set. An insert below or right of the last text changes nothing that is saved.
#pragma once

#include <functional>

namespace tavlo {

class MainWindow;

inline constexpr int kInsertRows = 0;
inline constexpr int kDeleteRows = 1;
inline constexpr int kInsertCols = 2;
inline constexpr int kDeleteCols = 3;
inline constexpr int kCountDialog = 4;
inline constexpr int kSortDialog = 6;
inline constexpr int kImportDialog = 13;

// The fewest rows and columns a sheet keeps, the header row and column included.
inline constexpr int kMinSheetRows = 3;
inline constexpr int kMinSheetCols = 3;

void SheetOperation(MainWindow& window, int code);

// The dialogs of codes 6 and 13 belong to other subsystems, which install them here. Until
// then the codes open nothing.
using SheetDialogHook = std::function<void(MainWindow&)>;
void SetSortDialogHook(SheetDialogHook hook);
void SetImportDialogHook(SheetDialogHook hook);

}  // namespace tavlo
