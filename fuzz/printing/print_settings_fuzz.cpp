// Feeds any bytes to the print settings reader, then writes what it read and reads that back:
// the reader must never crash, and a file the program writes must read back as written. The
// same bytes go through the settings file too, and inputs marked as in own_file_cases.h put a
// pipe, folder, socket or link at its path instead: no wait, no write through.
#include "core/text_codec.h"
#include "own_file_cases.h"
#include "printcore/print_settings.h"

#include <QTemporaryDir>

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

  static QTemporaryDir folder;
  static const QString outside = folder.filePath(QStringLiteral("outside"));
  static const bool made = [] {
    QFile file(outside);
    return file.open(QIODevice::WriteOnly) && file.write("precious") == 8;
  }();
  if (!made) std::abort();
  const QString path = folder.filePath(QStringLiteral("mvprtfuzz"));
  const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const tavlo::fuzz::AtPath kind = tavlo::fuzz::KindOf(input);
  if (tavlo::fuzz::PutAtPath(path, outside, input)) {
    const bool file = kind == tavlo::fuzz::AtPath::File;
    if (tavlo::LoadPrintSettings(path, tavlo::PrintSettings()).has_value() != file) std::abort();
    const tavlo::OwnFileResult saved = tavlo::SavePrintSettings(path, read);
    const bool replaceable = file || kind == tavlo::fuzz::AtPath::LinkOut ||
                             kind == tavlo::fuzz::AtPath::LinkDevice ||
                             kind == tavlo::fuzz::AtPath::LinkDangling;
    if (saved.ok() != replaceable) std::abort();
    QFile kept(outside);
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "precious") std::abort();
    if (QFile::exists(outside + QStringLiteral(".missing"))) std::abort();
  }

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
