#include "csv/file_change_watch.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "csv/csv_commands.h"

#include <QApplication>
#include <QEvent>

namespace tavlo {

FileChangeWatch::FileChangeWatch(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window) {
  window_.installEventFilter(this);
}

bool FileChangeWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowActivate) windowActivated();
  if (watched == &window_ && event->type() == QEvent::WindowDeactivate) windowDeactivated();
  return QObject::eventFilter(watched, event);
}

void FileChangeWatch::windowDeactivated() {
  if (asking_) return;
  leftPath_ = window_.state().currentFilePath();
  leftAs_ = IdentityOf(leftPath_);
}

void FileChangeWatch::windowActivated() {
  // A dialog of our own is up, or the question itself gave the activation back.
  if (asking_ || QApplication::activeModalWidget()) return;
  const DocumentState& state = window_.state();
  // A document opened or restored meanwhile was just read: nothing to offer.
  if (state.currentFilePath().isEmpty() || state.currentFilePath() != leftPath_) return;
  const FileIdentity now = IdentityOf(state.currentFilePath());
  // A deleted file has nothing to read again; saving asks about it.
  if (!now.exists || now == state.fileIdentity() || now == offered_ || now == leftAs_) return;
  // A save of our own that failed midway is no other program's change.
  if (!state.beforeSaveCopy().isEmpty() && now == state.leftByFailedSave()) return;
  offered_ = now;
  asking_ = true;
  QString text = state.currentFilePath() + QStringLiteral("\r\n") +
                 QStringLiteral(
                     "このファイルは他のプログラムによって変更されています。"
                     "再読み込みしますか?");
  if (state.aFlag() == 1) text += QStringLiteral("\r\n（保存していない変更は失われます）");
  const PromptAnswer answer =
      window_.showMessage(text, PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No);
  if (answer == PromptAnswer::Yes) RunCommand(window_, [this] { ReloadCsv(window_); });
  asking_ = false;
}

}  // namespace tavlo
