// Delimiter detection on any text: it ends, names one of the candidates, and the file's name
// only ever breaks a tie (.csv as no extension at all, .tsv only towards TAB).
//
// Input: one byte of choices (whether the text is cut short, whether an LF alone ends a line),
// then the text as UTF-8.
#include "core/text_codec.h"
#include "csvformat/csv_delimiter.h"
#include "fuzz_support.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tavlo;
using namespace tavlo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool cutShort = data[0] & 1;
  const bool lfEndsLines = data[0] & 2;
  const QString text = DecodeUtf8(
      QByteArrayView(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
  const char16_t found = DetectCsvDelimiter(text, cutShort, u"", lfEndsLines);
  Check(std::find(kCsvDelimiters.begin(), kCsvDelimiters.end(), found) != kCsvDelimiters.end(),
        "the delimiter is one of the candidates");
  if (DetectCsvDelimiter(text, cutShort, u"data.csv", lfEndsLines) != found)
    Fail(".csv decides as no extension does", text);
  const char16_t tsv = DetectCsvDelimiter(text, cutShort, u"data.TSV", lfEndsLines);
  if (tsv != found && tsv != u'\t') Fail(".tsv decides only towards TAB", text);
  return 0;
}
