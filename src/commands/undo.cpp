#include "commands/undo.h"

#include "app/cell_line_edit.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/undo_file.h"
#include "core/own_file.h"
#include "core/sheet_limits.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

// Out of memory while building the snapshot: the same number the other commands use.

// Writes through one buffer into a file of the program's own (private, never through a
// link). Not synced: a snapshot need not outlive a crash of the system.
class SnapshotFile {
 public:
  explicit SnapshotFile(const QString& path) : writer_(path, OwnWriteOptions{.sync = false}) {}
  SnapshotFile(const SnapshotFile&) = delete;
  SnapshotFile& operator=(const SnapshotFile&) = delete;

  bool open() {
    if (!writer_.open()) return false;
    out.reserve(kChunk + 4096);
    return true;
  }
  const OwnFileResult& result() const { return writer_.result(); }

  // Writes the buffer out once it is big enough; false when writing failed.
  bool flushIfFull() { return out.size() < kChunk || flush(); }

  bool flush() {
    const bool written =
        writer_.write(QByteArrayView(out.data(), static_cast<qsizetype>(out.size())));
    out.clear();
    return written;
  }

  // Writes what is left and puts the file in place; kNoFailure or kUndoWriteFailed.
  Failure close() { return flush() && writer_.commit() ? kNoFailure : kUndoWriteFailed; }

  std::string out;

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  OwnFileWriter writer_;
};

void appendNumber(std::string& out, long long value) {
  out += std::to_string(value);
  out += "\r\n";
}

// The cells r1..r2 x c1..c2, one line per row, each line ending after its last non-empty
// cell. Cells outside the grid are empty.
bool appendCellLines(SnapshotFile& file, const GridControl& grid, int r1, int r2, int c1, int c2) {
  const CellStore& cells = std::as_const(grid).cells();
  QString header;
  for (int r = r1; r <= r2; ++r) {
    // No cell after the row's stored length holds text.
    int last =
        r >= 0 && r < grid.Rows() ? std::min({c2, grid.Cols() - 1, cells.rowLength(r)}) : c1 - 1;
    auto text = [&](int c) -> QStringView {
      if (c >= 1) return cells.view(r, c);
      if (c < 0) return {};
      header = cells.text(r, 0);
      return header;
    };
    while (last >= c1 && text(last).isEmpty()) --last;
    for (int c = c1; c <= last; ++c) {
      if (c > c1) file.out.push_back(',');
      AppendSnapshotValue(file.out, text(c));
    }
    file.out += "\r\n";
    if (!file.flushIfFull()) return false;
  }
  return true;
}

Failure writeSnapshot(MainWindow& window, int kind, const UndoBlock& block) {
  DocumentState& state = window.state();
  if (state.undoSuppressed == 1 || state.undoOff) return kNoFailure;
  const GridControl& grid = window.MSFlexGrid1();
  try {
    SnapshotFile file(UndoFilePath(state, state.undoCount));
    if (!file.open()) {
      // Without a usable folder every snapshot would fail the same way: say it once and let
      // the commands go on without undo. Something else at a snapshot's name is no file of
      // ours and stays; the message names it.
      SwitchUndoOff(window, file.result().failureCode == kWriteNotRegular ? file.result().detail()
                                                                          : QString());
      return kNoFailure;
    }
    std::string& out = file.out;
    appendNumber(out, kind);
    AppendSnapshotValue(out, window.ComboFontName().currentText());
    out += "\r\n";
    AppendSnapshotValue(out, window.ComboFontSize().currentText());
    out += "\r\n";
    const bool sheet = kind == kUndoSheet;
    const int lastRow = sheet ? grid.Rows() - 1 : block.rowSel;
    const int lastCol = sheet ? grid.Cols() - 1 : block.colSel;
    for (const int value : {block.row, block.col, lastRow, lastCol}) appendNumber(out, value);
    bool written = true;
    if (kind == kUndoCell) {
      AppendSnapshotValue(out, state.cellTextBefore);
      out += "\r\n";
    } else if (sheet) {
      written = appendCellLines(file, grid, 1, lastRow, 1, lastCol);
    } else {
      written = appendCellLines(
          file, grid, std::min(block.row, block.rowSel), std::max(block.row, block.rowSel),
          std::min(block.col, block.colSel), std::max(block.col, block.colSel));
    }
    if (!written) return kUndoWriteFailed;
    std::vector<int> sizes;
    sizes.reserve(static_cast<std::size_t>(std::max(grid.Rows(), grid.Cols())));
    for (int r = 1; r < grid.Rows(); ++r) sizes.push_back(grid.RowHeight(r));
    appendNumber(out, grid.Rows() - 1);
    AppendSizeRuns(out, sizes);
    sizes.clear();
    for (int c = 1; c < grid.Cols(); ++c) sizes.push_back(grid.ColWidth(c));
    appendNumber(out, grid.Cols() - 1);
    AppendSizeRuns(out, sizes);
    // The styles of the rows the snapshot holds, so that undo gives them back with the cells;
    // for typed text, the row's style from before the typing.
    if (kind == kUndoCell) {
      const RowStyles::Packed before = state.rowStyleToRecord(grid.cells().styles(), block.row);
      AppendStyleRuns(out, std::vector<RowStyles::Packed>{before});
    } else {
      const int r1 = sheet ? 1 : std::min(block.row, block.rowSel);
      const int r2 = sheet ? lastRow : std::max(block.row, block.rowSel);
      const RowStyles& styles = grid.cells().styles();
      std::vector<RowStyles::Packed> packed;
      packed.reserve(static_cast<std::size_t>(std::max(r2 - r1 + 1, 0)));
      for (int r = r1; r <= r2; ++r)
        packed.push_back(r >= 0 && r < styles.rows() ? styles.packed(r) : RowStyles::Packed());
      AppendStyleRuns(out, packed);
    }
    if (const Failure failure = file.close()) return failure;
  } catch (const std::bad_alloc&) {
    return kUndoOutOfMemory;
  }
  ++state.undoCount;
  window.mEdit(0)->setEnabled(true);
  return kNoFailure;
}

