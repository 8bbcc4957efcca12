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
#pragma once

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

// Reads a snapshot's text line by line.
class SnapshotReader {
 public:
  explicit SnapshotReader(QString text) : text_(std::move(text)) {}

  // The next line without its line end; nullopt after the last one.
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

 private:
  QString text_;
  qsizetype pos_ = 0;
};

// A number in a snapshot line, rounded half to even; nullopt when too large for an int.
std::optional<int> SnapshotNumber(QStringView text);

}  // namespace tavlo
