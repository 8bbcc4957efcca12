#include "workbook/workbook_reader.h"

#include "support/workbook_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::ExpectedSheet;

class FixtureTest : public ::testing::TestWithParam<QString> {};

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
  for (const auto& [at, text] : expected.cells)
    EXPECT_EQ(result.table.text(at.first, at.second), text)
        << "row " << at.first + 1 << " col " << at.second + 1;
  EXPECT_EQ(result.table.cellCount(), static_cast<std::int64_t>(expected.cells.size()));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, FixtureTest,
                         ::testing::ValuesIn(testing::FixtureCases().toVector()),
                         [](const ::testing::TestParamInfo<QString>& param) {
                           return param.param.toStdString();
                         });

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
  }
}

TEST(WorkbookReaderTest, EveryCutOfAFixtureFailsCleanly) {
  // Cut at many lengths, each fixture format must give a failure or a (partial) sheet, never
  // a crash; what it gives is not the point.
  for (const char* name : {"xlsx_libreoffice", "xls_xlwt", "xls_biff5", "ods_libreoffice"}) {
    QFile file(testing::FixtureBook(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (qsizetype cut = 0; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 97)) {
      const QByteArray part = bytes.left(cut);
      const WorkbookReadResult result = ReadWorkbook(part);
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
      changed[at] = static_cast<char>(changed[at] ^ 0x5A);
      ReadWorkbook(changed);
    }
  }
}

TEST(WorkbookReaderTest, MissingAndEmptyFilesFailInTheFirstStage) {
  EXPECT_EQ(ReadWorkbookFile(QStringLiteral("/nonexistent/book.xlsx")).stage,
            ImportStage::ChooseFile);
  EXPECT_EQ(ReadWorkbook(QByteArray()).stage, ImportStage::ChooseFile);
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
  for (qsizetype i = at + 30; i < at + 60; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
  EXPECT_EQ(ReadWorkbook(bytes).stage, ImportStage::Package);
}

}  // namespace
}  // namespace tavlo
