// How a file's encoding, delimiter and line end are named to the user.
#pragma once

#include "core/line_end.h"
#include "core/text_codec.h"

#include <QString>

namespace tavlo {

// "シフトJIS", "UTF-8", "UTF-8（BOM付き）", "UTF-16 LE（BOM付き）", "UTF-16 BE（BOM付き）",
// "EUC-JP".
QString EncodingName(TextEncoding encoding);
// "カンマ", "タブ", "セミコロン", "縦棒".
QString DelimiterName(char16_t delimiter);
// "CR+LF", "LF", "CR".
QString LineEndName(LineEnd lineEnd);
// All three as the main window shows them: "シフトJIS｜カンマ区切り｜CR+LF".
QString FileFormatText(TextEncoding encoding, char16_t delimiter, LineEnd lineEnd);

}  // namespace tavlo
