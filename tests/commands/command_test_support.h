// A started main window with helpers to fill, select and compare the sheet, for the editing
// command tests.
#pragma once

#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "support/qt_printers.h"

namespace tavlo::testing {

// Everything a command may change about the sheet, as the user would see it. Cells beyond
// one sheet's extent count as empty when two sheets are compared.
struct SheetImage {
  std::vector<QStringList> rows;  // data rows 1.., data columns 1..
  std::vector<int> heights;       // rows 1..
  std::vector<int> widths;        // columns 1..

  static SheetImage of(const GridControl& grid) {
    SheetImage image;
    for (int r = 1; r < grid.Rows(); ++r) {
      QStringList row;
      for (int c = 1; c < grid.Cols(); ++c) row << grid.TextMatrix(r, c);
      image.rows.push_back(row);
      image.heights.push_back(grid.RowHeight(r));
    }
    for (int c = 1; c < grid.Cols(); ++c) image.widths.push_back(grid.ColWidth(c));
    return image;
  }

  QString cell(std::size_t r, qsizetype c) const {
    return r < rows.size() && c < rows[r].size() ? rows[r][c] : QString();
  }

  // The first difference in the texts of any cell, or within this image's extent, in the
  // sizes; empty when there is none.
  QString differenceFrom(const SheetImage& other) const {
    const std::size_t rowCount = std::max(rows.size(), other.rows.size());
    qsizetype colCount = 0;
    for (const auto& list : {rows, other.rows})
      for (const QStringList& row : list) colCount = std::max(colCount, row.size());
    for (std::size_t r = 0; r < rowCount; ++r)
      for (qsizetype c = 0; c < colCount; ++c)
        if (cell(r, c) != other.cell(r, c))
          return QStringLiteral("cell (%1, %2): \"%3\" vs \"%4\"")
              .arg(r + 1)
              .arg(c + 1)
              .arg(cell(r, c), other.cell(r, c));
    for (std::size_t r = 0; r < heights.size(); ++r)
      if (r >= other.heights.size() || heights[r] != other.heights[r])
        return QStringLiteral("height of row %1").arg(r + 1);
    for (std::size_t c = 0; c < widths.size(); ++c)
      if (c >= other.widths.size() || widths[c] != other.widths[c])
        return QStringLiteral("width of column %1").arg(c + 1);
    return {};
  }
};

class CommandTest : public ::testing::Test {
 protected:
  WindowFixture f;

  MainWindow& window() { return *f.window; }
  GridControl& grid() { return f.window->MSFlexGrid1(); }
  DocumentState& state() { return f.window->state(); }
  QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

  // Writes texts from (row, col) on: one string per row, cells separated by "|".
  void fill(int row, int col, std::initializer_list<const char16_t*> lines) {
    int r = row;
    for (const char16_t* line : lines) {
      int c = col;
      for (const QString& text : QString::fromUtf16(line).split(u'|'))
        grid().setTextMatrix(r, c++, text);
      ++r;
    }
    settle();
  }

  // The texts of a block, rows as in fill().
  QStringList block(int row, int col, int rows, int cols) {
    QStringList lines;
    for (int r = row; r < row + rows; ++r) {
      QStringList cells;
      for (int c = col; c < col + cols; ++c) cells << grid().TextMatrix(r, c);
      lines << cells.join(u'|');
    }
    return lines;
  }

  // The cursor on (row, col), the selection's other corner on (rowSel, colSel).
  void select(int row, int col, int rowSel, int colSel) {
    grid().setRow(row);
    grid().setCol(col);
    grid().setRowSel(rowSel);
    grid().setColSel(colSel);
  }
  void select(int row, int col) { select(row, col, row, col); }

  // After cells were written behind the editor's back: no change is pending.
  void settle() {
    state().cellTextBefore = grid().TextMatrix(grid().Row(), grid().Col());
    window().Text1().setText(state().cellTextBefore);
  }

  QStringList messages() const { return f.prompter->messageTexts(); }
};

}  // namespace tavlo::testing
