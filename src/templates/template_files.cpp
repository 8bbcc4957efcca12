#include "templates/template_files.h"

namespace tavlo {

QString TemplateFilePath(const QString& dataFolder, int slot) {
  return dataFolder + QStringLiteral("/stemp") + QStringLiteral("%1").arg(slot, 3, 10, QChar(u'0'));
}

QString StartupTemplateSettingPath(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/stemp_Op");
}

void LoadTemplate(MainWindow&, int) {
  // Laying a template over the sheet comes with the template commands.
}

}  // namespace tavlo
