// Feeds arbitrary bytes to the template reader as a slot file's content, and checks that what
// it gives never exceeds the counts it read nor a sheet's capacity, with every size usable. The
// same bytes go through a slot file and the start-up setting too, and inputs marked as in
// own_file_cases.h put a pipe, folder, socket or link at their paths instead: no wait, no write
// through.
#include "core/sheet_limits.h"
#include "own_file_cases.h"
#include "templatefile/template_format.h"
#include "templatefile/template_store.h"

#include <QTemporaryDir>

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

  // A whole template is one the reader reads with every count and list as the file gives them.
  if (IsWholeTemplate(bytes)) {
    require(t.cols >= 1 && t.cols <= kMaxGridCols && t.rows >= 1 && t.rows <= kMaxGridRows);
    require(static_cast<std::int64_t>(t.colWidths.size()) == t.cols);
    require(static_cast<std::int64_t>(t.rowHeights.size()) == t.rows);
  }

  static QTemporaryDir folder;
  static const QString outside = folder.filePath(QStringLiteral("outside"));
  static const bool made = [] {
    QFile file(outside);
    return file.open(QIODevice::WriteOnly) && file.write("precious") == 8;
  }();
  require(made);
  const fuzz::AtPath kind = fuzz::KindOf(bytes);
  const bool file = kind == fuzz::AtPath::File;
  const bool replaceable = file || kind == fuzz::AtPath::LinkOut ||
                           kind == fuzz::AtPath::LinkDevice || kind == fuzz::AtPath::LinkDangling;
  const QString slot = TemplateFilePath(folder.path(), 1);
  if (fuzz::PutAtPath(slot, outside, bytes)) {
    require(SlotHasFile(folder.path(), 1) == file);
    require(ReadTemplateFile(slot).data.has_value() == file);
    require(WriteTemplateFile(slot, TemplateData()).ok() == replaceable);
  }
  if (fuzz::PutAtPath(StartupTemplateSettingPath(folder.path()), outside, bytes)) {
    if (!file) require(ReadStartupSetting(folder.path()) == 0);
    require(WriteStartupSetting(folder.path(), 1).ok() == replaceable);
  }
  QFile kept(outside);
  require(kept.open(QIODevice::ReadOnly) && kept.readAll() == "precious");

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
