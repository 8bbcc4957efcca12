// The print window's settings kept between uses: the file "mvprt" + the executable's name in
// the data folder, 22 lines of CR LF text (CP932, or UTF-8 with its mark when the printer's
// name has characters CP932 cannot hold).
//
// Reading is tolerant: a short file, a line that is not a number, an index outside the lists
// or binary junk leaves the affected setting as it was; nothing in a file can crash the reader
// or make it read more than kMaxPrintSettingsBytes.
#pragma once

#include "core/own_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace tavlo {

inline constexpr int kPaperEntryCount = 5;        // A5, A4, A3, B5, B4
inline constexpr int kOrientationEntryCount = 2;  // portrait, landscape
// The first 19 lines are the original layout; lines 20 to 22 came later, so a file of 19 lines
// reads with their settings off.
inline constexpr int kPrintSettingsLineCount = 22;
// A real settings file is a few hundred bytes; anything past this is junk and is not read.
inline constexpr qsizetype kMaxPrintSettingsBytes = 64 * 1024;

struct PrintSettings {
  QString printerName;
  int paperIndex = 1;        // "A4"
  int orientationIndex = 0;  // "縦長"
  bool gridLines = true;
  // "n / N" centred in the bottom margin of every page (line 20).
  bool pageNumbers = false;
  // The file's name centred in the top margin (line 21).
  bool fileName = false;
  // The frozen row and column repeated on every page (line 22). Off unless the user ticks it:
  // a frozen row is otherwise printed only on the pages that hold it.
  bool titles = false;
  // The margin boxes' texts: top, bottom, left, right.
  std::array<QString, 4> margins{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                                 QStringLiteral("10")};
};

// dataFolder + "/mvprt" + the executable's file name without its extension.
QString PrintSettingsPath(const QString& dataFolder, const QString& executablePath);

// Lays what a file's bytes hold over settings; what is missing or unreadable stays.
void ReadPrintSettings(QByteArrayView bytes, PrintSettings& settings);
// The 22 lines of a settings file; the margins are written as the boxes' numeric values.
QByteArray WritePrintSettings(const PrintSettings& settings);

// The stored settings laid over defaults; nullopt when no regular file is at the path (a named
// pipe or a link there reads as none, without waiting) or it cannot be read.
std::optional<PrintSettings> LoadPrintSettings(const QString& path, PrintSettings defaults);
// Written as a file of the program's own: a link at the path is replaced, never followed.
OwnFileResult SavePrintSettings(const QString& path, const PrintSettings& settings);

}  // namespace tavlo
