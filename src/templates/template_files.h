// The template files in the data folder and the start-up template setting.
#pragma once

#include <QString>

namespace tavlo {

class MainWindow;

// dataFolder + "/stemp" + the slot in three digits.
QString TemplateFilePath(const QString& dataFolder, int slot);
// dataFolder + "/stemp_Op".
QString StartupTemplateSettingPath(const QString& dataFolder);

// Lays the template of a slot whose file exists over the sheet.
void LoadTemplate(MainWindow& window, int slot);

}  // namespace tavlo
