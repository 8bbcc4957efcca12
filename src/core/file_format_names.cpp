/*
 * Names each encoding, delimiter and line end for the user and for the program's own files, every
 * encoding name coming from one table. Lookups scan that table in order; the two choice lists each
 * take a fixed order of encodings and one name column through a member pointer.
 */
#include "core/file_format_names.h"

#include <iterator>

namespace tavlo {
namespace {

// Every name of every encoding, in one place: the status line's, the lists', the key kept in
// the program's own files.
struct EncodingNames {
  TextEncoding encoding;
  const char* key;
  const char16_t* shown;     // the status line's
  const char16_t* saveAs;    // the Save As list's: the mark is written
  const char16_t* reopenAs;  // the reopen list's: a mark is read whatever the list says
};

constexpr EncodingNames kEncodings[] = {
    {TextEncoding::Cp932, "cp932", u"シフトJIS", u"シフトJIS（CP932）", u"シフトJIS（CP932）"},
    {TextEncoding::Utf8, "utf-8", u"UTF-8", u"UTF-8", u"UTF-8"},
    {TextEncoding::Utf8Bom, "utf-8-bom", u"UTF-8（BOM付き）", u"UTF-8（BOM付き）",
     u"UTF-8（BOM付き）"},
    {TextEncoding::Utf16Le, "utf-16le", u"UTF-16 LE（BOM付き）", u"UTF-16 LE（BOM付き）",
     u"UTF-16 LE"},
    {TextEncoding::Utf16Be, "utf-16be", u"UTF-16 BE（BOM付き）", u"UTF-16 BE（BOM付き）",
     u"UTF-16 BE"},
    {TextEncoding::EucJp, "euc-jp", u"EUC-JP", u"EUC-JP", u"EUC-JP"},
};

const EncodingNames& namesOf(TextEncoding encoding) {
  for (const EncodingNames& names : kEncodings)
    if (names.encoding == encoding) return names;
  // An encoding absent from the table falls back to the first row, cp932.
  return kEncodings[0];
}

std::vector<EncodingChoice> choices(std::initializer_list<TextEncoding> order,
                                    const char16_t* EncodingNames::*name) {
  std::vector<EncodingChoice> list;
  for (const TextEncoding encoding : order)
    list.push_back({encoding, QString::fromUtf16(namesOf(encoding).*name)});
  return list;
}

}  // namespace

QString EncodingName(TextEncoding encoding) {
  return QString::fromUtf16(namesOf(encoding).shown);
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
      // Any delimiter other than tab, semicolon and bar, comma included, is named comma.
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
    // None, a last line without an end, falls through to the CR+LF name below.
    case LineEnd::None:
      break;
  }
  return QStringLiteral("CR+LF");
}

QString FileFormatText(TextEncoding encoding, char16_t delimiter, LineEnd lineEnd) {
  // Utf8, tab and Lf give "UTF-8｜タブ区切り｜LF".
  return EncodingName(encoding) + u'｜' + DelimiterName(delimiter) + QStringLiteral("区切り") +
         u'｜' + LineEndName(lineEnd);
}

std::vector<EncodingChoice> SaveEncodingChoices() {
  // Utf16Be is not offered for saving.
  return choices({TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Cp932,
                  TextEncoding::Utf16Le, TextEncoding::EucJp},
                 &EncodingNames::saveAs);
}

std::vector<EncodingChoice> ReopenEncodingChoices() {
  return choices({TextEncoding::Cp932, TextEncoding::Utf8, TextEncoding::Utf16Le,
                  TextEncoding::Utf16Be, TextEncoding::EucJp},
                 &EncodingNames::reopenAs);
}

QString EncodingKey(TextEncoding encoding) {
  return QString::fromLatin1(namesOf(encoding).key);
}

std::optional<TextEncoding> EncodingOfKey(QStringView key) {
  for (const EncodingNames& names : kEncodings)
    if (key == QLatin1StringView(names.key)) return names.encoding;
  return std::nullopt;
}

}  // namespace tavlo
