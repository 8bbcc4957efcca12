// A started sheet window with helpers to write template files into its data folder.
#pragma once

#include "app/sheet_model.h"
#include "commands/command_test_support.h"
#include "commands/fixed_row_col.h"
#include "templatefile/template_format.h"
#include "templates/template_files.h"

#include <QAction>
#include <QFile>

namespace tavlo::testing {

class TemplateTest : public CommandTest {
 protected:
  QString folder() { return state().dataFolder; }

  // A template of cols x rows, every width w and height h; the frozen texts "T<col>" and
  // "L<row>".
  static TemplateData shape(int cols, int rows, int fixedCols, int fixedRows, int w = 900,
                            int h = 300) {
    TemplateData data;
    data.name = QStringLiteral("様式");
    data.version = QStringLiteral("0001");
    data.fontName = QStringLiteral("ＭＳ ゴシック");
    data.fontSize = QStringLiteral("11");
    data.cols = cols;
    data.rows = rows;
    data.fixedCols = fixedCols;
    data.fixedRows = fixedRows;
    data.colWidths.assign(static_cast<std::size_t>(cols), w);
    data.rowHeights.assign(static_cast<std::size_t>(rows), h);
    if (fixedRows > 1)
      for (int c = 1; c < cols; ++c) data.fixedRowTexts << QStringLiteral("T%1").arg(c);
    if (fixedCols > 1)
      for (int r = 1; r < rows; ++r) data.fixedColTexts << QStringLiteral("L%1").arg(r);
    return data;
  }

  void put(int slot, const TemplateData& data) {
    ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(folder(), slot), data).ok());
  }
  void putBytes(int slot, const QByteArray& bytes) {
    QFile file(TemplateFilePath(folder(), slot));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A new sheet of the given size, unchanged, nothing frozen.
  void sheet(int cols, int rows) {
    state().defaultCols = cols;
    state().defaultRows = rows;
    window().mWindow(kFreezeRowItem)->setChecked(false);
    window().mWindow(kFreezeColItem)->setChecked(false);
    ApplyFixedRowCol(window());
    NewSheet(window());
    settle();
    state().keepUnsavedMark(0);
  }
};

}  // namespace tavlo::testing
