/*
 * Builds the recent-files submenu and keeps it in step with a list stored in the data folder. The
 * constructor places the menu under the File menu's open item and connects rebuild to the menu's
 * aboutToShow and record to the window's documentFileChanged signal, so the entries are reloaded
 * from disk each time the menu opens. record adds the absolute path to the stored list and also
 * reports the use to the desktop's recent-files store. open and clear change only the stored list;
 * the next rebuild shows the result.
 */
#include "main/recent_files_menu.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "core/desktop_recent_files.h"
#include "core/recent_files.h"
#include "csv/csv_commands.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

namespace tavlo {

namespace {

// Long paths are shortened in the middle, where the folders least worth reading are.
constexpr int kMaxItemWidthEm = 40;

}  // namespace

RecentFilesMenu::RecentFilesMenu(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window) {
  menu_ = new QMenu(QStringLiteral("最近使ったファイル(&R)"), &window_);
  menu_->setObjectName(QStringLiteral("menuRecent"));
  // Right under Open, the item it stands beside in every desktop program.
  QMenu& file = window_.menuFile();
  const QList<QAction*> items = file.actions();
  const qsizetype open = items.indexOf(window_.mFile(1));
  // insertMenu puts the menu before the given action, so it goes before the item after mFile(1);
  // when mFile(1) is missing or is the last item, it goes before mFile(2) instead.
  file.insertMenu(open >= 0 && open + 1 < items.size() ? items[open + 1] : window_.mFile(2), menu_);
  // Read afresh each time: another copy of the program may have added to it.
  connect(menu_, &QMenu::aboutToShow, this, &RecentFilesMenu::rebuild);
  connect(&window_, &MainWindow::documentFileChanged, this, &RecentFilesMenu::record);
  rebuild();
}

void RecentFilesMenu::rebuild() {
  menu_->clear();
  const RecentFiles list = RecentFiles::Load(window_.state().dataFolder);
  const QFontMetrics metrics(menu_->font());
  // The limit is 40 widths of "M" in the menu's font; with a 10-pixel "M", a path wider than 400
  // pixels is cut in the middle.
  const int width = metrics.horizontalAdvance(u'M') * kMaxItemWidthEm;
  int number = 0;
  for (const QString& path : list.paths()) {
    ++number;
    QString shown = metrics.elidedText(path, Qt::ElideMiddle, width);
    // A single "&" would be taken as a mnemonic marker and vanish, so "A&B" is shown through
    // "A&&B".
    shown.replace(u'&', QStringLiteral("&&"));
    // The leading "&" makes the entry's number its keyboard accelerator.
    QAction* item = menu_->addAction(QStringLiteral("&%1 %2").arg(number).arg(shown));
    // The object name counts from zero, so the first entry is mRecent(0).
    item->setObjectName(QStringLiteral("mRecent(%1)").arg(number - 1));
    item->setToolTip(path);
    // The full path is captured by value, so the file opened is never the shortened text shown.
    connect(item, &QAction::triggered, this, [this, path] { open(path); });
  }
  // An empty list gets a disabled placeholder and no clear item.
  if (number == 0) {
    menu_->addAction(QStringLiteral("（なし）"))->setEnabled(false);
    return;
  }
  menu_->addSeparator();
  QAction* clearItem = menu_->addAction(QStringLiteral("一覧を消去(&C)"));
  clearItem->setObjectName(QStringLiteral("mRecentClear"));
  connect(clearItem, &QAction::triggered, this, &RecentFilesMenu::clear);
}

void RecentFilesMenu::record(const QString& path) {
  // The path is stored in absolute form, whatever the working directory was when it was given.
  const QString full = QFileInfo(path).absoluteFilePath();
  const QString& folder = window_.state().dataFolder;
  if (!folder.isEmpty()) {
    RecentFiles list = RecentFiles::Load(folder);
    list.add(full);
    list.save(folder);  // without a data folder there is no list; the program goes on
  }
  // The desktop is told of the use even when there is no data folder.
  DesktopRecentUse use;
  use.path = full;
  use.mimeType = QStringLiteral("text/csv");
  use.application = window_.state().applicationTitle;
  use.exec = QStringLiteral("tavlo-editor %f");
  use.when = QDateTime::currentDateTimeUtc();
  AddDesktopRecentUse(DesktopRecentFilesPath(), use);
}

void RecentFilesMenu::open(const QString& path) {
  RunCommand(window_, [&] {
    // The missing entry is removed and saved before the message, so the next opening of the menu
    // no longer lists it.
    if (!QFileInfo(path).isFile()) {
      const QString& folder = window_.state().dataFolder;
      RecentFiles list = RecentFiles::Load(folder);
      list.remove(path);
      list.save(folder);
      window_.showMessage(QStringLiteral("ファイルが見つかりません。一覧から外します：\r\n") + path,
                          PromptIcon::Warning);
      return;
    }
    // When aFlagCheck answers Cancel, nothing is opened and the current document stays.
    if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
    OpenCsvFile(window_, path);
  });
}

void RecentFilesMenu::clear() {
  // A default-constructed list is written over the stored one; the next rebuild finds it empty and
  // shows the placeholder.
  RecentFiles().save(window_.state().dataFolder);
}

}  // namespace tavlo
