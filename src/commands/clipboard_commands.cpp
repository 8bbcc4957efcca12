#include "commands/clipboard_commands.h"

#include "app/cell_line_edit.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/undo.h"
#include "core/sheet_cost.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

struct ClipFailure {
  int number;
  QString text = {};  // shown instead of the numbered message when given
};

// The clipboard's number for an undo snapshot that could not be written.
int clipNumber(Failure failure) {
  return failure == kUndoOutOfMemory ? kClipOutOfMemory : FailureCodeOf(failure).number;
}

// Runs a command's body; a failure ends it with the clipboard error message. False then.
template <typename Body>
bool runClipboardCommand(MainWindow& window, Body&& body) {
  int number = kClipUnexpected;
  try {
    body();
    return true;
  } catch (const ClipFailure& failure) {
    number = failure.number;
    if (!failure.text.isEmpty()) {
      window.MSFlexGrid1().setVisible(true);
      window.showMessage(failure.text, PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None,
                         window.windowTitle());
      return false;
    }
  } catch (const GridError&) {
    number = kClipGridRefused;
  } catch (const std::bad_alloc&) {
    number = kClipOutOfMemory;
  } catch (const std::length_error&) {
    number = kClipOutOfMemory;
  }
  window.MSFlexGrid1().setVisible(true);
  window.showMessage(
      QStringLiteral("クリップボードのエラーです：エラーNo") + QString::number(number),
      PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None, window.windowTitle());
  return false;
}

QClipboard& systemClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw ClipFailure{kClipUnexpected};
  return *clipboard;
}

// The mark's values: a block of cells, or plain text (selected in the edit line).
constexpr QByteArrayView kCellsMark = "cells";
constexpr QByteArrayView kTextMark = "1";

void putOnClipboard(const QString& text, ClipOrigin origin) {
  QClipboard& clipboard = systemClipboard();
  clipboard.clear();
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kOwnClipFormat),
                (origin == ClipOrigin::ThisProgramCells ? kCellsMark : kTextMark).toByteArray());
  clipboard.setMimeData(data);
}

ClipOrigin clipboardOrigin(const QClipboard& clipboard) {
  const QMimeData* data = clipboard.mimeData();
  if (!data || !data->hasFormat(QString::fromLatin1(kOwnClipFormat)))
    return ClipOrigin::OtherProgram;
  return data->data(QString::fromLatin1(kOwnClipFormat)) == kCellsMark
             ? ClipOrigin::ThisProgramCells
             : ClipOrigin::ThisProgram;
}

// More cells than this would make clipboard texts of gigabytes (a TAB each even when empty):
// refused as out of memory before anything is built.
constexpr long long kMaxClipCells = 100'000'000;

void checkClipCells(long long rows, long long cols) {
  if (rows * cols > kMaxClipCells) throw ClipFailure{kClipOutOfMemory};
}

// The selected block as clipboard text: TAB between cells, CR LF after every row, cells that
// hold line breaks quoted.
QString blockClipText(const GridControl& grid) {
  const int r1 = std::min(grid.Row(), grid.RowSel()), r2 = std::max(grid.Row(), grid.RowSel());
  const int c1 = std::min(grid.Col(), grid.ColSel()), c2 = std::max(grid.Col(), grid.ColSel());
  checkClipCells(r2 - r1 + 1LL, c2 - c1 + 1LL);
  const CellStore& cells = std::as_const(grid).cells();
  QString text;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      if (c > c1) text += u'\t';
      AppendClipCell(text, c == 0 ? QStringView(cells.text(r, 0)) : cells.view(r, c));
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

// The current cell was rewritten: no change is to be detected on leaving it.
void reloadCurrentCell(MainWindow& window) {
  const GridControl& grid = window.MSFlexGrid1();
  window.state().cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
  window.Text1().setText(window.state().cellTextBefore);
}

void clearBlock(GridControl& grid) {
  const int r1 = std::min(grid.Row(), grid.RowSel()), r2 = std::max(grid.Row(), grid.RowSel());
  const int c1 = std::min(grid.Col(), grid.ColSel()), c2 = std::max(grid.Col(), grid.ColSel());
  CellStore& cells = grid.cells();
  for (int r = r1; r <= r2; ++r) {
    if (c1 == 0) cells.setText(r, 0, {});
    if (std::max(c1, 1) <= c2) cells.clearRowCells(r, std::max(c1, 1), c2);
  }
  grid.refresh();
}

// Grows the grid so that (lastRow, lastCol) lies inside it with one empty row and column
// after it (as far as the sheet's limits allow). New columns take the old last column's
// width, new rows the old last row's height; the cursor and the view stay.
void growSheet(MainWindow& window, int lastRow, int lastCol) {
  GridControl& grid = window.MSFlexGrid1();
  const bool wider = lastCol > grid.Cols() - 1;
  const bool taller = lastRow > grid.Rows() - 1;
  if (!wider && !taller) return;
  const int row = grid.Row(), col = grid.Col(), rowSel = grid.RowSel(), colSel = grid.ColSel();
  const int topRow = grid.TopRow(), leftCol = grid.LeftCol();
  const int oldCols = grid.Cols(), oldRows = grid.Rows();
  const int width = grid.ColWidth(oldCols - 1), height = grid.RowHeight(oldRows - 1);
  HiddenGrid hidden(grid);
  if (wider) grid.setCols(std::min(lastCol + 2, kMaxGridCols));
  if (taller) grid.setRows(std::min(lastRow + 2, kMaxGridRows));
  LabelHeaders(window, 9);
  grid.setRow(row);
  grid.setCol(col);
  grid.setRowSel(rowSel);
  grid.setColSel(colSel);
  grid.setTopRow(topRow);
  grid.setLeftCol(leftCol);
  for (int c = oldCols; c < grid.Cols(); ++c) grid.setColWidth(c, width);
  for (int r = oldRows; r < grid.Rows(); ++r) grid.setRowHeight(r, height);
}

}  // namespace

