#include "csv/recovery_offer.h"

#include "app/main_window.h"
#include "app/sheet_model.h"
#include "core/recovery_slot.h"
#include "core/sheet_limits.h"
#include "csv/recovery_keeper.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace tavlo {
namespace {

QString Field(const RecoveryFields& fields, const char* key) {
  const auto found = fields.find(QString::fromLatin1(key));
  return found == fields.end() ? QString() : found->second;
}

// A record from before delimiters were kept, or a damaged one, means the comma.
char16_t DelimiterFrom(const QString& number) {
  const ushort code = number.toUShort();
  return code == u'\t' || code == u';' || code == u'|' ? static_cast<char16_t>(code) : u',';
}

FileIdentity IdentityFrom(const RecoveryFields& fields) {
  FileIdentity identity;
  bool size = false, modified = false, inode = false, device = false;
  identity.size = Field(fields, "file-size").toLongLong(&size);
  identity.modifiedNs = Field(fields, "file-modified-ns").toLongLong(&modified);
  identity.inode = Field(fields, "file-inode").toULongLong(&inode);
  identity.device = Field(fields, "file-device").toULongLong(&device);
  identity.exists = size && modified && inode && device;
  return identity.exists ? identity : FileIdentity{};
}

// The file's style as a whole; a record without it (or a damaged one) means the standard form.
FileStyle FileStyleFrom(const RecoveryFields& fields) {
  bool lineEndRead = false, countRead = false;
  const int lineEnd = Field(fields, "style-line-end").toInt(&lineEndRead);
  const int fieldCount = Field(fields, "style-field-count").toInt(&countRead);
  if (!lineEndRead || !countRead || lineEnd < 0 || lineEnd > static_cast<int>(LineEnd::Cr) ||
      fieldCount < 0 || fieldCount > kMaxDataCols)
    return FileStyle();
  FileStyle style;
  style.fromFile = true;
  style.encoding = EncodingOfRecordedKey(Field(fields, "style-encoding"));
  style.delimiter = DelimiterFrom(Field(fields, "style-delimiter"));
  style.lineEnd = static_cast<LineEnd>(lineEnd);
  style.finalLineEnd = Field(fields, "style-final-line-end") != u"0";
  style.fieldCount = fieldCount;
  style.allQuoted = Field(fields, "style-all-quoted") == u"1";
  bool oddByteRead = false;
  const int oddLastByte = Field(fields, "style-odd-last-byte").toInt(&oddByteRead);
  if (oddByteRead && oddLastByte >= 0 && oddLastByte <= 0xFF)
    style.oddLastByte = static_cast<unsigned char>(oddLastByte);
  return style;
}

// What became of the record's file, for the user; empty when it is still that file.
QString RecordedFileNote(RecordedFile file) {
  switch (file) {
    case RecordedFile::Same:
      return {};
    case RecordedFile::Changed:
      return QStringLiteral("その後、他のプログラムによって変更されています");
    case RecordedFile::Other:
      return QStringLiteral("別のファイルに置き換えられています");
    case RecordedFile::Missing:
      return QStringLiteral("見つかりません");
    case RecordedFile::Unknown:
      return QStringLiteral("同じファイルか確かめられません");
  }
  return {};
}

}  // namespace

void RestoreRecordedSheet(MainWindow& window, RecoveryReadResult&& record) {
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  grid.setVisible(false);
  CellStore cells = std::move(record.cells);
  cells.resize(std::max(cells.rows(), state.defaultRows),
               std::max(cells.cols(), state.defaultCols));
  grid.adoptCells(std::move(cells));
  LabelHeaders(window, 0);
  GoHome(window);
  const QString recordedPath = Field(record.fields, "path");
  const FileIdentity recordedIdentity = IdentityFrom(record.fields);
  const RecordedFile file = CheckRecordedFile(recordedPath, recordedIdentity);
  // An older record's relative path is taken from where the program runs now: shown, never
  // written to without asking.
  const QString path = recordedPath.isEmpty() ? QString() : RecordedPath(recordedPath);
  QString caption = Field(record.fields, "caption");
  if (caption.isEmpty()) caption = path.isEmpty() ? QStringLiteral("無題") : path;
  window.setDocumentCaption(caption);
  state.currentFilePath = path;
  if (!path.isEmpty()) state.dialogFileName = path;
  state.encoding = EncodingOfRecordedKey(Field(record.fields, "encoding"));
  state.delimiter = DelimiterFrom(Field(record.fields, "delimiter"));
  state.fileStyle = FileStyleFrom(record.fields);
  window.showFileFormat();
  if (path.isEmpty() || file == RecordedFile::Same || file == RecordedFile::Changed) {
    // Still its file: a change made since is asked about when saving, as for an open file.
    state.fileIdentity = recordedIdentity;
    state.saveAsReason.clear();
  } else {
    // Saving there could overwrite a file this sheet never came from.
    state.fileIdentity = FileIdentity();
    state.saveAsReason = QStringLiteral(
                             "このシートは前回保存されなかった変更から復元したものです。\r\n"
                             "元のファイル：%1\r\n"
                             "いまその名前のファイル：%2（%3）\r\n"
                             "上書きしないよう、保存先を選んでください。")
                             .arg(recordedPath, path, RecordedFileNote(file));
  }
  state.undoCount = 0;
  window.mEdit(0)->setEnabled(false);
  state.aFlag = 1;
  grid.setVisible(true);
}

