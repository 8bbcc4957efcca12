// Watches the main window's events the window would not handle itself: the mouse wheel scrolls
// the grid by exactly one row (or one column near the window's bottom edge) per event.
#pragma once

#include <QObject>

namespace tavlo {

class MainWindow;

class WindowHook : public QObject {
  Q_OBJECT
 public:
  explicit WindowHook(MainWindow& window);

  void InstallHook();
  // Reports its own failure.
  void RemoveHook();
  bool installed() const { return installed_; }

  // What one wheel event does: the pointer's global y in pixels and the delta's sign.
  void Wheel(int globalY, int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  bool installed_ = false;
};

}  // namespace tavlo
