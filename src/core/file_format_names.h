// How a file's encoding, delimiter and line end are named: to the user, and in the program's
// own files.
#pragma once

#include "core/line_end.h"
#include "core/text_codec.h"

#include <QString>

#include <optional>
#include <vector>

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

// An encoding as a list to choose from names it.
struct EncodingChoice {
  TextEncoding encoding;
  QString name;
};
// What Save As offers, in its order; each writes its byte-order mark if it has one.
std::vector<EncodingChoice> SaveEncodingChoices();
// What reopening a file with another encoding offers, in its order.
std::vector<EncodingChoice> ReopenEncodingChoices();

// The encoding's key in the program's own files ("cp932", "utf-8-bom", ...), which never
// changes with the names shown.
QString EncodingKey(TextEncoding encoding);
// The encoding a key names; nothing for an unknown key.
std::optional<TextEncoding> EncodingOfKey(QStringView key);

}  // namespace tavlo
