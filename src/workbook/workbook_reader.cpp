/*
 * Picks a reader by the bytes' own signature and turns every way a read can end into a
 * WorkbookReadResult. readWorkbook wraps readAny, which sends a ZIP package through readPackage to
 * the ODS or XLSX reader and a compound file to ReadXls. ImportFailure, SheetOverBudget and
 * std::bad_alloc thrown on the way come back as a failed stage with a reason. Files on disk are
 * first read whole by readFileBytes; WorkbookFile does this once, so a list of sheets and a later
 * sheet read share the same bytes.
 */
#include "workbook/workbook_reader.h"

#include "core/outside_file.h"
#include "workbook/compound_file.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/ods_reader.h"
#include "workbook/xls_reader.h"
#include "workbook/xlsx_reader.h"
#include "workbook/zip_package.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>

namespace tavlo {

namespace {

constexpr qint64 kMaxMimetypeBytes = 256;

// The table stays empty and sheet stays -1; only stage and reason are set, so ok() is false for
// any stage but None.
WorkbookReadResult failed(ImportStage stage, QString reason = {}) {
  WorkbookReadResult result;
  result.stage = stage;
  result.reason = std::move(reason);
  // A package or compound file that fails without a word of its own is damaged.
  if (result.reason.isEmpty() &&
      (stage == ImportStage::Package || stage == ImportStage::CompoundFile))
    result.reason = DamagedReason();
  return result;
}

bool isZip(QByteArrayView bytes) {
  return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

// The stage a failure of reading the bytes belongs to, when the reader did not tell.
ImportStage stageOf(QByteArrayView bytes) {
  // Over-budget and out-of-memory failures carry no stage of their own: a ZIP is put down to
  // Package and anything else to CompoundFile.
  return isZip(bytes) ? ImportStage::Package : ImportStage::CompoundFile;
}

WorkbookReadResult readPackage(QByteArrayView bytes, const ImportProgress& progress, int sheet,
                               WorkbookReadScope scope) {
  ZipPackage package(bytes);
  if (!package.isOpen()) return failed(ImportStage::Package);
  const QString mimetypePart = QStringLiteral("mimetype");
  // The mimetype part is checked before the XLSX markers and content.xml, so an OpenDocument text
  // or drawing fails instead of being read as a spreadsheet.
  if (package.contains(mimetypePart)) {
    const QByteArray mimetype = package.readAll(mimetypePart, kMaxMimetypeBytes).trimmed();
    if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
      return ReadOds(package, sheet, progress, scope);
    if (mimetype.startsWith("application/vnd.oasis.opendocument."))
      return failed(ImportStage::Package);  // a text document, a drawing
  }
  if (package.contains(QStringLiteral("[Content_Types].xml")) ||
      package.contains(QStringLiteral("xl/workbook.xml")))
    return ReadXlsx(package, sheet, progress, scope);
  // A package with content.xml but no mimetype part and no XLSX markers is still tried as ODS.
  if (package.contains(QStringLiteral("content.xml")))
    return ReadOds(package, sheet, progress, scope);
  return failed(ImportStage::Package);
}

WorkbookReadResult readAny(QByteArrayView bytes, const ImportProgress& progress, int sheet,
                           WorkbookReadScope scope) {
  // The signature decides, not the file name; bytes that are neither kind fail at ChooseFile with
  // no reason.
  if (isZip(bytes)) return readPackage(bytes, progress, sheet, scope);
  if (CompoundFile::hasSignature(bytes)) {
    const CompoundFile file(bytes);
    if (!file.isOpen()) return failed(ImportStage::CompoundFile);
    return ReadXls(file, sheet, progress, scope);
  }
  return failed(ImportStage::ChooseFile);
}

std::atomic<int> sheetReads{0};

WorkbookReadResult readWorkbook(QByteArrayView bytes, const ImportProgress& progress, int sheet,
                                WorkbookReadScope scope) {
  // Counted before the try, so a failed sheet read counts too; a SheetList read never does.
  if (scope == WorkbookReadScope::Sheet) sheetReads.fetch_add(1, std::memory_order_relaxed);
  try {
    WorkbookReadResult result = readAny(bytes, progress, sheet, scope);
    // finish() can throw SheetOverBudget itself, so it stays inside the try; it also runs on
    // list-only and non-throwing failed results, whose tables hold no cells.
    result.table.finish();
    return result;
  } catch (const ImportFailure& failure) {
    return failed(failure.stage, failure.reason);
  } catch (const SheetOverBudget& over) {
    WorkbookReadResult result = failed(stageOf(bytes), TooBigReason());
    result.refusal = over.cost.refusalText();
    return result;
  } catch (const std::bad_alloc&) {
    return failed(stageOf(bytes), QStringLiteral("メモリが足りません"));
  }
}

// On success fills bytes and returns a default result whose stage is None; every failure is
// ChooseFile and leaves bytes untouched.
WorkbookReadResult readFileBytes(const QString& path, QByteArray& bytes) {
  // Read whole, not mapped: a workbook another program cuts short meanwhile must not take the
  // program down with it.
  OutsideFileBytes file = ReadOutsideFile(path, kMaxWorkbookFileBytes);
  switch (file.failure) {
    case OutsideFileFailure::None:
      break;
    case OutsideFileFailure::NotRegularFile:
      return failed(ImportStage::ChooseFile,
                    QStringLiteral("通常のファイルではありません（FIFO やデバイスは開けません）"));
    case OutsideFileFailure::TooBig:
      return failed(ImportStage::ChooseFile, TooBigReason());
    case OutsideFileFailure::CannotOpen:
    case OutsideFileFailure::ReadError:
      return failed(ImportStage::ChooseFile,
                    file.systemError != 0 ? QString::fromLocal8Bit(std::strerror(file.systemError))
                                          : QString());
  }
  // An empty file fails here with no reason instead of reaching the signature checks.
  if (file.bytes.isEmpty()) return failed(ImportStage::ChooseFile);
  bytes = std::move(file.bytes);
  return {};
}

}  // namespace

WorkbookReadResult ReadWorkbook(QByteArrayView bytes, const ImportProgress& progress, int sheet) {
  return readWorkbook(bytes, progress, sheet, WorkbookReadScope::Sheet);
}

WorkbookReadResult ReadWorkbookFile(const QString& path, const ImportProgress& progress,
                                    int sheet) {
  QByteArray bytes;
  WorkbookReadResult opened = readFileBytes(path, bytes);
  if (!opened.ok()) return opened;
  return ReadWorkbook(bytes, progress, sheet);
}

// bytes_ is declared before opened_, so it already exists when readFileBytes fills it during
// opened_'s initialisation.
WorkbookFile::WorkbookFile(const QString& path) : opened_(readFileBytes(path, bytes_)) {}

WorkbookReadResult WorkbookFile::listSheets() const {
  // A fresh failed result is built because WorkbookReadResult holds move-only SheetCells, and this
  // const method cannot move opened_ out.
  if (!opened_.ok()) return failed(opened_.stage, opened_.reason);
  return readWorkbook(bytes_, {}, -1, WorkbookReadScope::SheetList);
}

WorkbookReadResult WorkbookFile::read(int sheet, const ImportProgress& progress) const {
  if (!opened_.ok()) return failed(opened_.stage, opened_.reason);
  return readWorkbook(bytes_, progress, sheet, WorkbookReadScope::Sheet);
}

int WorkbookSheetReads() {
  return sheetReads.load(std::memory_order_relaxed);
}

}  // namespace tavlo
