// The text of an undo snapshot file: UTF-8, one value per line, lines ended by CR LF, except
// the cell lines, which hold one block row each with its cells joined by ",".
//
// Cell texts (and the two font texts) are escaped so that a value never holds a comma or a
// line break of its own and comes back exactly as it was written:
//   "%" -> "%25", "," -> "%2C", CR -> "%0D", LF -> "%0A",
//   half of a surrogate pair without its other half -> "%u" and four upper-case hex digits.
// Everything else, leading blanks and double quotes included, is written as it is.
//
// A cell line may end early: the cells after its last value are empty (an empty row is an
// empty line). Row heights and column widths are written one per line, and a run of equal
// sizes as the one line "size*count", so that a sheet of a million equal rows takes one line.
// Row styles (core/row_styles.h) are written the same way, each as its two numbers in hex
// separated by a blank: "word extra" or "word extra*count".
#pragma once

#include "core/row_styles.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavlo {

// Appends text escaped and encoded in UTF-8.
void AppendSnapshotValue(std::string& out, QStringView text);
// The text of one escaped value (already decoded from UTF-8). An escape it does not know
// stays as written.
QString UnescapeSnapshotValue(QStringView value);

// Appends sizes one per line (CR LF), a run of two or more equal sizes as "size*count".
void AppendSizeRuns(std::string& out, std::span<const int> sizes);

// Appends row styles one per line (CR LF), a run of two or more equal ones as one line.
void AppendStyleRuns(std::string& out, std::span<const RowStyles::Packed> styles);

// Reads a snapshot's text line by line.
//
// The file is read a piece at a time and each line decoded when it is reached, into buffers
// used again for every line: a snapshot of a whole sheet costs no memory of its size, and the
// system need not hand the program fresh pages for it (which costs more than the decoding).
class SnapshotReader {
 public:
  // Reads the device from its position on; it must outlive the reader. A read error ends the
  // text there.
  explicit SnapshotReader(QIODevice& device);
  // Reads a text held in memory.
  explicit SnapshotReader(const QString& text);

  // The next line without its line end, valid until the next call; nullopt after the last one.
  std::optional<QStringView> nextLine();

  // The next line as a whole number, rounded half to even; an empty line or one without a
  // leading number reads 0. nullopt at the end of the file or for a number too large.
  std::optional<int> nextInt();

  // The next line as one escaped value; nullopt at the end of the file.
  std::optional<QString> nextValue();

  // The next line as the values of one cell line, unescaped, at most `count` of them; the
  // cells after the last value are empty. The views point into the reader or into scratch.
  // False at the end of the file.
  bool nextCells(int count, std::vector<QString>& scratch, std::vector<QStringView>& cells);

  // The next line as a run of sizes: the size (nullopt when it is too large or the file has
  // ended) and how many sizes the line stands for (at least 1).
  struct SizeRun {
    std::optional<int> size;
    int count = 1;
  };
  std::optional<SizeRun> nextSizeRun();

  // The next line as a run of row styles: the style (nullopt when the line is no style) and
  // how many rows it stands for (at least 1). nullopt at the end of the file.
  struct StyleRun {
    std::optional<RowStyles::Packed> style;
    int count = 1;
  };
  std::optional<StyleRun> nextStyleRun();

 private:
  // Bytes up to the next LF in bytes_ from pos_ on, reading more as needed: -1 when there is no
  // byte left, else the end of the line (end_ when the text ends without a line end).
  qsizetype findLineEnd();

  QIODevice* device_ = nullptr;
  QByteArray bytes_;
  qsizetype pos_ = 0;  // the next line starts here in bytes_
  qsizetype end_ = 0;  // bytes_ holds this many bytes
  bool atEnd_ = false;
  std::vector<char16_t> line_;  // the last line, decoded
};

// A number in a snapshot line, rounded half to even; nullopt when too large for an int.
std::optional<int> SnapshotNumber(QStringView text);

}  // namespace tavlo
