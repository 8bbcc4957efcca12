/*
 * Builds the Qt progress dialog lazily: update creates it only once the delay has passed and the
 * main window is visible, then maps done of total onto 0 to 1000. Until then, cancelled stays
 * false.
 */
#include "app/progress_window.h"

#include "app/main_window.h"

#include <algorithm>

namespace tavlo {

ProgressWindow::ProgressWindow(MainWindow& window, const QString& label)
    : window_(window), label_(label) {
  timer_.start();
}

ProgressWindow::ProgressWindow(MainWindow& window, const QString& label, qint64 delayMs,
                               bool cancellable)
    : window_(window), label_(label), delayMs_(delayMs), cancellable_(cancellable) {
  timer_.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::cancelled() const {
  return dialog_ && dialog_->wasCanceled();
}

void ProgressWindow::setLabel(const QString& label) {
  label_ = label;
  if (dialog_) dialog_->setLabelText(label);
}

void ProgressWindow::update(qint64 done, qint64 total) {
  // A zero or negative total shows nothing and keeps the division below from dividing by zero.
  if (total <= 0) return;
  const qint64 now = timer_.elapsed();
  if (!dialog_) {
    // Too early or hidden: no dialog yet, and a later call tries again.
    if (now < delayMs_ || !window_.isVisible()) return;
    dialog_ = std::make_unique<QProgressDialog>(
        label_, cancellable_ ? QStringLiteral("キャンセル") : QString(), 0, 1000, &window_);
    dialog_->setWindowTitle(window_.state().applicationTitle);
    dialog_->setWindowModality(Qt::ApplicationModal);
    if (cancellable_) {
      // A reset would forget that キャンセル was pressed.
      dialog_->setAutoReset(false);
      dialog_->setAutoClose(false);
    } else {
      dialog_->setCancelButton(nullptr);
    }
    dialog_->setMinimumDuration(0);
  } else if (now - lastShownMs_ < 50 && done < total) {
    return;
  }
  lastShownMs_ = now;
  // Clamped first, so overshoot stays at 1000; done 3 of total 8 gives 3000 / 8 = 375.
  dialog_->setValue(static_cast<int>(std::clamp<qint64>(done, 0, total) * 1000 / total));
}

}  // namespace tavlo
