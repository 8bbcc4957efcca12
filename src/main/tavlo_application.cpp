/*
 * Catches exceptions that escape event delivery and shows them in an error box over the active
 * window, instead of letting them end the program.
 */
#include "main/tavlo_application.h"

#include <QMessageBox>

#include <exception>
#include <new>

namespace tavlo {

bool TavloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    QMessageBox::critical(activeWindow(), applicationName(),
                          QStringLiteral("メモリが不足しています。"));
  } catch (const std::exception& error) {
    QMessageBox::critical(
        activeWindow(), applicationName(),
        QStringLiteral("エラーが発生しました：") + QString::fromLocal8Bit(error.what()));
  }
  // An event whose handler threw is reported to Qt as not handled.
  return false;
}

}  // namespace tavlo
