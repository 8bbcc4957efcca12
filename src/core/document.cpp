/*
 * Builds each kind of Document (new, opened, imported from a workbook, restored from a recovery
 * record) and applies what a save reports, keeping path, identity, caption, dialog start name and
 * unsaved mark in step. Restored checks the recorded file against the disk through
 * CheckRecordedFile. It then either keeps the recorded identity or leaves it unknown with a
 * reason, which makes mustAskWhereToSave true. saved clears every trace of an earlier failed save;
 * saveFailed and savePutBack act only while their path is still the current file's path.
 */
#include "core/document.h"

#include "core/document_record.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavlo {
namespace {

QString untitled() {
  return QString::fromUtf16(kUntitledName);
}

}  // namespace

QString DesktopFolder() {
  QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Falls back to the home folder when no desktop location is reported.
  if (desktop.isEmpty()) desktop = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return desktop;
}

Document Document::Untitled() {
  Document document;
  document.caption_ = untitled();
  // With a desktop of /home/u/Desktop this gives /home/u/Desktop/ followed by the untitled name
  // and ".csv"; file_.path stays empty, so the sheet is still untitled.
  document.dialogFileName_ = DesktopFolder() + u'/' + untitled() + QStringLiteral(".csv");
  return document;
}

Document Document::Opened(const DocumentFile& file, const QString& caption) {
  Document document;
  document.file_ = file;
  document.caption_ = caption;
  document.dialogFileName_ = file.path;
  return document;
}

Document Document::Imported(const QString& workbookPath) {
  Document document;
  document.caption_ = untitled();
  const QFileInfo workbook(workbookPath);
  // For /data/report.v2.xlsx, completeBaseName is report.v2, so Save As starts at
  // /data/report.v2.csv.
  document.dialogFileName_ =
      workbook.dir().filePath(workbook.completeBaseName() + QStringLiteral(".csv"));
  document.aFlag_ = 1;
  return document;
}

Document Document::Restored(const RecordedDocument& recorded) {
  // Starting from Untitled means an empty recorded path keeps the desktop start name and an empty
  // file path.
  Document document = Untitled();
  const RecordedFile file = CheckRecordedFile(recorded.path, recorded.identity);
  // An older record's relative path is taken from where the program runs now: shown, never
  // written to without asking.
  const QString path = RecordedPath(recorded.path);
  document.file_.path = path;
  document.file_.encoding = recorded.encoding;
  document.file_.delimiter = recorded.delimiter;
  document.file_.style = recorded.style;
  // A record without a caption shows its path, or the untitled name when it has no path either.
  document.caption_ = !recorded.caption.isEmpty() ? recorded.caption
                      : path.isEmpty()            ? untitled()
                                                  : path;
  if (!path.isEmpty()) document.dialogFileName_ = path;
  if (path.isEmpty() || file == RecordedFile::Same || file == RecordedFile::Changed) {
    // Still its file: a change made since is asked about when saving, as for an open file.
    document.file_.identity = recorded.identity;
  } else {
    // Saving there could overwrite a file this sheet never came from.
    document.saveAsReason_ = QStringLiteral(
                                 "このシートは前回保存されなかった変更から復元したものです。\r\n"
                                 "元のファイル：%1\r\n"
                                 "いまその名前のファイル：%2（%3）\r\n"
                                 "上書きしないよう、保存先を選んでください。")
                                 .arg(recorded.path, path, RecordedFileNote(file));
  }
  // A restored sheet counts as unsaved whichever branch was taken above.
  document.aFlag_ = 1;
  return document;
}

void Document::saved(const DocumentFile& file, const QString& caption) {
  file_ = file;
  caption_ = caption;
  dialogFileName_ = file.path;
  saveAsReason_.clear();
  // A successful save ends any failed-save state: the copy and the identity it left no longer
  // describe the file.
  beforeSaveCopy_.clear();
  leftByFailedSave_ = FileIdentity();
  aFlag_ = 0;
}

void Document::saveFailed(const QString& path, const QString& copy, const FileIdentity& left) {
  // A report for a path other than the current file's is ignored, so another file's copy is never
  // attached to this document.
  if (path != file_.path) return;
  beforeSaveCopy_ = copy;
  leftByFailedSave_ = left;
}

void Document::savePutBack(const QString& path, const FileIdentity& identity) {
  if (path != file_.path) return;
  beforeSaveCopy_.clear();
  leftByFailedSave_ = FileIdentity();
  // Takes the put-back file's identity, so a later save over it compares against the file as it is
  // now.
  file_.identity = identity;
}

}  // namespace tavlo
