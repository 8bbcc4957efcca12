// The Help menu: the manual, the maker's home page, the version.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tavlo {

class MainWindow;

class HelpMenu : public QObject {
  Q_OBJECT
 public:
  HelpMenu(MainWindow& window, QObject* parent);

  // Runs the Help menu item with this index.
  void Click(int index);

  // Where the manual lies: beside the executable, else in the installed data folder.
  QString helpFilePath() const;
  static QString homePageAddress();

  void setExecutableDir(const QString& folder) { executableDir_ = folder; }
  // Opens a document or address in the desktop's default program; replaceable for tests.
  void setOpenExternal(std::function<bool(const QString&)> open) {
    openExternal_ = std::move(open);
  }

 private:
  MainWindow& window_;
  QString executableDir_;
  std::function<bool(const QString&)> openExternal_;
};

}  // namespace tavlo
