#include "csvformat/csv_writer.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace tavlo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kByteOrderMark = u'\uFEFF';

// Collects bytes and hands them on in blocks, so that neither a whole file nor a write call per
// cell is needed.
class BlockBuffer {
 public:
  BlockBuffer(const CsvByteSink& sink, qint64 blockBytes)
      : sink_(sink), blockBytes_(std::max<qint64>(blockBytes, 1)) {}

  // Room for at least n more bytes; hands on the block first when it is full.
  char* room(qint64 n) {
    if (used_ + n > capacity_) {
      if (used_ > 0 && !flush()) return nullptr;
      if (n > capacity_) {
        capacity_ = std::max(n, blockBytes_ + blockBytes_ / 4);
        data_.reset(new char[capacity_]);
      }
    }
    return data_.get() + used_;
  }
  void commit(char* end) { used_ = end - data_.get(); }
  bool full() const { return used_ >= blockBytes_; }

  bool flush() {
    const bool ok = used_ == 0 || sink_(QByteArrayView(data_.get(), used_));
    used_ = 0;
    return ok;
  }

 private:
  const CsvByteSink& sink_;
  const qint64 blockBytes_;
  std::unique_ptr<char[]> data_;
  qint64 capacity_ = 0;
  qint64 used_ = 0;
};

using EncodeFunction = char* (*)(QStringView, char*);

char* EncodeCp932Replacing(QStringView text, char* out) {
  return EncodeCp932To(text, out, '?');
}

// Writes the field with its quotes, each inner quote doubled.
char* EncodeQuoted(QStringView text, char* out, EncodeFunction encode) {
  *out++ = '"';
  for (;;) {
    const qsizetype quote = text.indexOf(QChar(kQuote));
    if (quote < 0) break;
    out = encode(text.first(quote), out);
    *out++ = '"';
    *out++ = '"';
    text = text.sliced(quote + 1);
  }
  out = encode(text, out);
  *out++ = '"';
  return out;
}

// Escapes at the start of a text that are written as the bytes of a leading blank or mark: the
// ideographic space (CP932 81 40, UTF-8 E3 80 80) or U+FEFF (EF BB BF). Read back, they would
// be that character, and the field would need quotes it was written without.
bool EscapesJoinIntoABlank(QStringView text) {
  auto startsWith = [&text](std::initializer_list<char16_t> units) {
    if (text.size() < static_cast<qsizetype>(units.size())) return false;
    qsizetype i = 0;
    for (const char16_t unit : units)
      if (text[i++].unicode() != unit) return false;
    return true;
  };
  return startsWith({EscapeOfByte(0x81), u'@'}) ||
         startsWith({EscapeOfByte(0xE3), EscapeOfByte(0x80), EscapeOfByte(0x80)}) ||
         startsWith({EscapeOfByte(0xEF), EscapeOfByte(0xBB), EscapeOfByte(0xBF)});
}

}  // namespace

bool CsvFieldNeedsQuotes(QStringView text) {
  if (text.isEmpty()) return false;
  const char16_t first = text.front().unicode();
  if (first == u' ' || first == u'\t' || first == kIdeographicSpace || first == kByteOrderMark ||
      (IsEscapeUnit(first) && EscapesJoinIntoABlank(text)))
    return true;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c <= kComma && (c == kComma || c == kQuote || c == u'\r' || c == u'\n')) return true;
  }
  return false;
}

CsvUnencodable FindCp932Unencodable(const CsvCellSource& cells, int lastRow, int lastCol,
                                    int maxExamples) {
  CsvUnencodable found;
  for (int row = 1; row <= lastRow; ++row) {
    for (int col = 1; col <= lastCol; ++col) {
      const QStringView text = cells.cell(row, col);
      if (IsCp932Encodable(text)) continue;
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (IsCp932Encodable(unit)) continue;
        char32_t ch = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
          ch = QChar::surrogateToUcs4(unit, text[++i].unicode());
        if (found.count++ == 0) {
          found.firstRow = row;
          found.firstCol = col;
        }
        if (static_cast<int>(found.examples.size()) < maxExamples &&
            std::find(found.examples.begin(), found.examples.end(), ch) == found.examples.end())
          found.examples.push_back(ch);
      }
    }
  }
  return found;
}

bool WriteCsvBlocks(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding,
                    const CsvByteSink& sink, const CsvWriteOptions& options) {
  BlockBuffer buffer(sink, options.blockBytes);
  if (encoding == TextEncoding::Utf8Bom) {
    char* out = buffer.room(kUtf8Bom.size());
    std::copy(kUtf8Bom.begin(), kUtf8Bom.end(), out);
    buffer.commit(out + kUtf8Bom.size());
  }
  if (lastRow < 1 || lastCol < 1) {
    char* out = buffer.room(2);
    *out++ = '\r';
    *out++ = '\n';
    buffer.commit(out);
    return buffer.flush();
  }

  const EncodeFunction encode =
      encoding == TextEncoding::Cp932 ? &EncodeCp932Replacing : &EncodeUtf8To;
  // Bytes one UTF-16 unit may need; a doubled quote (two bytes) stays within it.
  const qint64 bytesPerUnit = encoding == TextEncoding::Cp932 ? 2 : 3;
  for (int row = 1; row <= lastRow; ++row) {
    for (int col = 1; col <= lastCol; ++col) {
      const QStringView text = cells.cell(row, col);
      // Comma, two quotes, CR LF.
      char* out = buffer.room(text.size() * bytesPerUnit + 5);
      if (!out) return false;
      if (col > 1) *out++ = ',';
      out = CsvFieldNeedsQuotes(text) ? EncodeQuoted(text, out, encode) : encode(text, out);
      buffer.commit(out);
    }
    char* out = buffer.room(2);
    if (!out) return false;
    *out++ = '\r';
    *out++ = '\n';
    buffer.commit(out);
    if (buffer.full()) {
      if (!buffer.flush()) return false;
      if (options.progress) options.progress(row, lastRow);
    }
  }
  if (!buffer.flush()) return false;
  if (options.progress) options.progress(lastRow, lastRow);
  return true;
}

QByteArray EncodeCsv(const CsvCellSource& cells, int lastRow, int lastCol, TextEncoding encoding) {
  QByteArray bytes;
  WriteCsvBlocks(cells, lastRow, lastCol, encoding, [&bytes](QByteArrayView block) {
    bytes.append(block);
    return true;
  });
  return bytes;
}

SafeWriteResult WriteCsvFile(const QString& path, const CsvCellSource& cells, int lastRow,
                             int lastCol, TextEncoding encoding, const CsvWriteOptions& options) {
  SafeFileWriter file(path,
                      SafeWriteOptions{.sync = options.sync, .backupFolder = options.backupFolder});
  if (file.open() && WriteCsvBlocks(
                         cells, lastRow, lastCol, encoding,
                         [&file](QByteArrayView block) { return file.write(block); }, options))
    file.commit();
  return file.result();
}

}  // namespace tavlo
