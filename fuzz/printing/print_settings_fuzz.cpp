// Feeds any bytes to the print settings reader, then writes what it read and reads that back:
// the reader must never crash, and a file the program writes must read back as written.
#include "core/text_codec.h"
#include "printcore/print_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavlo::PrintSettings read;
  tavlo::ReadPrintSettings(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), read);
  if (read.paperIndex < 0 || read.paperIndex >= tavlo::kPaperEntryCount) std::abort();
  if (read.orientationIndex < 0 || read.orientationIndex >= tavlo::kOrientationEntryCount)
    std::abort();

  const QByteArray written = tavlo::WritePrintSettings(read);
  tavlo::PrintSettings again;
  tavlo::ReadPrintSettings(written, again);
  if (again.paperIndex != read.paperIndex || again.orientationIndex != read.orientationIndex ||
      again.gridLines != read.gridLines)
    std::abort();
  // The name comes back unless it held line breaks, which are written as blanks; bytes kept from
  // the file that no encoding can write back alone may come back as placeholders.
  if (!read.printerName.contains(u'\r') && !read.printerName.contains(u'\n') &&
      again.printerName != read.printerName &&
      again.printerName != tavlo::ShowEscapes(read.printerName))
    std::abort();
  return 0;
}
