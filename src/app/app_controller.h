// Puts the program together: the start-up sequence, the File and Help menus, closing and Exit.
// The commands themselves live with their subsystems; this only dispatches to them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

namespace tavlo {

class MainWindow;
class WindowHook;

struct StartupOptions {
  QString executableDir;        // where help.htm lies and what names the data folder
  QStringList arguments;        // the command line, program name excluded
  double screenWidthTwips = 0;  // the screen's size, for the default sheet size
  double screenHeightTwips = 0;
};

class AppController : public QObject {
  Q_OBJECT
 public:
  explicit AppController(MainWindow& window, QObject* parent = nullptr);
  ~AppController() override;

  // The start-up sequence, in its order.
  void Startup(const StartupOptions& options);

  void FileMenuClick(int index);
  void HelpMenuClick(int index);

  // The closing sequence; false when the close is abandoned.
  bool CloseRequested();

  // Ends the program at once, without the closing sequence; replaceable for tests.
  void setExitFunction(std::function<void()> exit) { exit_ = std::move(exit); }
  // Opens a document or address in the desktop's default program; replaceable for tests.
  void setOpenExternal(std::function<bool(const QString&)> open) {
    openExternal_ = std::move(open);
  }

  QString helpFilePath() const;
  static QString homePageAddress();

 private:
  void wireMenus();
  // Runs a command; a failure that escapes it is reported, never passed on.
  void runCommand(const std::function<void()>& command);
  void applyStartupTemplate();
  void claimSnapshotFolder();
  void removeAbandonedSnapshotFolders();

  MainWindow& window_;
  WindowHook* hook_ = nullptr;
  QString executableDir_;
  std::function<void()> exit_;
  std::function<bool(const QString&)> openExternal_;
  std::unique_ptr<QLockFile> dataFolderLock_;  // held while this copy owns the data folder
};

}  // namespace tavlo
