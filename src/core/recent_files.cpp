#include "core/recent_files.h"

#include <QFile>
#include <QSaveFile>

namespace tavlo {

namespace {

// A list longer than this is no list of ours.
constexpr qint64 kMaxFileBytes = 64 * 1024;

}  // namespace

QString RecentFiles::FilePath(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/recent_files");
}

RecentFiles RecentFiles::Load(const QString& dataFolder) {
  RecentFiles list;
  if (dataFolder.isEmpty()) return list;
  QFile file(FilePath(dataFolder));
  if (!file.open(QIODevice::ReadOnly)) return list;
  // One absolute path a line, UTF-8, lines ended by CR LF; anything else is skipped.
  const QByteArray bytes = file.read(kMaxFileBytes);
  for (const QByteArray& line : bytes.split('\n')) {
    const QString path = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
    if (path.startsWith(u'/') && !list.paths_.contains(path) && list.paths_.size() < kMaxFiles)
      list.paths_ << path;
  }
  return list;
}

void RecentFiles::add(const QString& path) {
  paths_.removeAll(path);
  paths_.prepend(path);
  while (paths_.size() > kMaxFiles) paths_.removeLast();
}

void RecentFiles::remove(const QString& path) {
  paths_.removeAll(path);
}

bool RecentFiles::save(const QString& dataFolder) const {
  if (dataFolder.isEmpty()) return false;
  QSaveFile file(FilePath(dataFolder));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
  QByteArray bytes;
  for (const QString& path : paths_) {
    // A line feed in a name would split it into two entries.
    if (path.contains(u'\n') || path.contains(u'\r')) continue;
    bytes += path.toUtf8() + "\r\n";
  }
  file.write(bytes);
  return file.commit();
}

}  // namespace tavlo
