#include "app/window_hook.h"

#include "app/grid_control.h"
#include "app/main_window.h"

#include <QApplication>
#include <QWheelEvent>

#include <exception>

namespace tavlo {

WindowHook::WindowHook(MainWindow& window) : QObject(&window), window_(window) {}

void WindowHook::InstallHook() {
  if (installed_) return;
  // Wheel events go to the widget under the pointer first; watching the application sees them
  // all before any child can scroll on its own.
  qApp->installEventFilter(this);
  installed_ = true;
}

void WindowHook::RemoveHook() {
  if (!installed_) {
    window_.showMessage(QStringLiteral("エラー：サブクラス化を解除できませんでした"),
                        PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None,
                        QStringLiteral("Windows"));
    return;
  }
  qApp->removeEventFilter(this);
  installed_ = false;
}

void WindowHook::Wheel(int globalY, int delta) {
  if (delta == 0) return;
  GridControl& grid = window_.MSFlexGrid1();
  const int step = delta > 0 ? 1 : -1;
  try {
    const double perPixel = grid.twipsPerPixelY();
    const double y = globalY * perPixel;
    const QRect frame = window_.frameGeometry();
    const double top = frame.top() * perPixel;
    const double height = frame.height() * perPixel;
    if (y < top + 0.9 * height) {
      grid.setTopRow(grid.TopRow() - step);
    } else {
      grid.setLeftCol(grid.LeftCol() - step);
    }
  } catch (const std::exception&) {
    // A row or column the grid refuses leaves the view as it was.
  }
}

bool WindowHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == &window_) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Consumed here, so no widget scrolls on its own and no parent sees it again.
      Wheel(static_cast<int>(wheel->globalPosition().y()), wheel->angleDelta().y());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavlo
