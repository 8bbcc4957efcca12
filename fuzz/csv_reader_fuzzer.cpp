// The CSV reader on any bytes: it never fails on its own, stays within its limits, and reads
// the same rows whatever the size of the chunks it asks the device for.
//
// Input: one byte of settings (low four bits: a small chunk size, also the size from which a
// record counts as big and is read on its own in the small-chunk read; bit 4: tight limits), then
// the file's bytes. Which encoding and which line-end mode the reader takes is up to the
// bytes, as it is for a real file.
#include "csv_rows.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tavlo;
using namespace tavlo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t settings = data[0];
  const QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  // Larger than any input the fuzzer makes, yet small enough that each run stays quick.
  CsvReadOptions large;
  large.chunkBytes = qint64{1} << 16;
  if (settings & 0x10) {
    large.limits.maxLines = 40;
    large.limits.maxFieldsPerLine = 12;
    large.limits.maxLineBytes = 96;
  }
  CsvReadOptions tiny = large;
  tiny.chunkBytes = 1 + (settings & 0x0F);
  tiny.bigRecordBytes = settings & 0x0F;

  const CsvOutcome whole = ReadCsvBytes(file, large);
  const CsvOutcome pieces = ReadCsvBytes(file, tiny);

  for (const CsvOutcome* outcome : {&whole, &pieces}) {
    const CsvReadResult& r = outcome->result;
    Check(r.ok() == (r.failureCode == kNoFailure), "status and failure code agree");
    Check(r.failureCode == kNoFailure || r.failureCode == kReadTooManyLines ||
              r.failureCode == kReadTooManyFields || r.failureCode == kReadLineTooLong,
          "a buffer fails only on a limit");
    Check(r.lineCount == static_cast<int>(outcome->rows.size()), "every line counted is handed on");
    Check(r.lineCount <= large.limits.maxLines, "no more lines than the limit");
    std::size_t widest = 0;
    for (const auto& row : outcome->rows) widest = std::max(widest, row.size());
    Check(static_cast<int>(widest) == r.maxFieldCount, "the widest line is reported");
  }
  Check(whole.result.failureCode == pieces.result.failureCode, "chunks change no failure");
  Check(whole.result.encoding == pieces.result.encoding, "chunks change no encoding");
  Check(whole.rows.size() == pieces.rows.size(), "chunks change no line count");
  for (std::size_t r = 0; r < whole.rows.size(); ++r) {
    Check(whole.rows[r].size() == pieces.rows[r].size(), "chunks change no field count");
    for (std::size_t c = 0; c < whole.rows[r].size(); ++c)
      if (whole.rows[r][c] != pieces.rows[r][c])
        Fail("chunks change no field", whole.rows[r][c] + u'|' + pieces.rows[r][c]);
  }
  return 0;
}