namespace {

// Long enough to be read after the window comes up; the record itself waits as long as needed.
constexpr int kRecordWaitsNoticeMs = 60'000;

// A record that cannot be restored: kept where the user can find it, and said so.
void ReportUnreadable(MainWindow& window, OrphanRecord& orphan, const RecoveryReadResult& read) {
  const QString copy = orphan.keepUnder(RecoveredFolder(window.state().dataFolder));
  const QString kept = copy.isEmpty() ? orphan.recordPath() : copy;
  if (read.tooBig) {
    window.showMessage(
        QStringLiteral("前回保存されなかった変更の記録を復元できません：%1\r\n記録：%2")
            .arg(read.failure, kept),
        PromptIcon::Warning);
    return;
  }
  window.showMessage(QStringLiteral("前回保存されなかった変更の記録を読めないため、復元できません"
                                    "（%1）。\r\n記録：%2")
                         .arg(read.failure, kept),
                     PromptIcon::Warning);
}

QString WrittenAt(const OrphanRecord& orphan) {
  return orphan.written().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void Restore(MainWindow& window, RecoveryKeeper& keeper, OrphanRecord& orphan,
             RecoveryReadResult&& record) {
  RestoreRecordedSheet(window, std::move(record));
  // Until the keeper writes its own, the record read stays this program's.
  if (!keeper.recordPath().isEmpty()) orphan.moveTo(keeper.recordPath());
}

}  // namespace

bool OfferRecovery(MainWindow& window, RecoveryKeeper& keeper) {
  const QString dataFolder = window.state().dataFolder;
  std::optional<OrphanRecord> orphan = ClaimNewestOrphan(dataFolder, kWaitForWriterMs);
  if (!orphan) return false;
  RecoveryReadResult record = ReadRecoveryFile(orphan->recordPath());
  if (!record.ok()) {
    ReportUnreadable(window, *orphan, record);
    return false;
  }
  const QString path = Field(record.fields, "path");
  QString text =
      QStringLiteral("前回保存されなかった変更があります。復元しますか?\r\n\r\n%1\r\n（%2 の時点）")
          .arg(path.isEmpty() ? QStringLiteral("無題") : path, WrittenAt(*orphan));
  if (!path.isEmpty()) {
    const RecordedFile file = CheckRecordedFile(path, IdentityFrom(record.fields));
    if (const QString note = RecordedFileNote(file); !note.isEmpty())
      text += QStringLiteral("\r\n\r\n元のファイル：%1。保存するときは%2。")
                  .arg(note, file == RecordedFile::Changed ? QStringLiteral("上書きするか尋ねます")
                                                           : QStringLiteral("保存先を選びます"));
  }
  const PromptAnswer answer =
      window.showMessage(text, PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
  if (answer != PromptAnswer::Yes) {
    orphan->keepUnder(RecoveredFolder(dataFolder));
    return false;
  }
  Restore(window, keeper, *orphan, std::move(record));
  return true;
}

bool OfferRecoveryForOpenedFile(MainWindow& window, RecoveryKeeper& keeper) {
  const DocumentState& state = window.state();
  std::vector<OrphanRecord> orphans = ClaimOrphans(state.dataFolder, kWaitForWriterMs);
  if (orphans.empty()) return false;
  const QString opened = RecordedPath(state.currentFilePath);
  for (OrphanRecord& orphan : orphans) {
    const RecoveryReadResult header = ReadRecoveryHeaderFile(orphan.recordPath());
    // Only a record of this very file, as it is now: any other stays for a start without one.
    if (opened.isEmpty() || !state.fileIdentity.exists || !header.ok() ||
        Field(header.fields, "path") != opened || IdentityFrom(header.fields) != state.fileIdentity)
      continue;
    RecoveryReadResult record = ReadRecoveryFile(orphan.recordPath());
    if (!record.ok()) {
      ReportUnreadable(window, orphan, record);
      return false;
    }
    const PromptAnswer answer = window.showMessage(
        QStringLiteral(
            "このファイルには、前回保存されなかった変更の記録があります。"
            "記録した変更をこのファイルのシートに適用しますか?\r\n\r\n%1\r\n（%2 の時点）\r\n\r\n"
            "「いいえ」ではファイルの内容のまま開き、記録は %3 に残します。")
            .arg(opened, WrittenAt(orphan), RecoveredFolder(state.dataFolder)),
        PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    if (answer != PromptAnswer::Yes) {
      orphan.keepUnder(RecoveredFolder(state.dataFolder));
      return false;
    }
    Restore(window, keeper, orphan, std::move(record));
    return true;
  }
  ShowRecoveryStatus(window,
                     QStringLiteral("前回保存されなかった変更の記録があります。"
                                    "ファイルを指定せずに起動すると、復元するか尋ねます。"),
                     kRecordWaitsNoticeMs);
  return false;
}

}  // namespace tavlo
