// Puts the program together: the start-up sequence, one small controller per menu, closing.
// The commands themselves live with their subsystems; this only wires them in.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

namespace tavlo {

class FileMenu;
class HelpMenu;
class MainWindow;
class RecentFilesMenu;
class SheetMenu;
class TemplateMenu;
class WindowHook;

class BackgroundCsvRead;
class FileChangeWatch;
class RecoveryKeeper;
class TerminationSignals;

// The file the command line opens: the names given joined by single spaces, when they name an
// existing file that the program opens (a path with spaces typed without quotes); else the
// first of them, when its extension is one the Open dialog lists; otherwise empty. One file
// is opened at a time.
QString CommandLineFile(const QStringList& files);

struct StartupOptions {
  QString executableDir;  // where help.htm lies and what names the data folder
  QStringList arguments;  // the file names on the command line, options removed
  // A read of CommandLineFile(arguments) already under way, or null.
  BackgroundCsvRead* startedRead = nullptr;
  double screenWidthTwips = 0;  // the screen's size, for the default sheet size
  double screenHeightTwips = 0;
};

class AppController : public QObject {
  Q_OBJECT
 public:
  explicit AppController(MainWindow& window, QObject* parent = nullptr);
  ~AppController() override;

  // The start-up sequence, in its order: StartupWindow, then OpenCommandLineFile.
  void Startup(const StartupOptions& options);
  // Everything up to the empty sheet; the program shows the window in between.
  void StartupWindow(const StartupOptions& options);
  // The file named on the command line, if any.
  void OpenCommandLineFile(const StartupOptions& options);

  void FileMenuClick(int index);
  void HelpMenuClick(int index);
  SheetMenu& sheetMenu() { return *sheetMenu_; }
  RecentFilesMenu& recentFilesMenu() { return *recentFilesMenu_; }
  TemplateMenu& templateMenu() { return *templateMenu_; }

  // The closing sequence; false when the close is abandoned.
  bool CloseRequested();

  // From now on a recovery record follows the sheet's unsaved changes; first, a record left by
  // a copy of the program that ended without saving is offered back (with a file named on the
  // command line, only a record of that file, to apply to it).
  void KeepRecoveryRecords();
  // SIGTERM, SIGHUP and SIGINT bring the recovery record up to date before the program ends.
  void RecordBeforeEndingSignals();
  RecoveryKeeper* recoveryKeeper() { return recovery_; }

  // Ends the program at once, without the closing sequence; replaceable for tests.
  void setExitFunction(std::function<void()> exit);
  // Opens a document or address in the desktop's default program; replaceable for tests.
  void setOpenExternal(std::function<bool(const QString&)> open);

  QString helpFilePath() const;
  static QString homePageAddress();

 private:
  void wireMenus();
  void claimSnapshotFolder();
  void removeAbandonedSnapshotFolders();

  MainWindow& window_;
  WindowHook* hook_ = nullptr;
  FileMenu* fileMenu_ = nullptr;
  HelpMenu* helpMenu_ = nullptr;
  RecentFilesMenu* recentFilesMenu_ = nullptr;
  SheetMenu* sheetMenu_ = nullptr;
  TemplateMenu* templateMenu_ = nullptr;
  std::unique_ptr<QLockFile> dataFolderLock_;  // held while this copy owns the data folder
  FileChangeWatch* changeWatch_ = nullptr;
  RecoveryKeeper* recovery_ = nullptr;
  TerminationSignals* endingSignals_ = nullptr;
  bool fileNamed_ = false;  // the command line named a file
};

}  // namespace tavlo
