/*
 * Wires the File menu's items to Click, which runs each one inside RunCommand, and adds the
 * standard-form Save As item. New, Open and Exit first ask aFlagCheck and stop on Cancel; Save,
 * Save As and Print go ahead without asking. ApplyStartupTemplate is shared by New and by the
 * start-up sequence.
 */
#include "main/file_menu.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "core/own_file.h"
#include "csv/csv_commands.h"
#include "printing/print_window.h"
#include "templates/template_files.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>

namespace tavlo {

FileMenu::FileMenu(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window), exit_([] { QCoreApplication::exit(0); }) {
  // Only these indices have cases in Click; the other items are left unconnected.
  for (int i : {0, 1, 3, 4, 6, 8})
    connect(window_.mFile(i), &QAction::triggered, this, [this, i] { Click(i); });
  connect(window_.mReopen(), &QAction::triggered, this,
          [this] { RunCommand(window_, [this] { ReopenWithEncoding(window_); }); });
  // Save As in the standard form, for a file read in another style, next to Save As.
  if (auto* menu = window_.findChild<QMenu*>(QStringLiteral("menuFile"))) {
    auto* standard = new QAction(QStringLiteral("標準の形式で名前を付けて保存(&D)"), menu);
    standard->setObjectName(QStringLiteral("mFileStandardForm"));
    standard->setToolTip(QStringLiteral("改行を CR LF、引用符を必要な所だけにして保存します"));
    menu->insertAction(window_.mFile(5), standard);
    connect(standard, &QAction::triggered, this,
            [this] { RunCommand(window_, [this] { SaveAsDialog(window_, true); }); });
  }
}

void FileMenu::Click(int index) {
  RunCommand(window_, [this, index] {
    switch (index) {
      case 0:  // New
        if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
        NewSheet(window_);
        ApplyStartupTemplate();
        window_.state().keepUnsavedMark(0);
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
      case 6:
        ShowPrintWindow(window_);
        break;
      case 8:  // Exit: at once, without the closing sequence
        if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
        // The before-exit hook runs first, while the program is still running, since exit_ ends it
        // without the closing sequence.
        if (beforeExit_) beforeExit_();
        exit_();
        break;
      default:
        break;
    }
  });
}

void FileMenu::ApplyStartupTemplate() {
  DocumentState& state = window_.state();
  const QString settingPath = StartupTemplateSettingPath(state.dataFolder);
  // Only a regular file is a setting of ours; a pipe or link there is neither read nor removed.
  if (!IsOwnFile(settingPath)) return;
  state.startTemplateNo = ReadStartupSetting(state.dataFolder);
  if (SlotHasFile(state.dataFolder, state.startTemplateNo)) {
    LoadStartupTemplate(window_, state.startTemplateNo);
  } else {
    QFile::remove(settingPath);
  }
}

}  // namespace tavlo
