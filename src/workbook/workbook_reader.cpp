#include "workbook/workbook_reader.h"

#include "core/outside_file.h"
#include "workbook/compound_file.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/ods_reader.h"
#include "workbook/xls_reader.h"
#include "workbook/xlsx_reader.h"
#include "workbook/zip_package.h"

#include <cstring>
#include <exception>
#include <new>

namespace tavlo {

namespace {

constexpr qint64 kMaxMimetypeBytes = 256;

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

WorkbookReadResult readPackage(QByteArrayView bytes, const ImportProgress& progress, int sheet) {
  ZipPackage package(bytes);
  if (!package.isOpen()) return failed(ImportStage::Package);
  const QString mimetypePart = QStringLiteral("mimetype");
  if (package.contains(mimetypePart)) {
    const QByteArray mimetype = package.readAll(mimetypePart, kMaxMimetypeBytes).trimmed();
    if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
      return ReadOds(package, sheet, progress);
    if (mimetype.startsWith("application/vnd.oasis.opendocument."))
      return failed(ImportStage::Package);  // a text document, a drawing
  }
  if (package.contains(QStringLiteral("[Content_Types].xml")) ||
      package.contains(QStringLiteral("xl/workbook.xml")))
    return ReadXlsx(package, sheet, progress);
  if (package.contains(QStringLiteral("content.xml"))) return ReadOds(package, sheet, progress);
  return failed(ImportStage::Package);
}

WorkbookReadResult readAny(QByteArrayView bytes, const ImportProgress& progress, int sheet) {
  if (isZip(bytes)) return readPackage(bytes, progress, sheet);
  if (CompoundFile::hasSignature(bytes)) {
    const CompoundFile file(bytes);
    if (!file.isOpen()) return failed(ImportStage::CompoundFile);
    return ReadXls(file, sheet, progress);
  }
  return failed(ImportStage::ChooseFile);
}

}  // namespace

WorkbookReadResult ReadWorkbook(QByteArrayView bytes, const ImportProgress& progress, int sheet) {
  try {
    WorkbookReadResult result = readAny(bytes, progress, sheet);
    result.table.finish();
    return result;
  } catch (const ImportFailure& failure) {
    return failed(failure.stage, failure.reason);
  } catch (const std::bad_alloc&) {
    const ImportStage stage = isZip(bytes) ? ImportStage::Package : ImportStage::CompoundFile;
    return failed(stage, QStringLiteral("メモリが足りません"));
  }
}

WorkbookReadResult ReadWorkbookFile(const QString& path, const ImportProgress& progress,
                                    int sheet) {
  // Read whole, not mapped: a workbook another program cuts short meanwhile must not take the
  // program down with it.
  const OutsideFileBytes file = ReadOutsideFile(path, kMaxWorkbookFileBytes);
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
  if (file.bytes.isEmpty()) return failed(ImportStage::ChooseFile);
  return ReadWorkbook(file.bytes, progress, sheet);
}

}  // namespace tavlo
