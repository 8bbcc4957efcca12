// The undo snapshot's text on any input: the reader walks any file to its end without reading
// outside it, and any value written comes back exactly.
//
// Input: the bytes as the file's UTF-8 text, read the way a restore reads it; the same bytes
// two at a time as one UTF-16 value (lone surrogates included) for the escaping.
#include "commands/undo_file.h"
#include "fuzz_support.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

void readLikeARestore(const QString& text) {
  SnapshotReader in(text);
  (void)in.nextInt();
  (void)in.nextValue();
  (void)in.nextValue();
  std::optional<int> corners[4];
  for (auto& corner : corners) corner = in.nextInt();
  // Cell lines of a width taken from the file, capped so that a wide block stays quick.
  const int width = corners[3] ? std::clamp(*corners[3], 0, 4096) : 3;
  std::vector<QString> scratch;
  std::vector<QStringView> cells;
  for (int line = 0; line < 64; ++line) {
    if (!in.nextCells(width, scratch, cells)) return;
    Check(static_cast<int>(cells.size()) <= width, "no more cells than asked for");
    for (const QStringView cell : cells) (void)cell.toString();  // touches every character
  }
  while (const std::optional<SnapshotReader::SizeRun> run = in.nextSizeRun())
    Check(run->count >= 1, "a run stands for at least one size");
}

void checkEscaping(QStringView value) {
  std::string escaped;
  AppendSnapshotValue(escaped, value);
  Check(escaped.find_first_of(",\r\n") == std::string::npos, "an escaped value breaks no line");
  // A file as a restore reads it, decoded as a whole: the value as a line of its own, then as
  // the first cell of a cell line.
  const std::string file = "0\r\n" + escaped + "\r\n" + escaped + ",x\r\n";
  SnapshotReader in(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())));
  (void)in.nextLine();
  const std::optional<QString> back = in.nextValue();
  if (!back || *back != value) Fail("an escaped value comes back", value);
  std::vector<QString> scratch;
  std::vector<QStringView> cells;
  Check(in.nextCells(2, scratch, cells) && cells.size() == 2, "a cell line splits at commas");
  if (cells[0] != value) Fail("a cell comes back from its line", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readLikeARestore(
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  std::vector<char16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  checkEscaping(QStringView(units.data(), static_cast<qsizetype>(units.size())));
  return 0;
}
