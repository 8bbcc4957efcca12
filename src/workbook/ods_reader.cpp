/*
 * Reads an OpenDocument spreadsheet package. The manifest is checked for encryption, styles.xml
 * feeds the common styles, then content.xml is streamed event by event into OdsContentHandler. The
 * handler lists every table and reads only one of them. Each cell's value attributes become
 * display text through the cell's data style, or the cell's paragraphs give the text. Cells are
 * collected per row and handed to the sink with column and row repeats expanded. Elements outside
 * tables go to the styles, so styles met before a table are known to its cells. Failures throw
 * ImportFailure.
 */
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

// Namespace URI tails; isTableElement matches the table namespace by how the URI ends.
constexpr QStringView kOfficeNs = u"opendocument:xmlns:office:1.0";
constexpr QStringView kTableNs = u"opendocument:xmlns:table:1.0";
constexpr QStringView kTextNs = u"opendocument:xmlns:text:1.0";
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;
// Caps the spaces a single text:s element may add.
constexpr int kMaxSpaces = 1024;

// A repeat count as stored; at least 1, and never more than the sheet could take.
qint64 repeatCount(QStringView text) {
  if (text.isEmpty()) return 1;
  bool ok = false;
  const qint64 n = text.left(12).toLongLong(&ok);
  if (!ok || n < 1) return 1;
  return std::min<qint64>(n, kMaxImportRows + 1);
}

// Follows content.xml event by event: lists every table, reads the one wanted into the sink
// and feeds everything outside the tables (the automatic styles) to the styles.
class OdsContentHandler {
 public:
  // sheetIndex: the table to read (see ChooseSheet), -1 for the first visible one. listOnly:
  // every table is listed and none is read.
  OdsContentHandler(OdsStyles& styles, SheetCellSink& sink, WorkbookReadResult& result,
                    int sheetIndex, bool listOnly)
      : styles_(styles),
        sink_(sink),
        result_(result),
        sheetIndex_(sheetIndex),
        listOnly_(listOnly) {}

  // The order of tests matters. A skipped subtree swallows everything, a table start is never
  // passed to the styles, and only the read table's own level handles rows, cells and paragraphs.
  void onStart(const XmlPartReader& xml) {
    const QStringView name = xml.name();
    if (ignoredDepth_ > 0) {
      ++ignoredDepth_;
    } else if (name == u"table" && isTableElement(xml)) {
      startTable(xml);
    } else if (tableNesting_ == 0) {
      styles_.feed(xml);
    } else if (tableNesting_ != 1) {
      return;
    } else if (name == u"table-column" && !inCell_) {
      startColumn(xml);
    } else if (name == u"table-row" && !inCell_) {
      // A new row starts again at column 0 with no cells.
      rowRepeat_ = repeatCount(xml.namespacedAttribute(kTableNs, u"number-rows-repeated"));
      col_ = 0;
      rowCells_.clear();
    } else if ((name == u"table-cell" || name == u"covered-table-cell") && !inCell_) {
      startCell(xml);
    } else if (inCell_ && name == u"annotation") {
      // Annotation text is no part of what the cell shows.
      ignoredDepth_ = 1;
    } else if (inCell_ && (name == u"p" || name == u"h") && paragraphDepth_ == 0) {
      paragraphDepth_ = 1;
      paragraph_.clear();
    } else if (paragraphDepth_ > 0) {
      startInParagraph(xml);
    }
  }

  // Mirrors onStart. Closing a cell's paragraph joins it to the cell's text, with a newline before
  // every paragraph but the first.
  void onEnd(const XmlPartReader& xml) {
    const QStringView name = xml.name();
    if (ignoredDepth_ > 0) {
      --ignoredDepth_;
    } else if (paragraphDepth_ > 0) {
      if (--paragraphDepth_ == 0) {
        if (paragraphCount_++ > 0) append(paragraphs_, u"\n");
        append(paragraphs_, paragraph_);
      }
    } else if (name == u"table" && tableNesting_ > 0 && isTableElement(xml)) {
      --tableNesting_;
    } else if (tableNesting_ == 0) {
      styles_.feed(xml);
    } else if (tableNesting_ != 1) {
      return;
    } else if ((name == u"table-cell" || name == u"covered-table-cell") && inCell_) {
      endCell();
    } else if (name == u"table-row" && !inCell_) {
      endRow();
    }
  }

  // Text inside a table but outside a paragraph is dropped.
  void onText(const XmlPartReader& xml) {
    if (ignoredDepth_ > 0) return;
    if (paragraphDepth_ > 0)
      append(paragraph_, xml.text());
    else if (tableNesting_ == 0)
      styles_.feed(xml);
  }

  // Whether a table was read.
  bool readOne() const { return readOne_; }
  // Rows of the read table ended so far.
  qint64 rowsEnded() const { return rowsEnded_; }

