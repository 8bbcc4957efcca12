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

// Whether laying a template over the sheet is a step the user can undo: a load the user chose
// is, the start-up template is not (the sheet was never anything else).
enum class TemplateUndo { Undoable, NotUndoable };

// Lays the template of a slot whose file exists over the sheet: fonts, growth (never
// shrinking), the frozen column and row inserted through the Sheet menu's insert, freezing
// and check marks, header labels, cursor, sizes, frozen texts. An undoable load takes one
// sheet snapshot before it changes anything, so that one undo gives the sheet back, and marks
// the sheet unsaved when any text changed; the path stays. A file that cannot be opened, or
// one larger than a template can be, is reported and changes nothing; a damaged one gives
// what it holds.
void LoadTemplate(MainWindow& window, int slot, TemplateUndo undo = TemplateUndo::Undoable);
// The start-up template: only a whole template file (IsWholeTemplate) is laid over the sheet,
// leaving no undo step; a damaged or unreadable one is refused with one message and the sheet
// stays the default one. Returns whether the template was applied.
bool LoadStartupTemplate(MainWindow& window, int slot);
// The same with a template already read.
void ApplyTemplate(MainWindow& window, const TemplateData& data,
                   TemplateUndo undo = TemplateUndo::Undoable);

}  // namespace tavlo