namespace {

// What the cell store will hold after the paste: what it holds now, and for every row the
// paste reaches the words for the cells its block grows by and the pasted texts.
SheetCost pasteCost(const CellStore& cells, const ClipTable& table, int top, int left, int across,
                    int down) {
  SheetCost cost;
  cost.addBytes(cells.storedBytes());
  const long long lines = std::min(table.rowCount(), ClipTable::maxRows);
  const long long width = static_cast<long long>(across) * (table.colsLessOne() + 1);
  for (long long i = 0; i < lines; ++i) {
    const std::vector<QStringView>& pattern = table.cells(i);
    // The tiled line: the pattern over and over, cut at the area's width.
    long long last = 0, filled = 0, units = 0;
    for (long long k = 0; k < width; ++k) {
      if (pattern.empty()) break;
      const QStringView field = pattern[static_cast<std::size_t>(k) % pattern.size()];
      if (k >= static_cast<long long>(pattern.size()) * across) break;
      if (field.isEmpty()) continue;
      last = left + k;
      ++filled;
      units += field.size();
    }
    if (last == 0) continue;
    for (long long copy = 0; copy < down; ++copy) {
      const long long row = top + copy * lines + i;
      const long long stored = row < cells.rows() ? cells.rowLength(static_cast<int>(row)) : 0;
      if (last > stored) cost.addRow(last - stored, filled, units);
    }
  }
  return cost;
}

long long tiledLength(long long bodyLength, long long lines, int across, int down) {
  // Every line becomes across copies, each followed by a TAB or, the last one, by a CR.
  const long long block = across > 0 ? static_cast<long long>(across) * (bodyLength + 1) : lines;
  if (down <= 0) return 0;
  if (block > std::numeric_limits<long long>::max() / down)
    return std::numeric_limits<long long>::max();
  return down * block - 1;
}

}  // namespace

long long TiledClipLength(QStringView text, int across, int down) {
  QStringView body = text;
  if (body.endsWith(u'\r')) body.chop(1);
  return tiledLength(body.size(), body.count(u'\r') + 1, across, down);
}

long long TiledClipLength(const ClipTable& table, int across, int down) {
  return tiledLength(table.length(), table.rowCount(), across, down);
}

void TileClipText(QString& text, int across, int down) {
  if (TiledClipLength(text, across, down) > kMaxPasteChars)
    throw std::length_error("tiled clipboard text");
  QStringView body = text;
  if (body.endsWith(u'\r')) body.chop(1);
  QString block;
  for (const QStringView line : body.split(u'\r')) {
    for (int i = 0; i < across; ++i) {
      if (i > 0) block += u'\t';
      block += line;
    }
    block += u'\r';
  }
  QString tiled;
  tiled.reserve(block.size() * std::max(down, 0));
  for (int i = 0; i < down; ++i) tiled += block;
  if (tiled.endsWith(u'\r')) tiled.chop(1);
  text = std::move(tiled);
}

void WriteTiledClipText(CellStore& cells, QStringView text, int top, int left, int across,
                        int down) {
  WriteTiledClipTable(cells, ClipTable::fromNormalized(text.toString()), top, left, across, down);
}

void WriteTiledClipTable(CellStore& cells, const ClipTable& table, int top, int left, int across,
                         int down) {
  const long long lines = table.rowCount();
  const long long width = static_cast<long long>(std::max(across, 0)) * (table.colsLessOne() + 1);
  // A tiled line is its pattern line's cells over and over; as with Clip, a line with fewer
  // cells than the area is wide leaves the rest of its row alone.
  std::vector<QStringView> fields;
  for (long long copy = 0; copy < down; ++copy) {
    for (long long i = 0; i < lines; ++i) {
      const long long rowIndex = top + copy * lines + i;
      if (rowIndex >= cells.rows()) throw std::out_of_range("tiled paste below the sheet");
      const int row = static_cast<int>(rowIndex);
      const std::vector<QStringView>& pattern = table.cells(i);
      fields.clear();
      for (int k = 0; k < across && static_cast<long long>(fields.size()) < width; ++k)
        for (const QStringView field : pattern) {
          if (static_cast<long long>(fields.size()) >= width) break;
          fields.push_back(field);
        }
      std::span<const QStringView> rowFields = fields;
      int col = left;
      if (col == 0 && !rowFields.empty()) {
        cells.setText(row, 0, rowFields.front());
        rowFields = rowFields.subspan(1);
        col = 1;
      }
      if (!rowFields.empty()) cells.replaceRowCells(row, col, rowFields);
    }
  }
}

