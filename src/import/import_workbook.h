// The workbook import behind the Sheet menu's "xls,xlsxからインポート": asks the save question
// and for a file, reads the workbook's first visible sheet whole (or, when several are visible,
// the one the user picks from a list), and only then replaces the sheet with it as an untitled,
// changed document.
#pragma once

#include <QString>

namespace tavlo {

class Form5;
class MainWindow;

// The open dialog's filter: Excel workbooks first, then OpenDocument, then every file.
QString WorkbookDialogFilter();
// The text Form5 shows when a stage fails: what happened, the reason line (the file's name and
// why) when there is a reason, and the stage.
QString ImportFailureText(int stage, const QString& reason = {}, const QString& path = {});

// Runs the import and leaves its outcome in form's Label1. Any failure leaves the sheet as it
// was, except one while the cells are copied (memory running out), which leaves a new sheet.
void ImportWorkbook(MainWindow& window, Form5& form);
// Opens the import window: runs the import, then shows the outcome until OK.
void ShowImportWindow(MainWindow& window);

}  // namespace tavlo
