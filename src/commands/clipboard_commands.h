// Copy, cut, delete, paste and select all on the grid's selected block, through the system
// clipboard as plain text.
//
// Clipboard text as written here: the cells of each row joined by TAB, every row (the last one
// too) ended by CR LF; it pastes into a spreadsheet as cells. Copy with text selected in the
// edit line puts exactly that text on the clipboard.
//
// Clipboard text as read here, normalised in this order:
//   0. a text from another program without any CR has Unix line ends: every LF becomes CR
//      (text this program put there keeps its LFs: they are line breaks inside a cell);
//   1. CR LF becomes CR;
//   2. space, ideographic space U+3000, space becomes TAB;
//   3. a CR is appended when the text does not end with one, so that a last line without a
//      line end (or a text of one line) is a row too.
// Then CR ends a row and TAB separates cells; a lone LF inside a text with CRs stays a
// character of its cell.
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

// Where a clipboard text came from: this program marks what it puts on the clipboard.
enum class ClipOrigin { OtherProgram, ThisProgram };

// The clipboard format that marks a text as put there by this program.
inline constexpr char kOwnClipFormat[] = "application/x-tavlo-editor-text";

// Applies the normalisation steps above.
void NormalizeClipText(QString& text, ClipOrigin origin = ClipOrigin::OtherProgram);

// Adds to colsLessOne the TABs of the text's first line (up to and including its first CR)
// and to rowsLessOne the number of CRs less one. The caller starts both at 0.
void MeasureClipText(QStringView text, int& rowsLessOne, int& colsLessOne);

// Repeats a block text (rows ended by CR) across times side by side and down times one under
// the other; the result has no CR after its last row. Throws std::length_error, before
// building anything, when the result would be longer than kMaxPasteChars.
void TileClipText(QString& text, int across, int down);
// The length of the text TileClipText would make, without making it.
long long TiledClipLength(QStringView text, int across, int down);

// Writes what assigning TileClipText's result to the grid's Clip over the area from (top, left)
// would write, straight into the cells, without building the tiled text. The area must lie
// inside the store (std::out_of_range otherwise).
void WriteTiledClipText(CellStore& cells, QStringView text, int top, int left, int across,
                        int down);

}  // namespace tavlo
