// Undo snapshots: kind 0 the selected block, 8 the cell just left, 9 the whole sheet.
//
// The stack is a row of files "tmp0", "tmp1", ... in the data folder; undoCount says how many
// of them are on it, and a file numbered undoCount or above is stale and never read. Each file
// holds, one value per line: the kind, the font name, the font size, the cursor's row and
// column, the block's opposite row and column (for kind 9 the sheet's last row and column),
// the cell lines, the number of data rows and their heights, the number of data columns and
// their widths, then for a block or the sheet the styles of its rows, so that a file's rows
// are written back as they were read once undone (see undo_file.h for the text of each line).
#pragma once

#include "core/failure.h"
#include "core/status.h"

#include <QString>

namespace tavlo {

class MainWindow;
struct DocumentState;

inline constexpr int kUndoBlock = 0;
inline constexpr int kUndoCell = 8;
inline constexpr int kUndoSheet = 9;

// The cells a block snapshot records: the cursor's corner and the opposite corner of the
// selection, which may lie above or to the left of the cursor.
struct UndoBlock {
  int row = 0;
  int col = 0;
  int rowSel = 0;
  int colSel = 0;
};

// Whether a file can be created in the snapshot folder.
bool SnapshotFolderUsable(const QString& folder);

// Goes on without undo for the rest of the session: empties the stack, shows in the Edit menu
// that undo is off and says "書き込みエラー #75" once, with detail (the file and the reason)
// on its second line, or the folder when detail is empty.
void SwitchUndoOff(MainWindow& window, const QString& detail = {});

// The file of snapshot number n.
QString UndoFilePath(const DocumentState& state, int number);

// Writes a snapshot and pushes it; a block snapshot records the grid's selection. Nothing is
// written while undoSuppressed is 1 or undo is off. A snapshot file that cannot be created
// switches undo off (SwitchUndoOff) and counts as done. Returns kNoFailure when done or
// skipped, otherwise kUndoWriteFailed (or kUndoOutOfMemory) with the stack unchanged; reports
// nothing else, so that the calling command reports in its own words.
Failure WriteUndoSnapshot(MainWindow& window, int kind);
// A block snapshot of the given block, with its row corner as the cursor. The block may reach
// beyond the grid's present size (a paste about to grow it): the cells there are recorded
// empty, and restoring grows the grid to hold them.
Failure WriteUndoSnapshot(MainWindow& window, const UndoBlock& block);

// As WriteUndoSnapshot, reporting a failure as "書き込みエラー #" and the number.
Status SaveUndo(MainWindow& window, int kind);

// Pops the newest snapshot and writes it back into the sheet, best effort: a step that fails
// (a number too large, a font not in the list, a cell outside the grid) is skipped and the
// others still run. The grid is hidden meanwhile and shown once at the end. A missing file
// changes nothing; a damaged one whose kind or corners cannot be read, or whose corners lie
// outside any sheet, changes nothing either and is answered "戻せません". Every value read is
// checked before use.
void RestoreUndo(MainWindow& window);

// The Edit menu's undo: takes back typing in the current cell when there is any, otherwise
// restores the newest snapshot.
void UndoCommand(MainWindow& window);

}  // namespace tavlo
