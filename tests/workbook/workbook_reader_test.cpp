/*
 * Reads fixture workbooks in xlsx, xls and ods form through ReadWorkbookFile, ReadWorkbook and
 * WorkbookFile. Each fixture must give exactly its expected cells, or fail at its expected
 * ImportStage with an empty table. Other tests check sheet listing and choice, and that cut,
 * flipped, shrinking or non-regular inputs return a result rather than crash. WriteStoredWorkbook
 * builds an uncompressed package with libzip for the test that shrinks a file while it is being
 * read.
 */
#include "workbook/workbook_reader.h"

#include "support/workbook_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::ExpectedSheet;

// The parameter is a fixture name.
class FixtureTest : public ::testing::TestWithParam<QString> {};

// Puts the stage number and reason into failure messages.
std::string describe(const WorkbookReadResult& result) {
  return "stage " + std::to_string(static_cast<int>(result.stage)) + " " +
         result.reason.toStdString();
}

// Every fixture workbook gives exactly its expected sheet, or fails in its expected stage.
TEST_P(FixtureTest, GivesTheExpectedSheetOrStage) {
  const QString name = GetParam();
  const QString book = testing::FixtureBook(name);
  ASSERT_FALSE(book.isEmpty()) << name.toStdString();
  const WorkbookReadResult result = ReadWorkbookFile(book);
  const int failureStage = testing::ExpectedFailureStage(name);
  // A nonzero expected stage means the fixture must fail there. The table must then be empty, and
  // fixtures named as encrypted or oversized must give their own fixed reasons.
  if (failureStage != 0) {
    EXPECT_EQ(static_cast<int>(result.stage), failureStage) << describe(result);
    EXPECT_EQ(result.table.rows(), 0);
    if (name.contains(u"encrypted")) {
      EXPECT_EQ(result.reason, EncryptedReason());
    }
    if (name.contains(u"too_") || name.contains(u"bomb")) {
      EXPECT_EQ(result.reason, TooBigReason());
    }
    return;
  }
  ExpectedSheet expected;
  ASSERT_TRUE(testing::ReadExpectedSheet(name, expected));
  ASSERT_TRUE(result.ok()) << describe(result);
  EXPECT_EQ(result.table.rows(), expected.rows);
  EXPECT_EQ(result.table.cols(), expected.cols);
  // The message shows rows and columns counting from one.
  for (const auto& [at, text] : expected.cells)
    EXPECT_EQ(result.table.text(at.first, at.second), text)
        << "row " << at.first + 1 << " col " << at.second + 1;
  // An equal count means no stray cells beyond the expected ones.
  EXPECT_EQ(result.table.cellCount(), static_cast<std::int64_t>(expected.cells.size()));
}

// Each fixture name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(Workbooks, FixtureTest,
                         ::testing::ValuesIn(testing::FixtureCases().toVector()),
                         [](const ::testing::TestParamInfo<QString>& param) {
                           return param.param.toStdString();
                         });

// All four fixtures hold the same three sheets, the first of them hidden. With no index the reader
// picks sheet 1, the first visible one. An index given reads even the hidden sheet 0.
TEST(WorkbookReaderTest, ListsTheSheetsAndReadsTheFirstVisibleOrTheOneAskedFor) {
  for (const char* name : {"formats_exceljs", "formats_libreoffice_xls", "formats_libreoffice_ods",
                           "formats_libreoffice_xlsx"}) {
    const QString book = testing::FixtureBook(QString::fromLatin1(name));
    const WorkbookReadResult first = ReadWorkbookFile(book);
    ASSERT_TRUE(first.ok()) << name;
    ASSERT_EQ(first.sheets.size(), 3u) << name;
    EXPECT_EQ(first.sheets[0].name, QStringLiteral("隠し")) << name;
    EXPECT_FALSE(first.sheets[0].visible) << name;
    EXPECT_TRUE(first.sheets[1].visible && first.sheets[2].visible) << name;
    EXPECT_EQ(first.sheet, 1) << name;
    const WorkbookReadResult last = ReadWorkbookFile(book, {}, 2);
    EXPECT_EQ(last.sheet, 2) << name;
    EXPECT_EQ(last.table.text(0, 0), QStringLiteral("二枚目の見えるシート")) << name;
    EXPECT_EQ(ReadWorkbookFile(book, {}, 0).table.text(0, 0), QStringLiteral("読まれないシート"))
        << name;
    // Listed alone: the same sheets, no sheet read, no cells; then one read of the file's bytes.
    const WorkbookFile file(book);
    // WorkbookSheetReads() counts sheet reads. listSheets() must leave it unchanged and report
    // sheet -1 with no cells, while read(2) adds exactly one.
    const int reads = WorkbookSheetReads();
    const WorkbookReadResult listed = file.listSheets();
    ASSERT_TRUE(listed.ok()) << name;
    ASSERT_EQ(listed.sheets.size(), first.sheets.size()) << name;
    for (std::size_t i = 0; i < listed.sheets.size(); ++i) {
      EXPECT_EQ(listed.sheets[i].name, first.sheets[i].name) << name;
      EXPECT_EQ(listed.sheets[i].visible, first.sheets[i].visible) << name;
    }
    EXPECT_EQ(listed.sheet, -1) << name;
    EXPECT_EQ(listed.table.rows(), 0) << name;
    EXPECT_EQ(WorkbookSheetReads(), reads) << name;
    EXPECT_EQ(file.read(2).table.text(0, 0), QStringLiteral("二枚目の見えるシート")) << name;
    EXPECT_EQ(WorkbookSheetReads() - reads, 1) << name;
  }
}

