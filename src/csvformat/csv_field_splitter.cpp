#include "csvformat/csv_field_splitter.h"

#include "core/euc_jp_codec.h"
#include "core/utf16_codec.h"

#include <algorithm>

namespace tavlo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kSpace = u' ';

qsizetype DecodeCp932Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  return DecodeCp932(bytes, out, escapes);
}
qsizetype DecodeUtf8Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  return DecodeUtf8(bytes, out, escapes);
}
qsizetype DecodeEucJpBytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  return DecodeEucJp(bytes, out, escapes);
}
qsizetype DecodeCesu8Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  return DecodeCesu8(bytes, out, escapes);
}

using DecodeFunction = qsizetype (*)(QByteArrayView, char16_t*, qsizetype*);

DecodeFunction DecoderFor(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return &DecodeCp932Bytes;
    case TextEncoding::EucJp:
      return &DecodeEucJpBytes;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      return &DecodeCesu8Bytes;
    default:
      return &DecodeUtf8Bytes;
  }
}

QStringView* Grow(std::vector<QStringView>& views) {
  views.resize(std::max<size_t>(64, views.size() * 2));
  return views.data();
}

}  // namespace

CsvFieldSplitter::CsvFieldSplitter(TextEncoding encoding, char16_t delimiter, int maxFields)
    : decode_(DecoderFor(encoding)),
      delimiter_(delimiter),
      lastSpecial_(std::max(delimiter, kQuote)),
      maxFields_(static_cast<size_t>(std::max(maxFields, 0))) {}

int CsvFieldSplitter::split(QByteArrayView bytes, char16_t* text, qsizetype* escapes,
                            std::vector<QStringView>& views, size_t& count) const {
  const qsizetype length = decode_(bytes, text, escapes);
  return cut(text, length, views, count);
}

// Cuts at every delimiter while counting quotes; a line whose quotes call for the quote-aware
// split (rare) is then split again.
int CsvFieldSplitter::cut(char16_t* text, qsizetype length, std::vector<QStringView>& views,
                          size_t& count) const {
  if (length == 0) return kCsvReadOk;
  // The count and the array live in locals so that storing a view does not make the compiler
  // reload the vector's members for every character.
  const size_t first = count;
  const size_t last = first + maxFields_;
  size_t n = first;
  QStringView* out = views.data();
  bool tooMany = false;
  qsizetype quotes = 0;
  const char16_t* start = text;
  const char16_t* const end = text + length;
  const char16_t delimiter = delimiter_;
  const char16_t lastSpecial = lastSpecial_;
  for (const char16_t* p = text; p < end; ++p) {
    const char16_t c = *p;
    if (c > lastSpecial) continue;  // most characters: letters, all of Japanese
    if (c == delimiter) {
      if (n == last) {
        tooMany = true;
      } else {
        if (n == views.size()) out = Grow(views);
        out[n++] = QStringView(start, p - start);
      }
      start = p + 1;
    } else if (c == kQuote) {
      ++quotes;
    }
  }
  if (quotes > 0 && quotes % 2 == 0) return splitQuoted(text, length, views, count);
  if (tooMany || n == last) return kCsvTooManyFields;
  if (n == views.size()) out = Grow(views);
  out[n++] = QStringView(start, end - start);
  count = n;
  return kCsvReadOk;
}

// Unquoting never makes a field longer, so each field is written back over the line itself,
// behind the read position, and the views point there.
int CsvFieldSplitter::splitQuoted(char16_t* text, qsizetype length, std::vector<QStringView>& views,
                                  size_t& count) const {
  const size_t last = count + maxFields_;
  size_t n = count;
  qsizetype r = 0;
  qsizetype w = 0;
  for (;;) {
    while (r < length && text[r] == kSpace) ++r;
    const qsizetype fieldStart = w;
    if (r < length && text[r] == kQuote) {
      ++r;
      while (r < length) {
        if (text[r] == kQuote) {
          if (r + 1 < length && text[r + 1] == kQuote) {
            text[w++] = kQuote;
            r += 2;
            continue;
          }
          ++r;
          break;
        }
        text[w++] = text[r++];
      }
    }
    while (r < length && text[r] != delimiter_) text[w++] = text[r++];
    if (n == last) return kCsvTooManyFields;
    if (n == views.size()) Grow(views);
    views[n++] = QStringView(text + fieldStart, w - fieldStart);
    if (r == length) break;
    ++r;  // the delimiter; one at the end leaves one more, empty field
  }
  count = n;
  return kCsvReadOk;
}

}  // namespace tavlo
