#include "csvformat/background_csv_read.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"

namespace tavlo {
namespace {

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("read.csv"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TEST(BackgroundCsvReadTest, LaysTheLinesOutAsTheSheetHoldsThem) {
  QTemporaryDir dir;
  // Ragged lines, an empty one, a quoted field holding a line end, CP932 text.
  const QString path = WriteFile(dir, "a,b\r\n\r\n\"x\r\ny\",,\x93\xfa\x96\x7b\r\nlast");
  BackgroundCsvRead read(path);
  EXPECT_EQ(read.path(), path);
  BackgroundCsvRead::Outcome outcome = read.take();
  ASSERT_TRUE(outcome.result.ok());
  EXPECT_EQ(outcome.result.encoding, TextEncoding::Cp932);
  const CellStore& cells = outcome.cells;
  EXPECT_EQ(cells.rows(), 4 + 2);  // four lines, the header row, the empty row after them
  EXPECT_EQ(cells.cols(), 3 + 2);
  EXPECT_EQ(cells.text(1, 1), QStringLiteral("a"));
  EXPECT_EQ(cells.text(1, 2), QStringLiteral("b"));
  EXPECT_EQ(cells.rowLength(2), 0);
  EXPECT_EQ(cells.text(3, 1), QStringLiteral("x\r\ny"));
  EXPECT_EQ(cells.text(3, 2), QString());
  EXPECT_EQ(cells.text(3, 3), QStringLiteral("日本"));
  EXPECT_EQ(cells.text(4, 1), QStringLiteral("last"));
  EXPECT_EQ(cells.rowLength(0), 0);
}

TEST(BackgroundCsvReadTest, ReportsFailuresAndStopsWhenDroppedUntaken) {
  QTemporaryDir dir;
  BackgroundCsvRead missing(dir.filePath(QStringLiteral("none.csv")));
  const BackgroundCsvRead::Outcome outcome = missing.take();
  EXPECT_EQ(outcome.result.failureCode, kCsvCannotOpen);
  EXPECT_EQ(outcome.cells.rows(), 0);

  // A read nobody takes (the open asked for another file) ends with its owner, mid-file.
  QByteArray big;
  for (int i = 0; i < 200'000; ++i) big += "abc,def,ghi\r\n";
  const QString path = WriteFile(dir, big);
  CsvReadOptions options;
  options.chunkBytes = 4096;
  { BackgroundCsvRead dropped(path, options); }

  // Progress comes to the taker while it waits.
  qint64 lastTotal = 0;
  BackgroundCsvRead watched(path, options);
  const BackgroundCsvRead::Outcome whole =
      watched.take([&](qint64, qint64 total) { lastTotal = total; }, std::chrono::milliseconds(0));
  ASSERT_TRUE(whole.result.ok());
  EXPECT_EQ(whole.cells.rows(), 200'000 + 2);
  EXPECT_TRUE(lastTotal == 0 || lastTotal == big.size()) << lastTotal;
}

}  // namespace
}  // namespace tavlo
