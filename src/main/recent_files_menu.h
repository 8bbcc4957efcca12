// File > 最近使ったファイル: the last files opened or saved, kept in the data folder and shared
// with the desktop's list of recently used files.
#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace tavlo {

class MainWindow;

class RecentFilesMenu : public QObject {
  Q_OBJECT
 public:
  RecentFilesMenu(MainWindow& window, QObject* parent);

  QMenu& menu() { return *menu_; }
  // Puts the file first in the list and tells the desktop it was used.
  void record(const QString& path);
  // Opens the file of this entry, after the save question; a file gone is dropped from the
  // list with a word to the user.
  void open(const QString& path);
  // Empties the list.
  void clear();

 private:
  void rebuild();

  MainWindow& window_;
  QMenu* menu_ = nullptr;
};

}  // namespace tavlo
