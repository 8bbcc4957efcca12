#include "csvformat/csv_field_splitter.h"

#include "core/euc_jp_codec.h"
#include "core/utf16_codec.h"

#include <algorithm>

namespace tavlo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kSpace = u' ';

qsizetype DecodeCp932Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes,
                           qsizetype* twins) {
  return DecodeCp932(bytes, out, escapes, twins);
}
// Every UTF-8 text encodes back to the bytes it was read from.
qsizetype DecodeUtf8Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes, qsizetype*) {
  return DecodeUtf8(bytes, out, escapes);
}
// Every EUC-JP code decodes to a character that encodes back to it.
qsizetype DecodeEucJpBytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes, qsizetype*) {
  return DecodeEucJp(bytes, out, escapes);
}
// The units a UTF-16 file carries are written back as the same units.
qsizetype DecodeCesu8Bytes(QByteArrayView bytes, char16_t* out, qsizetype* escapes, qsizetype*) {
  return DecodeCesu8(bytes, out, escapes);
}

using DecodeFunction = qsizetype (*)(QByteArrayView, char16_t*, qsizetype*, qsizetype*);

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
                            std::vector<QStringView>& views, size_t& count, CsvFieldShape& shape,
                            std::vector<std::uint64_t>& quotedBits) const {
  qsizetype twins = 0;
  const qsizetype length = decode_(bytes, text, escapes, &twins);
  shape = CsvFieldShape();
  const int result = cut(text, length, views, count, shape, quotedBits);
  if (twins > 0) shape.inexact = true;
  return result;
}

// Cuts at every delimiter while counting quotes; a line whose quotes call for the quote-aware
// split (rare) is then split again.
int CsvFieldSplitter::cut(char16_t* text, qsizetype length, std::vector<QStringView>& views,
                          size_t& count, CsvFieldShape& shape,
                          std::vector<std::uint64_t>& quotedBits) const {
  if (length == 0) return kNoFailure;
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
  if (quotes > 0 && quotes % 2 == 0)
    return splitQuoted(text, length, views, count, shape, quotedBits);
  if (tooMany || n == last) return kReadTooManyFields;
  if (n == views.size()) out = Grow(views);
  out[n++] = QStringView(start, end - start);
  count = n;
  return kNoFailure;
}

// Unquoting never makes a field longer, so each field is written back over the line itself,
// behind the read position, and the views point there.
int CsvFieldSplitter::splitQuoted(char16_t* text, qsizetype length, std::vector<QStringView>& views,
                                  size_t& count, CsvFieldShape& shape,
                                  std::vector<std::uint64_t>& quotedBits) const {
  const size_t last = count + maxFields_;
  size_t n = count;
  qsizetype r = 0;
  qsizetype w = 0;
  // Which fields were quoted, a bit each from bitsStart on; dropped again unless some but not
  // all were.
  const size_t bitsStart = quotedBits.size();
  size_t field = 0;
  size_t quotedFields = 0;
  bool inexact = false;
  for (;;) {
    const qsizetype blanks = r;
    while (r < length && text[r] == kSpace) ++r;
    inexact |= r != blanks;
    const qsizetype fieldStart = w;
    if (r < length && text[r] == kQuote) {
      ++r;
      bool closed = false;
      while (r < length) {
        if (text[r] == kQuote) {
          if (r + 1 < length && text[r + 1] == kQuote) {
            text[w++] = kQuote;
            r += 2;
            continue;
          }
          ++r;
          closed = true;
          break;
        }
        text[w++] = text[r++];
      }
      inexact |= !closed || (r < length && text[r] != delimiter_);
      if (field % 64 == 0) quotedBits.push_back(0);
      quotedBits.back() |= std::uint64_t{1} << (field % 64);
      ++quotedFields;
    } else if (field % 64 == 0) {
      quotedBits.push_back(0);
    }
    while (r < length && text[r] != delimiter_) text[w++] = text[r++];
    if (n == last) {
      quotedBits.resize(bitsStart);
      return kReadTooManyFields;
    }
    if (n == views.size()) Grow(views);
    views[n++] = QStringView(text + fieldStart, w - fieldStart);
    ++field;
    if (r == length) break;
    ++r;  // the delimiter; one at the end leaves one more, empty field
  }
  count = n;
  shape.inexact = inexact;
  if (quotedFields == field) {
    shape.quoting = FieldQuoting::All;
    quotedBits.resize(bitsStart);
  } else if (quotedFields == 0) {
    shape.quoting = FieldQuoting::None;
    quotedBits.resize(bitsStart);
  } else {
    shape.quoting = FieldQuoting::Some;
  }
  return kNoFailure;
}

}  // namespace tavlo
