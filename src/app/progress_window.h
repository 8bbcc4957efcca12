// A modal progress window for a long open, save or import, shown only once the work has taken
// half a second; without a cancel button, and modal, so no input reaches the sheet meanwhile.
// A cancellable one (for the search's walks) waits a second and carries a キャンセル button.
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
  // Shown after delayMs with a cancel button captioned "キャンセル".
  ProgressWindow(MainWindow& window, const QString& label, qint64 delayMs, bool cancellable);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Cheap enough to call often: the window is touched a few times a second at most.
  void update(qint64 done, qint64 total);
  void setLabel(const QString& label);
  // Whether the user pressed キャンセル.
  bool cancelled() const;

 private:
  MainWindow& window_;
  QString label_;
  QElapsedTimer timer_;
  qint64 delayMs_ = 500;
  bool cancellable_ = false;
  qint64 lastShownMs_ = -1;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace tavlo
