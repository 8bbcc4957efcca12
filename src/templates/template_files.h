// Templates on the sheet window: writing one from the sheet, laying one over it.
#pragma once

#include "core/status.h"
#include "templatefile/template_data.h"
#include "templatefile/template_store.h"

#include <QString>

namespace tavlo {

class MainWindow;

// The sheet's shape: font lists, counts, frozen row and column, every size, frozen texts.
TemplateData TemplateOfSheet(MainWindow& window, const QString& name);

// Writes the sheet as the template of a slot, replacing any earlier one. A failed write is
// reported ("書き込みエラー #" with the file and the reason) and returns Failed.
Status SaveTemplate(MainWindow& window, const QString& name, int slot);

// Lays the template of a slot whose file exists over the sheet: fonts, growth (never
// shrinking), the frozen column and row inserted through the Sheet menu's insert with its
// snapshot, freezing and check marks, header labels, cursor, sizes, frozen texts. The path
// and aFlag stay. A file that cannot be opened is reported and changes nothing; a damaged
// one gives what it holds.
void LoadTemplate(MainWindow& window, int slot);
// The start-up template: only a whole template file (IsWholeTemplate) is laid over the sheet;
// a damaged or unreadable one is refused with one message and the sheet stays the default
// one. Returns whether the template was applied.
bool LoadStartupTemplate(MainWindow& window, int slot);
// The same with a template already read.
void ApplyTemplate(MainWindow& window, const TemplateData& data);

}  // namespace tavlo
