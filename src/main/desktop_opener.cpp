/*
 * Checks whether the desktop can show a target before handing it over. DesktopHasProgramFor asks
 * xdg-mime for a default program. OpenInDesktop checks the https handler type for web addresses
 * and text/html for local files before QDesktopServices opens them.
 */
#include "main/desktop_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tavlo {

namespace {

constexpr int kQueryTimeoutMs = 5000;

bool isWebAddress(const QString& target) {
  return target.startsWith(u"https://") || target.startsWith(u"http://");
}

}  // namespace

bool DesktopHasProgramFor(const QString& mimeType) {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
  QProcess process;
  process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  // A query still running after five seconds is killed, given up to one more second to end, and
  // counts as no program.
  if (!process.waitForFinished(kQueryTimeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
         !process.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenInDesktop(const QString& target) {
  if (isWebAddress(target)) {
    if (!DesktopHasProgramFor(QStringLiteral("x-scheme-handler/https"))) return false;
    return QDesktopServices::openUrl(QUrl(target));
  }
  if (!QFileInfo(target).isFile()) return false;
  if (!DesktopHasProgramFor(QStringLiteral("text/html"))) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

}  // namespace tavlo
