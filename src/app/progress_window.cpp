#include "app/progress_window.h"

#include "app/main_window.h"

#include <algorithm>

namespace tavlo {

ProgressWindow::ProgressWindow(MainWindow& window, const QString& label)
    : window_(window), label_(label) {
  timer_.start();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setLabel(const QString& label) {
  label_ = label;
  if (dialog_) dialog_->setLabelText(label);
}

void ProgressWindow::update(qint64 done, qint64 total) {
  if (total <= 0) return;
  if (!dialog_) {
    if (timer_.elapsed() < 500 || !window_.isVisible()) return;
    dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, 1000, &window_);
    dialog_->setWindowTitle(window_.state().applicationTitle);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
  }
  dialog_->setValue(static_cast<int>(std::clamp<qint64>(done, 0, total) * 1000 / total));
}

}  // namespace tavlo
