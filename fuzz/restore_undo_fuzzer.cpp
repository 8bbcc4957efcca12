// Undo of a snapshot file with any content, on a real main window (offscreen): the program
// never crashes or writes outside the sheet, the grid is shown again, the cursor stays inside
// the sheet, and a snapshot answered "戻せません" has changed nothing.
//
// Input: the snapshot file's bytes.
#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/undo.h"
#include "commands/undo_file.h"
#include "core/sheet_limits.h"
#include "fuzz_support.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "support/scripted_prompter.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

struct Harness {
  std::unique_ptr<QApplication> app;
  std::unique_ptr<testing::WindowFixture> fixture;
  int fontName = 0, fontSize = 0;
};

Harness* harness = nullptr;

// What the user sees of the small sheet each run starts from.
struct Image {
  int rows = 0, cols = 0, row = 0, col = 0;
  QStringList texts;
  QString font;
  float size = 0;

  static Image of(const GridControl& grid) {
    Image image{grid.Rows(), grid.Cols(),     grid.Row(),     grid.Col(),
                {},          grid.FontName(), grid.FontSize()};
    for (int r = 0; r < grid.Rows(); ++r)
      for (int c = 0; c < grid.Cols(); ++c) image.texts << grid.TextMatrix(r, c);
    return image;
  }
  bool operator==(const Image&) const = default;
};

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
  MainWindow& window = *harness->fixture->window;
  harness->fontName = window.ComboFontName().currentIndex();
  harness->fontSize = window.ComboFontSize().currentIndex();
  return 0;
}

// Whether restoring would grow the sheet past a size that keeps runs quick (rows 0, 2 and
// columns 1, 3 among the four corners). Growing the header
// row moves the cursor across every new column, which takes seconds for ten thousand of them
// under the sanitizers; huge sheets are the unit tests' business, damage is this target's.
bool growsTooFar(const std::uint8_t* data, std::size_t size) {
  SnapshotReader in(
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (int skip = 0; skip < 3; ++skip) (void)in.nextLine();
  for (int i = 0; i < 4; ++i) {
    const std::optional<int> value = in.nextInt();
    // Corners beyond any sheet are refused before anything grows: those stay in.
    const bool row = i % 2 == 0;
    if (value && *value > (row ? 20'000 : 1'000) && *value < (row ? kMaxGridRows : kMaxGridCols))
      return true;
  }
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (growsTooFar(data, size)) return -1;  // not worth keeping in the corpus
  MainWindow& window = *harness->fixture->window;
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  testing::ScriptedPrompter& prompter = *harness->fixture->prompter;

  // The same small sheet every time, so that a finding replays alone.
  if (window.ComboFontName().currentIndex() != harness->fontName) {
    window.ComboFontName().setCurrentIndex(harness->fontName);
    ComboFontNameClick(window);
  }
  if (window.ComboFontSize().currentIndex() != harness->fontSize) {
    window.ComboFontSize().setCurrentIndex(harness->fontSize);
    ComboFontSizeClick(window);
  }
  NewSheet(window);
  grid.setTextMatrix(1, 1, QStringLiteral("a"));
  grid.setTextMatrix(2, 3, QStringLiteral("b,c"));
  grid.setTextMatrix(5, 2, QStringLiteral("日本語"));
  grid.setRow(3);
  grid.setCol(4);
  state.cellTextBefore = grid.TextMatrix(3, 4);
  window.Text1().setText(state.cellTextBefore);
  prompter.messages.clear();
  const Image before = Image::of(grid);

  {
    QFile file(UndoFilePath(state, 0));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write the snapshot");
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  state.undoCount = 1;
  window.mEdit(0)->setEnabled(true);
  RestoreUndo(window);

  Check(!grid.isHidden(), "the grid is shown again");
  Check(state.undoCount == 0 && !window.mEdit(0)->isEnabled(), "the snapshot is taken off");
  Check(state.undoSuppressed == 0, "snapshots are no longer suppressed");
  Check(grid.Rows() >= before.rows && grid.Rows() <= kMaxGridRows, "the sheet only grows");
  Check(grid.Cols() >= before.cols && grid.Cols() <= kMaxGridCols, "the sheet only grows");
  Check(grid.Row() >= 0 && grid.Row() < grid.Rows() && grid.Col() >= 0 && grid.Col() < grid.Cols(),
        "the cursor is inside the sheet");
  Check(state.cellTextBefore == grid.TextMatrix(grid.Row(), grid.Col()),
        "the edit line holds the current cell");
  Check(window.Text1().text() == state.cellTextBefore, "the edit line shows the current cell");
  Check(prompter.messages.size() <= 1, "at most one message");
  if (!prompter.messages.empty()) {
    Check(prompter.messages[0].text == QStringLiteral("戻せません"), "the only message");
    Check(Image::of(grid) == before, "a snapshot that cannot be undone changes nothing");
  }
  return 0;
}
