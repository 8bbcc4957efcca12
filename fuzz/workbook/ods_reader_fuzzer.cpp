// Feeds arbitrary bytes to the workbook reader as OpenDocument spreadsheet packages (.ods). Any
// input must end in a sheet or a failure with its stage: no crash, no read outside the input,
// memory within the import's bounds.
#include "workbook/workbook_reader.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavlo::WorkbookReadResult result = tavlo::ReadWorkbook(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!result.ok() && result.table.rows() != 0) __builtin_trap();
  return 0;
}
