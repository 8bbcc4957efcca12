#include "workbook/ods_reader.h"

#include "workbook/cell_value_text.h"
#include "workbook/import_failure.h"
#include "workbook/import_limits.h"
#include "workbook/sheet_cell_sink.h"
#include "workbook/xml_part_reader.h"
#include "workbook/zip_package.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

constexpr QStringView kOfficeNs = u"opendocument:xmlns:office:1.0";
constexpr QStringView kTableNs = u"opendocument:xmlns:table:1.0";
constexpr QStringView kTextNs = u"opendocument:xmlns:text:1.0";
constexpr QStringView kStyleNs = u"opendocument:xmlns:style:1.0";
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
  OdsReader(ZipPackage& package, ImportedTable& table, const ImportProgress& progress)
      : package_(package), sink_(table, ImportStage::Package), progress_(progress) {}

  void read() {
    checkNotEncrypted();
    std::unique_ptr<QIODevice> device = package_.open(QStringLiteral("content.xml"));
    if (!device) fail();
    const qint64 startInflated = package_.inflatedTotal();
    const qint64 size = device->size();
    XmlPartReader xml(device.get());
    int tableNesting = 0;  // tables inside the first table's cells are no rows of it
    bool seenTable = false;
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
        } else if (name == u"table" && isTableElement(xml)) {
          if (seenTable && tableNesting == 0) break;
          seenTable = true;
          ++tableNesting;
        } else if (tableNesting == 0) {
          noteStyle(xml);
        } else if (tableNesting != 1) {
          continue;
        } else if (name == u"table-row" && !inCell) {
          rowRepeat = repeatCount(xml.namespacedAttribute(kTableNs, u"number-rows-repeated"));
          col = 0;
          rowCells.clear();
        } else if ((name == u"table-cell" || name == u"covered-table-cell") && !inCell) {
          inCell = true;
          cellRepeat = repeatCount(xml.namespacedAttribute(kTableNs, u"number-columns-repeated"));
          valueText =
              valueOf(xml, isBooleanStyle(xml.namespacedAttribute(kTableNs, u"style-name")));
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
          if (--tableNesting == 0) break;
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
      }
    }
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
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

  // Booleans may be stored as numbers shown through a boolean data style; the automatic
  // styles before the body say which cell styles those are.
  void noteStyle(const XmlPartReader& xml) {
    if (xml.name() == u"boolean-style") {
      if (booleanDataStyles_.size() < 100000)
        booleanDataStyles_.insert(xml.namespacedAttribute(kStyleNs, u"name").toString());
    } else if (xml.name() == u"style") {
      const QStringView dataStyle = xml.namespacedAttribute(kStyleNs, u"data-style-name");
      if (!dataStyle.isEmpty() && booleanDataStyles_.count(dataStyle.toString()) != 0 &&
          booleanCellStyles_.size() < 100000)
        booleanCellStyles_.insert(xml.namespacedAttribute(kStyleNs, u"name").toString());
    }
  }

  bool isBooleanStyle(QStringView cellStyle) const {
    return !cellStyle.isEmpty() && booleanCellStyles_.count(cellStyle.toString()) != 0;
  }

  // The cell's text from its value attributes; a null text when the paragraphs give it.
  static QString valueOf(const XmlPartReader& xml, bool booleanStyle) {
    const QStringView type = xml.namespacedAttribute(kOfficeNs, u"value-type");
    if (type == u"float" || type == u"percentage" || type == u"currency") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"value");
      const std::optional<double> number = ParseStoredNumber(stored);
      if (number && booleanStyle)
        return *number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      if (number) return NumberText(*number);
    } else if (type == u"date") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"date-value");
      if (!stored.isEmpty()) return IsoDateTimeText(stored);
    } else if (type == u"time") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"time-value");
      if (!stored.isEmpty()) return IsoDurationText(stored);
    } else if (type == u"boolean") {
      const QStringView stored = xml.namespacedAttribute(kOfficeNs, u"boolean-value");
      return stored == u"true" || stored == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
  }

  ZipPackage& package_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  std::set<QString> booleanDataStyles_;
  std::set<QString> booleanCellStyles_;
};

}  // namespace

WorkbookReadResult ReadOds(ZipPackage& package, const ImportProgress& progress) {
  WorkbookReadResult result;
  OdsReader reader(package, result.table, progress);
  reader.read();
  return result;
}

}  // namespace tavlo
