// The state every command shares: the document (what the sheet is, where it came from,
// whether it has unsaved changes) and this session's own (the data folder, undo). Owned by the
// main window.
#pragma once

#include "core/document.h"
#include "core/row_styles.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace tavlo {

struct DocumentState : Document {
  // The sheet became another document.
  void adopt(Document document) { static_cast<Document&>(*this) = std::move(document); }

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
};

}  // namespace tavlo
