// The main window started as the program starts it, with a print window over it on a fake
// printer (or any other) and a settings file of its own.
#pragma once

#include "grid/grid_control.h"
#include "printing/form_prt.h"
#include "printing/printer_interface.h"
#include "support/window_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace tavlo::testing {

struct PrintWindowFixture {
  WindowFixture app;
  QString settingsPath = app.window->state().dataFolder + QStringLiteral("/mvprttest");

  GridControl& grid() { return app.window->MSFlexGrid1(); }

  // A print window opened the way the File menu opens it, shown but not modal.
  std::unique_ptr<FormPrt> open(std::unique_ptr<PrinterInterface> printer) {
    auto form = std::make_unique<FormPrt>(*app.window, std::move(printer), settingsPath);
    form->setProgressDelay(60'000);
    form->Form_Load();
    form->show();
    return form;
  }

  QList<QByteArray> settingsLines() const {
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    for (QByteArray& line : lines) {
      if (line.endsWith('\r')) line.chop(1);
    }
    return lines;
  }

  void writeSettings(const QByteArray& bytes) {
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // rows x cols cells "r<i>c<j>", each column colWidth and each row rowHeight twips.
  void fillSheet(int rows, int cols, int colWidth, int rowHeight) {
    if (grid().Rows() < rows + 2) grid().setRows(rows + 2);
    if (grid().Cols() < cols + 2) grid().setCols(cols + 2);
    for (int i = 1; i <= rows; ++i) {
      grid().setRowHeight(i, rowHeight);
      for (int j = 1; j <= cols; ++j)
        grid().setTextMatrix(i, j, QStringLiteral("r%1c%2").arg(i).arg(j));
    }
    for (int j = 1; j <= cols; ++j) grid().setColWidth(j, colWidth);
  }
};

}  // namespace tavlo::testing
