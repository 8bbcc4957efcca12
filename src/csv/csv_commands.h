// Opening and saving CSV files as the sheet's document, and the save question asked before the
// sheet is replaced or the program ends.
#pragma once

#include "app/prompter.h"
#include "core/status.h"
#include "core/text_codec.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlo {

class BackgroundCsvRead;
struct DocumentState;
class MainWindow;

// The filter of the save dialog.
QString CsvDialogFilter();
// The filters of the open dialog: CSV files, other delimited text files, any file.
QString OpenDialogFilter();

// Reads a file into the sheet. On failure reports "読み込みエラー #" with the code, the file's
// name and the reason, and leaves a new untitled sheet. A file that looks binary is opened only
// when the user says so; otherwise nothing changes and the result is GivenUp. After an open
// whose file held undecodable bytes, says how many. The file is read on a thread of its own;
// a read of the same path started earlier (the file named on the command line, read while the
// window was being built) is taken over instead, and a read of another path is not used. With
// an encoding, the file is read in it instead of the one detected. The file read becomes the
// document, named caption (the path when empty).
Status ReadCsv(MainWindow& window, QString& path, BackgroundCsvRead* started = nullptr,
               std::optional<TextEncoding> encoding = std::nullopt, const QString& caption = {});
// Opens a file named by path (command line, drop): the caption shows the path as given.
void OpenCsvPath(MainWindow& window, QString& path, BackgroundCsvRead* started = nullptr);
// Opens a file chosen in the open dialog: the caption shows the file's name alone.
void OpenCsvDialog(MainWindow& window);
// Opens a file named by its full path (the recent files): the caption shows its name alone.
void OpenCsvFile(MainWindow& window, const QString& path);
// Reads the current file again, keeping the caption; the sheet's unsaved changes are lost.
void ReloadCsv(MainWindow& window);
// Files dropped on the grid: the first one is opened when it is a CSV file.
void DropFiles(MainWindow& window, const QStringList& files);

// Writes the sheet's used range to path, safely: the old file stays whole on any failure,
// which is reported with the file's name and the system's reason. Given saveAsWanted, the
// report asks whether to save under another name and sets it to the answer. A sheet read from
// a file is written in that file's style (csv_writer.h), unless standardForm asks for the
// standard form (CR LF, the used range, quotes only where needed), which it then keeps. Any
// other sheet is written in the standard form. The document's encoding and delimiter are
// written, or those given, which then become the document's. Characters the encoding cannot
// hold are asked about first.
Status WriteCsv(MainWindow& window, const QString& path, bool* saveAsWanted = nullptr,
                bool standardForm = false);
Status WriteCsv(MainWindow& window, const QString& path, TextEncoding encoding, char16_t delimiter,
                bool* saveAsWanted = nullptr, bool standardForm = false);
// Another program changed, replaced or deleted the current file since it was last opened or
// saved here.
bool FileChangedOnDisk(const DocumentState& state);
// Save: to the current file, or through Save As when the sheet is untitled or its file cannot
// be vouched for (DocumentState::mustAskWhereToSave, told first). A current file
// changed on disk meanwhile is overwritten only when the user says so; a write that fails
// offers Save As.
Status uwagakiSave(MainWindow& window);
// Save As. The save dialog offers the CSV filter only: a name typed without an extension
// gets ".csv". Then the encoding and the delimiter are asked, starting from the document's;
// the standard form keeps the document's. standardForm as for WriteCsv.
Status SaveAsDialog(MainWindow& window, bool standardForm = false);
// File > 「文字コードを指定して開き直す」: after the save question, reads the current file again
// in the encoding the user picks.
Status ReopenWithEncoding(MainWindow& window);
// The path with ".csv" added when its file name has no extension.
QString WithCsvExtension(const QString& path);
// The save question. None when nothing needed saving, Cancel (also when a Yes could not
// save), Yes when saved, No.
PromptAnswer aFlagCheck(MainWindow& window);

}  // namespace tavlo