// A step of a restore the grid refuses (a cell or size of a damaged or foreign snapshot), or
// one there is no memory for, is skipped; the rest of the snapshot still comes back.
template <typename Step>
void bestEffort(Step&& step) {
  try {
    step();
  } catch (const GridError&) {
  } catch (const std::bad_alloc&) {
  }
}

// Selects an entry of a font list and applies it, as picking it would; a text that is not in
// the list is skipped, and the entry already chosen is left alone.
void selectFontEntry(MainWindow& window, QComboBox& box, const std::optional<QString>& text,
                     void (*apply)(MainWindow&)) {
  if (!text) return;
  const int index = box.findText(*text);
  if (index < 0 || index == box.currentIndex()) return;
  box.setCurrentIndex(index);
  apply(window);
}

// Writes one row of a block back. A sheet row also empties the cells after the block, which
// rows inserted after the snapshot may have filled.
void restoreRow(GridControl& grid, int r, int c1, int c2, std::span<const QStringView> values,
                bool sheet) {
  if (r < 0 || r >= grid.Rows() || c1 < 0) return;
  CellStore& cells = grid.cells();
  const int last = std::min(c2, grid.Cols() - 1);
  if (last < c1) return;
  int first = c1;
  if (first == 0) {
    cells.setText(r, 0, values.empty() ? QStringView() : values.front());
    if (!values.empty()) values = values.subspan(1);
    first = 1;
    if (first > last) return;
  }
  values = values.first(
      std::min<std::size_t>(values.size(), static_cast<std::size_t>(last - first + 1)));
  if (sheet && first == 1) {
    cells.setRowCells(r, 1, values);
    return;
  }
  if (!values.empty()) cells.replaceRowCells(r, first, values);
  const int from = first + static_cast<int>(values.size());
  if (from <= last) cells.clearRowCells(r, from, last);
}

// Reads the styles of rows r1..r2 and puts those of existing rows back; a snapshot written
// before styles were kept has none, and its rows stay as the cells left them.
void restoreStyles(SnapshotReader& in, GridControl& grid, int r1, int r2) {
  RowStyles& styles = grid.cells().styles();
  long long r = r1;
  while (r <= r2) {
    const std::optional<SnapshotReader::StyleRun> run = in.nextStyleRun();
    if (!run) return;
    const long long end = std::min<long long>(r + run->count - 1, r2);
    if (run->style) {
      for (long long k = std::max<long long>(r, 0); k <= end && k < styles.rows(); ++k)
        styles.setPacked(static_cast<int>(k), *run->style);
    }
    r = end + 1;
  }
}

// Reads `count` sizes (runs expanded) and applies those of existing indexes from 1 on. False
// when the file ended first.
template <typename Apply>
bool restoreSizes(SnapshotReader& in, int count, int limit, Apply&& apply) {
  long long index = 1;
  while (index <= count) {
    const std::optional<SnapshotReader::SizeRun> run = in.nextSizeRun();
    if (!run) return false;
    const long long n = std::min<long long>(run->count, count - index + 1);
    if (run->size && *run->size >= 0) {
      for (long long k = index; k < index + n && k < limit; ++k)
        bestEffort([&] { apply(static_cast<int>(k), *run->size); });
    }
    index += n;
  }
  return true;
}

