// Feeds arbitrary bytes to the template reader as a slot file's content, and checks that what
// it gives never exceeds the counts it read nor a sheet's capacity, with every size usable.
#include "core/sheet_limits.h"
#include "templatefile/template_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavlo;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const TemplateData t = ParseTemplate(bytes);
  require(t.cols >= 0 && t.rows >= 0);
  require(t.fixedCols == 1 || t.fixedCols == 2);
  require(t.fixedRows == 1 || t.fixedRows == 2);
  require(static_cast<std::int64_t>(t.colWidths.size()) <=
          std::min<std::int64_t>(t.cols, kMaxGridCols));
  require(static_cast<std::int64_t>(t.rowHeights.size()) <=
          std::min<std::int64_t>(t.rows, kMaxGridRows));
  require(t.fixedRowTexts.size() < kMaxGridCols &&
          t.fixedRowTexts.size() <= std::max<std::int64_t>(t.cols - 1, 0));
  require(t.fixedColTexts.size() < kMaxGridRows &&
          t.fixedColTexts.size() <= std::max<std::int64_t>(t.rows - 1, 0));
  require(t.fixedRows == 2 || t.fixedRowTexts.isEmpty());
  require(t.fixedCols == 2 || t.fixedColTexts.isEmpty());
  for (const std::vector<int>* sizes : {&t.colWidths, &t.rowHeights})
    for (int value : *sizes) require(value >= -1 && value <= kMaxTemplateSizeTwips);
  // Every decoder writes at most one unit per byte: no text outgrows its file.
  require(t.name.size() <= bytes.size());
  require(ParseTemplateName(bytes).size() <= bytes.size());

  // What was read writes a file that reads back the same counts, sizes and line count.
  TemplateData back = t;
  back.cols = static_cast<std::int64_t>(t.colWidths.size());
  back.rows = static_cast<std::int64_t>(t.rowHeights.size());
  for (int& w : back.colWidths) w = std::max(w, 0);
  for (int& h : back.rowHeights) h = std::max(h, 0);
  back.fixedRowTexts = t.fixedRowTexts.mid(0, std::max<qsizetype>(back.cols - 1, 0));
  back.fixedColTexts = t.fixedColTexts.mid(0, std::max<qsizetype>(back.rows - 1, 0));
  while (back.fixedRowTexts.size() < std::max<qsizetype>(back.cols - 1, 0) && back.fixedRows == 2)
    back.fixedRowTexts << QString();
  while (back.fixedColTexts.size() < std::max<qsizetype>(back.rows - 1, 0) && back.fixedCols == 2)
    back.fixedColTexts << QString();
  const TemplateData again = ParseTemplate(EncodeTemplate(back));
  require(again.cols == back.cols && again.rows == back.rows);
  require(again.fixedCols == back.fixedCols && again.fixedRows == back.fixedRows);
  require(again.colWidths == back.colWidths && again.rowHeights == back.rowHeights);
  require(again.fixedRowTexts.size() == back.fixedRowTexts.size());
  require(again.fixedColTexts.size() == back.fixedColTexts.size());
  return 0;
}