 private:
  // Every top-level table is listed, at most 65536, whether it is read or not. The wanted one is
  // the given index, or else the first visible table. Only one table is ever read.
  void startTable(const XmlPartReader& xml) {
    if (tableNesting_ > 0) {
      ++tableNesting_;  // tables inside the read table's cells are no rows of it
      return;
    }
    const QString tableStyle = xml.namespacedAttribute(kTableNs, u"style-name").toString();
    const bool visible = !styles_.isHiddenTableStyle(tableStyle);
    const int index = static_cast<int>(result_.sheets.size());
    if (result_.sheets.size() < 65536)
      result_.sheets.push_back({xml.namespacedAttribute(kTableNs, u"name").toString(), visible});
    const bool wanted = sheetIndex_ >= 0 ? index == sheetIndex_ : visible;
    if (listOnly_ || readOne_ || !wanted) {
      ignoredDepth_ = 1;  // listed, not read
    } else {
      readOne_ = true;
      result_.sheet = index;
      ++tableNesting_;
    }
  }

  // Recording begins with the first column that has a style of its own other than Default. After
  // that every column group is recorded, so a later group without a style ends the previous one's
  // range. nextColumn_ only grows, which keeps the ranges sorted for upper_bound.
  void startColumn(const XmlPartReader& xml) {
    const qint64 count = repeatCount(xml.namespacedAttribute(kTableNs, u"number-columns-repeated"));
    const QStringView style = xml.namespacedAttribute(kTableNs, u"default-cell-style-name");
    if (columnStyles_.size() < 65536 &&
        (!columnStyles_.empty() || (!style.isEmpty() && style != u"Default")))
      columnStyles_.emplace_back(nextColumn_, style.toString());
    nextColumn_ = std::min<qint64>(nextColumn_ + count, kMaxImportCols + 1);
  }

  void startCell(const XmlPartReader& xml) {
    inCell_ = true;
    cellRepeat_ = repeatCount(xml.namespacedAttribute(kTableNs, u"number-columns-repeated"));
    cellStyle_ = xml.namespacedAttribute(kTableNs, u"style-name").toString();
    // A cell without its own style takes the style of the column range holding col_. With ranges
    // starting at 0 and 3, column 4 finds the range at 3: upper_bound lands past it and prev steps
    // back.
    if (cellStyle_.isEmpty() && !columnStyles_.empty()) {
      const auto after =
          std::upper_bound(columnStyles_.begin(), columnStyles_.end(), col_,
                           [](qint64 at, const auto& range) { return at < range.first; });
      if (after != columnStyles_.begin()) cellStyle_ = std::prev(after)->second;
    }
    // Read at the start, because the value attributes sit on the start element.
    valueText_ = valueOf(xml, cellStyle_);
    stringValue_ = xml.namespacedAttribute(kOfficeNs, u"string-value").toString();
    paragraphs_.clear();
    paragraphCount_ = 0;
  }

  void startInParagraph(const XmlPartReader& xml) {
    ++paragraphDepth_;
    const QStringView name = xml.name();
    if (name == u"s") {
      const QStringView count = xml.namespacedAttribute(kTextNs, u"c");
      // A missing count is 1; an unreadable one converts to 0 and is clamped up to 1.
      const int n = count.isEmpty() ? 1 : std::clamp(count.toInt(), 1, kMaxSpaces);
      append(paragraph_, QString(n, u' '));
    } else if (name == u"tab") {
      append(paragraph_, u"\t");
    } else if (name == u"line-break") {
      append(paragraph_, u"\n");
    }
  }

  void endCell() {
    inCell_ = false;
    // A null valueText_ means the value attributes gave nothing, so the paragraphs show.
    QString text = valueText_.isNull() ? paragraphs_ : valueText_;
    // A boolean result of a formula is stored as the number 1 or 0 and shown as TRUE or
    // FALSE; what the cell shows tells them from numbers.
    if ((valueText_ == u"1" || valueText_ == u"0") &&
        (paragraphs_.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
         paragraphs_.compare(u"FALSE", Qt::CaseInsensitive) == 0))
      text = paragraphs_.toUpper();
    // With neither value text nor paragraphs, office:string-value is the last source.
    if (text.isEmpty() && paragraphCount_ == 0) text = stringValue_;
    if (!text.isEmpty()) {
      if (col_ + cellRepeat_ > kMaxImportCols) sink_.tooBig();
      // A repeated cell's text is kept once and placed at each of its columns.
      const TextPool::Text kept = sink_.keep(text);
      for (qint64 i = 0; i < cellRepeat_; ++i) {
        rowCells_.emplace_back(col_ + i, kept);
        if (static_cast<qint64>(rowCells_.size()) > kMaxImportCells) sink_.tooBig();
      }
    }
    // Empty cells place nothing but still move the column, capped one past the column limit.
    col_ = std::min<qint64>(col_ + cellRepeat_, kMaxImportCols + 1);
  }

  // Rows without cells only advance row_, however often they repeat. The others are put once per
  // repeat, after the sink is told how many cells to expect.
  void endRow() {
    if (!rowCells_.empty()) {
      if (row_ + rowRepeat_ > kMaxImportRows) sink_.tooBig();
      sink_.expect(static_cast<qint64>(rowCells_.size()) * rowRepeat_);
      for (qint64 r = 0; r < rowRepeat_; ++r)
        for (const auto& [at, text] : rowCells_) sink_.put(row_ + r, at, text);
    }
    row_ = std::min<qint64>(row_ + rowRepeat_, kMaxImportRows + 1);
    ++rowsEnded_;
  }

