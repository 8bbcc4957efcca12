// The document: which file the sheet belongs to, how it is written back, what the caption calls
// it and whether it has unsaved changes. These change together, only through the transitions
// below, so that a sheet never keeps one file's path with another file's identity or style,
// nor loses its unsaved mark on the way.
#pragma once

#include "core/file_identity.h"
#include "core/file_style.h"
#include "core/text_codec.h"

#include <QString>

namespace tavlo {

// A file as it was read or written: what the document keeps of it.
struct DocumentFile {
  QString path;           // as the user named it
  FileIdentity identity;  // the file when read or written; a later save over another asks first
  QString linkTarget;     // where path led as a symbolic link; empty when it was none
  TextEncoding encoding = TextEncoding::Cp932;
  char16_t delimiter = u',';
  FileStyle style;  // how the file was written as a whole (its rows' styles are with the cells)
};

struct RecordedDocument;

inline constexpr char16_t kUntitledName[] = u"無題";

// The user's desktop folder (XDG desktop directory), for the dialogs' starting name.
QString DesktopFolder();

class Document {
 public:
  // A new, empty sheet with nothing to save yet; Save As starts on the desktop.
  static Document Untitled();
  // A file read into the sheet, named caption in the window's caption.
  static Document Opened(const DocumentFile& file, const QString& caption);
  // A workbook's sheet: untitled and unsaved, Save As starting beside the workbook under its
  // name.
  static Document Imported(const QString& workbookPath);
  // A sheet restored from a recovery record: unsaved. When the recorded file is no longer the
  // one the record was made from, saving asks where, telling why (mustAskWhereToSave).
  static Document Restored(const RecordedDocument& recorded);

  // The user changed the sheet.
  void changed() { aFlag_ = 1; }
  // Work the user did not ask for as an edit (a template laid over a new sheet, an open that
  // failed and emptied the sheet) leaves the unsaved mark as it was before it.
  void keepUnsavedMark(int aFlagBefore) { aFlag_ = aFlagBefore == 1 ? 1 : 0; }
  // The sheet was written to file, now named caption: the document is that file.
  void saved(const DocumentFile& file, const QString& caption);
  // A save in place over path failed, left the file as left and could not put it back: copy
  // holds the file as last read or saved until a save succeeds.
  void saveFailed(const QString& path, const QString& copy, const FileIdentity& left);
  // A save in place over path failed and put the file back as it was, old times and all: it is
  // the file as last read or saved again, now under identity.
  void savePutBack(const QString& path, const FileIdentity& identity);

  int aFlag() const { return aFlag_; }  // 1 while the sheet has unsaved changes
  const QString& caption() const { return caption_; }
  const QString& currentFilePath() const { return file_.path; }  // empty for an untitled sheet
  // The name the open and save dialogs start from.
  const QString& dialogFileName() const { return dialogFileName_; }
  TextEncoding encoding() const { return file_.encoding; }
  char16_t delimiter() const { return file_.delimiter; }
  const FileStyle& fileStyle() const { return file_.style; }
  // The current file as it was when last read or saved here; a save over a file that no longer
  // matches asks first. Not known (exists false) for a restored sheet whose file changed hands.
  const FileIdentity& fileIdentity() const { return file_.identity; }
  const QString& fileLinkTarget() const { return file_.linkTarget; }
  // Why the current file cannot be vouched for; Save then asks where to save, telling this.
  const QString& saveAsReason() const { return saveAsReason_; }
  bool mustAskWhereToSave() const {
    return !file_.path.isEmpty() && !file_.identity.exists && !saveAsReason_.isEmpty();
  }
  // After a failed save in place (saveFailed): the copy, and the file as the save left it.
  const QString& beforeSaveCopy() const { return beforeSaveCopy_; }
  const FileIdentity& leftByFailedSave() const { return leftByFailedSave_; }

 private:
  DocumentFile file_;
  QString caption_;
  QString dialogFileName_;
  QString saveAsReason_;
  QString beforeSaveCopy_;
  FileIdentity leftByFailedSave_;
  int aFlag_ = 0;
};

}  // namespace tavlo
