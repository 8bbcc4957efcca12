// Clipboard texts: the normaliser, MeasureClipText, TileClipText with its length bound, the
// tiled paste that writes straight into the cells, and a whole paste on a real main window
// (offscreen), which an undo must take back exactly; any text read as a copied block writes back
// as the same cells.
//
// Input: the selection's height and width, the cursor's row and column (one byte each), then
// the clipboard text as UTF-8.
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/clipboard_commands.h"
#include "commands/undo.h"
#include "fuzz_support.h"
#include "grid/grid_control.h"
#include "support/scripted_prompter.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

struct Harness {
  std::unique_ptr<QApplication> app;
  std::unique_ptr<testing::WindowFixture> fixture;
  std::unique_ptr<GridControl> reference;
};

Harness* harness = nullptr;

QStringList texts(const GridControl& grid, int rows, int cols) {
  QStringList out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      out << (r < grid.Rows() && c < grid.Cols() ? grid.TextMatrix(r, c) : QString());
  return out;
}

// Tiling straight into the cells writes what the tiled text assigned to Clip would.
void checkTiling(const QString& text, int top, int left, int across, int down) {
  int rows = 0, cols = 0;
  MeasureClipText(text, rows, cols);
  const int areaRows = down * (rows + 1), areaCols = across * (cols + 1);
  GridControl& grid = *harness->reference;
  grid.Clear();
  grid.setRows(top + areaRows + 1);
  grid.setCols(left + areaCols + 1);
  for (int r = 0; r < grid.Rows(); ++r) grid.setTextMatrix(r, r % grid.Cols(), QStringLiteral("o"));
  CellStore direct;
  direct.resize(grid.Rows(), grid.Cols());
  for (int r = 0; r < grid.Rows(); ++r) direct.setText(r, r % grid.Cols(), u"o");
  WriteTiledClipText(direct, text, top, left, across, down);

  QString tiled = text;
  TileClipText(tiled, across, down);
  Check(tiled.size() == TiledClipLength(text, across, down), "the tiled length is foretold");
  grid.setRow(top);
  grid.setCol(left);
  grid.setRowSel(top + areaRows - 1);
  grid.setColSel(left + areaCols - 1);
  grid.setClip(tiled);
  for (int r = 0; r < grid.Rows(); ++r)
    for (int c = 0; c < grid.Cols(); ++c)
      if (grid.TextMatrix(r, c) != direct.text(r, c))
        Fail("tiling into the cells differs from the tiled text", grid.TextMatrix(r, c));
}

// Any text read as a copied block gives cells that, written as a block again, read back the same.
void checkBlockRoundTrip(const QString& raw) {
  const ClipTable table(raw, ClipOrigin::ThisProgramCells);
  Check(table.rowCount() >= 1 && table.colsLessOne() >= 0, "a block has a row and a cell");
  const long long rows = std::min(table.rowCount(), ClipTable::maxRows);
  std::vector<std::vector<QString>> cells;
  QString written;
  for (long long i = 0; i < rows; ++i) {
    std::vector<QString> row;
    for (const QStringView cell : table.cells(i)) {
      if (!row.empty()) written += u'\t';
      AppendClipCell(written, cell);
      row.push_back(cell.toString());
    }
    written += QStringLiteral("\r\n");
    cells.push_back(std::move(row));
  }
  const ClipTable again(written, ClipOrigin::ThisProgramCells);
  Check(again.rowCount() == rows, "a written block keeps its rows");
  for (long long i = 0; i < rows; ++i) {
    const std::vector<QStringView>& row = again.cells(i);
    if (!std::equal(row.begin(), row.end(), cells[i].begin(), cells[i].end()))
      Fail("a written block reads back other cells", written);
  }
}

}  // namespace

// Qt and the fonts keep caches that grow during a run; a leak check after every input that
// allocated more than it freed would fork the whole process each time.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  PrepareEnvironment();
  harness = new Harness;
  harness->app = std::make_unique<QApplication>(*argc, *argv);
  harness->fixture = std::make_unique<testing::WindowFixture>();
  harness->reference = std::make_unique<GridControl>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int height = 1 + data[0] % 48, width = 1 + data[1] % 48;
  const int top = 1 + data[2] % 8, left = data[3] % 8;
  const QString raw =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));

  checkBlockRoundTrip(raw);

  QString text = raw;
  NormalizeClipText(text);
  Check(text.endsWith(u'\r'), "a normalised text ends its last row");
  // CR LF becomes CR in one pass, as a spreadsheet's text expects: "\r\n\n" keeps a CR LF whose
  // LF then begins the next row's first cell.
  Check(!text.contains(QStringLiteral(" \u3000 ")), "no wide blank separator is left");
  int rows = 0, cols = 0;
  MeasureClipText(text, rows, cols);
  Check(rows >= 0 && cols >= 0, "a normalised text has a row and a cell");
  if (static_cast<long long>(rows + 1) * (cols + 1) <= 4096)
    checkTiling(text, top, left, 1 + data[0] % 3, 1 + data[1] % 3);

  // The whole paste, then its undo.
  MainWindow& window = *harness->fixture->window;
  GridControl& grid = window.MSFlexGrid1();
  NewSheet(window);
  // A selection lies inside the sheet.
  grid.setRows(std::max(grid.Rows(), top + height + 1));
  grid.setCols(std::max(grid.Cols(), std::max(left, 1) + width + 1));
  LabelHeaders(window, 0);
  grid.setVisible(true);
  for (int r = 1; r < grid.Rows(); r += 3) grid.setTextMatrix(r, 1 + r % (grid.Cols() - 1), u"old");
  const int rowsBefore = grid.Rows(), colsBefore = grid.Cols();
  const QStringList before = texts(grid, rowsBefore, colsBefore);
  grid.setRow(top);
  grid.setCol(std::max(left, 1));
  grid.setRowSel(top + height - 1);
  grid.setColSel(std::max(left, 1) + width - 1);
  QGuiApplication::clipboard()->setText(raw);
  harness->fixture->prompter->messages.clear();
  PasteCells(window);
  Check(!grid.isHidden(), "the grid is shown after a paste");
  if (window.state().undoCount == 1) {
    RestoreUndo(window);
    if (texts(grid, rowsBefore, colsBefore) != before) Fail("undo takes a paste back");
    for (int r = 0; r < grid.Rows(); ++r)
      for (int c = 0; c < grid.Cols(); ++c)
        if ((r >= rowsBefore || c >= colsBefore) && r > 0 && c > 0 &&
            !grid.TextMatrix(r, c).isEmpty())
          Fail("cells the paste added are empty after its undo");
  } else {
    Check(texts(grid, rowsBefore, colsBefore) == before, "a refused paste changes no cell");
  }
  return 0;
}
