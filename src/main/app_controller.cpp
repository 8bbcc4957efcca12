#include "main/app_controller.h"

#include "app/cell_line_edit.h"
#include "app/command_entry.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "commands/edit_commands.h"
#include "commands/sort_dialog.h"
#include "commands/undo.h"
#include "core/data_folder.h"
#include "core/numbers.h"
#include "csv/csv_commands.h"
#include "csv/file_change_watch.h"
#include "csv/recovery_keeper.h"
#include "csv/recovery_offer.h"
#include "csvformat/openable_file.h"
#include "editing/editing.h"
#include "grid/grid_control.h"
#include "import/import_workbook.h"
#include "main/file_menu.h"
#include "main/help_menu.h"
#include "main/recent_files_menu.h"
#include "main/sheet_menu.h"
#include "main/template_menu.h"
#include "main/termination_signals.h"
#include "main/window_hook.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMenu>

#include <cerrno>
#include <csignal>

namespace tavlo {

AppController::AppController(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window) {
  hook_ = new WindowHook(window_);
  fileMenu_ = new FileMenu(window_, this);
  recentFilesMenu_ = new RecentFilesMenu(window_, this);
  helpMenu_ = new HelpMenu(window_, this);
  InstallEditing(window_);
  InstallEditCommands(window_);
  wireMenus();
  sheetMenu_ = new SheetMenu(window_, this);
  sheetMenu_->setSortDialog(ShowSortDialog);
  sheetMenu_->setImportDialog(ShowImportWindow);
  templateMenu_ = new TemplateMenu(window_, this);
  window_.setCloseHandler([this] { return CloseRequested(); });
  changeWatch_ = new FileChangeWatch(window_, this);
  fileMenu_->setBeforeExit([this] {
    if (recovery_) recovery_->stop();
  });
}

AppController::~AppController() = default;

void AppController::wireMenus() {
  // Commands of the Sheet menu are wired by their own subsystem as they arrive.
  for (int i = 0; i <= 18; ++i)
    if (QAction* item = window_.mWindow(i); item && !item->isSeparator()) item->setEnabled(false);
  for (int i = 0; i < 2; ++i) window_.mColRow(i)->setEnabled(false);
  auto drop = [this](const QStringList& files) {
    RunCommand(window_, [&] { DropFiles(window_, files); });
  };
  connect(&window_.MSFlexGrid1(), &GridControl::OLEDragDrop, this, drop);
  connect(&window_, &MainWindow::filesDropped, this, drop);
}

QString CommandLineFile(const QStringList& files) {
  // The shell has taken the quoting away already; a double quote left is part of the name.
  if (files.isEmpty()) return {};
  // A path with spaces typed without quotes arrives as several names: joined again by single
  // spaces, they name the file that was meant.
  if (files.size() > 1) {
    const QString joined = files.join(u' ');
    if (IsOpenableFileName(joined) && QFileInfo(joined).isFile()) return joined;
  }
  const QString& first = files.first();
  return IsOpenableFileName(first) ? first : QString();
}

void AppController::Startup(const StartupOptions& options) {
  StartupWindow(options);
  OpenCommandLineFile(options);
}

void AppController::StartupWindow(const StartupOptions& options) {
  DocumentState& state = window_.state();
  helpMenu_->setExecutableDir(options.executableDir);
  // 1. The window hook.
  hook_->InstallHook();
  // 2. The title every message box carries.
  state.applicationTitle = window_.windowTitle();
  // 3. The data folder.
  state.dataFolder = DataFolderPath(options.executableDir);
  MakeDataFolder(state.dataFolder);
  claimSnapshotFolder();
  // 4. The context menu is a pop-up only; nothing to undo yet.
  window_.menuTools().menuAction()->setVisible(false);
  window_.mEdit(0)->setEnabled(false);
  // Told now rather than at the first edit: the sheet works, only without undo.
  if (!SnapshotFolderUsable(state.snapshotFolder())) SwitchUndoOff(window_);
  // 5. and 6. The font lists; selecting an entry applies it.
  QComboBox& names = window_.ComboFontName();
  QComboBox& sizes = window_.ComboFontSize();
  connect(&names, &QComboBox::activated, this, [this] { ComboFontNameClick(window_); });
  connect(&sizes, &QComboBox::activated, this, [this] { ComboFontSizeClick(window_); });
  names.addItems(FontNameEntries());
  names.setCurrentIndex(0);
  ComboFontNameClick(window_);
  sizes.addItems(FontSizeEntries());
  sizes.setCurrentIndex(4);
  ComboFontSizeClick(window_);
  // 7. The default sheet size, from the size list's number and the screen.
  const double fontSize = LeadingNumber(sizes.currentText()).value_or(11);
  const DefaultSheetSize size = ComputeDefaultSheetSize(
      options.screenWidthTwips, options.screenHeightTwips, fontSize, kGridTopTwips);
  state.defaultCols = size.cols;
  state.defaultRows = size.rows;
  // 8. An empty sheet, 9. the start-up template over it.
  NewSheet(window_);
  fileMenu_->ApplyStartupTemplate();
}

void AppController::OpenCommandLineFile(const StartupOptions& options) {
  // 10. A CSV file named on the command line.
  fileNamed_ = !options.arguments.isEmpty();
  if (options.arguments.isEmpty()) return;
  QString path = CommandLineFile(options.arguments);
  if (path.isEmpty()) {
    window_.showMessage(QStringLiteral("CSVファイルを指定して下さい"), PromptIcon::Warning);
    return;
  }
  RunCommand(window_, [&] { OpenCsvPath(window_, path, options.startedRead); });
  if (options.arguments.size() > 1 && path == options.arguments.first())
    window_.showMessage(QStringLiteral("ファイルは一度に一つずつ開きます。"
                                       "最初のファイルだけを開きました：\r\n") +
                            path,
                        PromptIcon::Information);
}

void AppController::claimSnapshotFolder() {
  // Snapshots are named tmp0, tmp1, ... and a close deletes them all: two copies of the
  // program sharing one folder would undo each other's cells. The first copy takes the data
  // folder; any other keeps its snapshots in a private folder of its own.
  DocumentState& state = window_.state();
  dataFolderLock_ = std::make_unique<QLockFile>(state.dataFolder + QStringLiteral("/.lock"));
  dataFolderLock_->setStaleLockTime(0);
  if (dataFolderLock_->tryLock(0)) {
    state.undoFolder = state.dataFolder;
    removeAbandonedSnapshotFolders();
    return;
  }
  state.undoFolder = state.dataFolder + QStringLiteral("/undo-") +
                     QString::number(QCoreApplication::applicationPid()) + u'-' +
                     QString::number(reinterpret_cast<quintptr>(this), 16);
  MakeDataFolder(state.undoFolder);
}

void AppController::removeAbandonedSnapshotFolders() {
  // Private snapshot folders of copies that ended without closing (a crash, Exit) would pile
  // up; a folder whose process is gone belongs to nobody.
  QDir dir(window_.state().dataFolder);
  // A link by that name is no folder of ours: following it would empty whatever it leads to.
  for (const QString& name :
       dir.entryList({QStringLiteral("undo-*")}, QDir::Dirs | QDir::NoSymLinks)) {
    const qint64 pid = name.section(u'-', 1, 1).toLongLong();
    if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    QDir(dir.filePath(name)).removeRecursively();
  }
}

void AppController::KeepRecoveryRecords() {
  if (!recovery_) recovery_ = new RecoveryKeeper(window_, window_.state().dataFolder, this);
  // A file the user named is what the window shows: a recovered sheet never replaces it.
  RunCommand(window_, [this] {
    if (fileNamed_)
      OfferRecoveryForOpenedFile(window_, *recovery_);
    else
      OfferRecovery(window_, *recovery_);
  });
  recovery_->start();
}

void AppController::RecordBeforeEndingSignals() {
  if (endingSignals_) return;
  endingSignals_ = new TerminationSignals(
      [this](int) {
        // Never the user's file: the record is what keeps the unsaved work.
        if (recovery_) recovery_->writeNow();
      },
      this);
}

void AppController::FileMenuClick(int index) {
  fileMenu_->Click(index);
}

void AppController::HelpMenuClick(int index) {
  helpMenu_->Click(index);
}

QString AppController::helpFilePath() const {
  return helpMenu_->helpFilePath();
}

QString AppController::homePageAddress() {
  return HelpMenu::homePageAddress();
}

void AppController::setExitFunction(std::function<void()> exit) {
  fileMenu_->setExitFunction(std::move(exit));
}

void AppController::setOpenExternal(std::function<bool(const QString&)> open) {
  helpMenu_->setOpenExternal(std::move(open));
}

bool AppController::CloseRequested() {
  bool cancelled = true;  // a question that failed keeps the window and its changes
  RunCommand(window_, [&] { cancelled = aFlagCheck(window_) == PromptAnswer::Cancel; });
  if (cancelled) return false;
  if (recovery_) recovery_->stop();
  hook_->RemoveHook();
  const DocumentState& state = window_.state();
  const QString folder = state.snapshotFolder();
  if (!folder.isEmpty()) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("tmp*")}, QDir::Files))
      dir.remove(name);
    if (folder != state.dataFolder) dir.rmdir(folder);
  }
  return true;
}

}  // namespace tavlo
