// A modal progress window for a long open, save or import, shown only once the work has taken
// half a second; without a cancel button, and modal, so no input reaches the sheet meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>

#include <memory>

namespace tavlo {

class MainWindow;

class ProgressWindow {
 public:
  ProgressWindow(MainWindow& window, const QString& label);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void update(qint64 done, qint64 total);
  void setLabel(const QString& label);

 private:
  MainWindow& window_;
  QString label_;
  QElapsedTimer timer_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace tavlo
