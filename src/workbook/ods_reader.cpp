#include "workbook/ods_reader.h"

#include "workbook/cell_value_text.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/number_format.h"
#include "workbook/ods_styles.h"
#include "workbook/sheet_cell_sink.h"
#include "workbook/xml_part_reader.h"
#include "workbook/zip_package.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

constexpr QStringView kOfficeNs = u"opendocument:xmlns:office:1.0";
constexpr QStringView kTableNs = u"opendocument:xmlns:table:1.0";
constexpr QStringView kTextNs = u"opendocument:xmlns:text:1.0";
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;
constexpr int kMaxSpaces = 1024;

// A repeat count as stored; at least 1, and never more than the sheet could take.
qint64 repeatCount(QStringView text) {
  if (text.isEmpty()) return 1;
  bool ok = false;
  const qint64 n = text.left(12).toLongLong(&ok);
  if (!ok || n < 1) return 1;
  return std::min<qint64>(n, kMaxImportRows + 1);
}

class OdsReader {
 public:
  OdsReader(ZipPackage& package, WorkbookReadResult& result, const ImportProgress& progress)
      : package_(package),
        result_(result),
        sink_(result.table, ImportStage::Package),
        progress_(progress) {}

  void read(int sheetIndex) {
    checkNotEncrypted();
    readCommonStyles();
    std::unique_ptr<QIODevice> device = package_.open(QStringLiteral("content.xml"));
    if (!device) fail();
    const qint64 startInflated = package_.inflatedTotal();
    const qint64 size = device->size();
    XmlPartReader xml(device.get());
    int tableNesting = 0;  // tables inside the read table's cells are no rows of it
    bool readOne = false;
    std::vector<std::pair<qint64, QString>> columnStyles;  // first column, default cell style
    qint64 nextColumn = 0;
    QString cellStyle;
    qint64 row = 0, col = 0, rowRepeat = 1, cellRepeat = 1;
    std::vector<std::pair<qint64, ImportedTable::Text>> rowCells;
    bool inCell = false;
    int paragraphDepth = 0, ignoredDepth = 0, sinceProgress = 0;
    QString valueText, stringValue, paragraphs, paragraph;
    int paragraphCount = 0;
    while (xml.next()) {
      if (xml.isStart()) {
        const QStringView name = xml.name();
        if (ignoredDepth > 0) {
          ++ignoredDepth;
        } else if (name == u"table" && isTableElement(xml) && tableNesting == 0) {
          const QString tableStyle = xml.namespacedAttribute(kTableNs, u"style-name").toString();
          const bool visible = !styles_.isHiddenTableStyle(tableStyle);
          const int index = static_cast<int>(result_.sheets.size());
          if (result_.sheets.size() < 65536)
            result_.sheets.push_back(
                {xml.namespacedAttribute(kTableNs, u"name").toString(), visible});
          const bool wanted = sheetIndex >= 0 ? index == sheetIndex : visible;
          if (readOne || !wanted) {
            ignoredDepth = 1;  // listed, not read
          } else {
            readOne = true;
            result_.sheet = index;
            ++tableNesting;
          }
        } else if (name == u"table" && isTableElement(xml)) {
          ++tableNesting;
        } else if (tableNesting == 0) {
          styles_.feed(xml);
        } else if (tableNesting != 1) {
          continue;
        } else if (name == u"table-column" && !inCell) {
          const qint64 count =
              repeatCount(xml.namespacedAttribute(kTableNs, u"number-columns-repeated"));
          const QStringView style = xml.namespacedAttribute(kTableNs, u"default-cell-style-name");
          if (columnStyles.size() < 65536 &&
              (!columnStyles.empty() || (!style.isEmpty() && style != u"Default")))
            columnStyles.emplace_back(nextColumn, style.toString());
          nextColumn = std::min<qint64>(nextColumn + count, kMaxImportCols + 1);
        } else if (name == u"table-row" && !inCell) {
          rowRepeat = repeatCount(xml.namespacedAttribute(kTableNs, u"number-rows-repeated"));
          col = 0;
          rowCells.clear();
        } else if ((name == u"table-cell" || name == u"covered-table-cell") && !inCell) {
          inCell = true;
          cellRepeat = repeatCount(xml.namespacedAttribute(kTableNs, u"number-columns-repeated"));
          cellStyle = xml.namespacedAttribute(kTableNs, u"style-name").toString();
          if (cellStyle.isEmpty() && !columnStyles.empty()) {
            const auto after =
                std::upper_bound(columnStyles.begin(), columnStyles.end(), col,
                                 [](qint64 at, const auto& range) { return at < range.first; });
            if (after != columnStyles.begin()) cellStyle = std::prev(after)->second;
          }
          valueText = valueOf(xml, cellStyle);
          stringValue = xml.namespacedAttribute(kOfficeNs, u"string-value").toString();
          paragraphs.clear();
          paragraphCount = 0;
        } else if (inCell && name == u"annotation") {
          ignoredDepth = 1;
        } else if (inCell && (name == u"p" || name == u"h") && paragraphDepth == 0) {
          paragraphDepth = 1;
          paragraph.clear();
        } else if (paragraphDepth > 0) {
          ++paragraphDepth;
          if (name == u"s") {
            const QStringView count = xml.namespacedAttribute(kTextNs, u"c");
            const int n = count.isEmpty() ? 1 : std::clamp(count.toInt(), 1, kMaxSpaces);
            append(paragraph, QString(n, u' '));
          } else if (name == u"tab") {
            append(paragraph, u"\t");
          } else if (name == u"line-break") {
            append(paragraph, u"\n");
          }
        }
      } else if (xml.isEnd()) {
        const QStringView name = xml.name();
        if (ignoredDepth > 0) {
          --ignoredDepth;
        } else if (paragraphDepth > 0) {
          if (--paragraphDepth == 0) {
            if (paragraphCount++ > 0) append(paragraphs, u"\n");
            append(paragraphs, paragraph);
          }
        } else if (name == u"table" && tableNesting > 0 && isTableElement(xml)) {
          --tableNesting;
        } else if (tableNesting == 0) {
          styles_.feed(xml);
        } else if (tableNesting != 1) {
          continue;
        } else if ((name == u"table-cell" || name == u"covered-table-cell") && inCell) {
          inCell = false;
          QString text = valueText.isNull() ? paragraphs : valueText;
          // A boolean result of a formula is stored as the number 1 or 0 and shown as TRUE or
          // FALSE; what the cell shows tells them from numbers.
          if ((valueText == u"1" || valueText == u"0") &&
              (paragraphs.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
               paragraphs.compare(u"FALSE", Qt::CaseInsensitive) == 0))
            text = paragraphs.toUpper();
          if (text.isEmpty() && paragraphCount == 0) text = stringValue;
          if (!text.isEmpty()) {
            if (col + cellRepeat > kMaxImportCols) sink_.tooBig();
            const ImportedTable::Text kept = sink_.keep(text);
            for (qint64 i = 0; i < cellRepeat; ++i) {
              rowCells.emplace_back(col + i, kept);
              if (static_cast<qint64>(rowCells.size()) > kMaxImportCells) sink_.tooBig();
            }
          }
          col = std::min<qint64>(col + cellRepeat, kMaxImportCols + 1);
        } else if (name == u"table-row" && !inCell) {
          if (!rowCells.empty()) {
            if (row + rowRepeat > kMaxImportRows) sink_.tooBig();
            sink_.expect(static_cast<qint64>(rowCells.size()) * rowRepeat);
            for (qint64 r = 0; r < rowRepeat; ++r)
              for (const auto& [at, text] : rowCells) sink_.put(row + r, at, text);
          }
          row = std::min<qint64>(row + rowRepeat, kMaxImportRows + 1);
          if (++sinceProgress == 1024 && progress_) {
            sinceProgress = 0;
            progress_(package_.inflatedTotal() - startInflated, size);
          }
        }
      } else if (paragraphDepth > 0 && ignoredDepth == 0) {
        append(paragraph, xml.text());
      } else if (tableNesting == 0 && ignoredDepth == 0) {
        styles_.feed(xml);
      }
    }
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
    if (!readOne) {
      // Every table hidden: the first one after all.
      if (result_.sheets.empty() || sheetIndex >= 0) fail();
      result_.sheets.clear();
      read(0);
    }
  }