void CopyCells(MainWindow& window) {
  const bool copied = runClipboardCommand(window, [&] {
    const QString selected = window.Text1().selectedText();
    if (selected.isEmpty())
      putOnClipboard(blockClipText(window.MSFlexGrid1()), ClipOrigin::ThisProgramCells);
    else
      putOnClipboard(selected, ClipOrigin::ThisProgram);
  });
  if (!copied) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
  }
}

void ClearCells(MainWindow& window, int mode) {
  runClipboardCommand(window, [&] {
    GridControl& grid = window.MSFlexGrid1();
    // Cut always works on the cells, whatever is selected in the edit line.
    const QString text = mode == kClearCut ? blockClipText(grid) : QString();
    if (const Failure failure = WriteUndoSnapshot(window, kUndoBlock))
      throw ClipFailure{clipNumber(failure)};
    clearBlock(grid);
    if (mode == kClearCut) putOnClipboard(text, ClipOrigin::ThisProgramCells);
    reloadCurrentCell(window);
  });
}

void PasteCells(MainWindow& window) {
  runClipboardCommand(window, [&] {
    GridControl& grid = window.MSFlexGrid1();
    const int row = grid.Row(), col = grid.Col(), rowSel = grid.RowSel(), colSel = grid.ColSel();
    // A selection made with the keyboard may run above or left of the cursor; the paste area
    // starts at its top-left corner all the same.
    const int top = std::min(row, rowSel), left = std::min(col, colSel);
    const int e = std::abs(rowSel - row) + 1, g = std::abs(colSel - col) + 1;
    const bool several = e > 1 || g > 1;
    QClipboard& clipboard = systemClipboard();
    QString text = clipboard.text();
    // No text has no shape to repeat over the selection.
    if (text.isEmpty() && several) throw ClipFailure{kClipNothingToPaste};
    const ClipTable table(std::move(text), clipboardOrigin(clipboard));
    if (table.rowCount() > kMaxGridRows) throw ClipFailure{kClipGridRefused};
    const int pr = static_cast<int>(table.rowCount() - 1), pc = table.colsLessOne();
    const long long lastRow = static_cast<long long>(top) + pr;
    const long long lastCol = static_cast<long long>(left) + pc;
    if (lastRow >= kMaxGridRows || lastCol >= kMaxGridCols) throw ClipFailure{kClipGridRefused};
    int areaRows = pr + 1, areaCols = pc + 1;
    int across = 0, down = 0;
    if (e % (pr + 1) == 0 && g % (pc + 1) == 0 && (e > pr + 1 || g > pc + 1)) {
      across = g / (pc + 1);
      down = e / (pr + 1);
    }
    // What the paste would write is bounded, tiled or not, before anything is built.
    if (across) checkClipCells(e, g);
    if (TiledClipLength(table, std::max(across, 1), std::max(down, 1)) > kMaxPasteChars)
      throw ClipFailure{kClipOutOfMemory};
    if (e % (pr + 1) != 0 || g % (pc + 1) != 0) {
      if (several)
        window.showMessage(QStringLiteral("コピー領域と貼り付け領域の形が違います\r\n"
                                          "連貼りできません。1つのみ貼り付けます"),
                           PromptIcon::None);
    } else if (across) {
      areaRows = e;
      areaCols = g;
    }
    // Texts pasted far to the right on many rows would make each row's block hold a word for
    // every empty cell before them: refused before the snapshot and the growth.
    if (const SheetCost cost =
            pasteCost(grid.cells(), table, top, left, std::max(across, 1), std::max(down, 1));
        !cost.fits())
      throw ClipFailure{kClipOutOfMemory, cost.refusalText()};
    const bool moved = row != top || col != left;
    if (moved) {
      grid.setRow(top);
      grid.setCol(left);
    }
    const UndoBlock area{top, left, top + areaRows - 1, left + areaCols - 1};
    if (const Failure failure = WriteUndoSnapshot(window, area)) {
      if (moved) {
        grid.setRow(row);
        grid.setCol(col);
        grid.setRowSel(rowSel);
        grid.setColSel(colSel);
      }
      throw ClipFailure{clipNumber(failure)};
    }
    growSheet(window, static_cast<int>(lastRow), static_cast<int>(lastCol));
    grid.setRowSel(area.rowSel);
    grid.setColSel(area.colSel);
    // The copies go straight into the cells: a tiled text could be gigabytes.
    WriteTiledClipTable(grid.cells(), table, top, left, std::max(across, 1), std::max(down, 1));
    grid.refresh();
    reloadCurrentCell(window);
  });
}

void SelectAllCells(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  grid.setCol(grid.FixedCols());
  grid.setRow(grid.FixedRows());
  grid.setColSel(grid.Cols() - 1);
  grid.setRowSel(grid.Rows() - 1);
}

}  // namespace tavlo
