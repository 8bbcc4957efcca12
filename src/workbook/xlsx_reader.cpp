#include "workbook/xlsx_reader.h"

#include "workbook/cell_value_text.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/package_paths.h"
#include "workbook/sheet_cell_sink.h"
#include "workbook/xml_part_reader.h"
#include "workbook/zip_package.h"

#include <map>
#include <memory>
#include <vector>

namespace tavlo {

namespace {

constexpr std::size_t kMaxRelationships = 100'000;

struct Relationship {
  QString type;
  QString target;  // resolved part name
};

bool hexDigit(QChar ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Reads "AB12" into a column and row counted from 0; false when it is no cell reference.
// Numbers too big for the sheet come out as positions past its capacity.
bool parseCellReference(QStringView ref, qint64& row, qint64& col) {
  qsizetype i = 0;
  qint64 c = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80) {
    c = std::min<qint64>(c * 26 + (ref[i].toUpper().unicode() - u'A' + 1), kMaxImportCols + 1);
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  qint64 r = 0;
  for (; i < ref.size(); ++i) {
    if (!ref[i].isDigit() || ref[i].unicode() >= 0x80) return false;
    r = std::min<qint64>(r * 10 + (ref[i].unicode() - u'0'), kMaxImportRows + 1);
  }
  if (r == 0) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// A row number as stored ("12"); -1 when it is none.
qint64 parseRowNumber(QStringView text) {
  if (text.isEmpty() || text.size() > 12) return -1;
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  return ok && n >= 1 ? n - 1 : -1;
}

class XlsxReader {
 public:
  XlsxReader(ZipPackage& package, ImportedTable& table, const ImportProgress& progress)
      : package_(package), sink_(table, ImportStage::Package), progress_(progress) {}

  void read() {
    const QString workbook = findWorkbook();
    const std::vector<QString> sheetIds = readWorkbook(workbook);
    const std::map<QString, Relationship> relations = readRelationships(workbook);
    QString sheet, strings, styles;
    for (const QString& id : sheetIds) {
      const auto found = relations.find(id);
      if (found != relations.end() && found->second.type.endsWith(u"/worksheet")) {
        sheet = found->second.target;
        break;
      }
    }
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
    if (sheet.isEmpty()) fail();
    if (!styles.isEmpty()) readStyles(styles);
    if (!strings.isEmpty()) readSharedStrings(strings);
    readSheet(sheet);
  }

 private:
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

  void finish(const XmlPartReader& xml) {
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
  }

  QString findWorkbook() {
    const QString rels = QStringLiteral("_rels/.rels");
    if (package_.contains(rels)) {
      for (const auto& [id, relation] : readRelationshipsPart(rels, QString()))
        if (relation.type.endsWith(u"/officeDocument")) return relation.target;
    }
    return QStringLiteral("xl/workbook.xml");
  }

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
      if (xml.attribute(u"TargetMode") == u"External") continue;
      const QString id = xml.attribute(u"Id").toString();
      if (relations.count(id) == 0)
        relations[id] = {xml.attribute(u"Type").toString(),
                         ResolvePartTarget(folder, xml.attribute(u"Target").toString())};
      if (relations.size() > kMaxRelationships) fail();
    }
    finish(xml);
    return relations;
  }

  // The relationship ids of the sheets, in workbook order; notes the date system.
  std::vector<QString> readWorkbook(const QString& part) {
    std::vector<QString> ids;
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlPartReader xml(device.get());
    while (xml.next()) {
      if (!xml.isStart()) continue;
      if (xml.name() == u"workbookPr") {
        const QStringView value = xml.attribute(u"date1904");
        date1904_ = value == u"1" || value == u"true";
      } else if (xml.name() == u"sheet") {
        if (ids.size() < kMaxRelationships)
          ids.push_back(xml.namespacedAttribute(u"relationships", u"id").toString());
      }
    }
    finish(xml);
    return ids;
  }

  void readStyles(const QString& part) {
    std::map<int, DateTimeFormat> customFormats;
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlPartReader xml(device.get());
    bool inCellXfs = false;
    while (xml.next()) {
      if (xml.isStart() && xml.name() == u"numFmt") {
        const int id = xml.attribute(u"numFmtId").toInt();
        customFormats[id] = DateTimeFormatOfCode(xml.attribute(u"formatCode"));
      } else if (xml.isStart() && xml.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (xml.isEnd() && xml.name() == u"cellXfs") {
        inCellXfs = false;
      } else if (inCellXfs && xml.isStart() && xml.name() == u"xf") {
        if (cellFormats_.size() >= 1'000'000) fail();
        const int id = xml.attribute(u"numFmtId").toInt();
        const auto custom = customFormats.find(id);
        cellFormats_.push_back(custom != customFormats.end() ? custom->second
                                                             : BuiltinDateTimeFormat(id));
      }
    }
    finish(xml);
  }

  void readSharedStrings(const QString& part) {
    const std::unique_ptr<QIODevice> device = openPart(part);
    XmlPartReader xml(device.get());
    QString text;
    bool inItem = false, inText = false;
    int phoneticDepth = 0;  // inside <rPh>, whose reading aid is no part of the text
    while (xml.next()) {
      if (xml.isStart()) {
        if (xml.name() == u"si") {
          inItem = true;
          text.clear();
        } else if (xml.name() == u"rPh") {
          ++phoneticDepth;
        } else if (inItem && phoneticDepth == 0 && xml.name() == u"t") {
          inText = true;
        }
      } else if (xml.isEnd()) {
        if (xml.name() == u"si") {
          if (static_cast<qint64>(strings_.size()) >= kMaxImportCells) sink_.tooBig();
          strings_.push_back(DecodeXlsxEscapes(text));
          inItem = false;
        } else if (xml.name() == u"rPh") {
          if (phoneticDepth > 0) --phoneticDepth;
        } else if (xml.name() == u"t") {
          inText = false;
        }
      } else if (inText) {
        appendBounded(text, xml.text());
      }
    }
    finish(xml);
  }

  void appendBounded(QString& text, QStringView more) const {
    if (text.size() + more.size() > kMaxCellTextUnits) sink_.tooBig();
    text += more;
  }

  struct Cell {
    qint64 row = 0;
    qint64 col = 0;
    QString type;
    int style = 0;
    QString value;
    QString inlineText;
  };

  QString cellText(const Cell& cell) const {
    const QString& type = cell.type;
    if (type == u"s") {
      bool ok = false;
      const qint64 index = cell.value.trimmed().toLongLong(&ok);
      if (!ok || index < 0 || index >= static_cast<qint64>(strings_.size())) {
        if (cell.value.isEmpty()) return {};
        fail();
      }
      return strings_[static_cast<std::size_t>(index)];
    }
    if (type == u"inlineStr") return DecodeXlsxEscapes(cell.inlineText);
    if (type == u"str") return DecodeXlsxEscapes(cell.value);
    if (type == u"e") return cell.value;
    if (type == u"b") {
      if (cell.value.isEmpty()) return {};
      const QString v = cell.value.trimmed();
      return v == u"1" || v == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (type == u"d") return IsoDateTimeText(cell.value);
    if (cell.value.isEmpty()) return {};
    const std::optional<double> number = ParseStoredNumber(cell.value);
    if (!number) return cell.value;
    const DateTimeFormat format =
        cell.style >= 0 && cell.style < static_cast<int>(cellFormats_.size())
            ? cellFormats_[static_cast<std::size_t>(cell.style)]
            : DateTimeFormat{};
    return SerialNumberText(*number, format, date1904_);
  }

  void readSheet(const QString& part) {
    const std::unique_ptr<QIODevice> device = openPart(part);
    const qint64 startInflated = package_.inflatedTotal();
    const qint64 size = device->size();
    XmlPartReader xml(device.get());
    bool inData = false, inCell = false, inValue = false, inInline = false, inText = false;
    int phoneticDepth = 0;
    qint64 row = -1, col = -1;
    Cell cell;
    int sinceProgress = 0;
    while (xml.next()) {
      if (xml.isStart()) {
        const QStringView name = xml.name();
        if (!inData) {
          inData = name == u"sheetData";
        } else if (name == u"row") {
          const QStringView number = xml.attribute(u"r");
          row = number.isEmpty() ? row + 1 : parseRowNumber(number);
          if (row < 0) fail();
          if (row >= kMaxImportRows) sink_.tooBig();
          col = -1;
        } else if (name == u"c") {
          qint64 refRow = 0, refCol = 0;
          if (parseCellReference(xml.attribute(u"r"), refRow, refCol)) {
            row = refRow;
            col = refCol;
          } else {
            row = std::max<qint64>(row, 0);
            ++col;
          }
          cell =
              Cell{row, col, xml.attribute(u"t").toString(), xml.attribute(u"s").toInt(), {}, {}};
          inCell = true;
        } else if (inCell && name == u"v") {
          inValue = true;
        } else if (inCell && name == u"is") {
          inInline = true;
        } else if (inInline && name == u"rPh") {
          ++phoneticDepth;
        } else if (inInline && phoneticDepth == 0 && name == u"t") {
          inText = true;
        }
      } else if (xml.isEnd()) {
        const QStringView name = xml.name();
        if (name == u"v") {
          inValue = false;
        } else if (name == u"t") {
          inText = false;
        } else if (name == u"rPh") {
          if (phoneticDepth > 0) --phoneticDepth;
        } else if (name == u"is") {
          inInline = false;
        } else if (name == u"c" && inCell) {
          inCell = inValue = inInline = inText = false;
          phoneticDepth = 0;
          sink_.put(cell.row, cell.col, cellText(cell));
          if (++sinceProgress == 4096 && progress_) {
            sinceProgress = 0;
            progress_(package_.inflatedTotal() - startInflated, size);
          }
        } else if (name == u"sheetData") {
          break;
        }
      } else if (inValue) {
        appendBounded(cell.value, xml.text());
      } else if (inText) {
        appendBounded(cell.inlineText, xml.text());
      }
    }
    finish(xml);
  }

  ZipPackage& package_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  bool date1904_ = false;
  std::vector<QString> strings_;
  std::vector<DateTimeFormat> cellFormats_;
};

}  // namespace

QString DecodeXlsxEscapes(QStringView text) {
  if (!text.contains(u"_x")) return text.toString();
  QString decoded;
  decoded.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
        hexDigit(text[i + 2]) && hexDigit(text[i + 3]) && hexDigit(text[i + 4]) &&
        hexDigit(text[i + 5])) {
      decoded += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUShort(nullptr, 16)));
      i += 6;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

WorkbookReadResult ReadXlsx(ZipPackage& package, const ImportProgress& progress) {
  WorkbookReadResult result;
  XlsxReader reader(package, result.table, progress);
  reader.read();
  return result;
}

}  // namespace tavlo
