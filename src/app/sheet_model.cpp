#include "app/sheet_model.h"

#include "app/cell_line_edit.h"
#include "app/main_window.h"
#include "core/column_label.h"
#include "core/numbers.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QComboBox>
#include <QFont>

#include <utility>
#include <vector>

namespace tavlo {

namespace {

int roundedTwips(double value) {
  return RoundHalfEvenToInt32(value).value_or(0);
}

}  // namespace

QStringList FontNameEntries() {
  return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝")};
}

QStringList FontSizeEntries() {
  return {QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
          QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
          QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"),
          QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"),
          QStringLiteral("72")};
}

void InstallFontSubstitutions() {
  // The list keeps the names stored in snapshots and templates; fontconfig does not know
  // them, so point them at the installed Japanese fonts.
  const QStringList names = FontNameEntries();
  QFont::insertSubstitutions(names[0], {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                        QStringLiteral("Noto Sans CJK JP")});
  QFont::insertSubstitutions(names[1], {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                        QStringLiteral("Noto Serif CJK JP")});
}

DefaultSheetSize ComputeDefaultSheetSize(double screenWidthTwips, double screenHeightTwips,
                                         double fontSize, int gridTopTwips) {
  DefaultSheetSize size;
  if (fontSize <= 0) return size;
  size.cols = RoundHalfEvenToInt32(screenWidthTwips / (fontSize * 100) + 1).value_or(2);
  size.rows =
      RoundHalfEvenToInt32((screenHeightTwips - gridTopTwips) / (fontSize * 25)).value_or(2);
  // A sheet needs at least one data row and column besides the headers.
  size.cols = std::max(size.cols, 2);
  size.rows = std::max(size.rows, 2);
  return size;
}

void LabelHeaders(MainWindow& window, int keepSizes) {
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  state.undoSuppressed = 1;
  grid.setVisible(false);
  const double s = grid.FontSize();
  grid.setColWidth(0, roundedTwips(s * 55));
  // All labels in one write: the header row of a wide sheet is long, and rewriting it once
  // per column would take quadratic time.
  {
    std::vector<QString> labels;
    labels.reserve(static_cast<std::size_t>(std::max(grid.Cols() - 1, 0)));
    for (int c = 1; c < grid.Cols(); ++c) labels.push_back(ColumnLabel(c));
    const std::vector<QStringView> views(labels.begin(), labels.end());
    grid.cells().setRowCells(0, 1, views);
  }
  for (int c = 1; c < grid.Cols(); ++c) {
    grid.setRow(0);
    grid.setCol(c);
    grid.setFixedAlignment(c, GridControl::kAlignCenter);
    if (keepSizes == 0) grid.setColWidth(c, roundedTwips(s * 100));
  }
  const int height = roundedTwips(s * 25);
  grid.setRowHeight(0, height);
  CellStore& cells = grid.cells();
  for (int r = 1; r < grid.Rows(); ++r) {
    cells.setRowNumber(r, static_cast<std::uint32_t>(r));
    if (keepSizes == 0) grid.setRowHeight(r, height);
  }
  grid.setColAlignment(0, GridControl::kAlignCenter);
  state.undoSuppressed = 0;
}

void GoHome(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  grid.setRow(grid.FixedRows());
  grid.setCol(grid.FixedCols());
  grid.setTopRow(grid.Row());
  grid.setLeftCol(grid.Col());
}

void AdoptSheet(MainWindow& window, Document document) {
  DocumentState& state = window.state();
  LabelHeaders(window, 0);
  // Before the document: moving to the first cell may mark the old one changed on the way.
  GoHome(window);
  state.adopt(std::move(document));
  state.undoCount = 0;
  window.mEdit(0)->setEnabled(false);
  window.refreshCaption();
  window.showFileFormat();
  // The edit line and address box show the new A1 even when the cursor was there already.
  emit window.currentCellRefreshRequested();
}

void NewSheet(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  // Emptied first, so that shrinking a big sheet has no rows left to cut down.
  grid.Clear();
  grid.setCols(state.defaultCols);
  grid.setRows(state.defaultRows);
  AdoptSheet(window, Document::Untitled());
  grid.setVisible(true);
}

int LastUsedCol(MainWindow& window) {
  return std::as_const(window.MSFlexGrid1()).cells().lastUsedCol();
}

int LastUsedRow(MainWindow& window) {
  return std::as_const(window.MSFlexGrid1()).cells().lastUsedRow();
}

void ComboFontNameClick(MainWindow& window) {
  // Any name is taken: a font the system lacks falls back to one it has.
  const QString name = window.ComboFontName().currentText();
  window.MSFlexGrid1().setFontName(name);
  QFont editorFont = window.Text1().font();
  editorFont.setFamily(name);
  window.Text1().setFont(editorFont);
  emit window.currentCellRefreshRequested();
  if (window.Text1().isVisible()) window.Text1().setFocus();
}

void ComboFontSizeClick(MainWindow& window) {
  GridControl& grid = window.MSFlexGrid1();
  const float old = grid.FontSize();
  float s = old;
  try {
    const double wanted = LeadingNumber(window.ComboFontSize().currentText()).value_or(0);
    grid.setFontSize(static_cast<float>(wanted));
    s = grid.FontSize();
  } catch (const GridError&) {
  }
  try {
    grid.setColWidth(0, roundedTwips(static_cast<double>(s) * 55));
  } catch (const GridError&) {
  }
  // Sizes keep their proportion to the default of the old size; an unreadable old size
  // would divide by zero, so the sizes are left as they are then.
  if (old > 0) {
    try {
      for (int c = 1; c < grid.Cols(); ++c) {
        const float ratio = static_cast<float>(grid.ColWidth(c)) / (old * 100.0f);
        grid.setColWidth(c, roundedTwips(static_cast<double>(s * 100.0f * ratio)));
      }
    } catch (const GridError&) {
    }
    try {
      for (int r = 0; r < grid.Rows(); ++r) {
        const float ratio = static_cast<float>(grid.RowHeight(r)) / (old * 25.0f);
        grid.setRowHeight(r, roundedTwips(static_cast<double>(s * 25.0f * ratio)));
      }
    } catch (const GridError&) {
    }
  }
  emit window.currentCellRefreshRequested();
  if (window.Text1().isVisible()) window.Text1().setFocus();
}

}  // namespace tavlo
