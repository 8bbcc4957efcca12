// A generated sheet of short words in a real window, as the window benchmarks measure it.
#pragma once

#include "app/main_window.h"
#include "app/sheet_model.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace tavlo::bench {

// The text of one cell: one or two of the words, chosen by a hash of the cell's place.
inline QString GeneratedCellText(std::span<const char16_t* const> words, int row, int col) {
  std::uint64_t h =
      static_cast<std::uint64_t>(row) * 0x9E3779B97F4A7C15ull + static_cast<unsigned>(col);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  QString text = QString::fromUtf16(words[h % words.size()]);
  if (h >> 60 == 0) text += QString::fromUtf16(words[(h >> 20) % words.size()]);
  return text;
}

// Fills rows x cols data cells, then labels the headers and goes home as an open does.
inline void FillBenchSheet(MainWindow& window, std::span<const char16_t* const> words, int rows,
                           int cols) {
  GridControl& grid = window.MSFlexGrid1();
  grid.setRows(rows + 2);
  grid.setCols(cols + 2);
  std::vector<QString> texts(static_cast<std::size_t>(cols));
  std::vector<QStringView> views(static_cast<std::size_t>(cols));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      texts[static_cast<std::size_t>(c)] = GeneratedCellText(words, r, c + 1);
      views[static_cast<std::size_t>(c)] = texts[static_cast<std::size_t>(c)];
    }
    grid.cells().setRowCells(r, 1, views);
  }
  LabelHeaders(window, 0);
  GoHome(window);
  grid.setVisible(true);
}

// Runs the start-up sequence as on a 1920 x 1080 screen, so the sheet has its usual size.
inline void StartLikeTheProgram(AppController& controller) {
  StartupOptions options;
  options.executableDir = QStringLiteral("/opt/Sheets");
  options.screenWidthTwips = 1920 * 15;
  options.screenHeightTwips = 1080 * 15;
  controller.Startup(options);
}

}  // namespace tavlo::bench
