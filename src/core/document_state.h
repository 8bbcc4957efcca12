// The document state every command shares: what the sheet is, where it came from, whether it
// has unsaved changes. Owned by the main window.
#pragma once

#include "core/file_identity.h"
#include "core/file_style.h"
#include "core/row_styles.h"
#include "core/text_codec.h"

#include <QString>

#include <cstdint>

namespace tavlo {

struct DocumentState {
  // The folder holding the undo snapshots (dataFolder unless another copy runs).
  const QString& snapshotFolder() const { return undoFolder.isEmpty() ? dataFolder : undoFolder; }

  // The cursor entered a cell of row: its style is the one to give back when what is typed
  // there is undone.
  void rememberRowStyle(const RowStyles& styles, int row) {
    rowStyleBeforeRow = row >= 0 && row < styles.rows() ? row : -1;
    rowStyleBefore = rowStyleBeforeRow >= 0 ? styles.packed(row) : RowStyles::Packed();
    rowStyleBeforeChanges = styles.changes();
  }
  // Typing in the current cell changed the table, whose count was changesBefore: the
  // remembered style still holds if nothing else had changed it.
  void keepRowStyleThroughTyping(const RowStyles& styles, std::uint64_t changesBefore) {
    if (rowStyleBeforeChanges == changesBefore) rowStyleBeforeChanges = styles.changes();
  }
  // The style an undo step of typed text records for row: the remembered one while only that
  // typing changed the sheet, else the row's style as it is.
  RowStyles::Packed rowStyleToRecord(const RowStyles& styles, int row) const {
    if (row == rowStyleBeforeRow && rowStyleBeforeChanges == styles.changes())
      return rowStyleBefore;
    return row >= 0 && row < styles.rows() ? styles.packed(row) : RowStyles::Packed();
  }

  QString applicationTitle;  // the main window's caption at start-up
  QString dataFolder;        // the program's own files, without a trailing "/"
  // Where this copy of the program keeps its undo snapshots: the data folder, or a private
  // folder inside it while another copy of the program is using the data folder.
  QString undoFolder;
  int defaultCols = 27;     // size of a new sheet, header column included
  int defaultRows = 57;     // header row included
  int startTemplateNo = 0;  // template slot loaded at start-up, 0 for none
  QString currentFilePath;  // empty for an untitled sheet
  int aFlag = 0;            // 1 while the sheet has unsaved changes
  QString cellTextBefore;   // the current cell's text when the cursor entered it
  // The current cell's row style when the cursor entered it, and the style table's change
  // count since then (kept up by typing in the cell alone): undoing the typing gives the row
  // back this style only while nothing else changed the sheet.
  int rowStyleBeforeRow = -1;
  RowStyles::Packed rowStyleBefore;
  std::uint64_t rowStyleBeforeChanges = 0;
  std::int32_t undoCount = 0;
  int undoSuppressed = 0;  // while 1, no undo snapshot is written
  // The snapshot folder cannot be written: the program goes on without undo.
  bool undoOff = false;
  // How the open file was encoded; saving writes it back the same way.
  TextEncoding encoding = TextEncoding::Cp932;
  // The character between the file's fields; saving writes it back.
  char16_t delimiter = u',';
  // How the open file was written as a whole; saving keeps it (its rows' styles are with the
  // cells).
  FileStyle fileStyle;
  // The name the open and save dialogs start from.
  QString dialogFileName;
  // The current file as it was when last opened or saved here; a save over a file that no
  // longer matches asks first.
  FileIdentity fileIdentity;
  // Why the current file cannot be vouched for, when its identity is not known (a restored
  // sheet whose file is no longer the one it was read from): Save then asks where to save,
  // telling this first.
  QString saveAsReason;
  bool mustAskWhereToSave() const {
    return !currentFilePath.isEmpty() && !fileIdentity.exists && !saveAsReason.isEmpty();
  }
  // Where the current file's path led as a symbolic link when last opened or saved; empty
  // when it was no link.
  QString fileLinkTarget;
  // A save in place that failed left the current file written in part and could not put it
  // back: the copy that holds the file as last opened or saved, and the file as the save left
  // it. Cleared by the next open or successful save.
  QString beforeSaveCopy;
  FileIdentity leftByFailedSave;
};

}  // namespace tavlo