// The first seven values of a snapshot, each checked before anything is done with it.
struct SnapshotHeader {
  int kind = 0;
  std::optional<QString> fontName, fontSize;
  int row = 0, col = 0, lastRow = 0, lastCol = 0;
};

bool insideSheet(int row, int col) {
  return row >= 0 && row < kMaxGridRows && col >= 0 && col < kMaxGridCols;
}

// The header, or nullopt when a value is missing, too large, or a cell the sheet can never
// hold: such a file was damaged, and nothing of it is trusted.
std::optional<SnapshotHeader> readHeader(SnapshotReader& in) {
  SnapshotHeader header;
  // Any kind but a cell or a sheet snapshot is a block, as the program has always read them.
  const std::optional<int> kind = in.nextInt();
  if (!kind) return std::nullopt;
  header.kind = *kind;
  header.fontName = in.nextValue();
  header.fontSize = in.nextValue();
  const std::optional<int> row = in.nextInt(), col = in.nextInt();
  const std::optional<int> lastRow = in.nextInt(), lastCol = in.nextInt();
  if (!row || !col || !lastRow || !lastCol) return std::nullopt;
  if (!insideSheet(*row, *col) || !insideSheet(*lastRow, *lastCol)) return std::nullopt;
  // A sheet snapshot's corner is the sheet's last cell, never the header row or column.
  if (*kind == kUndoSheet && (*lastRow < 1 || *lastCol < 1)) return std::nullopt;
  header.row = *row;
  header.col = *col;
  header.lastRow = *lastRow;
  header.lastCol = *lastCol;
  return header;
}

void restoreSnapshot(MainWindow& window) {
  DocumentState& state = window.state();
  GridControl& grid = window.MSFlexGrid1();
  --state.undoCount;
  if (state.undoCount == 0) window.mEdit(0)->setEnabled(false);

  QFile file;
  bool opened = false;
  bestEffort([&] {
    // Only a regular file of ours: a pipe or a link put at the name is not waited on or followed.
    OwnFileResult own;
    const int fd = OpenOwnFile(UndoFilePath(state, state.undoCount), own);
    if (fd < 0) return;
    // Unbuffered: the reader reads big pieces itself.
    opened =
        file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    if (!opened) ::close(fd);
  });
  // A missing file has nothing to give back: the sheet stays as it is.
  if (!opened) return;
  SnapshotReader in(file);
  const std::optional<SnapshotHeader> header = readHeader(in);
  if (!header) {
    window.showMessage(QStringLiteral("戻せません"), PromptIcon::Information);
    return;
  }
  // Anything taken back is a change since the last save.
  state.changed();
  HiddenGrid hidden(grid);  // shown again as the last step
  const int topRow = grid.TopRow(), leftCol = grid.LeftCol();
  bestEffort([&] {
    selectFontEntry(window, window.ComboFontName(), header->fontName, ComboFontNameClick);
  });
  bestEffort([&] {
    selectFontEntry(window, window.ComboFontSize(), header->fontSize, ComboFontSizeClick);
  });
  const int kind = header->kind;
  const int row = header->row, col = header->col;
  const int lastRow = header->lastRow, lastCol = header->lastCol;
  const bool sheet = kind == kUndoSheet;

  // The grid grows to hold the block (it never shrinks).
  const int needRows = (sheet ? lastRow : std::max(row, lastRow)) + 1;
  const int needCols = (sheet ? lastCol : std::max(col, lastCol)) + 1;
  if (needRows > grid.Rows()) bestEffort([&] { grid.setRows(needRows); });
  if (needCols > grid.Cols()) bestEffort([&] { grid.setCols(needCols); });
  bestEffort([&] { LabelHeaders(window, 9); });
  // The header rewrite ends the suppression; cursor moves here must not take snapshots.
  state.undoSuppressed = 1;
  bestEffort([&] { grid.setRow(row); });
  bestEffort([&] { grid.setCol(col); });

  // Cells, then the sizes and the rows' styles that follow them.
  bool readOn = false;
  const int r1 = sheet ? 1 : std::min(row, lastRow);
  const int r2 = sheet ? lastRow : std::max(row, lastRow);
  if (kind == kUndoCell) {
    const std::optional<QString> value = in.nextValue();
    readOn = value.has_value();
    if (value) bestEffort([&] { grid.setTextMatrix(row, col, *value); });
  } else {
    const int c1 = sheet ? 1 : std::min(col, lastCol);
    const int c2 = sheet ? lastCol : std::max(col, lastCol);
    std::vector<QString> scratch;
    std::vector<QStringView> values;
    readOn = true;
    for (int r = r1; r <= r2; ++r) {
      if (!in.nextCells(c2 - c1 + 1, scratch, values)) {
        readOn = false;
        break;
      }
      bestEffort([&] { restoreRow(grid, r, c1, c2, values, sheet); });
    }
    // Rows inserted after a sheet snapshot come back empty: the sheet is as it was.
    if (sheet && readOn) {
      bestEffort([&] {
        RowStyles& styles = grid.cells().styles();
        for (int r = r2 + 1; r < grid.Rows(); ++r) {
          grid.cells().setRowCells(r, 1, {});
          styles.setPacked(r, RowStyles::Packed());
        }
      });
    }
  }
  if (readOn) {
    const std::optional<int> rows = in.nextInt();
    bool more = rows && restoreSizes(in, *rows, grid.Rows(),
                                     [&](int r, int size) { grid.setRowHeight(r, size); });
    if (more) {
      const std::optional<int> cols = in.nextInt();
      more = cols && restoreSizes(in, *cols, grid.Cols(),
                                  [&](int c, int size) { grid.setColWidth(c, size); });
    }
    if (more) {
      // A cell step holds its own row's style, where it has one.
      const int s1 = kind == kUndoCell ? row : r1, s2 = kind == kUndoCell ? row : r2;
      bestEffort([&] { restoreStyles(in, grid, s1, s2); });
    }
  }

  // The view stays where it was before the undo.
  bestEffort([&] { grid.setTopRow(topRow); });
  bestEffort([&] { grid.setLeftCol(leftCol); });
  bestEffort([&] {
    state.cellTextBefore = grid.TextMatrix(grid.Row(), grid.Col());
    state.rememberRowStyle(std::as_const(grid).cells().styles(), grid.Row());
    window.Text1().setText(state.cellTextBefore);
  });
  // A frozen first row or column is no place for the cursor.
  bestEffort([&] {
    if (grid.Col() == grid.FixedCols() - 1) grid.setCol(2);
  });
  bestEffort([&] {
    if (grid.Row() == grid.FixedRows() - 1) grid.setRow(2);
  });
}

}  // namespace

