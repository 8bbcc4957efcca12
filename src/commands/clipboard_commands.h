// Copy, cut, delete, paste and select all on the grid's selected block, through the system
// clipboard as plain text.
//
// The clipboard texts written and read are those of core/clip_table.h; a block copied here is
// marked so that its quoted cells read back exactly.
//
// A failure ends the command with "クリップボードのエラーです：エラーNo" and one of these numbers:
//    5  nothing to paste: the clipboard holds no text and several cells are selected
//    7  out of memory
//   51  an unexpected failure
//   61  the undo snapshot could not be written (disk full, file-size limit, I/O error)
//   75  the undo snapshot file could not be created (missing or unwritable data folder)
//  380  the sheet cannot grow to hold the pasted cells, or the grid refused a value
// A command that fails before it has changed the sheet leaves it as it was.
#pragma once

#include "core/clip_table.h"

#include <QString>

namespace tavlo {

class CellStore;
class MainWindow;

inline constexpr int kClipNothingToPaste = 5;
inline constexpr int kClipOutOfMemory = 7;
inline constexpr int kClipUnexpected = 51;
inline constexpr int kClipGridRefused = 380;

// The most characters a paste may write (128 MB of text): beyond it a paste is refused as out
// of memory before anything is built. Counted as the clipboard text the paste amounts to, TABs
// and line ends included, so that a block of many empty cells counts too.
inline constexpr long long kMaxPasteChars = 64LL * 1024 * 1024;

inline constexpr int kClearCut = 0;
inline constexpr int kClearDelete = 1;

void CopyCells(MainWindow& window);
// mode kClearCut or kClearDelete.
void ClearCells(MainWindow& window, int mode);
void PasteCells(MainWindow& window);
void SelectAllCells(MainWindow& window);

// The clipboard format that marks a text as put there by this program; its value tells a block
// of cells from plain text.
inline constexpr char kOwnClipFormat[] = "application/x-tavlo-editor-text";

// Repeats a block text (rows ended by CR) across times side by side and down times one under
// the other; the result has no CR after its last row. Throws std::length_error, before
// building anything, when the result would be longer than kMaxPasteChars.
void TileClipText(QString& text, int across, int down);
// The length of the text TileClipText would make, without making it.
long long TiledClipLength(QStringView text, int across, int down);
long long TiledClipLength(const ClipTable& table, int across, int down);

// Writes what assigning TileClipText's result to the grid's Clip over the area from (top, left)
// would write, straight into the cells, without building the tiled text. The area must lie
// inside the store (std::out_of_range otherwise).
void WriteTiledClipText(CellStore& cells, QStringView text, int top, int left, int across,
                        int down);
void WriteTiledClipTable(CellStore& cells, const ClipTable& table, int top, int left, int across,
                         int down);

}  // namespace tavlo
