// Writer, then reader: every cell comes back exactly, in every encoding. Texts hold no CR,
// which the file format keeps for its line ends; in CP932 a character the code page cannot
// hold comes back as "?".
//
// Input: a byte choosing the encoding, one for the number of rows and one for the columns,
// then the cells' texts, each a length byte and that many bytes; the texts are UTF-8, or
// with the encoding byte's bit 4 set, UTF-16 with lone surrogates.
#include "core/text_codec.h"
#include "csv_rows.h"
#include "csvformat/csv_writer.h"
#include "fuzz_support.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

class Sheet : public CsvCellSource {
 public:
  Sheet(int rows, int cols) : cols_(cols), texts_(static_cast<std::size_t>(rows * cols)) {}
  QString& at(int row, int col) {
    return texts_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)];
  }
  QStringView cell(int row, int col) const override {
    return texts_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)];
  }

 private:
  int cols_;
  std::vector<QString> texts_;
};

// What a text reads back as from a file of the given encoding.
QString expectedBack(const QString& text, TextEncoding encoding) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    const bool pair = ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (encoding == TextEncoding::Cp932) {
      // A character CP932 holds only in its other form is saved in that form.
      const char16_t other = OtherFormOf(ch.unicode());
      out += IsCp932Encodable(ch.unicode())          ? ch
             : other != 0 && IsCp932Encodable(other) ? QChar(other)
                                                     : QChar(u'?');
    } else if (pair) {
      out += ch;
      out += text[i + 1];
    } else {
      out += ch.isSurrogate() ? QChar(0xFFFD) : ch;
    }
    if (pair) ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const TextEncoding encodings[] = {TextEncoding::Cp932, TextEncoding::Utf8, TextEncoding::Utf8Bom};
  const TextEncoding encoding = encodings[(data[0] & 0x0F) % 3];
  const bool utf16 = data[0] & 0x10;
  const int rows = 1 + data[1] % 12;
  const int cols = 1 + data[2] % 12;
  Sheet sheet(rows, cols);
  std::size_t pos = 3;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      if (pos >= size) break;
      const std::size_t wanted = data[pos++];
      const std::size_t length = std::min(wanted, size - pos);
      const char* bytes = reinterpret_cast<const char*>(data + pos);
      QString text;
      if (utf16) {
        for (std::size_t i = 0; i + 1 < length; i += 2) {
          auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
          // Escapes stand for bytes read from a file and write those bytes, which may join
          // their neighbours (the codec's own target covers them); here they are plain lone
          // surrogates.
          if (unit >= kFirstEscape && unit <= kLastEscape) unit = 0xDC00;
          text += QChar(unit);
        }
      } else {
        text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
      }
      pos += length;
      text.remove(u'\r');
      sheet.at(r, c) = text;
    }
  }

  // Blocks and chunks far larger than any sheet made here, yet quick to allocate each run.
  QByteArray file;
  CsvWriteOptions writing;
  writing.blockBytes = qint64{1} << 16;
  Check(WriteCsvBlocks(
            sheet, rows, cols, encoding,
            [&file](QByteArrayView bytes) {
              file.append(bytes);
              return true;
            },
            writing),
        "writing to memory never stops");
  CsvReadOptions reading;
  reading.chunkBytes = qint64{1} << 16;
  const CsvOutcome back = ReadCsvBytes(file, reading);
  Check(back.result.ok(), "a written file reads without failure");
  if (encoding == TextEncoding::Cp932 && back.result.encoding != TextEncoding::Cp932) {
    // CP932 bytes that look more like UTF-8 than not are read as UTF-8: the format cannot tell.
    Utf8Census utf8;
    utf8.feed(file);
    utf8.finish();
    Check(utf8.isUtf8(), "CP932 is taken for UTF-8 only when it looks like UTF-8");
    return 0;
  }
  if (encoding == TextEncoding::Utf8 && back.result.encoding == TextEncoding::Cp932) {
    // UTF-8 without its mark whose every character could as well be two CP932 half-width
    // katakana ("é" is C3 A9, ﾃｩ) is read as CP932: the detection prefers it, and the bytes
    // save back the same.
    Utf8Census utf8;
    utf8.feed(file);
    utf8.finish();
    Check(!utf8.isUtf8() && utf8.onlyKanaLike(),
          "UTF-8 is taken for CP932 only when it looks like half-width katakana");
    return 0;
  }
  Check(static_cast<int>(back.rows.size()) == rows, "every row comes back");
  for (int r = 1; r <= rows; ++r) {
    const auto& row = back.rows[static_cast<std::size_t>(r - 1)];
    Check(static_cast<int>(row.size()) <= cols, "no row grows");
    for (int c = 1; c <= cols; ++c) {
      const QString got =
          c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : QString();
      const QString expected = expectedBack(sheet.at(r, c), encoding);
      if (got != expected) Fail("a cell comes back changed", expected + u'|' + got);
    }
  }
  return 0;
}
