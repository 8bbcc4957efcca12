/*
 * Builds the user-facing text for a failure: a numbered read or write label, optionally wrapped by
 * what failed, then the path and the system's reason on a second line.
 */
#include "core/failure.h"

#include <cstring>

namespace tavlo {

QString FailureLabel(Failure failure) {
  const FailureCode code = FailureCodeOf(failure);
  return (code.kind == FailureKind::Read ? QStringLiteral("読み込みエラー #")
                                         : QStringLiteral("書き込みエラー #")) +
         QString::number(code.number);
}

QString FailureMessage(Failure failure, const QString& path, const QString& reason,
                       const QString& what) {
  QString text = what.isEmpty()
                     ? FailureLabel(failure)
                     : what + QStringLiteral("（") + FailureLabel(failure) + QStringLiteral("）");
  if (path.isEmpty() && reason.isEmpty()) return text;
  text += QStringLiteral("\r\n") + path;
  // The full-width colon goes only between two non-empty parts, so a lone path or a lone reason
  // stands bare on its line.
  if (!path.isEmpty() && !reason.isEmpty()) text += QStringLiteral("：");
  return text + reason;
}

QString SystemReason(int error, const QString& fallback) {
  // An error of 0 means no system error, so fallback is returned.
  return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : fallback;
}

}  // namespace tavlo
