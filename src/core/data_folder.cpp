#include "core/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavlo {

QString DataFolderPath(const QString& executableDir) {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/share");
  QString name = QFileInfo(QDir::cleanPath(executableDir)).fileName();
  // Shared folders would mix the files of many programs; build folders say nothing.
  if (name.isEmpty() || name == u"bin" || name == u"sbin" || name == u"libexec" ||
      name.startsWith(u"build"))
    name = QString::fromUtf16(kFallbackDataFolderName);
  return QDir::cleanPath(base) + u'/' + name;
}

bool MakeDataFolder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  // Undo snapshots hold document contents: nobody else may read them.
  return QFile::setPermissions(
      path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace tavlo