 private:
  [[noreturn]] void fail() const {
    QString reason;
    if (package_.error() == ZipPackage::Error::Encrypted) reason = EncryptedReason();
    if (package_.error() == ZipPackage::Error::TooBig) reason = TooBigReason();
    throw ImportFailure{ImportStage::Package, reason};
  }

  // A table:table, not an element of the same name in another vocabulary.
  static bool isTableElement(const XmlPartReader& xml) {
    return xml.namespaceUri().endsWith(kTableNs);
  }

  void append(QString& text, QStringView more) const {
    if (text.size() + more.size() > kMaxCellTextUnits) sink_.tooBig();
    text += more;
  }

  void checkNotEncrypted() {
    const QString manifest = QStringLiteral("META-INF/manifest.xml");
    if (!package_.contains(manifest)) return;
    const QByteArray bytes = package_.readAll(manifest, kMaxManifestBytes);
    if (package_.error() != ZipPackage::Error::None) fail();
    if (bytes.contains("encryption-data"))
      throw ImportFailure{ImportStage::Package, EncryptedReason()};
  }

  // Common styles (and the data styles they name) come from styles.xml.
  void readCommonStyles() {
    const QString part = QStringLiteral("styles.xml");
    if (!package_.contains(part)) return;
    std::unique_ptr<QIODevice> device = package_.open(part);
    if (!device) fail();
    XmlPartReader xml(device.get());
    while (xml.next()) styles_.feed(xml);
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
  }

