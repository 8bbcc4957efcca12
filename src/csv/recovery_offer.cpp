/*
 * Offers a recovery record left by an earlier run at start-up. It claims orphan records, waiting
 * kWaitForWriterMs for a writer still finishing, reads one and asks the user. On Yes it restores
 * the cells and document through RestoreRecordedSheet and moves the file to the keeper's path.
 * Unreadable records are reported, and they and declined ones are kept under the recovered folder.
 * OfferRecovery takes the newest record; OfferRecoveryForOpenedFile takes only one whose path and
 * identity match the opened file.
 */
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

void RestoreRecordedSheet(MainWindow& window, RecoveryReadResult&& record) {
  GridControl& grid = window.MSFlexGrid1();
  const DocumentState& state = window.state();
  // The grid is hidden while its cells are replaced and the document adopted, and shown again
  // afterwards.
  grid.setVisible(false);
  CellStore cells = std::move(record.cells);
  // The store is grown to at least the default sheet size, never shrunk. A record with fewer rows
  // than defaultRows gets defaultRows rows; one with more keeps its own.
  cells.resize(std::max(cells.rows(), state.defaultRows),
               std::max(cells.cols(), state.defaultCols));
  grid.adoptCells(std::move(cells));
  AdoptSheet(window, Document::Restored(RecordedDocumentOf(record.fields)));
  grid.setVisible(true);
}

namespace {

// Long enough to be read after the window comes up; the record itself waits as long as needed.
constexpr int kRecordWaitsNoticeMs = 60'000;

// A record that cannot be restored: kept where the user can find it, and said so.
void ReportUnreadable(MainWindow& window, OrphanRecord& orphan, const RecoveryReadResult& read) {
  // When no copy could be kept under the recovered folder, the message names the record where it
  // lies.
  const QString copy = orphan.keepUnder(RecoveredFolder(window.state().dataFolder));
  const QString kept = copy.isEmpty() ? orphan.recordPath() : copy;
  // A record too big to hold is reported with its reason alone, without the wording about an
  // unreadable record.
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
  const RecordedDocument recorded = RecordedDocumentOf(record.fields);
  const QString& path = recorded.path;
  // An untitled record shows as 無題, followed by the time the record was written.
  QString text =
      QStringLiteral("前回保存されなかった変更があります。復元しますか?\r\n\r\n%1\r\n（%2 の時点）")
          .arg(path.isEmpty() ? QStringLiteral("無題") : path, WrittenAt(*orphan));
  // Only a record with a file is checked against that file. For a changed file the message says a
  // save will ask before overwriting; for any other note it says a save will ask where to save.
  if (!path.isEmpty()) {
    const RecordedFile file = CheckRecordedFile(path, recorded.identity);
    if (const QString note = RecordedFileNote(file); !note.isEmpty())
      text += QStringLiteral("\r\n\r\n元のファイル：%1。保存するときは%2。")
                  .arg(note, file == RecordedFile::Changed ? QStringLiteral("上書きするか尋ねます")
                                                           : QStringLiteral("保存先を選びます"));
  }
  const PromptAnswer answer =
      window.showMessage(text, PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
  // Any answer other than Yes keeps a copy under the recovered folder, and the program starts
  // without the record.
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
  const QString opened = RecordedPath(state.currentFilePath());
  for (OrphanRecord& orphan : orphans) {
    // With no opened path, or a file that no longer exists, nothing can match. The loop then ends
    // at once and the status-bar notice below is shown.
    if (opened.isEmpty() || !state.fileIdentity().exists) break;
    // Only the header is read first, so records of other files cost little; the full record is
    // read only for a match. Records whose header cannot be read are skipped and left in place.
    const RecoveryReadResult header = ReadRecoveryHeaderFile(orphan.recordPath());
    if (!header.ok()) continue;
    // Only a record of this very file, as it is now: any other stays for a start without one.
    const RecordedDocument recorded = RecordedDocumentOf(header.fields);
    if (recorded.path != opened || recorded.identity != state.fileIdentity()) continue;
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
  // Reached when no record matched; those records stay in place for a start without a file.
  ShowRecoveryStatus(window,
                     QStringLiteral("前回保存されなかった変更の記録があります。"
                                    "ファイルを指定せずに起動すると、復元するか尋ねます。"),
                     kRecordWaitsNoticeMs);
  return false;
}

}  // namespace tavlo
