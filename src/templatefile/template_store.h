// The template files in the data folder: slots 1 to 9 ("stemp001" ... "stemp009") and the
// start-up setting ("stemp_Op"). Display-free.
//
// Reads are bounded: a template file larger than kMaxTemplateFileBytes is refused whole (its
// name, line 1, is still read from its beginning), and a slot holding a folder, a link or
// anything else that is not a regular file counts as empty and is never waited on. Writes
// replace a file atomically, never through a link, and leave it readable by its owner only
// (files of the program's own, core/own_file.h).
#pragma once

#include "core/own_file.h"
#include "templatefile/template_data.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlo {

inline constexpr int kTemplateSlots = 9;
// Far more than the template of the largest sheet with a frozen column needs.
inline constexpr qint64 kMaxTemplateFileBytes = 64 * 1024 * 1024;
// The name is line 1; a longer first line is cut here.
inline constexpr qint64 kMaxTemplateNameBytes = 64 * 1024;

// dataFolder + "/stemp" + the slot in three digits.
QString TemplateFilePath(const QString& dataFolder, int slot);
// dataFolder + "/stemp_Op".
QString StartupTemplateSettingPath(const QString& dataFolder);

// Whether slot N (1 to 9) holds a template file; slot 0, the default sheet, never does.
bool SlotHasFile(const QString& dataFolder, int slot);

struct TemplateReadResult {
  std::optional<TemplateData> data;  // nullopt when the file could not be opened
  QString error;                     // why not
};
TemplateReadResult ReadTemplateFile(const QString& path);
// Line 1 of a template file; empty when it cannot be read.
QString ReadTemplateName(const QString& path);

// Writes a template file (atomically, mode 0600; a link at the path is replaced).
OwnFileResult WriteTemplateFile(const QString& path, const TemplateData& data);

// The ten entries of the template list: "00) デフォルト", then for each slot N its two digits
// and ") " and the template's name, or "-----" for an empty slot ("03) 見積書", "04) -----").
QStringList TemplateListEntries(const QString& dataFolder);

// The start-up setting: the slot, then three empty lines.
OwnFileResult WriteStartupSetting(const QString& dataFolder, int slot);
// The slot line 1 names, rounded; 0 when there is no setting or no number.
int ReadStartupSetting(const QString& dataFolder);

}  // namespace tavlo
