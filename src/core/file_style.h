// What a file read into the sheet had as a whole, so that saving keeps it: the encoding (with
// its byte-order mark), the delimiter, whether the last line ended, and the style rows added since
// take.
#pragma once

#include "core/row_styles.h"
#include "core/text_codec.h"

#include <optional>

namespace tavlo {

struct FileStyle {
  // The sheet came from a file, and its rows' styles say how to write them back. A sheet made
  // otherwise (new, template, import) is written in the standard form.
  bool fromFile = false;
  // The encoding the file was read in: the one of the rows' kept bytes.
  TextEncoding encoding = TextEncoding::Cp932;
  // The character between the fields; saving writes it back.
  char16_t delimiter = u',';
  bool finalLineEnd = true;
  // A UTF-16 file that ended in half a unit: that byte, written back as it was while the text
  // still ends in the unit it read as.
  std::optional<unsigned char> oddLastByte;
  // For rows added since: the most frequent line end and field count, and whether every field
  // of the file was quoted.
  LineEnd lineEnd = LineEnd::CrLf;
  int fieldCount = 0;
  bool allQuoted = false;
};

}  // namespace tavlo
