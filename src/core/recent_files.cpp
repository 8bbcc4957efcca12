#include "core/recent_files.h"

#include "core/own_file.h"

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
  const OwnFileRead read = ReadOwnFile(FilePath(dataFolder), kMaxFileBytes);
  if (!read.result.ok()) return list;
  // One absolute path a line, UTF-8, lines ended by CR LF; anything else is skipped.
  for (const QByteArray& line : read.bytes.split('\n')) {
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
  QByteArray bytes;
  for (const QString& path : paths_) {
    // A line feed in a name would split it into two entries.
    if (path.contains(u'\n') || path.contains(u'\r')) continue;
    bytes += path.toUtf8() + "\r\n";
  }
  // A list lost in a crash of the system costs nothing worth waiting for the disk.
  return WriteOwnFile(FilePath(dataFolder), bytes, OwnWriteOptions{.sync = false}).ok();
}

}  // namespace tavlo