  // The cell's text from its value attributes, as its data style shows it; a null text when
  // the paragraphs give it.
  QString valueOf(const XmlPartReader& xml, const QString& cellStyle) {
    const QStringView type = xml.namespacedAttribute(kOfficeNs, u"value-type");
    if (type == u"float" || type == u"percentage" || type == u"currency") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"value");
      const std::optional<double> number = ParseStoredNumber(stored);
      if (!number) return {};
      // Booleans may be stored as numbers shown through a boolean data style.
      if (!cellStyle.isEmpty() && styles_.isBooleanCellStyle(cellStyle))
        return *number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      return styles_.formatOfCellStyle(cellStyle).format(*number);
    } else if (type == u"date") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"date-value");
      if (stored.isEmpty()) return {};
      const NumberFormat& format = styles_.formatOfCellStyle(cellStyle);
      const std::optional<double> serial = IsoSerialNumber(stored);
      if (serial && !format.isGeneral()) return format.format(*serial);
      return IsoDateTimeText(stored);
    } else if (type == u"time") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"time-value");
      if (stored.isEmpty()) return {};
      const NumberFormat& format = styles_.formatOfCellStyle(cellStyle);
      const std::optional<double> days = IsoDurationDays(stored);
      if (days && !format.isGeneral()) return format.format(*days);
      return IsoDurationText(stored);
    } else if (type == u"boolean") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"boolean-value");
      return stored == u"true" || stored == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
  }

  ZipPackage& package_;
  WorkbookReadResult& result_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  OdsStyles styles_;
};

}  // namespace

WorkbookReadResult ReadOds(ZipPackage& package, int sheet, const ImportProgress& progress) {
  WorkbookReadResult result;
  OdsReader reader(package, result, progress);
  reader.read(sheet);
  return result;
}

}  // namespace tavlo