bool SnapshotFolderUsable(const QString& folder) {
  if (folder.isEmpty()) return false;
  QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
  return probe.open();
}

void SwitchUndoOff(MainWindow& window, const QString& detail) {
  DocumentState& state = window.state();
  if (state.undoOff) return;
  state.undoOff = true;
  state.undoCount = 0;
  QAction* undo = window.mEdit(0);
  undo->setEnabled(false);
  undo->setText(QStringLiteral("元に戻す(&U)（使用不可）"));
  undo->setToolTip(QStringLiteral("データフォルダに書き込めないため、元に戻すことはできません"));
  window.showMessage(
      FailureMessage(kUndoCannotCreate, {},
                     detail.isEmpty() ? QStringLiteral("データフォルダに書き込めません：") +
                                            state.snapshotFolder()
                                      : detail) +
          QStringLiteral("\r\n元に戻す機能を使わずに続けます。"),
      PromptIcon::Critical);
}

QString UndoFilePath(const DocumentState& state, int number) {
  return state.snapshotFolder() + QStringLiteral("/tmp") + QString::number(number);
}

Failure WriteUndoSnapshot(MainWindow& window, int kind) {
  const GridControl& grid = window.MSFlexGrid1();
  return writeSnapshot(window, kind,
                       UndoBlock{grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()});
}

Failure WriteUndoSnapshot(MainWindow& window, const UndoBlock& block) {
  return writeSnapshot(window, kUndoBlock, block);
}

Status SaveUndo(MainWindow& window, int kind) {
  const Failure failure = WriteUndoSnapshot(window, kind);
  if (failure == kNoFailure) return Status::Done;
  window.showMessage(FailureMessage(failure), PromptIcon::Critical);
  return Status::Failed;
}

void RestoreUndo(MainWindow& window) {
  DocumentState& state = window.state();
  if (state.undoCount <= 0) {
    window.showMessage(QStringLiteral("戻せません"), PromptIcon::Information);
    return;
  }
  const int suppressed = state.undoSuppressed;
  state.undoSuppressed = 1;
  try {
    restoreSnapshot(window);
  } catch (const std::bad_alloc&) {
    // Every step catches its own failure; reading the snapshot's texts may still run out of
    // memory, which ends the restore where it stands.
    window.MSFlexGrid1().setVisible(true);
  }
  state.undoSuppressed = suppressed;
}

void UndoCommand(MainWindow& window) {
  DocumentState& state = window.state();
  state.undoSuppressed = 1;
  if (window.Text1().text() != state.cellTextBefore) {
    // Typing in the current cell is taken back first, without a snapshot.
    window.Text1().setText(state.cellTextBefore);
  } else {
    WaitCursor wait;
    RestoreUndo(window);
  }
  state.undoSuppressed = 0;
}

}  // namespace tavlo
