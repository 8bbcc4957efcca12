// Any bytes read as a CSV file and written back in the file's own style, nothing changed, give
// the same bytes, whatever the chunks the reader asks for and whether worker threads split the
// records.
//
// Input: one byte of settings (low four bits: a small chunk size, also the size from which a
// record counts as big and is read on its own; bit 4: worker threads), then the file's bytes.
#include "core/cell_store.h"
#include "csvformat/csv_store_sink.h"
#include "csvformat/csv_writer.h"
#include "fuzz_support.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

class StoreSource : public CsvCellSource {
 public:
  explicit StoreSource(const CellStore& cells) : cells_(cells) {}
  QStringView cell(int row, int col) const override { return cells_.view(row, col); }

 private:
  const CellStore& cells_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t settings = data[0];
  QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  CsvReadOptions options;
  options.chunkBytes = 1 + (settings & 0x0F);
  options.bigRecordBytes = 1 + (settings & 0x0F);
  options.batchBytes = 8;
  options.threads = settings & 0x10 ? 2 : 1;
  CellStore cells;
  CsvStoreSink sink(cells);
  QBuffer device(&file);
  device.open(QIODevice::ReadOnly);
  const CsvReadResult result = ReadCsvDevice(device, sink, options);
  if (!result.ok()) return 0;

  const FileStyle style = sink.style(result);
  const CsvStyledSheet styled{cells, style};
  CsvWriteOptions writeOptions;
  writeOptions.styled = &styled;
  writeOptions.delimiter = result.delimiter;
  writeOptions.threads = 1;
  QByteArray written;
  WriteCsvBlocks(
      StoreSource(cells), styled.lastRow(), std::max(cells.lastUsedCol(), 1), result.encoding,
      [&written](QByteArrayView block) {
        written.append(block);
        return true;
      },
      writeOptions);
  if (written != file)
    Fail("the file comes back as it was",
         QString::fromLatin1(file.toHex()) + u'|' + QString::fromLatin1(written.toHex()));
  return 0;
}
