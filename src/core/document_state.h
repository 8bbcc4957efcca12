// The document state every command shares: what the sheet is, where it came from, whether it
// has unsaved changes. Owned by the main window.
#pragma once

#include "core/file_identity.h"
#include "core/file_style.h"
#include "core/text_codec.h"

#include <QString>

#include <cstdint>

namespace tavlo {

struct DocumentState {
  // The folder holding the undo snapshots (dataFolder unless another copy runs).
  const QString& snapshotFolder() const { return undoFolder.isEmpty() ? dataFolder : undoFolder; }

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
};

}  // namespace tavlo
