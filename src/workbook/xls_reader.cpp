/*
 * Reads a BIFF workbook stream from a compound file in two passes over its records. readGlobals
 * walks the globals from offset 0 to their EOF, collecting the code page, date mode, number
 * formats, each XF's format id, the worksheets with their stream offsets and, for a BIFF8 sheet
 * read, the shared strings kept in the sink's pool. readSheet then jumps to the chosen sheet's BOF
 * and turns each cell record into text through its XF's number format before handing it to
 * SheetCellSink. Every field read is bounds-checked and throws through corrupt(), so bad bytes end
 * as a CompoundFile failure.
 */
#include "workbook/xls_reader.h"

#include "core/text_codec.h"
#include "workbook/biff_formula.h"
#include "workbook/builtin_number_formats.h"
#include "workbook/cell_value_text.h"
#include "workbook/compound_file.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/number_format.h"
#include "workbook/sheet_cell_sink.h"

#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace tavlo {

namespace {

// Record types.
constexpr int kBof = 0x0809;
constexpr int kEof = 0x000A;
constexpr int kFilePass = 0x002F;
constexpr int kCodePage = 0x0042;
constexpr int kDateMode = 0x0022;
constexpr int kFormat = 0x041E;
constexpr int kXf = 0x00E0;
constexpr int kBoundSheet = 0x0085;
constexpr int kSst = 0x00FC;
constexpr int kContinue = 0x003C;
constexpr int kLabelSst = 0x00FD;
constexpr int kLabel = 0x0204;
constexpr int kRString = 0x00D6;
constexpr int kNumber = 0x0203;
constexpr int kRk = 0x027E;
constexpr int kMulRk = 0x00BD;
constexpr int kBoolErr = 0x0205;
constexpr int kFormula = 0x0006;
constexpr int kString = 0x0207;

constexpr int kBiff8 = 0x0600;
constexpr int kUtf16CodePage = 1200;

// offset is where the record's four-byte header starts in the stream; data excludes that header.
struct Record {
  int type = 0;
  QByteArrayView data;
  qint64 offset = 0;
};

// The empty reason becomes DamagedReason when readWorkbook turns the ImportFailure into a result.
[[noreturn]] void corrupt() {
  throw ImportFailure{ImportStage::CompoundFile, QString()};
}

// Walks the records of a BIFF stream.
class RecordCursor {
 public:
  RecordCursor(QByteArrayView stream, qint64 offset) : stream_(stream), offset_(offset) {}
  // Fewer than four bytes left is taken as the end of the stream; a length that runs past the
  // stream is corruption instead. Example: a header at offset 10 with length 8 gives data bytes 14
  // to 21 and moves to 22.
  bool next(Record& record) {
    if (offset_ < 0 || offset_ + 4 > stream_.size()) return false;
    record.type = qFromLittleEndian<quint16>(stream_.data() + offset_);
    const int length = qFromLittleEndian<quint16>(stream_.data() + offset_ + 2);
    if (offset_ + 4 + length > stream_.size()) corrupt();
    record.offset = offset_;
    record.data = stream_.sliced(offset_ + 4, length);
    offset_ += 4 + length;
    return true;
  }
  // The record after the current one, without moving past it.
  int peekType() const {
    // -1 past the end, which withContinues reads as no further CONTINUE record.
    if (offset_ + 4 > stream_.size()) return -1;
    return qFromLittleEndian<quint16>(stream_.data() + offset_);
  }
  qint64 offset() const { return offset_; }

