#include "core/file_format_names.h"

namespace tavlo {

QString EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return QStringLiteral("シフトJIS");
    case TextEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case TextEncoding::Utf8Bom:
      return QStringLiteral("UTF-8（BOM付き）");
    case TextEncoding::Utf16Le:
      return QStringLiteral("UTF-16 LE（BOM付き）");
    case TextEncoding::Utf16Be:
      return QStringLiteral("UTF-16 BE（BOM付き）");
    case TextEncoding::EucJp:
      return QStringLiteral("EUC-JP");
  }
  return {};
}

QString DelimiterName(char16_t delimiter) {
  switch (delimiter) {
    case u'\t':
      return QStringLiteral("タブ");
    case u';':
      return QStringLiteral("セミコロン");
    case u'|':
      return QStringLiteral("縦棒");
    default:
      return QStringLiteral("カンマ");
  }
}

QString LineEndName(LineEnd lineEnd) {
  switch (lineEnd) {
    case LineEnd::Lf:
      return QStringLiteral("LF");
    case LineEnd::Cr:
      return QStringLiteral("CR");
    case LineEnd::CrLf:
    case LineEnd::None:
      break;
  }
  return QStringLiteral("CR+LF");
}

QString FileFormatText(TextEncoding encoding, char16_t delimiter, LineEnd lineEnd) {
  return EncodingName(encoding) + u'｜' + DelimiterName(delimiter) + QStringLiteral("区切り") +
         u'｜' + LineEndName(lineEnd);
}

}  // namespace tavlo