TEST(WorkbookReaderTest, EveryCutOfAFixtureFailsCleanly) {
  // Cut at many lengths, each fixture format must give a failure or a (partial) sheet, never
  // a crash; what it gives is not the point.
  for (const char* name : {"xlsx_libreoffice", "xls_xlwt", "xls_biff5", "ods_libreoffice"}) {
    QFile file(testing::FixtureBook(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The step is a ninety-seventh of the length, at least 1, so each file gets about 97 cuts
    // starting from the empty prefix.
    for (qsizetype cut = 0; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 97)) {
      const QByteArray part = bytes.left(cut);
      const WorkbookReadResult result = ReadWorkbook(part);
      // A partial sheet or an empty failure are both accepted.
      EXPECT_TRUE(result.ok() || result.table.rows() == 0);
    }
  }
}

TEST(WorkbookReaderTest, FlippedBytesNeverCrash) {
  for (const char* name : {"xls_continue", "xls_xlwt", "xlsx_handmade"}) {
    QFile file(testing::FixtureBook(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
      QByteArray changed = bytes;
      // Each seventh byte is XORed with 0x5A, one byte per copy. The result is ignored: returning
      // is the whole check.
      changed[at] = static_cast<char>(changed[at] ^ 0x5A);
      ReadWorkbook(changed);
    }
  }
}

TEST(WorkbookReaderTest, MissingAndEmptyFilesFailInTheFirstStage) {
  EXPECT_EQ(ReadWorkbookFile(QStringLiteral("/nonexistent/book.xlsx")).stage,
            ImportStage::ChooseFile);
  EXPECT_EQ(ReadWorkbook(QByteArray()).stage, ImportStage::ChooseFile);
  // A file's opening bytes alone decide how far the read gets before failing.
  EXPECT_EQ(ReadWorkbook(QByteArray("PK\x03\x04", 4)).stage, ImportStage::Package);
  EXPECT_EQ(ReadWorkbook(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).stage,
            ImportStage::CompoundFile);
}

TEST(WorkbookReaderTest, AnUnreadablePackageReportsItsStage) {
  QFile file(testing::FixtureBook(QStringLiteral("xlsx_3x4")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  // The sheet part's compressed bytes damaged: its checksum no longer holds.
  const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
  ASSERT_GT(at, 0);
  // Thirty bytes past the name's position are flipped, which lands them in the entry's compressed
  // data.
  for (qsizetype i = at + 30; i < at + 60; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
  EXPECT_EQ(ReadWorkbook(bytes).stage, ImportStage::Package);
}

// Writes a workbook whose one sheet holds rows × cols numbers, its parts stored uncompressed so
// that reading the sheet goes through the file's bytes as it goes.
bool WriteStoredWorkbook(const QString& path, int rows, int cols) {
  // Cell values are r * cols + c, so with 4000 × 10 the last cell holds 39999.
  QByteArray sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  for (int r = 0; r < rows; ++r) {
    sheet += "<row>";
    for (int c = 0; c < cols; ++c)
      sheet += "<c><v>" + QByteArray::number(r * cols + c) + "</v></c>";
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const std::pair<const char*, QByteArray> parts[] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet}};
  int error = 0;
  // ZIP_TRUNCATE replaces any file already at path.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, bytes] : parts) {
    // With freep 0 the buffer is not freed by libzip and must stay alive until zip_close(). parts
    // lives until the function returns, which keeps it alive long enough.
    zip_source_t* source =
        zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 ||
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      // After a failed zip_file_add() the source is still the caller's to free. Once added, the
      // archive owns it.
      if (source && index < 0) zip_source_free(source);
      // zip_discard() closes the archive without writing it.
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

// Another program cutting the workbook short while it is read cannot take the program down:
// what was read is read from memory of its own.
TEST(WorkbookReaderTest, AWorkbookCutShortWhileReadIsNoCrash) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString book = dir.filePath(QStringLiteral("book.xlsx"));
  ASSERT_TRUE(WriteStoredWorkbook(book, 4000, 10));
  bool cut = false;
  // The first progress call shrinks the file to zero bytes, yet all 4000 rows must still come
  // back.
  const WorkbookReadResult result = ReadWorkbookFile(book, [&](qint64, qint64) {
    if (!cut) cut = QFile::resize(book, 0);
  });
  EXPECT_TRUE(cut);
  ASSERT_TRUE(result.ok()) << describe(result);
  EXPECT_EQ(result.table.rows(), 4000);
  EXPECT_EQ(result.table.text(3999, 9), QStringLiteral("39999"));
}

// A FIFO, a folder or a missing file is refused at once with a reason; opening a FIFO does not
// wait for a writer that never comes.
TEST(WorkbookReaderTest, WhatIsNoRegularFileIsRefusedWithAReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe.xlsx"));
  // A FIFO with no writer would block a plain open, so the reader must refuse it before opening.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {fifo, dir.path(), dir.filePath(QStringLiteral("missing.xlsx"))}) {
    const WorkbookReadResult result = ReadWorkbookFile(path);
    EXPECT_EQ(result.stage, ImportStage::ChooseFile) << path.toStdString();
    EXPECT_FALSE(result.reason.isEmpty()) << path.toStdString();
  }
  // A FIFO gets its own reason, not the generic one.
  EXPECT_EQ(ReadWorkbookFile(fifo).reason,
            QStringLiteral("通常のファイルではありません（FIFO やデバイスは開けません）"));
}

}  // namespace
}  // namespace tavlo
