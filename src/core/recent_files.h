// The files the user opened or saved last, newest first, kept in the data folder between runs.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlo {

class RecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  // The list kept in this data folder; empty when there is none, it cannot be read, or there
  // is no data folder (empty).
  static RecentFiles Load(const QString& dataFolder);
  static QString FilePath(const QString& dataFolder);

  const QStringList& paths() const { return paths_; }
  // Puts the file first, once, dropping the oldest beyond kMaxFiles.
  void add(const QString& path);
  void remove(const QString& path);

  // Writes the list into the data folder, readable by the user alone; false when it cannot.
  bool save(const QString& dataFolder) const;

 private:
  QStringList paths_;
};

}  // namespace tavlo