 private:
  QByteArrayView stream_;
  qint64 offset_;
};

// Each little-endian field reader checks its bounds first, so the record parsing below indexes
// fields by fixed offsets without checks of its own.
quint8 u8(QByteArrayView data, qsizetype at) {
  if (at < 0 || at + 1 > data.size()) corrupt();
  return static_cast<quint8>(data[at]);
}
quint16 u16(QByteArrayView data, qsizetype at) {
  if (at < 0 || at + 2 > data.size()) corrupt();
  return qFromLittleEndian<quint16>(data.data() + at);
}
quint32 u32(QByteArrayView data, qsizetype at) {
  if (at < 0 || at + 4 > data.size()) corrupt();
  return qFromLittleEndian<quint32>(data.data() + at);
}
double f64(QByteArrayView data, qsizetype at) {
  if (at < 0 || at + 8 > data.size()) corrupt();
  const quint64 bits = qFromLittleEndian<quint64>(data.data() + at);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Bit 1 set means the upper 30 bits are a signed integer; clear means they are the top 30 bits of
// a double whose low 32 bits are zero; bit 0 set divides by 100. Example: 0x193 has both bits set,
// 0x193 >> 2 is 100, and the result is 1.
double rkValue(quint32 rk) {
  double value = 0;
  if (rk & 0x02) {
    // The cast to qint32 before shifting keeps the sign of negative integers.
    value = static_cast<double>(static_cast<qint32>(rk) >> 2);
  } else {
    const quint64 bits = quint64{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100 : value;
}

// Codes not listed show as #N/A as well.
QString errorText(int code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    case 0x2A:
      return QStringLiteral("#N/A");
    default:
      return QStringLiteral("#N/A");
  }
}

QString latin1(QByteArrayView bytes) {
  return QString::fromLatin1(bytes);
}

// Little-endian code units; an odd trailing byte is dropped by the halving.
QString utf16(QByteArrayView bytes) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
  return text;
}

// Reads across a record and the CONTINUE records after it, as one run of bytes in which a
// string's characters, when cut by a record boundary, carry on after a new flags byte.
class ContinuedReader {
 public:
  // Segments are the record's data followed by each CONTINUE record's data in stream order; only
  // views are held, so the stream must outlive the reader.
  explicit ContinuedReader(std::vector<QByteArrayView> segments) : segments_(std::move(segments)) {}

  // false means a byte remains in some segment.
  bool atEnd() {
    settle();
    return segment_ >= segments_.size();
  }
  // Crossing into the next segment here reads no flags byte; only characters() does that.
  quint8 byte() {
    settle();
    if (segment_ >= segments_.size()) corrupt();
    return static_cast<quint8>(segments_[segment_][offset_++]);
  }
  quint16 word() {
    // low is read in its own statement so the two byte() calls happen in a fixed order, low byte
    // first.
    const quint16 low = byte();
    return static_cast<quint16>(low | (byte() << 8));
  }
  quint32 dword() {
    const quint32 low = word();
    return low | (quint32{word()} << 16);
  }
  // Skips may cross segment boundaries; running out of segments first is corruption.
  void skip(quint64 count) {
    while (count > 0) {
      settle();
      if (segment_ >= segments_.size()) corrupt();
      const auto take = std::min<quint64>(count, segments_[segment_].size() - offset_);
      offset_ += static_cast<qsizetype>(take);
      count -= take;
    }
  }
  // cch characters, one or two bytes each as the flags say; a record boundary inside them
  // brings a new flags byte.
  QString characters(quint32 cch, bool highByte) {
    QString text;
    // The reserve is capped at 65536 so a large declared count allocates nothing before the
    // characters are there.
    text.reserve(static_cast<qsizetype>(std::min<quint32>(cch, 65536)));
    while (cch > 0) {
      // This does not use settle(): reaching a boundary with characters left means the next
      // segment opens with a flags byte, whose bit 0 sets the width of what follows and must not
      // be taken as a character.
      if (segment_ < segments_.size() && offset_ >= segments_[segment_].size()) {
        ++segment_;
        offset_ = 0;
        if (segment_ >= segments_.size()) corrupt();
        highByte = (byte() & 0x01) != 0;
        continue;
      }
      if (segment_ >= segments_.size()) corrupt();
      const QByteArrayView here = segments_[segment_].sliced(offset_);
      const qsizetype width = highByte ? 2 : 1;
      // Takes as many whole characters as fit in this segment. Example: 5 two-byte characters with
      // 7 bytes left take 3, leaving one byte, and that lone byte then gives take 0.
      const quint32 take = std::min<quint32>(cch, static_cast<quint32>(here.size() / width));
      if (take == 0) corrupt();  // half a character before the boundary
      const QByteArrayView chunk = here.first(take * width);
      text += highByte ? utf16(chunk) : latin1(chunk);
      offset_ += chunk.size();
      cch -= take;
    }
    return text;
  }
  // A BIFF8 string: length, flags, then the characters; rich-text runs and phonetic blocks
  // are skipped.
  QString unicodeString() {
    // Flag bit 3 adds a count of four-byte rich-text runs and bit 2 a byte length of phonetic
    // data; both counts come before the characters, the data they count after them.
    const quint16 cch = word();
    const quint8 flags = byte();
    const quint16 runs = (flags & 0x08) ? word() : 0;
    const quint32 extra = (flags & 0x04) ? dword() : 0;
    QString text = characters(cch, (flags & 0x01) != 0);
    skip(quint64{runs} * 4);
    skip(extra);
    return text;
  }

 private:
  // Steps over exhausted segments, except inside characters (handled there).
  void settle() {
    while (segment_ < segments_.size() && offset_ >= segments_[segment_].size()) {
      ++segment_;
      offset_ = 0;
    }
  }

  std::vector<QByteArrayView> segments_;
  std::size_t segment_ = 0;
  qsizetype offset_ = 0;
};

class XlsReader {
 public:
  // sink_ writes into result.table, so every cell put lands in the result the caller returns;
  // progress is held by reference and must outlive the reader.
  XlsReader(QByteArrayView stream, WorkbookReadResult& result, const ImportProgress& progress)
      : stream_(stream),
        result_(result),
        sink_(result.table, ImportStage::CompoundFile),
        progress_(progress) {}

  void read(int sheetIndex, WorkbookReadScope scope) {
    listOnly_ = scope == WorkbookReadScope::SheetList;
    readGlobals();
    if (listOnly_) return;
    // With no worksheet at all the file is taken as corrupt.
    const int chosen = ChooseSheet(result_.sheets, sheetIndex);
    if (chosen < 0) corrupt();
    result_.sheet = chosen;
    // sheetOffsets_ and result_.sheets are pushed together for each worksheet, so the chosen index
    // addresses both.
    readSheet(sheetOffsets_[static_cast<std::size_t>(chosen)]);
  }

 private:
  bool biff8() const { return version_ >= kBiff8; }

  // Texts of a BIFF5 record: a length (one or two bytes) and bytes in the code page.
  QString byteString(QByteArrayView data, qsizetype at, bool wideLength) const {
    // BIFF5 LABEL and STRING use a two-byte length, FORMAT and BOUNDSHEET a one-byte one.
    const qsizetype length = wideLength ? u16(data, at) : u8(data, at);
    const qsizetype start = at + (wideLength ? 2 : 1);
    if (start + length > data.size()) corrupt();
    return DecodeCodePage(data.sliced(start, length), codePage_);
  }

  // A BIFF8 string inside one record, no CONTINUE.
  QString recordUnicodeString(QByteArrayView data, qsizetype at) const {
    // at equal to the size passes here; the string reader then runs out of bytes and throws on its
    // own.
    if (at > data.size()) corrupt();
    ContinuedReader reader({data.sliced(at)});
    return reader.unicodeString();
  }

  // Reads the record and its CONTINUE records as one.
  std::vector<QByteArrayView> withContinues(const Record& first, RecordCursor& cursor) {
    // Consumes the CONTINUE records from the caller's cursor, so its loop resumes after the last
    // of them.
    std::vector<QByteArrayView> segments{first.data};
    Record more;
    while (cursor.peekType() == kContinue && cursor.next(more)) segments.push_back(more.data);
    return segments;
  }

  void readGlobals() {
    RecordCursor cursor(stream_, 0);
    Record record;
    if (!cursor.next(record)) corrupt();
    // These three first-record types are refused with their own message instead of being reported
    // as damage.
    if (record.type == 0x0009 || record.type == 0x0209 || record.type == 0x0409) {
      throw ImportFailure{ImportStage::CompoundFile,
                          QStringLiteral("Excel 5.0 より前の形式のファイルは読み込めません")};
    }
    if (record.type != kBof) corrupt();
    version_ = u16(record.data, 0);
    // Any version but BIFF8 is read as BIFF5, which decides how every later string is decoded.
    if (version_ != kBiff8) version_ = 0x0500;
    while (cursor.next(record) && record.type != kEof) {
      switch (record.type) {
        case kFilePass:
          // FILEPASS marks an encrypted stream; nothing after it can be read.
          throw ImportFailure{ImportStage::CompoundFile, EncryptedReason()};
        case kCodePage:
          codePage_ = u16(record.data, 0);
          break;
        case kDateMode:
          date1904_ = u16(record.data, 0) == 1;
          break;
        case kFormat: {
          const int id = u16(record.data, 0);
          const QString code =
              biff8() ? recordUnicodeString(record.data, 2) : byteString(record.data, 2, false);
          // The 65536 caps here and below keep a forged file from growing the tables without end;
          // a FORMAT id given twice keeps the later code.
          if (formats_.size() < 65536) formats_[id] = NumberFormat::Parse(code);
          break;
        }
        case kXf:
          // An XF's index is its position among XF records; only its format id at offset 2 is
          // kept.
          if (xfFormats_.size() < 65536) xfFormats_.push_back(u16(record.data, 2));
          break;
        case kBoundSheet:
          // Worksheets only; charts and modules have other types.
          if (u8(record.data, 5) == 0 && sheetOffsets_.size() < 65536) {
            sheetOffsets_.push_back(u32(record.data, 0));
            const QString name =
                biff8() ? shortUnicodeString(record.data, 6) : byteString(record.data, 6, false);
            result_.sheets.push_back({name, (u8(record.data, 4) & 0x03) == 0});
          }
          break;
        case kSst:
          // The texts of the cells: not needed for the list of sheets.
          if (biff8() && !listOnly_) readSharedStrings(withContinues(record, cursor));
          break;
        default:
          break;
      }
    }
  }

  // A BIFF8 string with a one-byte length, inside one record.
  QString shortUnicodeString(QByteArrayView data, qsizetype at) const {
    const quint8 cch = u8(data, at);
    const bool high = (u8(data, at + 1) & 0x01) != 0;
    const qsizetype start = at + 2;
    const qsizetype bytes = high ? 2 * cch : cch;
    if (start + bytes > data.size()) corrupt();
    return high ? utf16(data.sliced(start, bytes)) : latin1(data.sliced(start, bytes));
  }

  void readSharedStrings(std::vector<QByteArrayView> segments) {
    ContinuedReader reader(std::move(segments));
    reader.dword();  // total references
    const quint32 unique = reader.dword();
    // The reserve is capped at 1 << 20 so a forged count allocates nothing ahead of the data;
    // running out of bytes ends the loop early, and a LABELSST index past the strings read is then
    // corrupt.
    strings_.reserve(std::min<quint32>(unique, 1 << 20));
    for (quint32 i = 0; i < unique && !reader.atEnd(); ++i) {
      strings_.push_back(sink_.keep(reader.unicodeString()));
      // More distinct strings than the sheet may have cells ends the read as too big.
      if (static_cast<qint64>(strings_.size()) > kMaxImportCells) sink_.tooBig();
    }
  }

  // An XF out of range formats as General; a format id no FORMAT record defined is parsed once
  // from its built-in code and cached for later cells.
  const NumberFormat& formatOfXf(int xf) {
    static const NumberFormat general;
    if (xf < 0 || xf >= static_cast<int>(xfFormats_.size())) return general;
    const int id = xfFormats_[static_cast<std::size_t>(xf)];
    auto found = formats_.find(id);
    if (found == formats_.end())
      found = formats_.emplace(id, NumberFormat::Parse(BuiltinFormatCode(id))).first;
    return found->second;
  }

  void putNumber(int row, int col, int xf, double value) {
    const NumberFormat& format = formatOfXf(xf);
    // A General number under 17 characters that passes IsNumberText is put from a stack buffer
    // widened to UTF-16, with no QString built; others, and every other format, go through
    // NumberFormat::format with the workbook's date mode.
    if (format.isGeneral()) {
      std::array<char, kNumberChars> chars;
      // Most numbers are short: their General text is their shortest text.
      const int length = NumberChars(value, chars);
      if (length > 0 && length < 17 &&
          IsNumberText(std::string_view(chars.data(), static_cast<std::size_t>(length)))) {
        std::array<char16_t, kNumberChars> units;
        std::copy(chars.begin(), chars.begin() + length, units.begin());
        sink_.put(row, col, QStringView(units.data(), length));
        return;
      }
    }
    sink_.put(row, col, format.format(value, date1904_));
  }

  std::optional<QString> textFormulaResult(QByteArrayView formula) const {
    if (formula.size() < 22) return std::nullopt;
    // Bytes 20 and 21 give the length of the parsed formula starting at 22, clamped to what the
    // record holds; referenced cells are read through textSoFar, so they show only what earlier
    // records set.
    const qsizetype length = std::min<qsizetype>(u16(formula, 20), formula.size() - 22);
    return EvaluateTextFormula(formula.sliced(22, length), biff8(),
                               [this](int r, int c) { return sink_.cells().textSoFar(r, c); });
  }

  void putText(int row, int col, int xf, QStringView text) {
    const NumberFormat& format = formatOfXf(xf);
    // Without a text format the text is copied into a QString unchanged.
    sink_.put(row, col, format.formatsText() ? format.formatText(text) : text.toString());
  }

  void readSheet(qint64 offset) {
    RecordCursor cursor(stream_, offset);
    Record record;
    if (!cursor.next(record) || record.type != kBof) corrupt();
    int pendingRow = -1, pendingCol = -1, pendingXf = 0;  // a formula whose text result follows
    int sinceProgress = 0;
    while (cursor.next(record) && record.type != kEof) {
      const QByteArrayView d = record.data;
      switch (record.type) {
        case kLabelSst: {
          const quint32 index = u32(d, 6);
          if (index >= strings_.size()) corrupt();
          // Without a text format the pooled string goes in as it is, shared with every other cell
          // showing it instead of copied.
          if (formatOfXf(u16(d, 4)).formatsText())
            putText(u16(d, 0), u16(d, 2), u16(d, 4), strings_[index].view());
          else
            sink_.put(u16(d, 0), u16(d, 2), strings_[index]);
          break;
        }
        case kLabel:
        case kRString:
          putText(u16(d, 0), u16(d, 2), u16(d, 4),
                  biff8() ? recordUnicodeString(d, 6) : byteString(d, 6, true));
          break;
        case kNumber:
          putNumber(u16(d, 0), u16(d, 2), u16(d, 4), f64(d, 6));
          break;
        case kRk:
          putNumber(u16(d, 0), u16(d, 2), u16(d, 4), rkValue(u32(d, 6)));
          break;
        case kMulRk: {
          const int row = u16(d, 0);
          const int first = u16(d, 2);
          // MULRK holds row, first column, six bytes per cell (XF, RK) and a two-byte last column
          // that is not read; the count comes from the size. Example: 24 bytes give (24 - 6) / 6 =
          // 3 cells at first, first + 1 and first + 2.
          const qsizetype count = (d.size() - 6) / 6;
          for (qsizetype i = 0; i < count; ++i)
            putNumber(row, first + static_cast<int>(i), u16(d, 4 + 6 * i),
                      rkValue(u32(d, 6 + 6 * i)));
          break;
        }
        case kBoolErr: {
          const int value = u8(d, 6);
          const bool isError = u8(d, 7) != 0;
          sink_.put(u16(d, 0), u16(d, 2),
                    isError ? errorText(value)
                            : (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
          break;
        }
        case kFormula: {
          const int row = u16(d, 0), col = u16(d, 2);
          // Clearing here means a later STRING can only go to the latest formula.
          pendingRow = pendingCol = -1;
          // 0xFFFF in bytes 12 and 13 marks a cached result that is not a number, its kind in byte
          // 6; otherwise bytes 6 to 13 are the cached double.
          if (u16(d, 12) != 0xFFFF) {
            // A text formula whose cached result is a number was saved without its result.
            if (const std::optional<QString> text = textFormulaResult(d)) {
              putText(row, col, u16(d, 4), *text);
            } else {
              putNumber(row, col, u16(d, 4), f64(d, 6));
            }
          } else if (u8(d, 6) == 0) {
            pendingRow = row;
            pendingCol = col;
            pendingXf = u16(d, 4);
          } else if (u8(d, 6) == 1) {
            sink_.put(row, col, u8(d, 8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
          } else if (u8(d, 6) == 2) {
            sink_.put(row, col, errorText(u8(d, 8)));
          }
          break;
        }
        case kString:
          if (pendingRow >= 0) {
            QString text;
            if (biff8()) {
              ContinuedReader reader(withContinues(record, cursor));
              const quint16 cch = reader.word();
              const quint8 flags = reader.byte();
              // A formula's STRING has no rich-text or phonetic fields, so only length, flags and
              // characters are read, across any CONTINUE records.
              text = reader.characters(cch, (flags & 0x01) != 0);
            } else {
              text = byteString(d, 0, true);
            }
            putText(pendingRow, pendingCol, pendingXf, text);
            // Cleared so a second STRING does not overwrite the cell.
            pendingRow = pendingCol = -1;
          }
          break;
        default:
          break;
      }
      // Every 4096 records, progress is reported as the byte offset reached in the stream.
      if (++sinceProgress == 4096 && progress_) {
        sinceProgress = 0;
        progress_(cursor.offset(), stream_.size());
      }
    }
  }

  QByteArrayView stream_;
  WorkbookReadResult& result_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  int version_ = kBiff8;
  int codePage_ = 1252;
  bool date1904_ = false;
  bool listOnly_ = false;  // only the list of sheets is wanted
  std::vector<TextPool::Text> strings_;
  std::vector<int> xfFormats_;
  std::map<int, NumberFormat> formats_;
  std::vector<qint64> sheetOffsets_;
};

}  // namespace

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
  switch (codePage) {
    // 932 has its own decoder, 1200 is little-endian UTF-16, 65001 is UTF-8, and 367, 1252 and
    // 32769 fall through to windows-1252.
    case 932:
      return DecodeCp932(bytes);
    case kUtf16CodePage:
      return utf16(bytes);
    case 65001:
      return QString::fromUtf8(bytes);
    case 367:
    case 1252:
    case 32769:  // 1252 as some BIFF writers store it
      break;
    default: {
      // Other code pages are looked up by name, 10000 and 32768 as macintosh and the rest as
      // windows-N; a name Qt does not know falls back to windows-1252, and to Latin-1 if that
      // decoder is missing too.
      const QByteArray name = codePage == 10000 || codePage == 32768
                                  ? QByteArray("macintosh")
                                  : "windows-" + QByteArray::number(codePage);
      QStringDecoder decoder(name.constData());
      if (decoder.isValid()) return decoder.decode(bytes);
      break;
    }
  }
  QStringDecoder windows1252("windows-1252");
  if (windows1252.isValid()) return windows1252.decode(bytes);
  return latin1(bytes);
}

WorkbookReadResult ReadXls(const CompoundFile& file, int sheet, const ImportProgress& progress,
                           WorkbookReadScope scope) {
  // Encryption streams are checked first, so such a file gets the encrypted reason instead of a
  // damage message.
  if (file.hasStream(u"EncryptedPackage") || file.hasStream(u"EncryptionInfo"))
    throw ImportFailure{ImportStage::CompoundFile, EncryptedReason()};
  // The stream named Workbook is tried before Book, each capped at kMaxWorkbookFileBytes; with
  // neither the file is corrupt.
  std::optional<QByteArray> stream = file.readStream(u"Workbook", kMaxWorkbookFileBytes);
  if (!stream) stream = file.readStream(u"Book", kMaxWorkbookFileBytes);
  if (!stream) corrupt();
  WorkbookReadResult result;
  // The reader and its views into *stream live only within this call.
  XlsReader reader(*stream, result, progress);
  reader.read(sheet, scope);
  return result;
}

}  // namespace tavlo
