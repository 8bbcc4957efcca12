/*
 * Runs the three Help menu items, opening the manual and home page through openExternal_, which
 * defaults to OpenInDesktop, and warns when opening fails; the version item only shows a message.
 */
#include "main/help_menu.h"

#include "app/main_window.h"
#include "main/desktop_opener.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace tavlo {

HelpMenu::HelpMenu(MainWindow& window, QObject* parent) : QObject(parent), window_(window) {
  openExternal_ = &OpenInDesktop;
  for (int i = 0; i < 3; ++i)
    connect(window_.mhelp(i), &QAction::triggered, this, [this, i] { Click(i); });
}

QString HelpMenu::helpFilePath() const {
  const QString beside = executableDir_ + QStringLiteral("/help.htm");
  if (QFile::exists(beside)) return beside;
  // Installed under any prefix (a package, or unpacked elsewhere): bin/ and share/ are siblings.
  const QString installed =
      QDir::cleanPath(executableDir_ + QStringLiteral("/../share/tavlo-editor/help.htm"));
  if (QFile::exists(installed)) return installed;
  // Returned even when missing; the default opener then returns false for a missing file, and
  // Click shows the warning.
  return QStringLiteral(TAVLO_DATA_DIR "/help.htm");
}

QString HelpMenu::homePageAddress() {
  return QStringLiteral(TAVLO_HOME_PAGE);
}

void HelpMenu::Click(int index) {
  switch (index) {
    case 0:
      // The warning names the path that was tried, followed by the two possible reasons.
      if (!openExternal_(helpFilePath()))
        window_.showMessage(QStringLiteral("説明書を開けませんでした：") + helpFilePath() +
                                QStringLiteral("\r\nこのファイルがないか、HTMLファイルを表示する"
                                               "プログラムが設定されていません。"),
                            PromptIcon::Warning);
      break;
    case 1:
      if (!openExternal_(homePageAddress()))
        window_.showMessage(QStringLiteral("ホームページを開けませんでした：") + homePageAddress(),
                            PromptIcon::Warning);
      break;
    case 2:
      // The title comes from applicationTitle, which AppController fills from the window title at
      // start-up.
      window_.showMessage(window_.state().applicationTitle + QStringLiteral("  バージョン ") +
                              QStringLiteral(TAVLO_VERSION) +
                              QStringLiteral("\nCSVファイルエディタ"),
                          PromptIcon::Information);
      break;
    default:
      break;
  }
}

}  // namespace tavlo
