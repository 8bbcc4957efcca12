#include "app/app_controller.h"

#include "app/cell_line_edit.h"
#include "app/data_folder.h"
#include "app/grid_control.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "app/sheet_model.h"
#include "app/window_hook.h"
#include "commands/edit_commands.h"
#include "csv/csv_commands.h"
#include "editing/editing.h"
#include "templates/template_files.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMenu>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <exception>

namespace tavlo {

AppController::AppController(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window) {
  exit_ = [] { QCoreApplication::exit(0); };
  openExternal_ = [](const QString& target) {
    const QUrl url = target.startsWith(u"https://") || target.startsWith(u"http://")
                         ? QUrl(target)
                         : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
  };
  hook_ = new WindowHook(window_);
  InstallEditing(window_);
  InstallEditCommands(window_);
  wireMenus();
  window_.setCloseHandler([this] { return CloseRequested(); });
}

AppController::~AppController() = default;

void AppController::wireMenus() {
  for (int i : {0, 1, 3, 4, 8}) {
    connect(window_.mFile(i), &QAction::triggered, this, [this, i] { FileMenuClick(i); });
  }
  // Printing arrives with its own window; until then the item cannot be chosen.
  window_.mFile(6)->setEnabled(false);
  for (int i = 0; i < 3; ++i)
    connect(window_.mhelp(i), &QAction::triggered, this, [this, i] { HelpMenuClick(i); });
  // Commands of the Sheet menu are wired by their own subsystem as they arrive.
  for (int i = 0; i <= 18; ++i)
    if (QAction* item = window_.mWindow(i); item && !item->isSeparator()) item->setEnabled(false);
  for (int i = 0; i < 2; ++i) window_.mColRow(i)->setEnabled(false);
  connect(&window_.MSFlexGrid1(), &GridControl::OLEDragDrop, this,
          [this](const QStringList& files) { runCommand([&] { DropFiles(window_, files); }); });
}

void AppController::Startup(const StartupOptions& options) {
  DocumentState& state = window_.state();
  executableDir_ = options.executableDir;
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
  applyStartupTemplate();
  // 10. A CSV file named on the command line.
  QString commandLine = options.arguments.join(u' ');
  if (commandLine.isEmpty()) return;
  // The shell has taken the quoting away already; a double quote left is part of the name.
  if (!commandLine.toLower().endsWith(u".csv")) {
    window_.showMessage(QStringLiteral("CSVファイルを指定して下さい"), PromptIcon::Warning);
    return;
  }
  runCommand([&] { OpenCsvPath(window_, commandLine); });
}

void AppController::runCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // No failure crosses a command: report it and leave the sheet usable.
    window_.MSFlexGrid1().setVisible(true);
    window_.showMessage(
        QStringLiteral("エラーが発生しました：") + QString::fromLocal8Bit(error.what()),
        PromptIcon::Critical);
  }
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
  for (const QString& name : dir.entryList({QStringLiteral("undo-*")}, QDir::Dirs)) {
    const qint64 pid = name.section(u'-', 1, 1).toLongLong();
    if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    QDir(dir.filePath(name)).removeRecursively();
  }
}

void AppController::applyStartupTemplate() {
  DocumentState& state = window_.state();
  const QString settingPath = StartupTemplateSettingPath(state.dataFolder);
  if (!QFile::exists(settingPath)) return;
  QFile setting(settingPath);
  QString firstLine;
  if (setting.open(QIODevice::ReadOnly)) {
    firstLine = QString::fromLocal8Bit(setting.readLine(4096));
    setting.close();
  }
  const double number = LeadingNumber(firstLine).value_or(0);
  state.startTemplateNo = RoundHalfEvenToInt32(number).value_or(0);
  if (state.startTemplateNo >= 1 && state.startTemplateNo <= 999 &&
      QFile::exists(TemplateFilePath(state.dataFolder, state.startTemplateNo))) {
    LoadTemplate(window_, state.startTemplateNo);
  } else {
    QFile::remove(settingPath);
  }
}

void AppController::FileMenuClick(int index) {
  runCommand([this, index] {
    switch (index) {
      case 0:  // New
        if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
        NewSheet(window_);
        applyStartupTemplate();
        window_.state().aFlag = 0;
        break;
      case 1:  // Open
        if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
        OpenCsvDialog(window_);
        break;
      case 3:
        uwagakiSave(window_);
        break;
      case 4:
        SaveAsDialog(window_);
        break;
      case 8:  // Exit: at once, without the closing sequence
        if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
        exit_();
        break;
      default:
        break;
    }
  });
}

QString AppController::helpFilePath() const {
  const QString beside = executableDir_ + QStringLiteral("/help.htm");
  if (QFile::exists(beside)) return beside;
  return QStringLiteral(TAVLO_DATA_DIR "/help.htm");
}

QString AppController::homePageAddress() {
  return QStringLiteral(TAVLO_HOME_PAGE);
}

void AppController::HelpMenuClick(int index) {
  switch (index) {
    case 0:
      if (!openExternal_(helpFilePath()))
        window_.showMessage(QStringLiteral("説明書を開けませんでした：") + helpFilePath(),
                            PromptIcon::Warning);
      break;
    case 1:
      if (!openExternal_(homePageAddress()))
        window_.showMessage(QStringLiteral("ホームページを開けませんでした：") + homePageAddress(),
                            PromptIcon::Warning);
      break;
    case 2:
      window_.showMessage(window_.state().applicationTitle + QStringLiteral("  バージョン ") +
                              QStringLiteral(TAVLO_VERSION) +
                              QStringLiteral("\nCSVファイルエディタ"),
                          PromptIcon::Information);
      break;
    default:
      break;
  }
}

bool AppController::CloseRequested() {
  bool cancelled = true;  // a question that failed keeps the window and its changes
  runCommand([&] { cancelled = aFlagCheck(window_) == PromptAnswer::Cancel; });
  if (cancelled) return false;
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
