#include "commands/clipboard_commands.h"

#include "app/cell_line_edit.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/undo.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace tavlo {

namespace {

struct ClipFailure {
  int number;
};

// Runs a command's body; a failure ends it with the clipboard error message. False then.
template <typename Body>
bool runClipboardCommand(MainWindow& window, Body&& body) {
  int number = kClipUnexpected;
  try {
    body();
    return true;
  } catch (const ClipFailure& failure) {
    number = failure.number;
  } catch (const GridError&) {
    number = kClipGridRefused;
  } catch (const std::bad_alloc&) {
    number = kClipOutOfMemory;
  } catch (const std::length_error&) {
    number = kClipOutOfMemory;
  } catch (const std::exception&) {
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

void putOnClipboard(const QString& text) {
  QClipboard& clipboard = systemClipboard();
  clipboard.clear();
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kOwnClipFormat), QByteArrayLiteral("1"));
  clipboard.setMimeData(data);
}

ClipOrigin clipboardOrigin(const QClipboard& clipboard) {
  const QMimeData* data = clipboard.mimeData();
  return data && data->hasFormat(QString::fromLatin1(kOwnClipFormat)) ? ClipOrigin::ThisProgram
                                                                      : ClipOrigin::OtherProgram;
}

// More cells than this would make clipboard texts of gigabytes (a TAB each even when empty):
// refused as out of memory before anything is built.
constexpr long long kMaxClipCells = 100'000'000;

void checkClipCells(long long rows, long long cols) {
  if (rows * cols > kMaxClipCells) throw ClipFailure{kClipOutOfMemory};
}

// The selected block as clipboard text: TAB between cells, CR LF after every row.
QString blockClipText(const GridControl& grid) {
  checkClipCells(std::abs(grid.RowSel() - grid.Row()) + 1LL,
                 std::abs(grid.ColSel() - grid.Col()) + 1LL);
  QString text = grid.Clip();
  text.replace(u'\r', QStringLiteral("\r\n"));
  text += QStringLiteral("\r\n");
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

void NormalizeClipText(QString& text, ClipOrigin origin) {
  // Text from Linux programs ends its lines with LF alone; without any CR, an LF is a line end.
  if (origin == ClipOrigin::OtherProgram && !text.contains(u'\r')) text.replace(u'\n', u'\r');
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QStringLiteral(" \u3000 "), QStringLiteral("\t"));
  if (!text.endsWith(u'\r')) text += u'\r';
}

void MeasureClipText(QStringView text, int& rowsLessOne, int& colsLessOne) {
  const qsizetype firstEnd = text.indexOf(u'\r');
  if (firstEnd >= 0) colsLessOne += static_cast<int>(text.left(firstEnd + 1).count(u'\t'));
  rowsLessOne += static_cast<int>(text.count(u'\r')) - 1;
}

void TileClipText(QString& text, int across, int down) {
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

void CopyCells(MainWindow& window) {
  const bool copied = runClipboardCommand(window, [&] {
    const QString selected = window.Text1().selectedText();
    putOnClipboard(selected.isEmpty() ? blockClipText(window.MSFlexGrid1()) : selected);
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
    if (const int failure = WriteUndoSnapshot(window, kUndoBlock)) throw ClipFailure{failure};
    clearBlock(grid);
    if (mode == kClearCut) putOnClipboard(text);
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
    NormalizeClipText(text, clipboardOrigin(clipboard));
    int pr = 0, pc = 0;
    MeasureClipText(text, pr, pc);
    const long long lastRow = static_cast<long long>(top) + pr;
    const long long lastCol = static_cast<long long>(left) + pc;
    if (lastRow >= kMaxGridRows || lastCol >= kMaxGridCols) throw ClipFailure{kClipGridRefused};
    int areaRows = pr + 1, areaCols = pc + 1;
    if (e % (pr + 1) != 0 || g % (pc + 1) != 0) {
      if (several)
        window.showMessage(QStringLiteral("コピー領域と貼り付け領域の形が違います\r\n"
                                          "連貼りできません。1つのみ貼り付けます"),
                           PromptIcon::None);
    } else if (e > pr + 1 || g > pc + 1) {
      checkClipCells(e, g);
      areaRows = e;
      areaCols = g;
      TileClipText(text, g / (pc + 1), e / (pr + 1));
    }
    const bool moved = row != top || col != left;
    if (moved) {
      grid.setRow(top);
      grid.setCol(left);
    }
    const UndoBlock area{top, left, top + areaRows - 1, left + areaCols - 1};
    if (const int failure = WriteUndoSnapshot(window, area)) {
      if (moved) {
        grid.setRow(row);
        grid.setCol(col);
        grid.setRowSel(rowSel);
        grid.setColSel(colSel);
      }
      throw ClipFailure{failure};
    }
    growSheet(window, static_cast<int>(lastRow), static_cast<int>(lastCol));
    grid.setRowSel(area.rowSel);
    grid.setColSel(area.colSel);
    grid.setClip(text);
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