  // A table:table, not an element of the same name in another vocabulary.
  static bool isTableElement(const XmlPartReader& xml) {
    return xml.namespaceUri().endsWith(kTableNs);
  }

  // The limit is checked before the text grows.
  void append(QString& text, QStringView more) const {
    if (text.size() + more.size() > kMaxCellTextUnits) sink_.tooBig();
    text += more;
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
      // Always rendered with the 1900 date system.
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
      // Only "true" and "1" count as true; any other stored value shows FALSE.
      return stored == u"true" || stored == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
  }

  OdsStyles& styles_;
  SheetCellSink& sink_;
  WorkbookReadResult& result_;
  const int sheetIndex_;
  const bool listOnly_;

  // Where the events are: nesting of tables inside the read one (1 while in it), elements
  // skipped whole (a table not read, an annotation), paragraphs of a cell.
  int tableNesting_ = 0;
  // Counts the open elements of a skipped subtree, 1 at the skipped element itself.
  int ignoredDepth_ = 0;
  // 1 inside a cell paragraph, higher inside its nested spans.
  int paragraphDepth_ = 0;
  bool readOne_ = false;

  // The read table: default cell styles by first column, the row and its repeat, the cells
  // of the row so far.
  std::vector<std::pair<qint64, QString>> columnStyles_;
  qint64 nextColumn_ = 0;
  qint64 row_ = 0;
  qint64 rowRepeat_ = 1;
  qint64 col_ = 0;
  // The row's cells as column and kept text, in document order.
  std::vector<std::pair<qint64, TextPool::Text>> rowCells_;
  // Counts every ended row, empty ones too, so progress advances through blank stretches.
  qint64 rowsEnded_ = 0;

  // The cell being read.
  bool inCell_ = false;
  qint64 cellRepeat_ = 1;
  QString cellStyle_;
  // Null and empty differ here: null means use the paragraphs.
  QString valueText_;
  QString stringValue_;
  // The cell's finished paragraphs, joined by newlines; paragraph_ is the one still open.
  QString paragraphs_;
  QString paragraph_;
  int paragraphCount_ = 0;
};

class OdsReader {
 public:
  OdsReader(ZipPackage& package, WorkbookReadResult& result, const ImportProgress& progress)
      : package_(package),
        result_(result),
        sink_(result.table, ImportStage::Package),
        progress_(progress) {}

  // The encryption check and the common styles come before content.xml. Progress is reported after
  // every 1024 ended rows, as inflated bytes so far against the part's size.
  void read(int sheetIndex, bool listOnly) {
    checkNotEncrypted();
    readCommonStyles();
    std::unique_ptr<QIODevice> device = package_.open(QStringLiteral("content.xml"));
    if (!device) fail();
    const qint64 startInflated = package_.inflatedTotal();
    const qint64 size = device->size();
    XmlPartReader xml(device.get());
    OdsContentHandler handler(styles_, sink_, result_, sheetIndex, listOnly);
    qint64 reportedRows = 0;
    while (xml.next()) {
      if (xml.isStart()) {
        handler.onStart(xml);
      } else if (xml.isEnd()) {
        handler.onEnd(xml);
        if (handler.rowsEnded() - reportedRows >= 1024 && progress_) {
          reportedRows = handler.rowsEnded();
          progress_(package_.inflatedTotal() - startInflated, size);
        }
      } else {
        handler.onText(xml);
      }
    }
    if (xml.failed() || package_.error() != ZipPackage::Error::None) fail();
    if (listOnly) return;
    // When every table is hidden and no index was asked for, the list is cleared and the whole
    // read runs again for index 0. The second pass lists the tables afresh and always finds its
    // table.
    if (!handler.readOne()) {
      // Every table hidden: the first one after all.
      if (result_.sheets.empty() || sheetIndex >= 0) fail();
      result_.sheets.clear();
      read(0, false);
    }
  }

 private:
  // Without an encryption or size error from the package, the reason stays empty.
  [[noreturn]] void fail() const {
    QString reason;
    if (package_.error() == ZipPackage::Error::Encrypted) reason = EncryptedReason();
    if (package_.error() == ZipPackage::Error::TooBig) reason = TooBigReason();
    throw ImportFailure{ImportStage::Package, reason};
  }

  // A plain byte search of the manifest, read up to kMaxManifestBytes; a package without a
  // manifest passes.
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

  ZipPackage& package_;
  WorkbookReadResult& result_;
  SheetCellSink sink_;
  const ImportProgress& progress_;
  OdsStyles styles_;
};

}  // namespace

// With the SheetList scope, tables are only listed and no cells are read.
WorkbookReadResult ReadOds(ZipPackage& package, int sheet, const ImportProgress& progress,
                           WorkbookReadScope scope) {
  WorkbookReadResult result;
  OdsReader reader(package, result, progress);
  reader.read(sheet, scope == WorkbookReadScope::SheetList);
  return result;
}

}  // namespace tavlo
