/*
 * Reads one worksheet of an Office Open XML package into a WorkbookReadResult by following the
 * package relationships. The workbook part is found through the root relationships, falling back
 * to xl/workbook.xml, and its sheet entries are paired with its own relationships to name the
 * worksheet parts. The styles part then fills one number format per cell style and the shared
 * strings part fills a text pool. Only after that is the chosen sheet streamed cell by cell into a
 * SheetCellSink, because cells look up both of these. Broken or unreadable parts throw
 * ImportFailure through fail(), and content past the import limits goes to sink_.tooBig().
 */
#include "workbook/xlsx_reader.h"

#include "workbook/builtin_number_formats.h"
#include "workbook/cell_value_text.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/number_format.h"
#include "workbook/package_paths.h"
#include "workbook/sheet_cell_sink.h"
#include "workbook/xml_part_reader.h"
#include "workbook/xml_scanner.h"
#include "workbook/zip_package.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo {

namespace {

// Caps both the relationships read from one part and the sheet entries kept from the workbook.
constexpr std::size_t kMaxRelationships = 100'000;

// One relationship by its Id: the Type URI, and the Target resolved against the folder of the part
// that owns the relationships.
struct Relationship {
  QString type;
  QString target;  // resolved part name
};

bool hexDigit(QChar ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Reads "AB12" into a column and row counted from 0; false when it is no cell reference.
// Numbers too big for the sheet come out as positions past its capacity.
bool parseCellReference(std::string_view ref, qint64& row, qint64& col) {
  // Letters are read in base 26 with A as 1, so "AB12" gives 1*26+2 = 28, then column 27 and row
  // 11. The clamp keeps a long run of letters from overflowing.
  std::size_t i = 0;
  qint64 c = 0;
  for (; i < ref.size(); ++i) {
    const char ch = ref[i];
    const char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
    if (upper < 'A' || upper > 'Z') break;
    c = std::min<qint64>(c * 26 + (upper - 'A' + 1), kMaxImportCols + 1);
  }
  // No letters ("12") or no digits ("AB") is no reference.
  if (i == 0 || i == ref.size()) return false;
  qint64 r = 0;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    r = std::min<qint64>(r * 10 + (ref[i] - '0'), kMaxImportRows + 1);
  }
  // Row 0, as in "A0", is not a valid row.
  if (r == 0) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// An integer as stored: plain digits straight away, anything else (signs, white space) the
// way QString reads it; nullopt when it is none.
std::optional<qint64> storedInteger(std::string_view text) {
  // Eighteen digits stay below 10^18, so the loop cannot overflow a qint64.
  if (!text.empty() && text.size() <= 18 &&
      std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    qint64 n = 0;
    for (const char ch : text) n = n * 10 + (ch - '0');
    return n;
  }
  bool ok = false;
  const qint64 n = QString::fromUtf8(text.data(), std::ssize(text)).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A style index as stored; 0 when it is none.
int storedInt(std::string_view text) {
  const std::optional<qint64> n = storedInteger(text);
  // Values out of int range fall back to style 0, as a missing attribute does.
  return n && *n >= INT_MIN && *n <= INT_MAX ? static_cast<int>(*n) : 0;
}

// A row number as stored ("12"); -1 when it is none.
qint64 rowNumber(std::string_view text) {
  // Anything longer than 12 characters is rejected before parsing. Zero and negative numbers give
  // -1, which readSheet treats as failure.
  if (text.empty() || text.size() > 12) return -1;
  const std::optional<qint64> n = storedInteger(text);
  return n && *n >= 1 ? *n - 1 : -1;
}

// Holds references to the package, the result and the progress callback, so all three must outlive
// it. Each instance serves one read().
class XlsxReader {
 public:
  XlsxReader(ZipPackage& package, WorkbookReadResult& result, const ImportProgress& progress)
      : package_(package),
        result_(result),
        sink_(result.table, ImportStage::Package),
        progress_(progress) {}

  void read(int sheetIndex, WorkbookReadScope scope) {
    const QString workbook = findWorkbook();
    const std::vector<SheetEntry> entries = readWorkbook(workbook);
    const std::map<QString, Relationship> relations = readRelationships(workbook);
    QString sheet, strings, styles;
    std::vector<QString> targets;
    for (const SheetEntry& entry : entries) {
      const auto found = relations.find(entry.id);
      // Only worksheet relationships count, so chart sheets and entries whose Id is missing are
      // skipped. This keeps result_.sheets and targets aligned index by index.
      if (found != relations.end() && found->second.type.endsWith(u"/worksheet")) {
        result_.sheets.push_back({entry.name, entry.visible});
        targets.push_back(found->second.target);
      }
    }
    // For a sheet list, nothing past the workbook part and its relationships is opened.
    if (scope == WorkbookReadScope::SheetList) return;
    // A negative choice leaves sheet empty, so the fallback below decides.
    const int chosen = ChooseSheet(result_.sheets, sheetIndex);
    if (chosen >= 0) {
      sheet = targets[static_cast<std::size_t>(chosen)];
      result_.sheet = chosen;
    }
    // The map is ordered by Id, so when several relationships match, the one with the greatest Id
    // wins.
    for (const auto& [id, relation] : relations) {
      if (relation.type.endsWith(u"/sharedStrings")) strings = relation.target;
      if (relation.type.endsWith(u"/styles")) styles = relation.target;
    }
    // Some writers leave the relationships of these parts out; their usual places still work.
    const QString folder = PartFolder(workbook);
    if (sheet.isEmpty() && package_.contains(folder + QStringLiteral("worksheets/sheet1.xml")))
      sheet = folder + QStringLiteral("worksheets/sheet1.xml");
    if (strings.isEmpty() && package_.contains(folder + QStringLiteral("sharedStrings.xml")))
      strings = folder + QStringLiteral("sharedStrings.xml");
    if (styles.isEmpty() && package_.contains(folder + QStringLiteral("styles.xml")))
      styles = folder + QStringLiteral("styles.xml");
    // With no sheet part at all, the failure has no reason unless the package itself reported one.
    if (sheet.isEmpty()) fail();
    // Styles and strings must be read before the sheet: putCell indexes cellFormats_ and strings_.
    if (!styles.isEmpty()) readStyles(styles);
    if (!strings.isEmpty()) readSharedStrings(strings);
    readSheet(sheet);
  }

 private:
  // Only an encrypted or oversized package gives a reason; every other failure is thrown with an
  // empty one.
  [[noreturn]] void fail() const {
    QString reason;
    if (package_.error() == ZipPackage::Error::Encrypted) reason = EncryptedReason();
    if (package_.error() == ZipPackage::Error::TooBig) reason = TooBigReason();
    throw ImportFailure{ImportStage::Package, reason};
  }

  std::unique_ptr<QIODevice> openPart(const QString& part) {
    std::unique_ptr<QIODevice> device = package_.open(part);
    if (!device) fail();
    return device;
  }

  // A package error met while inflating fails the part even when the XML itself parsed.
  void finish(const XmlPartReader& xml) {
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
  }

  // The root relationships are resolved with an empty folder, so their targets are taken from the
  // package root.
  QString findWorkbook() {
    const QString rels = QStringLiteral("_rels/.rels");
    if (package_.contains(rels)) {
      for (const auto& [id, relation] : readRelationshipsPart(rels, QString()))
        if (relation.type.endsWith(u"/officeDocument")) return relation.target;
    }
    return QStringLiteral("xl/workbook.xml");
  }

  // A part with no relationships part gives an empty map rather than a failure.
  std::map<QString, Relationship> readRelationships(const QString& part) {
    const QString rels = RelationshipsPart(part);
    if (!package_.contains(rels)) return {};
    return readRelationshipsPart(rels, PartFolder(part));
  }

  std::map<QString, Relationship> readRelationshipsPart(const QString& rels,
                                                        const QString& folder) {
    std::map<QString, Relationship> relations;
    const std::unique_ptr<QIODevice> device = openPart(rels);
    XmlPartReader xml(device.get());
    while (xml.next()) {
      if (!xml.isStart() || xml.name() != u"Relationship") continue;
      // External targets are not parts of the package, so they are skipped.
      if (xml.attribute(u"TargetMode") == u"External") continue;
      const QString id = xml.attribute(u"Id").toString();
      // For a duplicate Id, the first one seen is kept.
      if (relations.count(id) == 0)
        relations[id] = {xml.attribute(u"Type").toString(),
                         ResolvePartTarget(folder, xml.attribute(u"Target").toString())};
      if (relations.size() > kMaxRelationships) fail();
    }
    finish(xml);
    return relations;
  }

  // One workbook sheet entry; id is the r:id that links it to a relationship.
  struct SheetEntry {
    QString id;
    QString name;
    bool visible = true;
  };

  // The sheets in workbook order; notes the date system.
  std::vector<SheetEntry> readWorkbook(const QString& part) {
    std::vector<SheetEntry> ids;
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlPartReader xml(device.get());
    while (xml.next()) {
      if (!xml.isStart()) continue;
      if (xml.name() == u"workbookPr") {
        const QStringView value = xml.attribute(u"date1904");
        // Any value other than "1" or "true" selects the 1900 system. When workbookPr appears more
        // than once, the last one decides.
        date1904_ = value == u"1" || value == u"true";
      } else if (xml.name() == u"sheet") {
        // Entries past the cap are dropped without failing.
        if (ids.size() < kMaxRelationships) {
          const QStringView state = xml.attribute(u"state");
          ids.push_back({xml.namespacedAttribute(u"relationships", u"id").toString(),
                         xml.attribute(u"name").toString(),
                         state != u"hidden" && state != u"veryHidden"});
        }
      }
    }
    finish(xml);
    return ids;
  }

  // Each xf inside cellXfs is appended in order, so its position in cellFormats_ equals the s
  // attribute of the cells that use it. xf elements outside cellXfs (cell style records) are
  // ignored. A custom numFmt replaces the built-in code with the same id, but only if it appears
  // before the xf. Each id is parsed once and then reused from compiled.
  void readStyles(const QString& part) {
    std::map<int, QString> customCodes;
    std::map<int, NumberFormat> compiled;
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlPartReader xml(device.get());
    bool inCellXfs = false;
    while (xml.next()) {
      if (xml.isStart() && xml.name() == u"numFmt") {
        const int id = xml.attribute(u"numFmtId").toInt();
        // Custom codes past this many are ignored, so their ids fall back to the built-in codes.
        if (customCodes.size() < 100'000) customCodes[id] = xml.attribute(u"formatCode").toString();
      } else if (xml.isStart() && xml.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (xml.isEnd() && xml.name() == u"cellXfs") {
        inCellXfs = false;
      } else if (inCellXfs && xml.isStart() && xml.name() == u"xf") {
        // More than a million cell styles fails the import.
        if (cellFormats_.size() >= 1'000'000) fail();
        const int id = xml.attribute(u"numFmtId").toInt();
        auto known = compiled.find(id);
        if (known == compiled.end()) {
          const auto custom = customCodes.find(id);
          known = compiled
                      .emplace(id, NumberFormat::Parse(custom != customCodes.end()
                                                           ? QStringView(custom->second)
                                                           : QStringView(BuiltinFormatCode(id))))
                      .first;
        }
        cellFormats_.push_back(known->second);
      }
    }
    finish(xml);
  }

  void finish(const XmlScanner& xml) {
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
  }

  // Concatenates the text of every t in an si, so rich text runs join into one string, and leaves
  // out the phonetic rPh runs. Each string's position in strings_ is the index that "s" cells
  // refer to.
  void readSharedStrings(const QString& part) {
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlScanner xml(device.get());
    QString text;
    bool inItem = false, inText = false;
    int phoneticDepth = 0;  // inside <rPh>, whose reading aid is no part of the text
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::Done;) {
      if (token == XmlScanner::Token::Failed) fail();
      const std::string_view name = xml.name();
      if (token == XmlScanner::Token::Start) {
        if (name == "si") {
          inItem = true;
          text.clear();
        } else if (name == "rPh") {
          ++phoneticDepth;
        } else if (inItem && phoneticDepth == 0 && name == "t") {
          inText = true;
        }
      } else if (token == XmlScanner::Token::End) {
        if (name == "si") {
          // The count is capped at the cell limit.
          if (static_cast<qint64>(strings_.size()) >= kMaxImportCells) sink_.tooBig();
          // Escapes are decoded on the whole item, so an escape split across runs still decodes.
          strings_.push_back(sink_.keep(DecodeXlsxEscapes(text)));
          inItem = false;
        } else if (name == "rPh") {
          // An rPh end with no matching start is ignored.
          if (phoneticDepth > 0) --phoneticDepth;
        } else if (name == "t") {
          inText = false;
        }
      } else if (inText) {
        appendText(xml, text);
      }
    }
    finish(xml);
  }

  void appendText(XmlScanner& xml, QString& text) const {
    if (!xml.appendText(text)) fail();
    if (text.size() > kMaxCellTextUnits) sink_.tooBig();
  }

  void appendValue(XmlScanner& xml, std::string& value) const {
    if (!xml.appendTextBytes(value)) fail();
    // A UTF-16 unit takes at most three UTF-8 bytes: past this the text is surely too long.
    if (static_cast<qsizetype>(value.size()) > 3 * kMaxCellTextUnits) sink_.tooBig();
  }

  // Invalid UTF-8 fails the import. A result past the text length limit goes to tooBig.
  QString textOf(std::string_view utf8) const {
    QString text;
    if (!XmlScanner::AppendUtf8(utf8, text)) fail();
    if (text.size() > kMaxCellTextUnits) sink_.tooBig();
    return text;
  }

  // A single Cell is reused for every cell of the sheet. An empty type is handled like a number.
  struct Cell {
    qint64 row = 0;
    qint64 col = 0;
    std::string type;
    int style = 0;
    std::string value;  // UTF-8, references decoded
    QString inlineText;
  };

  // An index outside the styles read, including any index when there is no styles part, uses the
  // General format.
  const NumberFormat& formatOf(const Cell& cell) const {
    static const NumberFormat general;
    return cell.style >= 0 && cell.style < static_cast<int>(cellFormats_.size())
               ? cellFormats_[static_cast<std::size_t>(cell.style)]
               : general;
  }

  // Only formats that have a text section change the text; otherwise it goes in unchanged.
  void putText(const Cell& cell, QStringView text) {
    const NumberFormat& format = formatOf(cell);
    if (format.formatsText())
      sink_.put(cell.row, cell.col, format.formatText(text));
    else
      sink_.put(cell.row, cell.col, text);
  }

  void putCell(const Cell& cell) {
    const std::string_view type = cell.type;
    const std::string_view value = cell.value;
    if (type == "s") {
      const std::optional<qint64> index = storedInteger(value);
      // An empty "s" value leaves the cell blank. A non-empty value that is no valid index fails
      // the import.
      if (!index || *index < 0 || *index >= static_cast<qint64>(strings_.size())) {
        if (value.empty()) return;
        fail();
      }
      const TextPool::Text& text = strings_[static_cast<std::size_t>(*index)];
      // When the format leaves text alone, the pooled text is handed to the sink as it is.
      if (formatOf(cell).formatsText())
        putText(cell, text.view());
      else
        sink_.put(cell.row, cell.col, text);
    } else if (type == "inlineStr") {
      // Decoding is skipped unless an escape can be present.
      if (cell.inlineText.contains(u"_x"))
        putText(cell, DecodeXlsxEscapes(cell.inlineText));
      else
        putText(cell, cell.inlineText);
    } else if (type == "str") {
      // Cached text result of a formula.
      putText(cell, DecodeXlsxEscapes(textOf(value)));
    } else if (type == "e") {
      sink_.put(cell.row, cell.col, textOf(value));
    } else if (type == "b") {
      // An empty boolean leaves the cell blank. "1" or "true", after trimming, gives TRUE and any
      // other value gives FALSE.
      if (value.empty()) return;
      const QString v = textOf(value).trimmed();
      sink_.put(cell.row, cell.col, v == u"1" || v == u"true" ? u"TRUE" : u"FALSE");
    } else if (type == "d") {
      const QString stored = textOf(value);
      const std::optional<double> serial = IsoSerialNumber(stored);
      // A date that does not parse, or one under the General format, is shown as ISO text instead
      // of a formatted serial.
      if (serial && !formatOf(cell).isGeneral())
        sink_.put(cell.row, cell.col, formatOf(cell).format(*serial, date1904_));
      else
        sink_.put(cell.row, cell.col, IsoDateTimeText(stored));
    } else if (!value.empty()) {
      putNumber(cell, value);
    }
  }

  // Under General, a value such as "3.5" that passes IsNumberText and fits the buffer goes in as
  // stored. Every other value is parsed to a double and formatted. A value that does not parse
  // goes in as text.
  void putNumber(const Cell& cell, std::string_view value) {
    const NumberFormat& format = formatOf(cell);
    // Most cells are plain numbers: their characters go to the table without a text between,
    // and most are stored as they are shown.
    std::array<char, kNumberChars> chars;
    int length = 0;
    if (format.isGeneral() && IsNumberText(value) && value.size() < chars.size()) {
      length = static_cast<int>(value.size());
      std::copy(value.begin(), value.end(), chars.begin());
    } else {
      const std::optional<double> number = ParseStoredNumber(value);
      if (!number) {
        sink_.put(cell.row, cell.col, textOf(value));
        return;
      }
      sink_.put(cell.row, cell.col, format.format(*number, date1904_));
      return;
    }
    std::array<char16_t, kNumberChars> units;
    // Each byte becomes one UTF-16 unit, which holds for the ASCII characters of a number.
    std::copy(chars.begin(), chars.begin() + length, units.begin());
    sink_.put(cell.row, cell.col, QStringView(units.data(), length));
  }

  void readSheet(const QString& part) {
    const std::unique_ptr<QIODevice> device = openPart(part);
    // Progress is reported as bytes inflated since the sheet opened, measured against the part's
    // size.
    const qint64 startInflated = package_.inflatedTotal();
    const qint64 size = device->size();
    // The shortest cells take some 16 bytes of XML ("<c><v>1</v></c>").
    XmlScanner xml(device.get());
    bool inData = false, inCell = false, inValue = false, inInline = false, inText = false;
    int phoneticDepth = 0;
    qint64 row = -1, col = -1;
    Cell cell;
    std::string scratch;
    int sinceProgress = 0;
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::Done;) {
      if (token == XmlScanner::Token::Failed) fail();
      const std::string_view name = xml.name();
      if (token == XmlScanner::Token::Start) {
        // Everything before sheetData is skipped.
        if (!inData) {
          inData = name == "sheetData";
        } else if (name == "row") {
          const std::optional<std::string_view> number = xml.attribute("r", scratch);
          // A row without r follows the previous one, and the first row without r becomes row 0.
          // An invalid r fails the import.
          row = !number || number->empty() ? row + 1 : rowNumber(*number);
          if (row < 0) fail();
          if (row >= kMaxImportRows) sink_.tooBig();
          // Resetting to -1 makes the first cell without r land in column 0.
          col = -1;
        } else if (name == "c") {
          qint64 refRow = 0, refCol = 0;
          // A valid reference moves both row and column. Otherwise the cell takes the next column,
          // so a cell without r after B3 goes to C3. The row is at least 0 even when no row
          // element came first.
          if (parseCellReference(xml.attribute("r", scratch).value_or(std::string_view()), refRow,
                                 refCol)) {
            row = refRow;
            col = refCol;
          } else {
            row = std::max<qint64>(row, 0);
            ++col;
          }
          cell.row = row;
          cell.col = col;
          // The returned view may point into scratch, which the next attribute call reuses. That
          // is why the type is copied before s is looked up.
          cell.type = xml.attribute("t", scratch).value_or(std::string_view());
          const std::optional<std::string_view> style = xml.attribute("s", scratch);
          cell.style = style ? storedInt(*style) : 0;
          cell.value.clear();
          cell.inlineText.resize(0);  // keeps its room for the next cell's text
          inCell = true;
        } else if (inCell && name == "v") {
          inValue = true;
        } else if (inCell && name == "is") {
          inInline = true;
        } else if (inInline && name == "rPh") {
          ++phoneticDepth;
        } else if (inInline && phoneticDepth == 0 && name == "t") {
          inText = true;
        }
      } else if (token == XmlScanner::Token::End) {
        if (name == "v") {
          inValue = false;
        } else if (name == "t") {
          inText = false;
        } else if (name == "rPh") {
          if (phoneticDepth > 0) --phoneticDepth;
        } else if (name == "is") {
          inInline = false;
        } else if (name == "c" && inCell) {
          // The cell is written only at its end, when its value text is complete. The flags are
          // reset so that stray text after it is not collected.
          inCell = inValue = inInline = inText = false;
          phoneticDepth = 0;
          putCell(cell);
          // Progress is reported every 4096 cells, and only when a callback is set.
          if (++sinceProgress == 4096 && progress_) {
            sinceProgress = 0;
            progress_(package_.inflatedTotal() - startInflated, size);
          }
        } else if (name == "sheetData") {
          // The rest of the part after sheetData is not read, though finish still checks the
          // reader and the package.
          break;
        }
      } else if (inValue) {
        appendValue(xml, cell.value);
      } else if (inText) {
        appendText(xml, cell.inlineText);
      }
    }
    finish(xml);
  }

  // strings_ is indexed by shared string index and cellFormats_ by style index. Both are filled
  // before readSheet runs.
  ZipPackage& package_;
  WorkbookReadResult& result_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  bool date1904_ = false;
  std::vector<TextPool::Text> strings_;
  std::vector<NumberFormat> cellFormats_;
};

}  // namespace

// Each _xHHHH_ with four hex digits becomes that UTF-16 unit, so "a_x0041_b" becomes "aAb".
// Malformed ones such as "_x00G1_" are copied as they are.
QString DecodeXlsxEscapes(QStringView text) {
  if (!text.contains(u"_x")) return text.toString();
  QString decoded;
  decoded.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // i + 6 < size makes sure the closing underscore is within the text.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
        hexDigit(text[i + 2]) && hexDigit(text[i + 3]) && hexDigit(text[i + 4]) &&
        hexDigit(text[i + 5])) {
      decoded += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUShort(nullptr, 16)));
      // Together with the loop's increment, this moves past all seven characters of the escape.
      i += 6;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// An ImportFailure thrown by the reader propagates to the caller, who then gets no result.
WorkbookReadResult ReadXlsx(ZipPackage& package, int sheet, const ImportProgress& progress,
                            WorkbookReadScope scope) {
  WorkbookReadResult result;
  XlsxReader reader(package, result, progress);
  reader.read(sheet, scope);
  return result;
}

}  // namespace tavlo
