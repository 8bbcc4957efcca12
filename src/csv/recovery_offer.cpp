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
  return style;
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
  const QString path = Field(record.fields, "path");
  QString caption = Field(record.fields, "caption");
  if (caption.isEmpty()) caption = path.isEmpty() ? QStringLiteral("無題") : path;
  window.setDocumentCaption(caption);
  state.currentFilePath = path;
  if (!path.isEmpty()) state.dialogFileName = path;
  state.encoding = EncodingOfRecordedKey(Field(record.fields, "encoding"));
  state.delimiter = DelimiterFrom(Field(record.fields, "delimiter"));
  state.fileStyle = FileStyleFrom(record.fields);
  window.showFileFormat();
  state.fileIdentity = IdentityFrom(record.fields);
  state.undoCount = 0;
  window.mEdit(0)->setEnabled(false);
  state.aFlag = 1;
  grid.setVisible(true);
}

bool OfferRecovery(MainWindow& window, RecoveryKeeper& keeper) {
  const QString dataFolder = window.state().dataFolder;
  std::optional<OrphanRecord> orphan = ClaimNewestOrphan(dataFolder);
  if (!orphan) return false;
  RecoveryReadResult record = ReadRecoveryFile(orphan->recordPath());
  if (!record.ok()) {
    const QString copy = orphan->keepUnder(RecoveredFolder(dataFolder));
    window.showMessage(QStringLiteral("前回保存されなかった変更の記録を読めないため、復元できません"
                                      "（%1）。\r\n記録：%2")
                           .arg(record.failure, copy.isEmpty() ? orphan->recordPath() : copy),
                       PromptIcon::Warning);
    return false;
  }
  const QString path = Field(record.fields, "path");
  const PromptAnswer answer = window.showMessage(
      QStringLiteral("前回保存されなかった変更があります。復元しますか?\r\n\r\n%1\r\n（%2 の時点）")
          .arg(path.isEmpty() ? QStringLiteral("無題") : path,
               orphan->written().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))),
      PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
  if (answer != PromptAnswer::Yes) {
    orphan->keepUnder(RecoveredFolder(dataFolder));
    return false;
  }
  RestoreRecordedSheet(window, std::move(record));
  // Until the keeper writes its own, the record read stays this program's.
  if (!keeper.recordPath().isEmpty()) orphan->moveTo(keeper.recordPath());
  return true;
}

}  // namespace tavlo
